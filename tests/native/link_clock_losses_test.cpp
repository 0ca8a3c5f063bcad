// The whole link on a virtual clock against an emulated amplifier: the clock's duties carried out
// as the main dialog does, over the link's traffic and the reply parser. A table of losses (a
// request lost on its way, a damaged image, the amplifier silent for a while at opening, during
// an upload or while the user edits, deaf for a while as the user edits, with or without a recall
// or a factory reset it did not hear, and a busy amplifier answering late) with the user editing
// at different paces. In each, once the amplifier answers again the console holds its image
// within two connect periods and a heartbeat period, a long silence shows as a lost link, and no
// edit is ever lost: neither in the amplifier, checked against the test's own record of every
// value set, nor on the console, where no image may put an old value back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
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
#include "device/send_queue.h"
#include "device/wire.h"
#include "emulator/amplifier.h"

namespace {

constexpr LinkTime kOpenedAt = 500000;
// Within this after the amplifier answers again, the console must hold its image.
constexpr LinkTime kBackWithin = 2 * CONNECT_PERIOD_MS + HEARTBEAT_PERIOD_MS;
// From this long into a silence, the link must show as lost: up to the longest quiet time (a
// factory reset's) before the first heartbeat it swallows, twelve more heartbeats, the slow
// period the 13th one's image request gives, and the tick that finds it.
constexpr LinkTime kLostShownWithin = HEARTBEAT_RESET_PERIOD_MS + (LinkClock::kMissingWhenLost - 1) * HEARTBEAT_PERIOD_MS +
                                      HEARTBEAT_SLOW_PERIOD_MS + TRANSMIT_PERIOD_MS;

bool IsRequest(const std::uint8_t* payload, std::size_t length) {
  return length == SHORT_FRAME_LEN && payload[FRAME_CMD_AT] == CMD_READ_IMAGE;
}

// The amplifier's end: every report written reaches the emulated amplifier, but image requests
// can be lost on their way, and the replies to heartbeats can go missing.
class AmplifierPort : public ReportPort {
 public:
  int Write(const std::uint8_t* payload, std::size_t length) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped) return 0;
    if (IsRequest(payload, length)) {
      m_requestsWrittenAt.push_back(m_now);
      if (m_requestsToLose > 0) {
        --m_requestsToLose;
        return static_cast<int>(length);
      }
      ++m_requests;
    }
    // A heartbeat is the only frame that fits one report whole: its reply alone goes missing.
    const bool dropReply = length == HEARTBEAT_FRAME_LEN && IsHeartbeat(payload, length) && m_repliesToDrop > 0;
    if (dropReply) {
      --m_repliesToDrop;
      m_amplifier.SetSilent(true);
    }
    m_amplifier.OnOutputReport(payload, length);
    if (dropReply) m_amplifier.SetSilent(false);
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
  void LoseRequests(int n) { With([&](EmulatedAmplifier&) { return m_requestsToLose = n; }); }
  void DropHeartbeatReplies(int n) { With([&](EmulatedAmplifier&) { return m_repliesToDrop = n; }); }
  void SetNow(LinkTime now) { With([&](EmulatedAmplifier&) { return m_now = now; }); }
  int RequestsHeard() { return With([&](EmulatedAmplifier&) { return m_requests; }); }
  std::vector<LinkTime> RequestsWrittenAt() { return With([&](EmulatedAmplifier&) { return m_requestsWrittenAt; }); }

 private:
  std::mutex m_mutex;
  EmulatedAmplifier m_amplifier;
  bool m_stopped = false;
  int m_requestsToLose = 0;
  int m_repliesToDrop = 0;
  int m_requests = 0;
  LinkTime m_now = 0;
  std::vector<LinkTime> m_requestsWrittenAt;  // lost ones too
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
    m_port.SetNow(now);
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

  // The check-connection button.
  void AskForImage() {
    m_clock.FrameQueued(m_now, FrameKind::SlowSetting);
    TxBuffer b{};
    const std::size_t n = BuildSummedShortFrame(b, CMD_READ_IMAGE);
    m_traffic.AskForImage(b.data(), n);
  }

  void Recall(std::uint8_t slot) {
    Queue(FrameKind::SlowSetting, [&](TxBuffer& b) { return BuildCmdFrame(b, CMD_RECALL_SCENE, 0, slot, 0); });
  }

