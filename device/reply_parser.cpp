/*
 * Rebuilds reply frames from a byte stream and reports them to a sink. Feed hands each byte to
 * ProcessByte, which adds it to m_buf and asks Recognise whether the count reached completes a
 * reply; true, even after a failed check, starts the next frame. Starting over only sets m_pos to
 * 0, so bytes of earlier frames stay in m_buf above it.
 */
#include "device/reply_parser.h"

#include <cstring>

#include "device/frame_layout.h"
#include "device/param_image.h"
#include "device/wire.h"

namespace {

constexpr std::size_t kDumpImageAt = 4;
constexpr std::size_t kDumpSumAt = kDumpImageAt + PARAM_IMAGE_SIZE;
constexpr std::size_t kModelPrefixAt = 4;
constexpr std::uint8_t kDspOffStatus = 1;
constexpr std::uint8_t kDspHistoryMask = 0x07;  // the last three heartbeat status bits

std::int16_t GetSigned16(const std::uint8_t* at) { return static_cast<std::int16_t>(GetLE16(at)); }

// The byte is a signed level in dB: 0xB0 is -80 and counts as on, 0x9C is -100 and counts as off.
std::uint8_t MixOn(std::uint8_t level) {
  return static_cast<std::int8_t>(level) >= MIX_ON_THRESHOLD_DB ? 1 : 0;
}

}  // namespace

InputPayload InputReportPayload(const std::array<std::uint8_t, HID_REPORT_SIZE>& report) {
  InputPayload payload;
  payload.size = report[HID_REPORT_LENGTH_AT];
  // A stated length of 40 copies the 31 bytes received and keeps size at 40, the last 9 being
  // zeros.
  const std::size_t received = HID_REPORT_SIZE - HID_REPORT_PAYLOAD_AT;
  const std::size_t real = payload.size < received ? payload.size : received;
  std::memcpy(payload.bytes.data(), report.data() + HID_REPORT_PAYLOAD_AT, real);
  return payload;
}

ReplyParser::ReplyParser(RxLog& log) : m_log(log) {}

void ReplyParser::RequestRestart() { m_restartRequested.store(true, std::memory_order_release); }

void ReplyParser::ClearFrame() {
  m_buf.fill(0);
  m_pos = 0;
}

void ReplyParser::Feed(const std::uint8_t* bytes, std::size_t n, ReplySink& sink) {
  for (std::size_t i = 0; i < n; ++i) {
    // The plain load spares bytes without a request the costlier exchange, which reads and clears
    // the flag in one step. CollectingDump depends on m_pos, so it is asked before the reset.
    if (m_restartRequested.load(std::memory_order_relaxed) &&
        m_restartRequested.exchange(false, std::memory_order_acq_rel)) {
      if (CollectingDump()) sink.OnDumpLost();
      m_pos = 0;
    }
    bool dropReport = false;
    ProcessByte(bytes[i], sink, dropReport);
    if (dropReport) return;
  }
}

void ReplyParser::ProcessByte(std::uint8_t byte, ReplySink& sink, bool& dropReport) {
  // A frame only grows while its first byte is the header's; anything else starts over at 0.
  if (m_buf[0] != FRAME_HEAD0) m_pos = 0;
  const int written = m_pos;
  m_buf[static_cast<std::size_t>(m_pos++)] = byte;
  if (written > RX_FRAME_MAX_POS) m_pos = 0;
  m_log.Append(byte);
  if (m_pos >= 2 && (m_buf[0] != FRAME_HEAD0 || m_buf[1] != FRAME_HEAD1)) m_pos = 0;
  if (Recognise(sink, dropReport)) m_pos = 0;
}

