// Any bytes as a legacy reply: the check reads nothing outside the bytes it is given, and what it
// accepts is exactly the frame that the builder makes from the same command and payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device/legacy_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that a read past it is caught.
  const std::vector<std::uint8_t> reply(data, data + size);
  if (!CheckLegacyReply(reply.data(), reply.size())) return 0;

  const std::size_t payloadLength = reply[0] - 3u;
  LegacyFrame rebuilt{};
  const std::size_t length =
      BuildLegacyFrame(rebuilt, reply[1], reply.data() + LEGACY_HEADER_LEN, payloadLength);
  if (length != payloadLength + LEGACY_HEADER_LEN || length > reply.size() ||
      std::memcmp(rebuilt.data(), reply.data(), length) != 0) {
    std::abort();
  }
  return 0;
}