  void FactoryReset() {
    Queue(FrameKind::FactoryReset, [](TxBuffer& b) { return BuildShortFrame(b, CMD_FACTORY_RESET); });
  }

  // From `from` to `until` the amplifier is busy: what it sends meanwhile reaches the console
  // only at `until`, in the order it was sent.
  void AnswerLate(LinkTime from, LinkTime until) {
    m_lateFrom = from;
    m_lateUntil = until;
  }

  const ParamImage& Image() const { return m_image; }
  const LinkClock& Clock() const { return m_clock; }
  bool Synced() const { return m_clock.Synced(); }

  // --- ReplySink ----------------------------------------------------------------------------------
  void OnProbeReply() override { HeartbeatAnswered(); }
  void OnHeartbeatReply(DspChange) override { HeartbeatAnswered(); }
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
  void OnDumpLost() override {
    m_traffic.ImageLost();
    m_clock.ImageLost(m_now);
  }

 private:
  void HeartbeatAnswered() {
    m_traffic.HeartbeatAnswered();
    m_clock.ReplyArrived();
  }

  template <class Build>
  void Queue(FrameKind kind, Build&& build) {
    m_clock.FrameQueued(m_now, kind);
    TxBuffer b{};
    const std::size_t n = build(b);
    m_traffic.Put(b.data(), n);
  }

  void Receive() {
    m_port.With([&](EmulatedAmplifier& a) {
      std::array<std::uint8_t, HID_REPORT_SIZE> report{};
      while (a.PopInputReport(report)) m_arrived.push_back(InputReportPayload(report));
      return 0;
    });
    if (m_now >= m_lateFrom && m_now < m_lateUntil) return;
    std::vector<InputPayload> arrived;
    arrived.swap(m_arrived);
    for (const InputPayload& payload : arrived) m_parser.Feed(payload.bytes.data(), payload.size, *this);
  }

  AmplifierPort& m_port;
  RxLog m_log;
  ReplyParser m_parser{m_log};
  LinkTraffic m_traffic{m_port, [this] { m_parser.RequestRestart(); }};
  LinkClock m_clock;
  ParamImage m_image{};
  LinkTime m_now = 0;
  LinkTime m_lateFrom = 0;
  LinkTime m_lateUntil = 0;
  std::vector<InputPayload> m_arrived;  // not yet read
};

enum class Loss { FirstRequest, DamagedImage, Silence, Deafness, LateAnswer };
enum class From { Opening, Upload, Editing };
// What went out while the amplifier did not hear.
enum class Unheard { Edits, Recall, FactoryReset };

struct Pattern {
  Loss loss;
  From from = From::Opening;
  LinkTime span = 0;       // of the silence, the deafness, or how late the answer is
  LinkTime editEvery = 0;  // 0: no edits
  Unheard unheard = Unheard::Edits;
};

