#include "device/frames.h"

#include "device/freq_code.h"
#include "device/wire.h"

namespace {

constexpr std::uint8_t kNoParam = 0x00;
constexpr std::uint8_t kFrameTail = 0xFF;
constexpr std::size_t kCmdSumAt = 8;
constexpr std::size_t kBandSumAt = 14;
constexpr std::size_t kImageAt = 4;
constexpr std::size_t kImageSumAt = kImageAt + PARAM_IMAGE_SIZE;

void PutHeader(TxBuffer& out, std::uint8_t length, std::uint8_t cmd) {
  out[0] = FRAME_HEAD0;
  out[1] = FRAME_HEAD1;
  out[2] = length;
  out[3] = cmd;
}

void PutSum(TxBuffer& out, std::size_t at) { PutLE16(&out[at], Sum16(out.data(), at)); }

}  // namespace

std::size_t BuildShortFrame(TxBuffer& out, std::uint8_t cmd) {
  PutHeader(out, SHORT_FRAME_LEN, cmd);
  out[4] = kNoParam;
  out[5] = kFrameTail;
  return SHORT_FRAME_LEN;
}

std::size_t BuildSummedShortFrame(TxBuffer& out, std::uint8_t cmd) {
  PutHeader(out, SHORT_FRAME_LEN, cmd);
  PutSum(out, 4);
  return SHORT_FRAME_LEN;
}

std::size_t BuildHeartbeatFrame(TxBuffer& out) {
  PutHeader(out, HEARTBEAT_FRAME_LEN, CMD_HEARTBEAT);
  for (std::size_t i = 0; i < DEVICE_SIGNATURE.size(); ++i) out[4 + i] = DEVICE_SIGNATURE[i];
  out[7] = kFrameTail;
  return HEARTBEAT_FRAME_LEN;
}

std::size_t BuildCmdFrame(TxBuffer& out, std::uint8_t cmd, std::uint8_t p1, std::uint8_t p2,
                          std::uint16_t value) {
  PutHeader(out, CMD_FRAME_LEN, cmd);
  out[4] = p1;
  out[5] = p2;
  PutLE16(&out[6], value);
  PutSum(out, kCmdSumAt);
  return CMD_FRAME_LEN;
}

std::size_t BuildCmdFrameBytes(TxBuffer& out, std::uint8_t cmd, std::uint8_t p1, std::uint8_t p2,
                               std::uint8_t byte6, std::uint8_t byte7) {
  return BuildCmdFrame(out, cmd, p1, p2, static_cast<std::uint16_t>(byte6 | (byte7 << 8)));
}

std::size_t BuildBandFrame(TxBuffer& out, std::uint8_t cmd, std::uint8_t slot, std::uint8_t channel,
                           const FilterRecord& filter, bool freqCodeMode) {
  PutHeader(out, BAND_FRAME_LEN, cmd);
  out[4] = slot;
  out[5] = channel;
  // Below the code base (19.7 Hz) the code would be negative, which the amplifier reads as the
  // top of its range: the lowest code stands for every such frequency.
  const std::int16_t code = freqCodeMode ? HzToCode(filter.freq) : 0;
  const std::uint16_t freq = freqCodeMode ? static_cast<std::uint16_t>(code < 0 ? 0 : code) : filter.freq;
  PutLE16(&out[6], filter.kind);
  PutLE16(&out[8], freq);
  PutLE16(&out[10], filter.q);
  PutLE16(&out[12], static_cast<std::uint16_t>(filter.gain));
  PutSum(out, kBandSumAt);
  return BAND_FRAME_LEN;
}

std::size_t BuildImageFrame(TxBuffer& out, const ParamImage& uploadCopy) {
  static_assert(IMAGE_FRAME_LEN == kImageSumAt + 3, "head, length, image, sum, end");
  out[0] = FRAME_HEAD0;
  out[1] = FRAME_HEAD1;
  PutLE16(&out[2], static_cast<std::uint16_t>(PARAM_IMAGE_SIZE));
  const ParamImageBytes image = EncodeParamImage(uploadCopy);
  for (std::size_t i = 0; i < PARAM_IMAGE_SIZE; ++i) out[kImageAt + i] = image[i];
  PutSum(out, kImageSumAt);
  out[kImageSumAt + 2] = FRAME_END;
  return IMAGE_FRAME_LEN;
}

std::uint8_t ChannelPair(int channel) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return 0;
  return static_cast<std::uint8_t>(channel / 2 + 1);
}

std::uint8_t BandCommand(int channel, bool linked) {
  switch (linked ? ChannelPair(channel) : 0) {
    case 1: return CMD_SET_BAND_PAIR1;
    case 2: return CMD_SET_BAND_PAIR2;
    case 3: return CMD_SET_BAND_PAIR3;
    default: return CMD_SET_BAND;
  }
}
