// The frames on their way to the amplifier over a fake port: images matched to the requests they
// answer in the order those were written, a dropped image asked for again once the changes are
// out, one request outstanding at most, given-up requests answering nothing, the requests
// listed written for their ages, the frames a failed write left taken back, and frames made for
// another amplifier dropped.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "device/frames.h"
#include "device/link_traffic.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes every report, or fails them, or holds them until let go; a stop fails the write in
// progress and every later one until cleared, as the device's does.
class FakePort : public ReportPort {
 public:
  int Write(const std::uint8_t* payload, std::size_t length) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_hold || m_stopped; });
    if (m_stopped || m_fail) return 0;
    m_written.emplace_back(payload, payload + length);
    return static_cast<int>(length);
  }
  void RequestStop() override { Set(m_stopped, true); }

  void ClearStop() { Set(m_stopped, false); }
  void Fail(bool on) { Set(m_fail, on); }
  void Hold(bool on) { Set(m_hold, on); }
  std::vector<Bytes> Written() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
  }

 private:
  void Set(bool& flag, bool on) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      flag = on;
    }
    m_changed.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_stopped = false;
  bool m_fail = false;
  bool m_hold = false;
  std::vector<Bytes> m_written;  // each report; the frames here fit one report each
};

Bytes Request() {
  TxBuffer b{};
  return Bytes(b.begin(), b.begin() + static_cast<long>(BuildSummedShortFrame(b, CMD_READ_IMAGE)));
}

Bytes Level(std::uint8_t channel, std::uint16_t value) {
  TxBuffer b{};
  return Bytes(b.begin(), b.begin() + static_cast<long>(BuildCmdFrame(b, CMD_SET_LEVEL, 0, channel, value)));
}

Bytes Recall(std::uint8_t slot) {
  TxBuffer b{};
  return Bytes(b.begin(), b.begin() + static_cast<long>(BuildCmdFrame(b, CMD_RECALL_SCENE, 0, slot, 0)));
}

Bytes Heartbeat() {
  TxBuffer b{};
  return Bytes(b.begin(), b.begin() + static_cast<long>(BuildHeartbeatFrame(b)));
}

Bytes FactoryReset() {
  TxBuffer b{};
  return Bytes(b.begin(), b.begin() + static_cast<long>(BuildShortFrame(b, CMD_FACTORY_RESET)));
}

bool IsRequest(const Bytes& frame) { return frame.size() == SHORT_FRAME_LEN && frame[3] == CMD_READ_IMAGE; }

class LinkTrafficTest : public ::testing::Test {
 protected:
  void SetUp() override { traffic_.Start(); }
  void TearDown() override {
    port_.Hold(false);
    traffic_.Stop();
  }

  bool Ask() {
    const Bytes r = Request();
    return traffic_.AskForImage(r.data(), r.size());
  }
  void Put(const Bytes& frame) { traffic_.Put(frame.data(), frame.size()); }
  // One transmit tick, returning once the writer is done; true when a write had failed.
  bool Tick() {
    const bool lost = traffic_.Tick();
    traffic_.WaitUntilWritten();
    return lost;
  }
  std::size_t RequestsWritten() {
    std::size_t n = 0;
    for (const Bytes& f : port_.Written()) n += IsRequest(f) ? 1 : 0;
    return n;
  }

  FakePort port_;
  LinkTraffic traffic_{port_, nullptr};
};