std::string Name(const Pattern& p) {
  std::string name;
  const std::string from =
      p.from == From::Opening ? "from opening" : p.from == From::Upload ? "during an upload" : "while editing";
  switch (p.loss) {
    case Loss::FirstRequest: name = "the first request lost"; break;
    case Loss::DamagedImage: name = "an image damaged"; break;
    case Loss::Silence: name = "silent " + std::to_string(p.span) + " ms " + from; break;
    case Loss::Deafness:
      name = "deaf " + std::to_string(p.span) + " ms " + from +
             (p.unheard == Unheard::Recall ? " through a recall" : p.unheard == Unheard::FactoryReset ? " through a factory reset" : "");
      break;
    case Loss::LateAnswer: name = "an image " + std::to_string(p.span) + " ms late " + from; break;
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
  bool answerUnheard = false;   // the deaf spell swallowed a frame the amplifier answers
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
    if (p.loss == Loss::FirstRequest) port_.LoseRequests(1);
    set_ = tuning;

    const bool spell = p.loss == Loss::Silence || p.loss == Loss::Deafness || p.loss == Loss::LateAnswer;
    LinkTime spellFrom = p.from == From::Opening ? kOpenedAt : kOpenedAt + 10000;
    LinkTime spellUntil = spell ? spellFrom + p.span : kOpenedAt;
    bool spellStarted = false;
    const LinkTime editsUntil = spellFrom + p.span + kBackWithin + 5000;
    const LinkTime end = editsUntil + 20000;

    Outcome outcome;
    bool synced = false;
    int edits = 0;
    console_.Open(kOpenedAt);
    if (p.loss == Loss::LateAnswer && p.from == From::Opening) {
      // The opening's request is written at the next tick; its answer comes span later.
      spellUntil = kOpenedAt + TRANSMIT_PERIOD_MS + p.span;
      console_.AnswerLate(kOpenedAt, spellUntil);
      spellStarted = true;
    }
    if (p.loss == Loss::Silence && p.from == From::Opening) {
      SetSilent(true);
      spellStarted = true;
    }
    for (LinkTime now = kOpenedAt + TRANSMIT_PERIOD_MS; now <= end; now += TRANSMIT_PERIOD_MS) {
      if (spell && !spellStarted && now >= spellFrom && StartSpell(p, now)) {
        spellStarted = true;
        spellFrom = now;
        spellUntil = now + p.span;
        if (p.loss == Loss::LateAnswer) console_.AnswerLate(now, spellUntil);
      }
      if (spellStarted && now == spellFrom + p.span / 2 / TRANSMIT_PERIOD_MS * TRANSMIT_PERIOD_MS) Act(p.unheard);
      if (spellStarted && now == spellUntil) EndSpell(p);
      if (p.editEvery > 0 && now < editsUntil && (now - kOpenedAt) % p.editEvery == 0) Edit(edits++);
      console_.Run(now);

      synced = synced || console_.Synced();
      const ParamImage amplifier = AmplifierImage();
      const bool holds = console_.Synced() && Holds(console_.Image(), amplifier);
      if (synced && !acted_ && !SameImage(console_.Image(), set_)) outcome.editPutBack = true;
      if (outcome.backAfter < 0 && now >= spellUntil && holds) outcome.backAfter = now - spellUntil;
      const bool unanswered = (p.loss == Loss::Silence || p.loss == Loss::Deafness) && spellStarted && now < spellUntil;
      if (unanswered && console_.Synced()) outcome.lostShownFrom = -1;
      if (unanswered && !console_.Synced() && outcome.lostShownFrom < 0) outcome.lostShownFrom = now - spellFrom;
    }
    outcome.heldAtEnd = console_.Synced() && Holds(console_.Image(), AmplifierImage());
    outcome.answerUnheard = port_.With([](EmulatedAmplifier& a) {
      return std::any_of(a.UnheardFrames().begin(), a.UnheardFrames().end(), [](const ConsoleFrame& f) {
        return IsHeartbeat(f.bytes.data(), f.bytes.size()) || BringsImage(f.bytes.data(), f.bytes.size());
      });
    });
    return outcome;
  }

  // A deaf spell starts half a second before a heartbeat, so that it swallows one (or the recall
  // or factory reset it swallows puts the heartbeat off): a spell that swallows nothing the
  // amplifier answers leaves the console no sign.
  bool StartSpell(const Pattern& p, LinkTime now) {
    if (p.loss == Loss::Deafness && console_.Clock().NextDue(LinkTimer::Heartbeat) != now + 500) return false;
    if (p.loss == Loss::Silence) SetSilent(true);
    if (p.loss == Loss::Deafness) SetDeaf(true);
    if (p.loss == Loss::LateAnswer) console_.AskForImage();  // written at this tick
    if (p.from == From::Upload) Upload();
    return true;
  }

  void EndSpell(const Pattern& p) {
    if (p.loss == Loss::Silence) SetSilent(false);
    if (p.loss == Loss::Deafness) SetDeaf(false);
  }

  // A recall or a factory reset: what the amplifier holds after it is its own affair; from here
  // on only the edits that follow are recorded, and console and amplifier must agree.
  void Act(Unheard unheard) {
    if (unheard == Unheard::Edits) return;
    if (unheard == Unheard::Recall) console_.Recall(2);
    if (unheard == Unheard::FactoryReset) console_.FactoryReset();
    acted_ = true;
    editedAfter_.clear();
  }

  // The console holds the amplifier's image, and the amplifier every value set: the whole
  // record, or after a recall or a factory reset every edit made since.
  bool Holds(const ParamImage& console, const ParamImage& amplifier) const {
    if (!SameImage(console, amplifier)) return false;
    if (!acted_) return SameImage(amplifier, set_);
    return std::all_of(editedAfter_.begin(), editedAfter_.end(),
                       [&](const std::pair<const int, std::int16_t>& e) { return amplifier.ch[e.first].level == e.second; });
  }

  void SetSilent(bool on) {
    port_.With([on](EmulatedAmplifier& a) {
      a.SetSilent(on);
      return 0;
    });
  }

  void SetDeaf(bool on) {
    port_.With([on](EmulatedAmplifier& a) {
      a.SetDeaf(on);
      return 0;
    });
  }

  ParamImage AmplifierImage() {
    return port_.With([](EmulatedAmplifier& a) { return a.Image(); });
  }

  // Each edit sets a level of its own, noted in the record of what the amplifier must hold.
  void Edit(int n) {
    const int channel = n % CHANNEL_COUNT;
    const auto level = static_cast<std::int16_t>(-(10 + (n * 7) % 590));
    set_.ch[static_cast<std::size_t>(channel)].level = level;
    editedAfter_[channel] = level;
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
  bool acted_ = false;
  std::map<int, std::int16_t> editedAfter_;  // the levels set since the last recall or reset
};

TEST_P(LinkLosses, TheLinkComesBackInTimeShowsALongSilenceAndLosesNoEdit) {
  const Pattern p = GetParam();
  const Outcome outcome = Run(p);
  EXPECT_GE(outcome.backAfter, 0) << "the console never held the amplifier's image again";
  EXPECT_LE(outcome.backAfter, kBackWithin);
  if ((p.loss == Loss::Silence || p.loss == Loss::Deafness) && p.span >= kLostShownWithin) {
    EXPECT_GE(outcome.lostShownFrom, 0) << "a long silence never showed as a lost link";
    EXPECT_LE(outcome.lostShownFrom, kLostShownWithin);
  }
  if (p.loss == Loss::Deafness) {
    EXPECT_TRUE(outcome.answerUnheard) << "the case never tried what it is about";
  }
  // An answer late to the opening's request, with nothing changed since it was asked, is the
  // amplifier's image as it stands: it is applied when it comes.
  if (p.loss == Loss::LateAnswer && p.from == From::Opening && p.editEvery == 0) {
    EXPECT_EQ(outcome.backAfter, 0) << "the late image was not taken";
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
  for (const LinkTime edits : {LinkTime{500}, LinkTime{1500}}) {
    for (const Unheard unheard : {Unheard::Edits, Unheard::Recall, Unheard::FactoryReset}) {
      for (const LinkTime deaf : {LinkTime{1000}, LinkTime{5000}, LinkTime{10000}, LinkTime{40000}}) {
        patterns.push_back({Loss::Deafness, From::Editing, deaf, edits, unheard});
      }
    }
  }
  for (const LinkTime edits : {LinkTime{0}, LinkTime{500}, LinkTime{1500}}) {
    for (const From from : {From::Opening, From::Editing}) {
      for (const LinkTime late : {LinkTime{3500}, LinkTime{4500}, LinkTime{5500}, LinkTime{8000}, LinkTime{20000}}) {
        patterns.push_back({Loss::LateAnswer, from, late, edits});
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

// Runs an answering amplifier's console from its opening, a tick at a time.
class LinkLossesRun : public ::testing::Test {
 protected:
  void Open() { console_.Open(now_); }
  void RunFor(LinkTime ms, const std::function<void()>& each = {}) {
    for (const LinkTime end = now_ + ms; now_ < end;) {
      now_ += TRANSMIT_PERIOD_MS;
      console_.Run(now_);
      if (each) each();
    }
  }
  ParamImage AmplifierImage() {
    return port_.With([](EmulatedAmplifier& a) { return a.Image(); });
  }

  AmplifierPort port_;
  SimulatedConsole console_{port_};
  LinkTime now_ = kOpenedAt;
};

// An answering amplifier never counts more than one missing reply and is asked for its image
// once.
TEST_F(LinkLossesRun, AnAnsweringAmplifierIsAskedOnceAndNeverMissesMoreThanOneReply) {
  Open();
  int mostMissing = 0;
  RunFor(120000, [&] { mostMissing = std::max(mostMissing, console_.Clock().MissCount()); });
  EXPECT_TRUE(console_.Synced());
  EXPECT_LE(mostMissing, 1);
  EXPECT_EQ(port_.RequestsHeard(), 1);
}

// Replies to a run of heartbeats go missing, the amplifier hearing everything: the link is lost
// only once 13 are missing in a row, and it comes back when the amplifier answers again.
TEST_F(LinkLossesRun, TheLinkIsLostOnlyOnceThirteenRepliesAreMissing) {
  for (const int missing : {10, 11, 12, 13, 14}) {
    SCOPED_TRACE(std::to_string(missing) + " replies missing");
    AmplifierPort port;
    SimulatedConsole console(port);
    LinkTime now = kOpenedAt;
    console.Open(now);
    const auto runFor = [&](LinkTime ms, const std::function<void()>& each) {
      for (const LinkTime end = now + ms; now < end;) {
        now += TRANSMIT_PERIOD_MS;
        console.Run(now);
        each();
      }
    };
    runFor(10000, [] {});
    ASSERT_TRUE(console.Synced());
    port.DropHeartbeatReplies(missing);
    bool shownLost = false;
    runFor(60000, [&] { shownLost = shownLost || !console.Synced(); });
    EXPECT_EQ(shownLost, missing >= LinkClock::kMissingWhenLost);
    EXPECT_TRUE(console.Synced()) << "the link came back";
  }
}

// The amplifier hears the requests but damages every image it sends for a minute, at opening
// or later, when the check-connection button asked: the image is asked for again at the connect
// timer's pace, not at every tick, and once images come whole the console holds it.
TEST_F(LinkLossesRun, DamagedImagesAreAskedForAgainOncePerConnectPeriod) {
  constexpr LinkTime kDamagedFor = 60000;
  for (const bool synced : {false, true}) {
    SCOPED_TRACE(synced ? "asked while synced" : "from opening");
    AmplifierPort port;
    SimulatedConsole console(port);
    LinkTime now = kOpenedAt;
    console.Open(now);
    const auto runFor = [&](LinkTime ms) {
      for (const LinkTime end = now + ms; now < end;) {
        now += TRANSMIT_PERIOD_MS;
        console.Run(now);
      }
    };
    const auto damage = [&](bool on) {
      port.With([on](EmulatedAmplifier& a) {
        a.SetCorruptEveryDump(on);
        return 0;
      });
    };
    if (synced) {
      runFor(10000);
      ASSERT_TRUE(console.Synced());
      damage(true);
      console.AskForImage();
    } else {
      damage(true);
    }
    const int before = port.RequestsHeard();
    runFor(kDamagedFor);
    EXPECT_LE(port.RequestsHeard() - before, kDamagedFor / CONNECT_PERIOD_MS + 1);
    EXPECT_GE(port.RequestsHeard() - before, kDamagedFor / CONNECT_PERIOD_MS - 2) << "it gave up asking";
    damage(false);
    ParamImage tuning = port.With([](EmulatedAmplifier& a) { return a.Image(); });
    tuning.masterLevel = -99;
    port.With([&](EmulatedAmplifier& a) {
      a.SetImage(tuning);
      return 0;
    });
    runFor(CONNECT_PERIOD_MS + TRANSMIT_PERIOD_MS);
    EXPECT_EQ(console.Image().masterLevel, -99) << "the next whole image is applied";
    const int asked = port.RequestsHeard();
    runFor(30000);
    EXPECT_EQ(port.RequestsHeard(), asked) << "nothing is asked once the image is in";
  }
}

// Requests are lost for a while once the amplifier answers: the console asks at every connect
// tick, giving up the one before it, so that one loss costs one connect period.
TEST_F(LinkLossesRun, WhileNotSyncedTheImageIsAskedForAtEveryConnectTick) {
  port_.LoseRequests(4);
  Open();
  RunFor(30000);
  EXPECT_TRUE(console_.Synced());
  const std::vector<LinkTime> at = port_.RequestsWrittenAt();
  ASSERT_EQ(at.size(), 5u) << "four lost, the fifth answered";
  for (std::size_t i = 2; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], CONNECT_PERIOD_MS) << "request " << i;
}

}  // namespace
