// Any byte stream, cut into input reports in any way and with restarts requested between them:
// no crash, no access outside a buffer, and no effect from a frame that fails its check. Each
// effect is checked against the frame's own bytes, which are the last bytes of the receive log.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "param_image.h"
#include "reply_parser.h"
#include "rx_log.h"
#include "wire.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

constexpr int kRing = RX_LOG_LAST_INDEX + 1;

// Checks every effect against the frame that caused it. The frame's bytes are the last ones
// written to the log, since every byte the parser collects is logged as it arrives.
class CheckingSink : public ReplySink {
 public:
  explicit CheckingSink(const RxLog& log) : log_(log) {}

  void OnProbeReply() override { Expect(6, 6, CMD_PROBE); }
  void OnShortLevelReply(std::int16_t level) override {
    Expect(6, 6, CMD_READ_LEVEL);
    Check(level == static_cast<std::int16_t>(Word(6, 4)));
  }
  void OnHeartbeatReply(DspChange) override {
    Expect(8, 8, CMD_HEARTBEAT);
    for (int i = 0; i < 3; ++i) Check(Byte(8, 4 + i) == DEVICE_SIGNATURE[static_cast<std::size_t>(i)]);
  }
  void OnGateReply(std::int8_t exitDb, std::int8_t entryDb) override {
    Expect(8, 8, CMD_READ_GATE);
    Check(Sum(8, 6) == Word(8, 6));
    Check(exitDb == static_cast<std::int8_t>(Byte(8, 4)) && entryDb == static_cast<std::int8_t>(Byte(8, 5)));
  }
  void OnLevelReply(std::int16_t level, std::int16_t level2) override {
    Expect(8, 8, CMD_READ_LEVEL);
    Check(level == static_cast<std::int16_t>(Word(8, 4)) && level2 == static_cast<std::int16_t>(Word(8, 6)));
  }
  void OnMixerReply(const MixerFlags& f) override {
    Expect(8, 8, CMD_SET_MIX);
    const std::uint8_t flags[4] = {f.ch4[0], f.ch4[1], f.ch5[0], f.ch5[1]};
    for (int i = 0; i < 4; ++i) Check(flags[i] == (static_cast<std::int8_t>(Byte(8, 4 + i)) >= -80 ? 1 : 0));
  }
  void OnNavReply(const NavSettings& settings) override {
    Expect(17, 0x11, CMD_READ_NAV);
    Check(Sum(17, 15) == Word(17, 15));
    for (int i = 0; i < NAV_SETTING_COUNT; ++i) Check(settings[static_cast<std::size_t>(i)] == Byte(17, 4 + i));
  }
  void OnVersionReply(const VersionReplyInfo& info) override {
    // Either length may be the one that matched; it must fit the reply's own length byte.
    bool fits = false;
    for (int len : {static_cast<int>(VERSION_REPLY_SHORT), static_cast<int>(VERSION_REPLY_LONG)}) {
      if (Byte(len, 0) != 0x55 || Byte(len, 1) != 0xAA || Byte(len, 2) != len || Byte(len, 3) != REPLY_VERSION) continue;
      bool prefix = true;
      for (int i = 0; i < 4; ++i) prefix = prefix && Byte(len, 4 + i) == static_cast<std::uint8_t>(MODEL_PREFIX[static_cast<std::size_t>(i)]);
      fits = fits || prefix == info.prefixMatches;
    }
    Check(fits);
    if (info.threeSlope) Check(*info.threeSlope <= 1);
  }
  void OnImageDump(const std::uint8_t* image) override {
    const int len = static_cast<int>(IMAGE_FRAME_LEN);
    Check(Byte(len, 0) == 0x55 && Byte(len, 1) == 0xAA && Byte(len, len - 1) == FRAME_END);
    Check(Sum(len, len - 3) == Word(len, len - 3));
    for (int i = 0; i < static_cast<int>(PARAM_IMAGE_SIZE); ++i) Check(image[i] == Byte(len, 4 + i));
    // The dump decodes and sanitizes like any image.
    ParamImage decoded = DecodeParamImage(image);
    ImageUnitModes modes;
    MixOnRows mixOn{};
    SanitizeImage(decoded, modes, mixOn);
  }

 private:
  // Byte i of the frame of len bytes that ends at the log's last written byte.
  std::uint8_t Byte(int len, int i) const {
    const int at = ((log_.Length() - len + i) % kRing + kRing) % kRing;
    return log_.At(static_cast<std::size_t>(at));
  }
  std::uint16_t Word(int len, int i) const {
    return static_cast<std::uint16_t>(Byte(len, i) | (Byte(len, i + 1) << 8));
  }
  std::uint16_t Sum(int len, int n) const {
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i) sum += Byte(len, i);
    return static_cast<std::uint16_t>(sum);
  }
  void Expect(int len, int lengthByte, std::uint8_t cmd) const {
    Check(Byte(len, 0) == 0x55 && Byte(len, 1) == 0xAA && Byte(len, 2) == lengthByte && Byte(len, 3) == cmd);
  }

  const RxLog& log_;
};

}  // namespace

// The first byte of each report says how it is fed: its low five bits give the report's length
// byte (above 31 through the input-report helper, so zeros follow), bit 5 a restart request
// before it. The report's payload bytes follow in the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RxLog log;
  ReplyParser parser(log);
  CheckingSink sink(log);
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t control = data[at++];
    if (control & 0x20) parser.RequestRestart();
    std::array<std::uint8_t, HID_REPORT_SIZE> report{};
    std::size_t length = control & 0x1F;
    if (control & 0x40) length += HID_MAX_PAYLOAD;  // a length byte beyond the report's room
    const std::size_t take = std::min<std::size_t>({length, HID_MAX_PAYLOAD, size - at});
    std::memcpy(report.data() + 2, data + at, take);
    at += take;
    report[1] = static_cast<std::uint8_t>(length);
    const InputPayload payload = InputReportPayload(report);
    Check(payload.size == length);
    parser.Feed(payload.bytes.data(), payload.size, sink);
  }
  return 0;
}
