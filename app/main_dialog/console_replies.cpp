/*
 * Turns each parsed reply into stores to the shared atomics, a window message, or both, all on the
 * receive thread. Until a dump has set g_imageReceived, each version reply with a matching prefix
 * asks the window for an image.
 */
#include "app/main_dialog/console_replies.h"

#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/console_state.h"
#include "app/main_dialog/mic.h"

namespace {

// The link's clock hears of it at its next tick.
void MarkAlive() { ++g_repliesHeard; }

}  // namespace

void ConsoleReplies::OnProbeReply() { MarkAlive(); }

// A change that is neither Off nor On leaves m_dspOff as it was.
void ConsoleReplies::OnHeartbeatReply(DspChange change) {
  MarkAlive();
  if (change == DspChange::Off) m_dialog.m_dspOff = 1;
  if (change == DspChange::On) m_dialog.m_dspOff = 0;
}

void ConsoleReplies::OnShortLevelReply(std::int16_t level) {
  g_signalLevel = level;
  SendStatus(DeviceStatusNews{});
}

void ConsoleReplies::OnLevelReply(std::int16_t level, std::int16_t) {
  g_signalLevel = level;
  SendStatus(DeviceStatusNews{});
}

void ConsoleReplies::OnGateReply(std::int8_t exitDb, std::int8_t entryDb) {
  g_gateExit = exitDb;
  g_gateEntry = entryDb;
}

void ConsoleReplies::OnMixerReply(const MixerFlags& flags) {
  DeviceStatusNews news;
  news.hasMixer = true;
  news.mixer = flags;
  SendStatus(news);
}

void ConsoleReplies::OnNavReply(const NavSettings& settings) {
  for (std::size_t i = 0; i < settings.size(); ++i) g_navSettings[i] = settings[i];
}

// The slope flag is optional and is taken even when the prefix does not match; without it the
// earlier value stays.
void ConsoleReplies::OnVersionReply(const VersionReplyInfo& info) {
  if (info.threeSlope) g_threeSlope = *info.threeSlope;
  if (!info.prefixMatches) return;
  g_deviceOk = 1;
  if (g_imageReceived == 0) {
    m_dialog.Link().Parser().RequestRestart();
    // Posted, so this thread reads on; OnDeviceWantsImage ignores it if a dump has arrived by
    // then.
    m_dialog.PostMessage(WM_DEVICE_WANTS_IMAGE);
  }
}

void ConsoleReplies::OnImageDump(const std::uint8_t* image) {
  g_deviceOk = 1;
  g_imageReceived = 1;
  // Waits until the dialog has copied the dump into the image.
  m_dialog.SendMessage(WM_DEVICE_IMAGE, reinterpret_cast<WPARAM>(image), 0);
}

void ConsoleReplies::OnDumpLost() { m_dialog.SendMessage(WM_DEVICE_IMAGE_LOST); }

// The news is the caller's local: SendMessage returns only after the window has handled it, so the
// pointer stays valid.
void ConsoleReplies::SendStatus(const DeviceStatusNews& news) {
  m_dialog.SendMessage(WM_DEVICE_STATUS, reinterpret_cast<WPARAM>(&news), 0);
}
