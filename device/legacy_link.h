// The legacy way of talking to the amplifier: legacy frames (device/legacy_frames.h) handed to a
// port writer that has no device behind it, an acknowledge wait, and the whole-image download
// built on them. The acknowledge wait is switched off, so the download ends at its first piece
// with nothing sent. Plain computation: the window, the waiting and the replies come from the
// host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/legacy_frames.h"
#include "device/param_image.h"

// Switched off, and nothing in the console switches it on: while its lowest bit is 0 the
// acknowledge wait returns 0 at once.
extern std::uint32_t g_ackWaitEnabled;

// The download's one command: payload = the 16-bit byte offset of a piece in the 704-byte image,
// then the piece's bytes as the image frame carries them.
inline constexpr std::uint8_t LEGACY_CMD_WRITE_IMAGE = 0x01;
inline constexpr int LEGACY_SEND_TRIES = 3;
inline constexpr unsigned LEGACY_POLL_MS = 2;
inline constexpr int LEGACY_DOWNLOAD_POLLS = 500;

// What the legacy link needs from the window that owns it.
class LegacyLinkHost {
 public:
  LegacyLinkHost() = default;
  LegacyLinkHost(const LegacyLinkHost&) = delete;
  LegacyLinkHost& operator=(const LegacyLinkHost&) = delete;
  virtual ~LegacyLinkHost() = default;

  // The port writer repaints the window before it takes each frame.
  virtual void Repaint() = 0;
  virtual void Sleep(unsigned milliseconds) = 0;
  // The newest reply that has arrived: bytes valid until the next call, false when none has.
  virtual bool NewestReply(const std::uint8_t*& bytes, std::size_t& length) = 0;
};

class LegacyLink {
 public:
  explicit LegacyLink(LegacyLinkHost& host) : m_host(host) {}

  // The port writer: repaints the window and copies the frame into the port's buffer, where it
  // stays; no byte leaves the program. 1, or 0 with nothing done for a frame longer than a legacy
  // frame can be.
  int WriteLegacyPort(const std::uint8_t* frame, std::size_t length);
  // Builds the frame for command and payload and hands it to the port writer, then sleeps
  // sleepMs when it is not 0. 1, or 0 for a payload too long for a legacy frame.
  int SendLegacyFrame(std::size_t payloadLength, std::uint8_t command, const std::uint8_t* payload,
                      unsigned sleepMs);
  // 0 at once while g_ackWaitEnabled is clear. Otherwise up to LEGACY_SEND_TRIES times: send the
  // frame, then up to polls times sleep LEGACY_POLL_MS and accept the newest reply when it passes
  // the check and carries the same command (1). 0 when no try was acknowledged.
  int WaitAck(std::uint8_t command, std::size_t payloadLength, const std::uint8_t* payload,
              int polls);
  // Writes the image piece by piece (tag, header words, each channel record, master fields),
  // each with WaitAck of LEGACY_DOWNLOAD_POLLS polls. 1 when every piece was acknowledged; 0 at
  // the first piece that was not.
  int DownloadAllLegacy(const ParamImage& image);

  // The port's buffer: the last frame the port writer took.
  const std::uint8_t* PortBytes() const { return m_port.data(); }
  std::size_t PortLength() const { return m_portLength; }

 private:
  LegacyLinkHost& m_host;
  LegacyFrame m_port{};
  std::size_t m_portLength = 0;
};
