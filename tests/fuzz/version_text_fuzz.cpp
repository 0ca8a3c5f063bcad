// Any receive log as a version reply: no crash and no read outside the log (the sanitizers
// watch the input's exact extent), and a text only for a reply whose sum holds. Random bytes
// rarely carry a right sum, so the first input byte may ask for the sum to be put in place:
// then the formatting paths behind the sum check see arbitrary texts.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "device/version_text.h"
#include "device/wire.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool fixSum = (data[0] & 1) != 0;
  // A copy of exactly the log's size, so that a read one byte past it is caught.
  std::vector<std::uint8_t> log(data + 1, data + size);
  // The reply's start may lie at the very end of the log: its length byte is read only once
  // it is known to be there.
  if (fixSum) {
    const std::size_t p = FindReplyStart(log.data(), log.size());
    if (p + 2 < log.size()) {
      const std::size_t body = static_cast<std::uint8_t>(log[p + 2] - 2);
      if (p + body + 2 <= log.size()) PutLE16(&log[p + body], Sum16(&log[p], body));
    }
  }
  const auto text = FormatVersionReply(log.data(), log.size());
  if (!text) return 0;
  const std::size_t p = FindReplyStart(log.data(), log.size());
  Check(p + 2 < log.size());
  const std::size_t body = static_cast<std::uint8_t>(log[p + 2] - 2);
  Check(p + body + 2 <= log.size());
  Check(Sum16(&log[p], body) == GetLE16(&log[p + body]));
  Check(text->form == VersionForm::U || text->form == VersionForm::V);
  return 0;
}
