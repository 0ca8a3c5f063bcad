// What the amplifier's replies mean to the console: the link's receive thread hands each one
// here, on its own thread. Flags and reported values go into the console's working state; a dump
// and the level and mixer news reach the window by SendMessage, so that the window has them
// before the thread reads on.
#pragma once

#include <cstdint>

#include "device/reply_parser.h"

class CMic;
struct DeviceStatusNews;

class ConsoleReplies : public ReplySink {
 public:
  explicit ConsoleReplies(CMic& dialog) : m_dialog(dialog) {}

  void OnProbeReply() override;
  void OnHeartbeatReply(DspChange change) override;
  void OnShortLevelReply(std::int16_t level) override;
  // The reply's second value has no use in the console.
  void OnLevelReply(std::int16_t level, std::int16_t) override;
  void OnGateReply(std::int8_t exitDb, std::int8_t entryDb) override;
  void OnMixerReply(const MixerFlags& flags) override;
  void OnNavReply(const NavSettings& settings) override;
  void OnVersionReply(const VersionReplyInfo& info) override;
  void OnImageDump(const std::uint8_t* image) override;
  // Sent, not posted, so that the window learns of it before the next image.
  void OnDumpLost() override;

 private:
  void SendStatus(const DeviceStatusNews& news);

  CMic& m_dialog;
};
