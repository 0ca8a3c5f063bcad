#include "device/reply_parser.h"

#include <cstring>

#include "device/param_image.h"
#include "device/wire.h"

namespace {

constexpr std::size_t kReportLengthAt = 1;
constexpr std::size_t kReportPayloadAt = 2;
constexpr std::size_t kDumpImageAt = 4;
constexpr std::size_t kDumpSumAt = kDumpImageAt + PARAM_IMAGE_SIZE;
constexpr std::size_t kModelPrefixAt = 4;
constexpr std::uint8_t kDspOffStatus = 1;
constexpr std::uint8_t kDspHistoryMask = 0x07;  // the last three heartbeat status bits

std::int16_t GetSigned16(const std::uint8_t* at) { return static_cast<std::int16_t>(GetLE16(at)); }

std::uint8_t MixOn(std::uint8_t level) {
  return static_cast<std::int8_t>(level) >= MIX_ON_THRESHOLD_DB ? 1 : 0;
}

}  // namespace

InputPayload InputReportPayload(const std::array<std::uint8_t, HID_REPORT_SIZE>& report) {
  InputPayload payload;
  payload.size = report[kReportLengthAt];
  const std::size_t received = HID_REPORT_SIZE - kReportPayloadAt;
  const std::size_t real = payload.size < received ? payload.size : received;
  std::memcpy(payload.bytes.data(), report.data() + kReportPayloadAt, real);
  return payload;
}

ReplyParser::ReplyParser(RxLog& log) : log_(log) {}

void ReplyParser::RequestRestart() { restartRequested_.store(true, std::memory_order_release); }

void ReplyParser::ClearFrame() {
  buf_.fill(0);
  pos_ = 0;
}

void ReplyParser::Feed(const std::uint8_t* bytes, std::size_t n, ReplySink& sink) {
  for (std::size_t i = 0; i < n; ++i) {
    if (restartRequested_.load(std::memory_order_relaxed) &&
        restartRequested_.exchange(false, std::memory_order_acq_rel)) {
      pos_ = 0;
    }
    bool dropReport = false;
    ProcessByte(bytes[i], sink, dropReport);
    if (dropReport) return;
  }
}

void ReplyParser::ProcessByte(std::uint8_t byte, ReplySink& sink, bool& dropReport) {
  // A frame only grows while its first byte is the header's; anything else starts over at 0.
  if (buf_[0] != FRAME_HEAD0) pos_ = 0;
  const int written = pos_;
  buf_[static_cast<std::size_t>(pos_++)] = byte;
  if (written > RX_FRAME_MAX_POS) pos_ = 0;
  log_.Append(byte);
  if (pos_ >= 2 && (buf_[0] != FRAME_HEAD0 || buf_[1] != FRAME_HEAD1)) pos_ = 0;
  if (Recognise(sink, dropReport)) pos_ = 0;
}

// Returns true when the bytes collected form a reply, whether or not it passed its check.
bool ReplyParser::Recognise(ReplySink& sink, bool& dropReport) {
  switch (static_cast<std::size_t>(pos_)) {
    case PROBE_REPLY_LEN: return RecogniseShort(sink);
    case STATUS_REPLY_LEN: return RecogniseStatus(sink);
    case NAV_REPLY_LEN: return RecogniseNav(sink);
    case VERSION_REPLY_SHORT:
    case VERSION_REPLY_LONG: return RecogniseVersion(sink);
    case IMAGE_FRAME_LEN: return RecogniseDump(sink, dropReport);
    default: return false;
  }
}

bool ReplyParser::RecogniseShort(ReplySink& sink) {
  static_assert(PROBE_REPLY_LEN == SHORT_LEVEL_REPLY_LEN, "both short replies are recognised at one count");
  if (buf_[2] != PROBE_REPLY_LEN) return false;
  switch (buf_[3]) {
    case CMD_PROBE: sink.OnProbeReply(); return true;
    case CMD_READ_LEVEL: sink.OnShortLevelReply(GetSigned16(&buf_[4])); return true;
    default: return false;
  }
}

