// Reassembles the console's frames from the bytes of its output reports. The amplifier sees a
// byte stream: a frame may arrive split over several reports, and several frames may share one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/protocol.h"

// The frame forms the console sends, told apart by the length byte (the image frame by its
// 16-bit length 0x02C0 in place of a length byte and a command byte).
enum class FrameForm : std::uint8_t { Short, Heartbeat, Cmd, Band, Image };

bool IsVersionRequest(const std::uint8_t* frame, std::size_t length);

struct ConsoleFrame {
  FrameForm form;
  std::uint8_t command;  // byte 3; 0 for the image frame, which has no command byte
  std::vector<std::uint8_t> bytes;
};

class ConsoleFrameReader {
 public:
  // Appends bytes and moves every frame they complete into out, in order. Bytes that cannot
  // start a frame, and frames whose sum or trailer is wrong, are dropped; reading resumes at
  // the next 0x55 0xAA after the dropped frame's first byte, so no later frame is lost.
  void Push(const std::uint8_t* bytes, std::size_t length, std::vector<ConsoleFrame>& out);

  // Forgets the bytes of a frame not yet complete.
  void DropPartialFrame() { m_buf.clear(); }

  // Frames dropped for a wrong sum, trailer or length byte.
  std::size_t RejectedCount() const { return m_rejected; }

 private:
  std::vector<std::uint8_t> m_buf;
  std::size_t m_rejected = 0;
};
