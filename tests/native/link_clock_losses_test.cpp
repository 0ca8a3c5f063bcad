// The whole link on a virtual clock against an emulated amplifier: the clock's duties carried out
// as the main dialog does, over the link's traffic and the reply parser. A table of losses (a
// request lost on its way, a damaged image, the amplifier silent for a while at opening, during
// an upload or while the user edits) with the user editing at different paces. In each, once
// the amplifier answers again the console holds its image within two connect periods and a
// heartbeat period, a long silence shows as a lost link, and no edit is ever lost: neither in
// the amplifier nor on the console, where no image may put an old value back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "device/frame_layout.h"
#include "device/frames.h"
#include "device/link_clock.h"
#include "device/link_traffic.h"
#include "device/param_image.h"
#include "device/protocol.h"
#include "device/reply_parser.h"
#include "device/rx_log.h"
#include "device/wire.h"
#include "emulator/amplifier.h"

namespace {

constexpr LinkTime kOpenedAt = 500000;
// Within this after the amplifier answers again, the console must hold its image.
constexpr LinkTime kBackWithin = 2 * CONNECT_PERIOD_MS + HEARTBEAT_PERIOD_MS;
// From this long into a silence, the link must show as lost: 13 heartbeat periods, each at
// most the slow one, and the tick that finds it.
constexpr LinkTime kLostShownWithin = (LinkClock::kMissesBeforeAsking + 2) * HEARTBEAT_SLOW_PERIOD_MS;

// The amplifier's end: every report written reaches the emulated amplifier, but one image
// request can be lost on its way.
class AmplifierPort : public ReportPort {
 public:
  int Write(const std::uint8_t* payload, std::size_t length) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped) return 0;
    const bool request = length == SHORT_FRAME_LEN && payload[FRAME_CMD_AT] == CMD_READ_IMAGE;
    if (request && m_loseRequest) {
      m_loseRequest = false;
      return static_cast<int>(length);
    }
    m_requests += request ? 1 : 0;
    m_amplifier.OnOutputReport(payload, length);
    return static_cast<int>(length);
  }
  void RequestStop() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
  }

  template <class Fn>
  decltype(auto) With(Fn&& fn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::forward<Fn>(fn)(m_amplifier);
  }
  void LoseNextRequest() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loseRequest = true;
  }
  int RequestsHeard() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
  }

 private:
  std::mutex m_mutex;
  EmulatedAmplifier m_amplifier;
  bool m_stopped = false;
  bool m_loseRequest = false;
  int m_requests = 0;
};

// The console's side, as the main dialog runs it at each tick of its window timer.
class SimulatedConsole : public ReplySink {
 public:
  explicit SimulatedConsole(AmplifierPort& port) : m_port(port) { LoadFactoryImage(m_image, 0); }
  ~SimulatedConsole() override { m_traffic.Stop(); }

  // As at start: the device opened and its image asked for, then the timers started.
  void Open(LinkTime now) {
    m_now = now;
    m_traffic.Start();
    m_clock.Opened(now);
    AskForImage();
    m_clock.Start(now);
  }

  void Run(LinkTime now) {
    m_now = now;
    m_clock.RequestsWritten(now, m_traffic.WrittenRequests());
    const LinkDuties due = m_clock.AdvanceTo(now);
    for (const RequestId id : due.givenUp) m_traffic.GiveUp(id);
    if (due.transmit && m_traffic.Tick()) m_clock.Lost(now);
    if (due.heartbeat && m_traffic.Waiting().Empty()) {
      Queue(FrameKind::Query, [](TxBuffer& b) { return BuildHeartbeatFrame(b); });
      m_traffic.Tick();
    }
    if (due.askForImage) AskForImage();
    // The writer and the amplifier are fast: what went out is answered before the next tick.
    m_traffic.WaitUntilWritten();
    Receive();
  }

  void EditLevel(int channel, std::int16_t level) {
    m_image.ch[static_cast<std::size_t>(channel)].level = level;
    Queue(FrameKind::Setting, [&](TxBuffer& b) {
      return BuildCmdFrame(b, CMD_SET_LEVEL, 0, static_cast<std::uint8_t>(channel), static_cast<std::uint16_t>(level));
    });
  }

