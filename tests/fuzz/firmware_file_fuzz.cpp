// Any bytes as a firmware file: no crash, no read outside the input, a refused file leaves the
// result untouched, and an accepted one has a payload and splits into blocks that cover it
// exactly.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "device/firmware_file.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FirmwareFile fw;
  fw.header.fill(0x5A);
  if (ParseFirmwareFile(data, size, fw) != FirmwareFileCheck::Ok) {
    Check(fw.payload.empty() && fw.header[0] == 0x5A && fw.header[FW_HEADER_SIZE - 1] == 0x5A);
    return 0;
  }
  Check(size > FW_HEADER_SIZE && size <= FW_FILE_MAX_SIZE);
  Check(std::equal(fw.header.begin(), fw.header.end(), data));
  Check(fw.payload.size() == size - FW_HEADER_SIZE);
  std::size_t covered = 0;
  for (std::size_t b = 0; b < FirmwareBlockCount(fw.payload.size()); ++b) {
    const std::size_t n = FirmwareBlockSize(fw.payload.size(), b);
    Check(n > 0 && n <= FW_BLOCK_SIZE);
    covered += n;
  }
  Check(covered == fw.payload.size());
  return 0;
}
