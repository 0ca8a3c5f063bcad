#include "emulator/console_frame_reader.h"

#include <optional>

#include "device/frame_layout.h"
#include "device/wire.h"

namespace {

// The image frame carries its payload length, 704, in bytes 2-3 where other frames have their
// length byte and command byte.
constexpr std::uint8_t kImageLenLow = PARAM_IMAGE_SIZE & 0xFF;
constexpr std::uint8_t kImageLenHigh = PARAM_IMAGE_SIZE >> 8;
// The unsummed short frame and the heartbeat end in fixed bytes instead of a sum.
constexpr std::uint8_t kShortTail0 = 0x00;
constexpr std::uint8_t kShortTail1 = 0xFF;
constexpr std::uint8_t kHeartbeatTail = 0xFF;

bool SumMatches(const std::uint8_t* f, std::size_t sumAt) { return GetLE16(f + sumAt) == Sum16(f, sumAt); }

// The form of a complete candidate frame of len bytes, or nothing when its check fails.
std::optional<FrameForm> CheckFrame(const std::uint8_t* f, std::size_t len) {
  switch (len) {
    case SHORT_FRAME_LEN:
      // Both forms: 00 FF, or the sum of bytes 0-3 (which never reaches 0xFF00).
      if ((f[SHORT_TAIL_AT] == kShortTail0 && f[SHORT_TAIL_AT + 1] == kShortTail1) || SumMatches(f, SHORT_SUM_AT)) {
        return FrameForm::Short;
      }
      return std::nullopt;
    case HEARTBEAT_FRAME_LEN:
      if (f[FRAME_CMD_AT] == CMD_HEARTBEAT && (f[HEARTBEAT_TAIL_AT] == kHeartbeatTail || IsVersionRequest(f, len)))
        return FrameForm::Heartbeat;
      return std::nullopt;
    case CMD_FRAME_LEN:
      return SumMatches(f, CMD_SUM_AT) ? std::optional<FrameForm>(FrameForm::Cmd) : std::nullopt;
    case BAND_FRAME_LEN:
      return SumMatches(f, BAND_SUM_AT) ? std::optional<FrameForm>(FrameForm::Band) : std::nullopt;
    case IMAGE_FRAME_LEN:
      if (f[IMAGE_END_AT] == FRAME_END && SumMatches(f, IMAGE_SUM_AT)) return FrameForm::Image;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool IsVersionRequest(const std::uint8_t* frame, std::size_t length) {
  if (length != HEARTBEAT_FRAME_LEN || frame[FRAME_CMD_AT] != CMD_HEARTBEAT) return false;
  for (std::size_t i = 0; i < VERSION_REQUEST_TAIL.size(); ++i) {
    if (frame[HEARTBEAT_SIGNATURE_AT + i] != VERSION_REQUEST_TAIL[i]) return false;
  }
  return true;
}

void ConsoleFrameReader::Push(const std::uint8_t* bytes, std::size_t length, std::vector<ConsoleFrame>& out) {
  if (length > 0) m_buf.insert(m_buf.end(), bytes, bytes + length);
  const std::size_t size = m_buf.size();
  std::size_t pos = 0;
  while (pos < size) {
    if (m_buf[pos] != FRAME_HEAD0) {
      ++pos;  // noise between frames
      continue;
    }
    if (pos + 2 > size) break;
    if (m_buf[pos + 1] != FRAME_HEAD1) {
      ++pos;
      continue;
    }
    if (pos + 3 > size) break;
    std::size_t len = 0;
    const std::uint8_t b2 = m_buf[pos + FRAME_LEN_AT];
    if (b2 == kImageLenLow) {
      if (pos + IMAGE_AT > size) break;
      if (m_buf[pos + IMAGE_LEN_AT + 1] == kImageLenHigh) len = IMAGE_FRAME_LEN;
    } else if (b2 == SHORT_FRAME_LEN || b2 == HEARTBEAT_FRAME_LEN || b2 == CMD_FRAME_LEN ||
               b2 == BAND_FRAME_LEN) {
      len = b2;
    }
    if (len == 0) {
      ++m_rejected;
      ++pos;
      continue;
    }
    if (pos + len > size) break;  // wait for the rest
    const std::uint8_t* f = m_buf.data() + pos;
    const std::optional<FrameForm> form = CheckFrame(f, len);
    if (!form) {
      ++m_rejected;
      ++pos;  // look for a frame inside the rejected one
      continue;
    }
    const std::uint8_t command = *form == FrameForm::Image ? 0 : f[FRAME_CMD_AT];
    out.push_back(ConsoleFrame{*form, command, std::vector<std::uint8_t>(f, f + len)});
    pos += len;
  }
  m_buf.erase(m_buf.begin(), m_buf.begin() + static_cast<std::ptrdiff_t>(pos));
}