  void Upload(const ParamImage& image) {
    m_image = image;
    Queue(FrameKind::Query, [&](TxBuffer& b) { return BuildImageFrame(b, image); });
  }

  // The amplifier's images reach the console only from this moment on; its other replies come
  // at once.
  void HoldImagesUntil(LinkTime moment) { m_imagesFrom = moment; }

  const ParamImage& Image() const { return m_image; }
  bool Synced() const { return m_clock.Synced(); }
  int MissCount() const { return m_clock.MissCount(); }

  // --- ReplySink ----------------------------------------------------------------------------------
  void OnProbeReply() override { m_clock.ReplyArrived(); }
  void OnHeartbeatReply(DspChange) override { m_clock.ReplyArrived(); }
  void OnShortLevelReply(std::int16_t) override {}
  void OnLevelReply(std::int16_t, std::int16_t) override {}
  void OnGateReply(std::int8_t, std::int8_t) override {}
  void OnMixerReply(const MixerFlags&) override {}
  void OnNavReply(const NavSettings&) override {}
  void OnVersionReply(const VersionReplyInfo&) override {}
  void OnImageDump(const std::uint8_t* image) override {
    m_clock.ImageArrived();
    if (!m_traffic.TakeImage()) return;
    m_image = DecodeParamImage(image);
    m_clock.ImageApplied();
  }
  void OnDumpLost() override { m_traffic.ImageLost(); }

 private:
  template <class Build>
  void Queue(FrameKind kind, Build&& build) {
    m_clock.FrameQueued(m_now, kind);
    TxBuffer b{};
    const std::size_t n = build(b);
    m_traffic.Put(b.data(), n);
  }

  void AskForImage() {
    m_clock.FrameQueued(m_now, FrameKind::SlowSetting);
    TxBuffer b{};
    const std::size_t n = BuildSummedShortFrame(b, CMD_READ_IMAGE);
    m_traffic.AskForImage(b.data(), n);
  }

  void Receive() {
    std::vector<std::array<std::uint8_t, HID_REPORT_SIZE>> reports;
    m_port.With([&](EmulatedAmplifier& a) {
      std::array<std::uint8_t, HID_REPORT_SIZE> report{};
      while (a.PopInputReport(report)) reports.push_back(report);
      return 0;
    });
    for (const auto& report : reports) {
      const InputPayload payload = InputReportPayload(report);
      // An image comes in reports of its own, the first starting with its head and length.
      const std::uint8_t* b = payload.bytes.data();
      if (payload.size >= 4 && b[0] == FRAME_HEAD0 && b[1] == FRAME_HEAD1 && GetLE16(b + 2) == PARAM_IMAGE_SIZE) {
        m_imageBytesHeld = IMAGE_FRAME_LEN;
      }
      if (m_imageBytesHeld > 0 && m_now < m_imagesFrom) {
        m_heldReports.push_back(payload);
        m_imageBytesHeld -= std::min<std::size_t>(m_imageBytesHeld, payload.size);
        continue;
      }
      m_imageBytesHeld -= std::min<std::size_t>(m_imageBytesHeld, payload.size);
      Feed(payload);
    }
    if (m_now < m_imagesFrom) return;
    for (const InputPayload& held : m_heldReports) Feed(held);
    m_heldReports.clear();
  }

  void Feed(const InputPayload& payload) { m_parser.Feed(payload.bytes.data(), payload.size, *this); }

  AmplifierPort& m_port;
  RxLog m_log;
  ReplyParser m_parser{m_log};
  LinkTraffic m_traffic{m_port, [this] { m_parser.RequestRestart(); }};
  LinkClock m_clock;
  ParamImage m_image{};
  LinkTime m_now = 0;
  LinkTime m_imagesFrom = 0;
  std::size_t m_imageBytesHeld = 0;  // of the image arriving
  std::vector<InputPayload> m_heldReports;
};

enum class Loss { FirstRequest, DamagedImage, Silence };
enum class From { Opening, Upload, Editing };

struct Pattern {
  Loss loss;
  From from = From::Opening;
  LinkTime silence = 0;
  LinkTime editEvery = 0;  // 0: no edits
};