// Returns true when the bytes collected form a reply, whether or not it passed its check.
bool ReplyParser::Recognise(ReplySink& sink, bool& dropReport) {
  // The count is tested after each byte, so a long reply passes the shorter counts first and is
  // refused there by its length byte. A dump begins 55 AA C0 02 (704), and 0xC0 matches none of
  // the shorter lengths.
  switch (static_cast<std::size_t>(m_pos)) {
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
  if (m_buf[2] != PROBE_REPLY_LEN) return false;
  switch (m_buf[3]) {
    case CMD_PROBE: sink.OnProbeReply(); return true;
    case CMD_READ_LEVEL: sink.OnShortLevelReply(GetSigned16(&m_buf[4])); return true;
    default: return false;
  }
}

bool ReplyParser::RecogniseStatus(ReplySink& sink) {
  if (m_buf[2] != STATUS_REPLY_LEN) return false;
  switch (m_buf[3]) {
    case CMD_HEARTBEAT:
      // A heartbeat with another signature is consumed too, but neither reaches the sink nor
      // enters the status history.
      if (m_buf[4] == DEVICE_SIGNATURE[0] && m_buf[5] == DEVICE_SIGNATURE[1] &&
          m_buf[6] == DEVICE_SIGNATURE[2]) {
        sink.OnHeartbeatReply(ShiftDspStatus(m_buf[7]));
      }
      return true;
    case CMD_READ_GATE:
      if (Sum16(m_buf.data(), 6) == GetLE16(&m_buf[6])) {
        sink.OnGateReply(static_cast<std::int8_t>(m_buf[4]), static_cast<std::int8_t>(m_buf[5]));
      }
      return true;
    case CMD_READ_LEVEL: sink.OnLevelReply(GetSigned16(&m_buf[4]), GetSigned16(&m_buf[6])); return true;
    case CMD_SET_MIX: {
      MixerFlags flags;
      flags.ch4 = {MixOn(m_buf[4]), MixOn(m_buf[5])};
      flags.ch5 = {MixOn(m_buf[6]), MixOn(m_buf[7])};
      sink.OnMixerReply(flags);
      return true;
    }
    default: return false;
  }
}

bool ReplyParser::RecogniseNav(ReplySink& sink) {
  if (m_buf[2] != NAV_REPLY_LEN || m_buf[3] != CMD_READ_NAV) return false;
  // The settings fill bytes 4 to 13, byte 14 is the spare and the sum sits at 15; it covers the
  // spare as well.
  constexpr std::size_t kSumAt = 4 + NAV_SETTING_COUNT + 1;
  static_assert(kSumAt + 2 == NAV_REPLY_LEN, "ten settings and a spare byte before the sum");
  if (Sum16(m_buf.data(), kSumAt) == GetLE16(&m_buf[kSumAt])) {
    NavSettings settings{};
    for (int i = 0; i < NAV_SETTING_COUNT; ++i)
      settings[static_cast<std::size_t>(i)] = m_buf[4 + static_cast<std::size_t>(i)];
    sink.OnNavReply(settings);
  }
  return true;
}

bool ReplyParser::RecogniseVersion(ReplySink& sink) {
  if (m_buf[2] != static_cast<std::size_t>(m_pos) || m_buf[3] != REPLY_VERSION) return false;
  VersionReplyInfo info;
  for (const ModelCode& model : MODEL_CODES) {
    // The longest code has 6 characters and ends at byte 17, inside even the 29-byte reply.
    // Without a match threeSlope stays empty.
    const std::size_t len = std::strlen(model.code);
    if (std::memcmp(&m_buf[VERSION_MODEL_CODE_OFFSET], model.code, len) == 0) {
      info.threeSlope = model.threeSlope;
      break;
    }
  }
  info.prefixMatches = std::memcmp(&m_buf[kModelPrefixAt], MODEL_PREFIX.data(), MODEL_PREFIX.size()) == 0;
  sink.OnVersionReply(info);
  return true;
}

bool ReplyParser::CollectingDump() const {
  // Past 4 bytes the length word belongs to this frame and is not left over from an earlier one.
  return m_pos > static_cast<int>(kDumpImageAt) && m_buf[0] == FRAME_HEAD0 && m_buf[1] == FRAME_HEAD1 &&
         GetLE16(&m_buf[IMAGE_LEN_AT]) == PARAM_IMAGE_SIZE;
}

// Every path returns true, so the 711th byte ends the collection whatever it holds. A bad sum also
// makes Feed skip the rest of the payload; a bad end byte does not.
bool ReplyParser::RecogniseDump(ReplySink& sink, bool& dropReport) {
  const bool framed =
      m_buf[0] == FRAME_HEAD0 && m_buf[1] == FRAME_HEAD1 && m_buf[IMAGE_FRAME_LEN - 1] == FRAME_END;
  if (!framed) {
    if (CollectingDump()) sink.OnDumpLost();
    return true;
  }
  if (Sum16(m_buf.data(), kDumpSumAt) != GetLE16(&m_buf[kDumpSumAt])) {
    if (CollectingDump()) sink.OnDumpLost();
    dropReport = true;
    return true;
  }
  sink.OnImageDump(&m_buf[kDumpImageAt]);
  return true;
}

// Three off replies in a row take the history from 0 through 1 and 3 to 7, which reports Off and
// clears it; a single on reply then gives 0 and reports On. On leaves a 1 behind, so steady on
// replies run 2, 4, 0 and report On again at every third.
DspChange ReplyParser::ShiftDspStatus(std::uint8_t statusByte) {
  const std::uint8_t bit = statusByte == kDspOffStatus ? 1 : 0;
  m_dspStatusBits = static_cast<std::uint8_t>(((m_dspStatusBits << 1) | bit) & kDspHistoryMask);
  if (m_dspStatusBits == kDspHistoryMask) {
    m_dspStatusBits = 0;
    return DspChange::Off;
  }
  if (m_dspStatusBits == 0) {
    m_dspStatusBits = 1;
    return DspChange::On;
  }
  return DspChange::None;
}
