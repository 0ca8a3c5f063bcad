// The receive thread: blocks on input reports, feeds the reply parser, and keeps the link
// state. It never touches the parameter image or the send buffer: a dump and an image request
// go to the user-interface thread by message.
#include <array>
#include <functional>
#include <utility>

#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/console_state.h"
#include "app/main_dialog/mic.h"

namespace {

// Large enough for any payload an input report can state (its length byte is one byte).
constexpr std::size_t kPayloadCapacity = HID_MAX_STATED_PAYLOAD;
// After a failed read the device is usually gone; the removal notice stops the thread soon.
constexpr DWORD kRetryAfterFailedReadMs = 10;

class DialogReplySink : public ReplySink {
 public:
  explicit DialogReplySink(CMic& dialog) : m_dialog(dialog) {}

  void OnProbeReply() override { MarkAlive(); }

  void OnHeartbeatReply(DspChange change) override {
    MarkAlive();
    if (change == DspChange::Off) m_dialog.m_dspOff = 1;
    if (change == DspChange::On) m_dialog.m_dspOff = 0;
  }

  void OnShortLevelReply(std::int16_t level) override {
    g_signalLevel = level;
    SendStatus(DeviceStatusNews{});
  }

  // The reply's second value has no use in the console.
  void OnLevelReply(std::int16_t level, std::int16_t) override {
    g_signalLevel = level;
    SendStatus(DeviceStatusNews{});
  }

  void OnGateReply(std::int8_t exitDb, std::int8_t entryDb) override {
    g_gateExit = exitDb;
    g_gateEntry = entryDb;
  }

  void OnMixerReply(const MixerFlags& flags) override {
    DeviceStatusNews news;
    news.hasMixer = true;
    news.mixer = flags;
    SendStatus(news);
  }

  void OnNavReply(const NavSettings& settings) override {
    for (std::size_t i = 0; i < settings.size(); ++i) g_navSettings[i] = settings[i];
  }

  void OnVersionReply(const VersionReplyInfo& info) override {
    if (info.threeSlope) g_threeSlope = *info.threeSlope;
    if (!info.prefixMatches) return;
    g_deviceOk = 1;
    if (g_imageReceived == 0) {
      m_dialog.Link().Parser().RequestRestart();
      m_dialog.PostMessage(WM_DEVICE_WANTS_IMAGE);
    }
  }

  void OnImageDump(const std::uint8_t* image) override {
    g_deviceOk = 1;
    g_imageReceived = 1;
    // Waits until the dialog has copied the dump into the image.
    m_dialog.SendMessage(WM_DEVICE_IMAGE, reinterpret_cast<WPARAM>(image), 0);
  }

  // Sent, not posted, so that the window learns of it before the next image.
  void OnDumpLost() override { m_dialog.SendMessage(WM_DEVICE_IMAGE_LOST); }

 private:
  // The link's clock hears of it at its next tick.
  static void MarkAlive() { ++g_repliesHeard; }

  void SendStatus(const DeviceStatusNews& news) {
    m_dialog.SendMessage(WM_DEVICE_STATUS, reinterpret_cast<WPARAM>(&news), 0);
  }

  CMic& m_dialog;
};

std::function<void()>& GapHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void SetReceiveGapHook(std::function<void()> hook) { GapHook() = std::move(hook); }

UINT ReceiveThreadProc(LPVOID param) {
  CMic& dialog = *static_cast<CMic*>(param);
  // The dialog closes its device only after this thread has ended.
  HidDevice& device = dialog.Link().Device();
  if (!device.IsOpen()) {
    g_deviceOk = 0;
    return 0;
  }
  DialogReplySink sink(dialog);
  dialog.Link().Parser().ClearFrame();
  const std::function<void()> gapHook = GapHook();

  std::array<std::uint8_t, kPayloadCapacity> payload{};
  while (!device.StopRequested()) {
    if (gapHook) gapHook();
    int length = 0;
    // A stop requested from here on is seen by the read itself.
    if (device.Read(payload.data(), payload.size(), length) == 0) {
      device.WaitForStop(kRetryAfterFailedReadMs);
      continue;
    }
    if (length > 0) {
      dialog.Link().Parser().Feed(payload.data(), static_cast<std::size_t>(length), sink);
    }
  }
  return 0;
}
