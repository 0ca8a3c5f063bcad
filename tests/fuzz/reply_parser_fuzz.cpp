// Any byte stream, cut into input reports in any way and with restarts requested between them:
// no crash, no access outside a buffer, and no effect from a frame that fails its check. Each
// effect is checked against the frame's own bytes, which are the last bytes of the receive log.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "device/reply_parser.h"
#include "device/rx_log.h"
#include "device/wire.h"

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
    for (int i = 0; i < NAV_SETTING_COUNT; ++i)
      Check(settings[static_cast<std::size_t>(i)] == Byte(17, 4 + i));
  }
  void OnVersionReply(const VersionReplyInfo& info) override {
    // Either length may be the one that matched; the effect must fit a reply of that length.
    bool fits = false;
    for (std::size_t len : {VERSION_REPLY_SHORT, VERSION_REPLY_LONG}) {
      const int n = static_cast<int>(len);
      if (Byte(n, 0) != 0x55 || Byte(n, 1) != 0xAA || Byte(n, 2) != len || Byte(n, 3) != REPLY_VERSION) {
        continue;
      }
      bool prefix = true;
      for (int i = 0; i < 4; ++i) {
        prefix =
            prefix && Byte(n, 4 + i) == static_cast<std::uint8_t>(MODEL_PREFIX[static_cast<std::size_t>(i)]);
      }
      std::optional<std::uint8_t> slope;
      for (const ModelCode& model : MODEL_CODES) {
        bool same = true;
        for (int i = 0; model.code[i] != 0; ++i) {
          same = same && Byte(n, static_cast<int>(VERSION_MODEL_CODE_OFFSET) + i) ==
                             static_cast<std::uint8_t>(model.code[i]);
        }
        if (same) {
          slope = model.threeSlope;
          break;
        }
      }
      fits = fits || (prefix == info.prefixMatches && slope == info.threeSlope);
    }
    Check(fits);
  }
  void OnImageDump(const std::uint8_t* image) override {
    const int len = static_cast<int>(IMAGE_FRAME_LEN);
    Check(Byte(len, 0) == 0x55 && Byte(len, 1) == 0xAA && Byte(len, len - 1) == FRAME_END);
    Check(Sum(len, len - 3) == Word(len, len - 3));
    for (int i = 0; i < static_cast<int>(PARAM_IMAGE_SIZE); ++i) Check(image[i] == Byte(len, 4 + i));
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

// Builds the byte stream from the input. A token byte with bit 7 clear copies up to 63 raw
// bytes; with bit 7 set it appends a well-formed reply of the kind its low bits name, its fields
// taken from the input, and with bit 6 also set one byte of that reply is then changed. Valid
// replies are what makes the checks above bite; the raw bytes cover everything else.
class StreamBuilder {
 public:
  StreamBuilder(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::vector<std::uint8_t> Build() {
    while (at_ < size_) {
      const std::uint8_t token = Next();
      if (!(token & 0x80)) {
        for (int n = token & 0x3F; n > 0 && at_ < size_; --n) out_.push_back(Next());
        continue;
      }
      const std::size_t start = out_.size();
      AppendReply(token & 0x0F);
      if ((token & 0x40) && out_.size() > start) {
        const std::size_t len = out_.size() - start;
        out_[start + Next() % len] ^= static_cast<std::uint8_t>(Next() | 1);
      }
    }
    return out_;
  }

 private:
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  void Put(std::initializer_list<std::uint8_t> bytes) { out_.insert(out_.end(), bytes); }
  void PutFrom(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out_.push_back(Next());
  }
  void PutSum(std::size_t start) {
    std::uint8_t sum[2];
    PutLE16(sum, Sum16(out_.data() + start, out_.size() - start));
    Put({sum[0], sum[1]});
  }

  void AppendReply(int kind) {
    const std::size_t start = out_.size();
    switch (kind) {
      case 0:
        Put({0x55, 0xAA, 0x06, CMD_PROBE});
        PutFrom(2);
        break;
      case 1:
        Put({0x55, 0xAA, 0x06, CMD_READ_LEVEL});
        PutFrom(2);
        break;
      case 2:
        Put({0x55, 0xAA, 0x08, CMD_HEARTBEAT, DEVICE_SIGNATURE[0], DEVICE_SIGNATURE[1], DEVICE_SIGNATURE[2]});
        out_.push_back(Next() & 1);
        break;
      case 3:
        Put({0x55, 0xAA, 0x08, CMD_READ_GATE});
        PutFrom(2);
        PutSum(start);
        break;
      case 4:
        Put({0x55, 0xAA, 0x08, CMD_READ_LEVEL});
        PutFrom(4);
        break;
      case 5:
        Put({0x55, 0xAA, 0x08, CMD_SET_MIX});
        PutFrom(4);
        break;
      case 6:
        Put({0x55, 0xAA, 0x11, CMD_READ_NAV});
        PutFrom(11);
        PutSum(start);
        break;
      case 7:
      case 8: {
        const std::size_t len = kind == 7 ? VERSION_REPLY_SHORT : VERSION_REPLY_LONG;
        Put({0x55, 0xAA, static_cast<std::uint8_t>(len), REPLY_VERSION});
        for (char c : MODEL_PREFIX) out_.push_back(static_cast<std::uint8_t>(c));
        PutFrom(4);
        for (const char* c = MODEL_CODES[Next() % MODEL_CODES.size()].code; *c; ++c) {
          out_.push_back(static_cast<std::uint8_t>(*c));
        }
        while (out_.size() - start < len) out_.push_back(Next());
        break;
      }
      case 9:
        Put({0x55, 0xAA, 0xC0, 0x02});
        PutFrom(PARAM_IMAGE_SIZE);
        PutSum(start);
        out_.push_back(FRAME_END);
        break;
      default: break;
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::vector<std::uint8_t> out_;
};

}  // namespace

// The stream goes in as input reports whose sizes, restart requests and over-long length bytes
// are drawn from the input as well.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::uint8_t> stream = StreamBuilder(data, size).Build();
  RxLog log;
  ReplyParser parser(log);
  CheckingSink sink(log);
  std::size_t at = 0;
  for (std::size_t r = 0; at < stream.size(); ++r) {
    const std::uint8_t control = data[(r * 7 + size / 2) % size];
    if ((control & 0xC0) == 0xC0) parser.RequestRestart();
    std::array<std::uint8_t, HID_REPORT_SIZE> report{};
    const std::size_t take = std::min<std::size_t>(1 + control % HID_MAX_PAYLOAD, stream.size() - at);
    std::memcpy(report.data() + 2, stream.data() + at, take);
    at += take;
    // Now and then a length byte beyond the report's room: zeros follow the real bytes.
    const std::size_t length =
        (control & 0xE0) == 0x20 && take == HID_MAX_PAYLOAD ? take + control % 8 : take;
    report[1] = static_cast<std::uint8_t>(length);
    const InputPayload payload = InputReportPayload(report);
    Check(payload.size == length);
    for (std::size_t i = HID_MAX_PAYLOAD; i < payload.size; ++i) Check(payload.bytes[i] == 0);
    parser.Feed(payload.bytes.data(), payload.size, sink);
  }
  return 0;
}
