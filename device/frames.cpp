/*
 * Fills the caller's buffer with complete frames for the amplifier. A builder lays down the
 * leading bytes, then its fields at the offsets of frame_layout.h, and in a summed frame the sum
 * only after the bytes it covers. No state is kept between calls; the returned length tells how
 * much of the buffer belongs to the frame.
 */
#include "device/frames.h"

#include "device/frame_layout.h"
#include "device/freq_code.h"
#include "device/wire.h"

namespace {

constexpr std::uint8_t kNoParam = 0x00;
constexpr std::uint8_t kFrameTail = 0xFF;

void PutHeader(TxBuffer& out, std::uint8_t length, std::uint8_t cmd) {
  out[0] = FRAME_HEAD0;
  out[1] = FRAME_HEAD1;
  out[FRAME_LEN_AT] = length;
  out[FRAME_CMD_AT] = cmd;
}

// Sums bytes 0 to at - 1, so all of them must be in place before the call: a field written later
// would not be counted.
void PutSum(TxBuffer& out, std::size_t at) { PutLE16(&out[at], Sum16(out.data(), at)); }

}  // namespace

std::size_t BuildShortFrame(TxBuffer& out, std::uint8_t cmd) {
  PutHeader(out, SHORT_FRAME_LEN, cmd);
  out[SHORT_TAIL_AT] = kNoParam;
  out[SHORT_TAIL_AT + 1] = kFrameTail;
  return SHORT_FRAME_LEN;
}

std::size_t BuildSummedShortFrame(TxBuffer& out, std::uint8_t cmd) {
  PutHeader(out, SHORT_FRAME_LEN, cmd);
  PutSum(out, SHORT_SUM_AT);
  return SHORT_FRAME_LEN;
}

std::size_t BuildHeartbeatFrame(TxBuffer& out) {
  PutHeader(out, HEARTBEAT_FRAME_LEN, CMD_HEARTBEAT);
  for (std::size_t i = 0; i < DEVICE_SIGNATURE.size(); ++i) out[HEARTBEAT_SIGNATURE_AT + i] = DEVICE_SIGNATURE[i];
  out[HEARTBEAT_TAIL_AT] = kFrameTail;
  return HEARTBEAT_FRAME_LEN;
}

std::size_t BuildCmdFrame(TxBuffer& out, std::uint8_t cmd, std::uint8_t p1, std::uint8_t p2,
                          std::uint16_t value) {
  PutHeader(out, CMD_FRAME_LEN, cmd);
  out[CMD_P1_AT] = p1;
  out[CMD_P2_AT] = p2;
  PutLE16(&out[CMD_VALUE_AT], value);
  PutSum(out, CMD_SUM_AT);
  return CMD_FRAME_LEN;
}

std::size_t BuildCmdFrameBytes(TxBuffer& out, std::uint8_t cmd, std::uint8_t p1, std::uint8_t p2,
                               std::uint8_t byte6, std::uint8_t byte7) {
  // Byte 6 is the low half of the word: 0x12 and 0x34 make 0x3412, which goes out as 12 34.
  return BuildCmdFrame(out, cmd, p1, p2, static_cast<std::uint16_t>(byte6 | (byte7 << 8)));
}

std::size_t BuildBandFrame(TxBuffer& out, std::uint8_t cmd, std::uint8_t slot, std::uint8_t channel,
                           const FilterRecord& filter, bool freqCodeMode) {
  PutHeader(out, BAND_FRAME_LEN, cmd);
  out[BAND_SLOT_AT] = slot;
  out[BAND_CHANNEL_AT] = channel;
  // Below the code base (19.7 Hz) the code would be negative, which the amplifier reads as the
  // top of its range: the lowest code stands for every such frequency.
  const std::int16_t code = freqCodeMode ? HzToCode(filter.freq) : 0;
  // With codes on, 1000 Hz goes out as 204; with codes off, the hertz value itself is sent.
  const std::uint16_t freq = freqCodeMode ? static_cast<std::uint16_t>(code < 0 ? 0 : code) : filter.freq;
  PutLE16(&out[BAND_KIND_AT], filter.kind);
  PutLE16(&out[BAND_FREQ_AT], freq);
  PutLE16(&out[BAND_Q_AT], filter.q);
  // The cast keeps a negative gain's bit pattern: -10 goes out as 0xFFF6.
  PutLE16(&out[BAND_GAIN_AT], static_cast<std::uint16_t>(filter.gain));
  PutSum(out, BAND_SUM_AT);
  return BAND_FRAME_LEN;
}

std::size_t BuildImageFrame(TxBuffer& out, const ParamImage& uploadCopy) {
  out[0] = FRAME_HEAD0;
  out[1] = FRAME_HEAD1;
  // Counts the image alone, without the four bytes before it, the sum or the end byte.
  PutLE16(&out[IMAGE_LEN_AT], static_cast<std::uint16_t>(PARAM_IMAGE_SIZE));
  const ParamImageBytes image = EncodeParamImage(uploadCopy);
  for (std::size_t i = 0; i < PARAM_IMAGE_SIZE; ++i) out[IMAGE_AT + i] = image[i];
  PutSum(out, IMAGE_SUM_AT);
  out[IMAGE_END_AT] = FRAME_END;
  return IMAGE_FRAME_LEN;
}

std::uint8_t ChannelPair(int channel) {
  // Negative numbers need their own test: -1 / 2 truncates to 0 and would pass for pair 1.
  if (channel < 0 || channel >= CHANNEL_COUNT) return 0;
  return static_cast<std::uint8_t>(channel / 2 + 1);
}

std::uint8_t BandCommand(int channel, bool linked) {
  // An unlinked channel takes the value 0, so it shares the default branch with invalid channel
  // numbers.
  switch (linked ? ChannelPair(channel) : 0) {
    case 1: return CMD_SET_BAND_PAIR1;
    case 2: return CMD_SET_BAND_PAIR2;
    case 3: return CMD_SET_BAND_PAIR3;
    default: return CMD_SET_BAND;
  }
}