std::string Name(const Pattern& p) {
  std::string name;
  switch (p.loss) {
    case Loss::FirstRequest: name = "the first request lost"; break;
    case Loss::DamagedImage: name = "an image damaged"; break;
    case Loss::Silence:
      name = "silent " + std::to_string(p.silence) + " ms " +
             (p.from == From::Opening ? "from opening" : p.from == From::Upload ? "during an upload" : "while editing");
      break;
  }
  return name + (p.editEvery == 0 ? ", no edits" : ", edits every " + std::to_string(p.editEvery) + " ms");
}

void PrintTo(const Pattern& p, std::ostream* os) { *os << Name(p); }

// What a run saw.
struct Outcome {
  LinkTime backAfter = -1;      // from the amplifier answering again to the console holding its image
  LinkTime lostShownFrom = -1;  // into the silence, when the link showed lost for good; -1 never
  bool editPutBack = false;     // an applied image put an old value back on the console
  bool heldAtEnd = false;       // amplifier and console hold every value set, the link synced
};

class LinkLosses : public ::testing::TestWithParam<Pattern> {
 protected:
  Outcome Run(const Pattern& p) {
    // The amplifier holds a tuning the console does not know yet.
    ParamImage tuning{};
    LoadFactoryImage(tuning, 0);
    for (std::size_t c = 0; c < CHANNEL_COUNT; ++c) tuning.ch[c].level = static_cast<std::int16_t>(-15 * (c + 1));
    port_.With([&](EmulatedAmplifier& a) {
      a.SetImage(tuning);
      if (p.loss == Loss::DamagedImage) a.CorruptNextSum();
      return 0;
    });
    if (p.loss == Loss::FirstRequest) port_.LoseNextRequest();
    set_ = tuning;

    const LinkTime silenceFrom = kOpenedAt + (p.from == From::Opening ? 0 : 10000);
    const LinkTime silenceUntil = p.loss == Loss::Silence ? silenceFrom + p.silence : kOpenedAt;
    const LinkTime editsUntil = silenceUntil + kBackWithin + 5000;
    const LinkTime end = editsUntil + 20000;

    Outcome outcome;
    bool synced = false;
    int edits = 0;
    console_.Open(kOpenedAt);
    if (p.loss == Loss::Silence && p.from == From::Opening) SetSilent(true);
    for (LinkTime now = kOpenedAt + TRANSMIT_PERIOD_MS; now <= end; now += TRANSMIT_PERIOD_MS) {
      if (p.loss == Loss::Silence && now == silenceFrom && p.from != From::Opening) {
        SetSilent(true);
        if (p.from == From::Upload) Upload();
      }
      if (p.loss == Loss::Silence && now == silenceUntil) SetSilent(false);
      if (p.editEvery > 0 && now < editsUntil && (now - kOpenedAt) % p.editEvery == 0) Edit(edits++);
      console_.Run(now);

      synced = synced || console_.Synced();
      const bool holds = console_.Synced() && SameImage(console_.Image(), set_);
      if (synced && !SameImage(console_.Image(), set_)) outcome.editPutBack = true;
      if (outcome.backAfter < 0 && now >= silenceUntil && holds) outcome.backAfter = now - silenceUntil;
      const bool silent = p.loss == Loss::Silence && now >= silenceFrom && now < silenceUntil;
      if (silent && console_.Synced()) outcome.lostShownFrom = -1;
      if (silent && !console_.Synced() && outcome.lostShownFrom < 0) outcome.lostShownFrom = now - silenceFrom;
    }
    const ParamImage amplifier = port_.With([](EmulatedAmplifier& a) { return a.Image(); });
    outcome.heldAtEnd = console_.Synced() && SameImage(amplifier, set_) && SameImage(console_.Image(), set_);
    return outcome;
  }

  void SetSilent(bool on) {
    port_.With([on](EmulatedAmplifier& a) {
      a.SetSilent(on);
      return 0;
    });
  }

  // Each edit sets a level of its own, noted in the record of what the amplifier must hold.
  void Edit(int n) {
    const int channel = n % CHANNEL_COUNT;
    const auto level = static_cast<std::int16_t>(-(10 + (n * 7) % 590));
    set_.ch[static_cast<std::size_t>(channel)].level = level;
    console_.EditLevel(channel, level);
  }

