// The console's outgoing frames, each built byte for byte into a scratch buffer from which it
// joins the keyed send queue (device/send_queue.h), and the cut of a frame into HID report
// payloads. Plain computation: no platform calls, no allocation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "device/param_image.h"
#include "device/protocol.h"

// A builder's buffer: room for the longest frame, which always starts at byte 0.
using TxBuffer = std::array<std::uint8_t, TX_BUF_SIZE>;

// Each builder writes one frame from byte 0 of out and returns its length; bytes after the frame
// are left as they were. Values go on the wire exactly as given: callers read them from the image
// at the moment they queue the frame.

// 55 AA 06 cmd 00 FF.
std::size_t BuildShortFrame(TxBuffer& out, std::uint8_t cmd);

// 55 AA 06 cmd, then the 16-bit sum of those four bytes.
std::size_t BuildSummedShortFrame(TxBuffer& out, std::uint8_t cmd);

// 55 AA 08 CMD_HEARTBEAT, the device signature, FF. The heartbeat carries no sum.
std::size_t BuildHeartbeatFrame(TxBuffer& out);

// 55 AA 0A cmd p1 p2, the 16-bit value, and the sum of bytes 0-7.
std::size_t BuildCmdFrame(TxBuffer& out, std::uint8_t cmd, std::uint8_t p1, std::uint8_t p2,
                          std::uint16_t value);

// The same frame for commands whose bytes 6 and 7 are two single values rather than one word.
std::size_t BuildCmdFrameBytes(TxBuffer& out, std::uint8_t cmd, std::uint8_t p1, std::uint8_t p2,
                               std::uint8_t byte6, std::uint8_t byte7);

// 55 AA 10 cmd slot channel, the filter record (its frequency as a 1/36-octave code when
// freqCodeMode is set), and the sum of bytes 0-13.
std::size_t BuildBandFrame(TxBuffer& out, std::uint8_t cmd, std::uint8_t slot, std::uint8_t channel,
                           const FilterRecord& filter, bool freqCodeMode);

// 55 AA, the length 704, the image, the sum of bytes 0-707 and FRAME_END. The caller passes the
// prepared upload copy, not the working image.
std::size_t BuildImageFrame(TxBuffer& out, const ParamImage& uploadCopy);

// The pair a channel belongs to: 1 for channels 0-1, 2 for 2-3, 3 for 4-5; 0 for any other number.
std::uint8_t ChannelPair(int channel);

// The band command for a channel: the pair command while the left/right link is on, else
// CMD_SET_BAND (also for a channel number outside 0-5).
std::uint8_t BandCommand(int channel, bool linked);

// Cuts len bytes into report payloads of HID_MAX_PAYLOAD bytes, the last one carrying the rest,
// and calls write(const std::uint8_t* chunk, std::size_t n) for each in order. A writer that
// returns bool ends the cut at its first false: the rest of a frame whose report failed is
// worth nothing to the amplifier. A writer returning nothing sees every chunk.
template <typename Writer>
void ForEachReportChunk(const std::uint8_t* data, std::size_t len, Writer&& write) {
  std::size_t offset = 0;
  while (offset < len) {
    const std::size_t n = len - offset < HID_MAX_PAYLOAD ? len - offset : HID_MAX_PAYLOAD;
    if constexpr (std::is_same_v<decltype(write(data + offset, n)), bool>) {
      if (!write(data + offset, n)) return;
    } else {
      write(data + offset, n);
    }
    offset += n;
  }
}