bool ReplyParser::RecogniseStatus(ReplySink& sink) {
  if (buf_[2] != STATUS_REPLY_LEN) return false;
  switch (buf_[3]) {
    case CMD_HEARTBEAT:
      if (buf_[4] == DEVICE_SIGNATURE[0] && buf_[5] == DEVICE_SIGNATURE[1] &&
          buf_[6] == DEVICE_SIGNATURE[2]) {
        sink.OnHeartbeatReply(ShiftDspStatus(buf_[7]));
      }
      return true;
    case CMD_READ_GATE:
      if (Sum16(buf_.data(), 6) == GetLE16(&buf_[6])) {
        sink.OnGateReply(static_cast<std::int8_t>(buf_[4]), static_cast<std::int8_t>(buf_[5]));
      }
      return true;
    case CMD_READ_LEVEL: sink.OnLevelReply(GetSigned16(&buf_[4]), GetSigned16(&buf_[6])); return true;
    case CMD_SET_MIX: {
      MixerFlags flags;
      flags.ch4 = {MixOn(buf_[4]), MixOn(buf_[5])};
      flags.ch5 = {MixOn(buf_[6]), MixOn(buf_[7])};
      sink.OnMixerReply(flags);
      return true;
    }
    default: return false;
  }
}

bool ReplyParser::RecogniseNav(ReplySink& sink) {
  if (buf_[2] != NAV_REPLY_LEN || buf_[3] != CMD_READ_NAV) return false;
  constexpr std::size_t kSumAt = 4 + NAV_SETTING_COUNT + 1;
  static_assert(kSumAt + 2 == NAV_REPLY_LEN, "ten settings and a spare byte before the sum");
  if (Sum16(buf_.data(), kSumAt) == GetLE16(&buf_[kSumAt])) {
    NavSettings settings{};
    for (int i = 0; i < NAV_SETTING_COUNT; ++i)
      settings[static_cast<std::size_t>(i)] = buf_[4 + static_cast<std::size_t>(i)];
    sink.OnNavReply(settings);
  }
  return true;
}

bool ReplyParser::RecogniseVersion(ReplySink& sink) {
  if (buf_[2] != static_cast<std::size_t>(pos_) || buf_[3] != REPLY_VERSION) return false;
  VersionReplyInfo info;
  for (const ModelCode& model : MODEL_CODES) {
    const std::size_t len = std::strlen(model.code);
    if (std::memcmp(&buf_[VERSION_MODEL_CODE_OFFSET], model.code, len) == 0) {
      info.threeSlope = model.threeSlope;
      break;
    }
  }
  info.prefixMatches = std::memcmp(&buf_[kModelPrefixAt], MODEL_PREFIX.data(), MODEL_PREFIX.size()) == 0;
  sink.OnVersionReply(info);
  return true;
}

bool ReplyParser::RecogniseDump(ReplySink& sink, bool& dropReport) {
  const bool framed =
      buf_[0] == FRAME_HEAD0 && buf_[1] == FRAME_HEAD1 && buf_[IMAGE_FRAME_LEN - 1] == FRAME_END;
  if (!framed) return true;
  if (Sum16(buf_.data(), kDumpSumAt) != GetLE16(&buf_[kDumpSumAt])) {
    dropReport = true;
    return true;
  }
  sink.OnImageDump(&buf_[kDumpImageAt]);
  return true;
}

DspChange ReplyParser::ShiftDspStatus(std::uint8_t statusByte) {
  const std::uint8_t bit = statusByte == kDspOffStatus ? 1 : 0;
  dspStatusBits_ = static_cast<std::uint8_t>(((dspStatusBits_ << 1) | bit) & kDspHistoryMask);
  if (dspStatusBits_ == kDspHistoryMask) {
    dspStatusBits_ = 0;
    return DspChange::Off;
  }
  if (dspStatusBits_ == 0) {
    dspStatusBits_ = 1;
    return DspChange::On;
  }
  return DspChange::None;
}