  void Upload() {
    ParamImage scene = set_;
    scene.masterLevel = -77;
    for (std::size_t c = 0; c < CHANNEL_COUNT; ++c) scene.ch[c].delay = static_cast<std::uint16_t>(3 * c + 1);
    set_ = scene;
    console_.Upload(scene);
  }

  static bool SameImage(const ParamImage& a, const ParamImage& b) { return EncodeParamImage(a) == EncodeParamImage(b); }

  AmplifierPort port_;
  SimulatedConsole console_{port_};
  ParamImage set_{};  // every value set, as the amplifier must hold it
};

TEST_P(LinkLosses, TheLinkComesBackInTimeShowsALongSilenceAndLosesNoEdit) {
  const Pattern p = GetParam();
  const Outcome outcome = Run(p);
  EXPECT_GE(outcome.backAfter, 0) << "the console never held the amplifier's image again";
  EXPECT_LE(outcome.backAfter, kBackWithin);
  if (p.loss == Loss::Silence && p.silence >= kLostShownWithin) {
    EXPECT_GE(outcome.lostShownFrom, 0) << "a long silence never showed as a lost link";
    EXPECT_LE(outcome.lostShownFrom, kLostShownWithin);
  }
  EXPECT_FALSE(outcome.editPutBack) << "an image put an old value back over an edit";
  EXPECT_TRUE(outcome.heldAtEnd) << "an edit never reached the amplifier, or the console lost it";
}

std::vector<Pattern> Patterns() {
  std::vector<Pattern> patterns;
  for (const LinkTime edits : {LinkTime{0}, LinkTime{500}, LinkTime{1500}, LinkTime{2500}}) {
    patterns.push_back({Loss::FirstRequest, From::Opening, 0, edits});
    patterns.push_back({Loss::DamagedImage, From::Opening, 0, edits});
    for (const From from : {From::Opening, From::Upload, From::Editing}) {
      for (const LinkTime silence : {LinkTime{500}, LinkTime{5000}, LinkTime{60000}}) {
        patterns.push_back({Loss::Silence, from, silence, edits});
      }
    }
  }
  return patterns;
}

INSTANTIATE_TEST_SUITE_P(Table, LinkLosses, ::testing::ValuesIn(Patterns()),
                         [](const ::testing::TestParamInfo<Pattern>& param) {
                           std::string name = Name(param.param);
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// An answering amplifier never counts more than one missing reply and is asked for its image
// once.
TEST(LinkLossesAnswering, AnAnsweringAmplifierIsAskedOnceAndNeverMissesMoreThanOneReply) {
  AmplifierPort port;
  SimulatedConsole console(port);
  console.Open(kOpenedAt);
  int mostMissing = 0;
  for (LinkTime now = kOpenedAt + TRANSMIT_PERIOD_MS; now <= kOpenedAt + 120000; now += TRANSMIT_PERIOD_MS) {
    console.Run(now);
    mostMissing = std::max(mostMissing, console.MissCount());
  }
  EXPECT_TRUE(console.Synced());
  EXPECT_LE(mostMissing, 1);
  EXPECT_EQ(port.RequestsHeard(), 1);
}

// An amplifier busy for a while answers its image late (3.5 s), its heartbeats at once: the
// request waits for its answer, and no second one goes out meanwhile, though the connect timer
// ticks while the link is alive and no image is in.
TEST(LinkLossesAnswering, AnImageSlowerThanTheConnectTimerStillAnswersItsRequest) {
  constexpr LinkTime kLate = 3500;
  AmplifierPort port;
  SimulatedConsole console(port);
  console.HoldImagesUntil(kOpenedAt + kLate);
  console.Open(kOpenedAt);
  for (LinkTime now = kOpenedAt + TRANSMIT_PERIOD_MS; now <= kOpenedAt + 10000; now += TRANSMIT_PERIOD_MS) {
    console.Run(now);
    if (now == kOpenedAt + CONNECT_PERIOD_MS) {
      EXPECT_FALSE(console.Synced()) << "the image is still on its way";
    }
  }
  EXPECT_TRUE(console.Synced());
  EXPECT_EQ(port.RequestsHeard(), 1);
}

}  // namespace
