// The receive thread: blocks on input reports and feeds the reply parser, which hands each reply
// to the sink the link was started with. It never touches the parameter image or the send
// buffer; what the replies mean to the console is the sink's.
#include <array>
#include <functional>
#include <utility>

#include "app/link/amplifier_link.h"

namespace {

// Large enough for any payload an input report can state (its length byte is one byte).
constexpr std::size_t kPayloadCapacity = HID_MAX_STATED_PAYLOAD;
// After a failed read the device is usually gone; the removal notice stops the thread soon.
constexpr DWORD kRetryAfterFailedReadMs = 10;

std::function<void()>& GapHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void SetReceiveGapHook(std::function<void()> hook) { GapHook() = std::move(hook); }

UINT AmplifierLink::ReceiveThreadProc(LPVOID link) {
  static_cast<AmplifierLink*>(link)->ReceiveUntilStopped();
  return 0;
}

void AmplifierLink::ReceiveUntilStopped() {
  // The link shuts its device only after this thread has ended.
  if (!m_device.IsOpen()) return;
  ReplySink& sink = *m_replies;
  m_parser.ClearFrame();
  const std::function<void()> gapHook = GapHook();

  std::array<std::uint8_t, kPayloadCapacity> payload{};
  while (!m_device.StopRequested()) {
    if (gapHook) gapHook();
    int length = 0;
    // A stop requested from here on is seen by the read itself.
    if (m_device.Read(payload.data(), payload.size(), length) == 0) {
      m_device.WaitForStop(kRetryAfterFailedReadMs);
      continue;
    }
    if (length > 0) m_parser.Feed(payload.data(), static_cast<std::size_t>(length), sink);
  }
}
