// The receive side of the frame protocol: reassembles the amplifier's 55 AA frames from the byte
// stream of its input reports, recognises each reply by the number of bytes collected together
// with its length and command bytes, checks it, and reports what it carries to a ReplySink.
// Plain computation: the parser holds no globals and makes no platform calls.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "device/protocol.h"
#include "device/rx_log.h"

inline constexpr std::size_t RX_FRAME_BUF_SIZE = 1024;
// A byte written above this position restarts collection.
inline constexpr int RX_FRAME_MAX_POS = 1000;

// What a heartbeat reply did to the amplifier's signal-processor state.
enum class DspChange { None, Off, On };

// The version reply as far as the console acts on it.
struct VersionReplyInfo {
  std::optional<std::uint8_t> threeSlope;  // from the first matching model code; empty: unchanged
  bool prefixMatches = false;              // bytes 4-7 hold MODEL_PREFIX
};

// Mixer inputs 0 and 1 of channels 4 and 5: 1 when the input is on.
struct MixerFlags {
  std::array<std::uint8_t, 2> ch4{};
  std::array<std::uint8_t, 2> ch5{};
};

using NavSettings = std::array<std::uint16_t, NAV_SETTING_COUNT>;

// Receives the effect of every reply that passed its check; a reply that fails its check
// reaches no method. Methods run on the thread that calls ReplyParser::Feed.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void OnProbeReply() = 0;                      // the link is alive
  virtual void OnHeartbeatReply(DspChange change) = 0;  // the link is alive
  virtual void OnShortLevelReply(std::int16_t level) = 0;
  virtual void OnLevelReply(std::int16_t level, std::int16_t level2) = 0;
  virtual void OnGateReply(std::int8_t exitDb, std::int8_t entryDb) = 0;
  virtual void OnMixerReply(const MixerFlags& flags) = 0;
  virtual void OnNavReply(const NavSettings& settings) = 0;
  virtual void OnVersionReply(const VersionReplyInfo& info) = 0;
  virtual void OnImageDump(const std::uint8_t* image) = 0;  // PARAM_IMAGE_SIZE bytes, valid during the call
  // A dump was on its way but will not come: a restart cut it off, or it failed its check. The
  // request it answered gets no image.
  virtual void OnDumpLost() {}
};

// One input report's payload: as many bytes as the report's length byte says. A length above
// HID_MAX_PAYLOAD reaches past the 33 received bytes; those bytes read as zeros, so the payload
// never refers to anything outside the report.
struct InputPayload {
  std::array<std::uint8_t, HID_MAX_STATED_PAYLOAD> bytes{};
  std::size_t size = 0;
};
InputPayload InputReportPayload(const std::array<std::uint8_t, HID_REPORT_SIZE>& report);

class ReplyParser {
 public:
  // Every byte fed is appended to log as well.
  explicit ReplyParser(RxLog& log);
  ReplyParser(const ReplyParser&) = delete;
  ReplyParser& operator=(const ReplyParser&) = delete;

  // Receive thread: processes one input report's payload, byte by byte. A dump that fails its
  // sum drops the rest of the payload (neither parsed nor logged).
  void Feed(const std::uint8_t* bytes, std::size_t n, ReplySink& sink);

  // Any thread (the transmitter after every chunk it sends): the next byte fed starts a new
  // frame. The request is an atomic flag that Feed takes before each byte, so it lands between
  // two bytes and never in the middle of one.
  void RequestRestart();

  // Receive thread, when it starts: forget any partly collected frame. The signal-processor
  // status history is kept.
  void ClearFrame();

 private:
  void ProcessByte(std::uint8_t byte, ReplySink& sink, bool& dropReport);
  bool Recognise(ReplySink& sink, bool& dropReport);
  bool RecogniseShort(ReplySink& sink);
  bool RecogniseStatus(ReplySink& sink);
  bool RecogniseNav(ReplySink& sink);
  bool RecogniseVersion(ReplySink& sink);
  bool RecogniseDump(ReplySink& sink, bool& dropReport);
  // The frame being collected has a dump's head and length.
  bool CollectingDump() const;
  DspChange ShiftDspStatus(std::uint8_t statusByte);

  RxLog& m_log;
  std::array<std::uint8_t, RX_FRAME_BUF_SIZE> m_buf{};
  int m_pos = 0;
  std::uint8_t m_dspStatusBits = 0;  // only the last three status bits decide anything
  std::atomic<bool> m_restartRequested{false};
};
