/*
 * Sends the parameter image as a series of legacy frames, each of which must be acknowledged
 * before the next goes out. DownloadAllLegacy cuts the encoded image into pieces, WaitAck repeats
 * and polls for each, and SendLegacyFrame builds the frame that WriteLegacyPort stores in the port
 * buffer. Sleeping, repainting and replies come through the host, on the calling thread.
 */
#include "device/legacy_link.h"

#include <cstring>

#include "device/wire.h"

std::uint32_t g_ackWaitEnabled = 0;

namespace {

// A piece of the encoded image: its byte offset and length.
struct ImagePiece {
  std::size_t offset;
  std::size_t length;
};

constexpr std::size_t TAG_LEN = 2;
constexpr std::size_t HEADER_LEN = 8;
constexpr std::size_t CHANNEL_LEN = 114;
constexpr std::size_t CHANNELS_OFFSET = TAG_LEN + HEADER_LEN;
// With a 704-byte image and 10 master bytes, the channels fill offsets 10 to 693 and the master
// fields start at 694.
constexpr std::size_t MASTER_OFFSET = CHANNELS_OFFSET + CHANNEL_COUNT * CHANNEL_LEN;
constexpr std::size_t MASTER_LEN = PARAM_IMAGE_SIZE - MASTER_OFFSET;
constexpr std::size_t PIECE_OFFSET_LEN = 2;
static_assert(MASTER_LEN == 10, "scene, master level, master output and two trailing words");
static_assert(PIECE_OFFSET_LEN + CHANNEL_LEN <= LEGACY_MAX_PAYLOAD, "a channel fits one frame");

constexpr std::size_t PIECE_COUNT = 3 + CHANNEL_COUNT;

// The pieces join without gap or overlap and cover the whole image, in the order they are sent:
// tag, header, channels, master fields.
constexpr std::array<ImagePiece, PIECE_COUNT> ImagePieces() {
  std::array<ImagePiece, PIECE_COUNT> pieces{};
  pieces[0] = {0, TAG_LEN};
  pieces[1] = {TAG_LEN, HEADER_LEN};
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    pieces[2 + static_cast<std::size_t>(c)] = {CHANNELS_OFFSET + static_cast<std::size_t>(c) * CHANNEL_LEN,
                                               CHANNEL_LEN};
  }
  pieces[PIECE_COUNT - 1] = {MASTER_OFFSET, MASTER_LEN};
  return pieces;
}

}  // namespace

int LegacyLink::WriteLegacyPort(const std::uint8_t* frame, std::size_t length) {
  // Refused before the repaint, so a bad frame has no effect and the previous one stays in the
  // buffer.
  if (length > m_port.size() || (length != 0 && frame == nullptr)) return 0;
  m_host.Repaint();
  if (length != 0) std::memcpy(m_port.data(), frame, length);
  m_portLength = length;
  return 1;
}

int LegacyLink::SendLegacyFrame(std::size_t payloadLength, std::uint8_t command,
                                const std::uint8_t* payload, unsigned sleepMs) {
  LegacyFrame frame;
  const std::size_t length = BuildLegacyFrame(frame, command, payload, payloadLength);
  if (length == 0) return 0;
  // The result needs no test: a frame from BuildLegacyFrame is never null or longer than the port
  // buffer.
  WriteLegacyPort(frame.data(), length);
  if (sleepMs != 0) m_host.Sleep(sleepMs);
  return 1;
}

int LegacyLink::WaitAck(std::uint8_t command, std::size_t payloadLength,
                        const std::uint8_t* payload, int polls) {
  if ((g_ackWaitEnabled & 1) == 0) return 0;
  for (int attempt = 0; attempt < LEGACY_SEND_TRIES; ++attempt) {
    // A payload too long for a frame would fail the same way on each try, so it ends the wait at
    // once.
    if (SendLegacyFrame(payloadLength, command, payload, 0) == 0) return 0;
    for (int poll = 0; poll < polls; ++poll) {
      m_host.Sleep(LEGACY_POLL_MS);
      const std::uint8_t* reply = nullptr;
      std::size_t replyLength = 0;
      // The order matters: CheckLegacyReply rules out null and short replies before reply[1] is
      // read.
      if (m_host.NewestReply(reply, replyLength) && CheckLegacyReply(reply, replyLength) &&
          reply[1] == command) {
        return 1;
      }
    }
  }
  return 0;
}

int LegacyLink::DownloadAllLegacy(const ParamImage& image) {
  const ParamImageBytes bytes = EncodeParamImage(image);
  for (const ImagePiece& piece : ImagePieces()) {
    std::array<std::uint8_t, LEGACY_MAX_PAYLOAD> payload{};
    PutLE16(payload.data(), static_cast<std::uint16_t>(piece.offset));
    std::memcpy(payload.data() + PIECE_OFFSET_LEN, bytes.data() + piece.offset, piece.length);
    // Sleeps up to 3 tries x 500 polls x 2 ms = 3 seconds for one piece. When a later piece fails,
    // the pieces before it have already been acknowledged; nothing here takes them back.
    if (WaitAck(LEGACY_CMD_WRITE_IMAGE, PIECE_OFFSET_LEN + piece.length, payload.data(),
                LEGACY_DOWNLOAD_POLLS) == 0) {
      return 0;
    }
  }
  return 1;
}