// Two requests outstanding at once: a recall (the amplifier sends its image after it) and an
// image request behind it.
TEST_F(LinkTrafficTest, AnImageIsAppliedOnlyWhenNoChangeWentOutAfterTheRequestItAnswers) {
  struct Case {
    const char* name;
    bool changeBetween;  // a change between the two requests
    bool changeAfter;    // and one after the second
    bool firstApplies;
    bool secondApplies;
  };
  const Case cases[] = {
      {"no change", false, false, true, true},
      {"a change between the requests", true, false, false, true},
      {"a change after both", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(Recall(1));
    Tick();
    if (c.changeBetween) {
      Put(Level(1, 10));
      Tick();
    }
    Put(Request());
    Tick();
    if (c.changeAfter) {
      Put(Level(2, 20));
      Tick();
    }
    ASSERT_EQ(traffic_.WrittenRequests().size(), 2u);
    // The images come in the order of the requests: the first answers the first.
    EXPECT_EQ(traffic_.TakeImage(), c.firstApplies);
    EXPECT_EQ(traffic_.TakeImage(), c.secondApplies);
    // A dropped one is asked for at the next tick, once no change waits.
    const std::size_t before = RequestsWritten();
    Tick();
    EXPECT_EQ(RequestsWritten() - before, c.secondApplies ? 0u : 1u);
    if (!c.secondApplies) {
      EXPECT_TRUE(traffic_.TakeImage());
    }
    EXPECT_FALSE(traffic_.ImageAwaited());
  }
}

// A request given up holds no new one back, but a busy amplifier may still answer it, however
// late: with a change handed after it, the image that comes next is taken as its answer and
// dropped, whether it is that late answer or the answer to the request asked since; without
// one, it is applied. The next image answers the second request.
TEST_F(LinkTrafficTest, AGivenUpRequestsLateAnswerIsNeverAppliedOverALaterChange) {
  for (const bool changed : {true, false}) {
    SCOPED_TRACE(changed ? "a change after the first request" : "no change");
    ASSERT_TRUE(Ask());
    Tick();
    if (changed) {
      Put(Level(1, 10));
      Tick();
    }
    ASSERT_FALSE(Ask()) << "one request is outstanding";
    const std::vector<RequestId> first = traffic_.WrittenRequests();
    ASSERT_EQ(first.size(), 1u);
    traffic_.GiveUp(first[0]);
    EXPECT_TRUE(traffic_.WrittenRequests().empty());
    ASSERT_TRUE(Ask()) << "a given-up request holds no new one back";
    Tick();
    const std::vector<RequestId> second = traffic_.WrittenRequests();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);
    EXPECT_EQ(traffic_.TakeImage(), !changed);
    EXPECT_TRUE(traffic_.TakeImage()) << "the second request's answer, with nothing after it";
    const std::size_t before = RequestsWritten();
    Tick();
    EXPECT_EQ(RequestsWritten(), before) << "nothing is asked for again";
    EXPECT_FALSE(traffic_.ImageAwaited());
  }
}

// A heartbeat written after a request is answered, and no image came before its reply: the
// request went unheard, and so may the change after it, which goes again; the next image
// answers the request asked behind that, not the unheard one.
TEST_F(LinkTrafficTest, ARequestAHeartbeatsReplyShowsUnheardAnswersNothing) {
  ASSERT_TRUE(Ask());
  Tick();
  traffic_.GiveUp(traffic_.WrittenRequests().at(0));
  Put(Level(2, 20));
  Tick();
  Put(Heartbeat());
  Tick();
  EXPECT_TRUE(traffic_.HeartbeatAnswered()) << "a reply was missing: the image's";
  EXPECT_FALSE(Ask()) << "the traffic asks itself, behind the change sent again";
  Tick();
  Tick();
  const std::vector<Bytes> written = port_.Written();
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written[written.size() - 2], Level(2, 20)) << "the change the amplifier may have missed goes again";
  EXPECT_TRUE(IsRequest(written.back()));
  EXPECT_TRUE(traffic_.TakeImage()) << "the image answers the request asked behind it";
  EXPECT_FALSE(traffic_.ImageAwaited());
}

// What goes out again when the amplifier answers after missed replies: every change written
// since it last showed it heard, the latest value of each target in the order they went, but
// nothing from before the last frame that cannot be repeated; a value still waiting goes in
// place of the one sent before; and the image request behind them all. Nothing goes again when
// no reply was missing.
TEST_F(LinkTrafficTest, AfterMissedRepliesTheChangesTheAmplifierMayHaveMissedGoAgain) {
  struct Step {
    Bytes frame;
    bool answered = false;  // a heartbeat whose reply comes
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;   // each handed in a tick of its own
    Bytes waiting;             // queued, not yet handed, when the reply comes
    std::vector<Bytes> again;  // written after the last reply, before the image request
  };
  const Bytes hb = Heartbeat();
  const Case cases[] = {
      {"every reply came", {{Level(0, 1)}, {hb, true}, {Level(1, 2)}, {hb, true}}, {}, {}},
      {"settings only", {{Level(0, 1)}, {Level(1, 2)}, {hb}, {Level(0, 3)}, {hb, true}}, {}, {Level(1, 2), Level(0, 3)}},
      {"heard before the missing reply", {{Level(0, 1)}, {hb, true}, {Level(1, 2)}, {hb}, {hb, true}}, {}, {Level(1, 2)}},
      {"a recall among them", {{Level(0, 1)}, {Recall(2)}, {Level(1, 2)}, {hb}, {hb, true}}, {}, {Level(1, 2)}},
      {"a factory reset among them", {{Level(0, 1)}, {FactoryReset()}, {Level(1, 2)}, {hb}, {hb, true}}, {}, {Level(1, 2)}},
      {"a newer value waits", {{Level(0, 1)}, {Level(1, 2)}, {hb}, {hb, true}}, Level(0, 9), {Level(1, 2), Level(0, 9)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePort port;
    LinkTraffic traffic(port, nullptr);
    traffic.Start();
    bool missing = false;
    for (const Step& step : c.steps) {
      traffic.Put(step.frame.data(), step.frame.size());
      traffic.Tick();
      traffic.WaitUntilWritten();
      if (step.answered) missing = traffic.HeartbeatAnswered();
    }
    EXPECT_EQ(missing, !c.again.empty());
    const std::size_t before = port.Written().size();
    if (!c.waiting.empty()) traffic.Put(c.waiting.data(), c.waiting.size());
    for (int tick = 0; tick < 3; ++tick) {
      traffic.Tick();
      traffic.WaitUntilWritten();
    }
    const std::vector<Bytes> written = port.Written();
    std::vector<Bytes> after(written.begin() + static_cast<long>(before), written.end());
    if (!c.again.empty()) {
      ASSERT_FALSE(after.empty());
      EXPECT_TRUE(IsRequest(after.back())) << "the image is asked for behind them";
      after.pop_back();
    }
    EXPECT_EQ(after, c.again) << "what went again";
    traffic.Stop();
  }
}

// A failed write gives back the last frames handed: the request among them was never written
// and goes again. The request before it, written long ago and given up, is the one a late image
// may still answer: with a change handed after it, that image is dropped.
TEST_F(LinkTrafficTest, FramesTakenBackAfterAFailedWriteAreForgottenNotTheOnesBefore) {
  ASSERT_TRUE(Ask());
  Tick();
  traffic_.GiveUp(traffic_.WrittenRequests().at(0));
  Put(Level(3, 30));
  Tick();
  port_.Fail(true);
  ASSERT_TRUE(Ask());
  Tick();
  port_.Fail(false);
  port_.Hold(true);
  EXPECT_TRUE(traffic_.Tick()) << "taken back, handed again and held";
  EXPECT_FALSE(traffic_.TakeImage()) << "a late answer to the first request: a change came after it";
  port_.Hold(false);
  traffic_.WaitUntilWritten();
  EXPECT_TRUE(traffic_.TakeImage()) << "the second request's answer";
}

// The writer still writes while an image is to be asked for again: the request waits for a tick
// at which the writer is free, so that the edits queued meanwhile go out before it, and its
// image is applied.
TEST_F(LinkTrafficTest, AnImageIsAskedForAgainOnlyWhenTheWriterIsFree) {
  port_.Hold(true);
  Put(Level(0, 1));
  traffic_.Tick();
  EXPECT_FALSE(traffic_.TakeImage()) << "an image sent unasked misses the change being written";
  traffic_.Tick();
  Put(Level(0, 2));
  port_.Hold(false);
  traffic_.WaitUntilWritten();
  Tick();
  Tick();
  EXPECT_EQ(RequestsWritten(), 1u);
  EXPECT_TRUE(traffic_.TakeImage());
  Tick();
  EXPECT_EQ(RequestsWritten(), 1u) << "asked once";
}

// A new link: an image dropped on the old one is not asked for, nor are the old one's frames
// sent again when the new one's replies go missing.
TEST_F(LinkTrafficTest, ANewLinkForgetsWhatTheOldOneWasToAskAndSendAgain) {
  Put(Level(0, 1));
  Tick();
  Put(Level(0, 2));
  EXPECT_FALSE(traffic_.TakeImage()) << "a change waits";
  traffic_.ForgetRequests();
  traffic_.ClearWaiting();
  for (int heartbeat = 0; heartbeat < 2; ++heartbeat) {
    Put(Heartbeat());
    Tick();
  }
  EXPECT_TRUE(traffic_.HeartbeatAnswered()) << "the first heartbeat's reply went missing";
  const std::size_t before = port_.Written().size();
  Tick();
  Tick();
  EXPECT_EQ(port_.Written().size(), before) << "nothing of the old link goes again";
  EXPECT_EQ(RequestsWritten(), 0u);
  EXPECT_FALSE(traffic_.ImageAwaited());
}

TEST_F(LinkTrafficTest, WhileTheUserEditsADroppedImageIsAskedForOnlyOnceTheChangesAreOut) {
  ASSERT_TRUE(Ask());
  Tick();
  for (std::uint16_t tick = 0; tick < 60; ++tick) {
    Put(Level(static_cast<std::uint8_t>(tick % 6), tick));
    if (tick == 5) {
      EXPECT_FALSE(traffic_.TakeImage()) << "it misses the edits";
    }
    if (tick % 13 == 12) Ask();  // the timers ask as they do; one waits at most
    Tick();
  }
  EXPECT_EQ(RequestsWritten(), 1u) << "no request while changes go out at every tick";
  EXPECT_TRUE(traffic_.ImageAwaited());
  Tick();
  EXPECT_EQ(RequestsWritten(), 2u);
  EXPECT_TRUE(IsRequest(port_.Written().back())) << "asked behind the last change";
  EXPECT_TRUE(traffic_.TakeImage());
  EXPECT_FALSE(traffic_.ImageAwaited());
}

// A damaged image answered its request: the traffic asks for nothing itself (the link's clock
// asks again at the connect timer's pace), and the next image answers the next request.
TEST_F(LinkTrafficTest, ALostImageIsNotAskedForAgainByTheTraffic) {
  ASSERT_TRUE(Ask());
  Tick();
  traffic_.ImageLost();
  EXPECT_FALSE(traffic_.ImageAwaited());
  Tick();
  EXPECT_EQ(RequestsWritten(), 1u);
  ASSERT_TRUE(Ask());
  Tick();
  EXPECT_TRUE(traffic_.TakeImage()) << "the image answers the second request, not the lost first";
  EXPECT_FALSE(traffic_.ImageAwaited());
}

// The images come in the order of the requests: the one lost answered the oldest. The oldest
// (a recall) had a change behind it, the newer request none.
TEST_F(LinkTrafficTest, ALostImageWasTheOldestRequestsAnswer) {
  Put(Recall(2));
  Tick();
  Put(Level(1, 10));
  Tick();
  Put(Request());
  Tick();
  ASSERT_EQ(traffic_.WrittenRequests().size(), 2u);
  traffic_.ImageLost();
  EXPECT_TRUE(traffic_.TakeImage()) << "the next image answers the newer request";
}

TEST_F(LinkTrafficTest, ARequestIsListedWrittenOnlyOnceTheWriterIsDoneWithIt) {
  port_.Hold(true);
  ASSERT_TRUE(Ask());
  EXPECT_FALSE(traffic_.Tick());
  EXPECT_TRUE(traffic_.Writing());
  EXPECT_TRUE(traffic_.WrittenRequests().empty()) << "still being written";
  EXPECT_FALSE(Ask()) << "but outstanding";
  port_.Hold(false);
  traffic_.WaitUntilWritten();
  ASSERT_EQ(traffic_.WrittenRequests().size(), 1u);

  // One the device failed to take is never listed: it goes again, with a number of its own.
  const RequestId first = traffic_.WrittenRequests().front();
  traffic_.GiveUp(first);
  port_.Fail(true);
  ASSERT_TRUE(Ask());
  Tick();
  EXPECT_TRUE(traffic_.WrittenRequests().empty()) << "its write failed";
  port_.Fail(false);
  EXPECT_TRUE(Tick()) << "taken back and written again";
  const std::vector<RequestId> again = traffic_.WrittenRequests();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(again[0], first);
}

TEST_F(LinkTrafficTest, AnImageSentUnaskedMissesOnlyWhatIsStillBeingWrittenOrWaits) {
  port_.Hold(true);
  Put(Level(0, 1));
  EXPECT_FALSE(traffic_.Tick());
  EXPECT_TRUE(traffic_.Writing());
  EXPECT_FALSE(traffic_.TakeImage()) << "a change is being written";
  port_.Hold(false);
  traffic_.WaitUntilWritten();
  Put(Level(0, 2));
  EXPECT_FALSE(traffic_.TakeImage()) << "a change waits";
  Tick();
  EXPECT_TRUE(traffic_.TakeImage());
}

TEST_F(LinkTrafficTest, AFailedWriteGivesItsFramesBackAndTheLinkComesBack) {
  port_.Fail(true);
  Put(Level(0, 1));
  ASSERT_TRUE(Ask());
  Put(Level(1, 1));
  EXPECT_FALSE(Tick());
  EXPECT_TRUE(port_.Written().empty());
  // Meanwhile the user changes channel 1 again.
  Put(Level(1, 2));
  port_.Fail(false);
  EXPECT_TRUE(Tick()) << "the failure shows at the next tick";
  const std::vector<Bytes> written = port_.Written();
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0], Level(0, 1));
  EXPECT_TRUE(IsRequest(written[1])) << "the request was never written: it goes again, in its place";
  EXPECT_EQ(written[2], Level(1, 2)) << "the newer value in place of the old";
  EXPECT_FALSE(Tick()) << "the link is back";
  // The request went out once: its image misses the change behind it, and nothing else is
  // awaited, so the image is asked for again at once.
  EXPECT_FALSE(traffic_.TakeImage());
  const std::size_t before = RequestsWritten();
  Tick();
  EXPECT_EQ(RequestsWritten() - before, 1u);
}

TEST_F(LinkTrafficTest, FramesForAnotherAmplifierAreDroppedWithItsRequests) {
  port_.Fail(true);
  Put(Level(3, 333));
  ASSERT_TRUE(Ask());
  Tick();
  Put(Level(4, 77));
  traffic_.Stop();
  traffic_.DropFrames();
  port_.Fail(false);
  port_.ClearStop();
  traffic_.Start();
  EXPECT_FALSE(Tick()) << "nothing is left to take back";
  EXPECT_TRUE(port_.Written().empty());
  EXPECT_TRUE(traffic_.Waiting().Empty());
  EXPECT_FALSE(traffic_.ImageAwaited());
  EXPECT_TRUE(Ask());
}

}  // namespace
