// The frames on their way to the amplifier over a fake port: images matched to the requests they
// answer in the order those were written, a dropped image asked for again once the changes are
// out, one request outstanding at most, the frames a failed write left taken back, and frames
// made for another amplifier dropped.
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

TEST_F(LinkTrafficTest, AnImageIsAppliedOnlyWhenNoChangeWentOutAfterTheRequestItAnswers) {
  struct Case {
    const char* name;
    bool changeBeforeSecond;  // a change between the two requests
    bool changeAfterSecond;   // and one after the second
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
    ASSERT_TRUE(Ask());
    Tick();
    if (c.changeBeforeSecond) {
      Put(Level(1, 10));
      Tick();
    }
    // The first answer is late: the heartbeats give up on it and ask again.
    ASSERT_FALSE(Ask()) << "one request is outstanding";
    traffic_.ExpireRequests();
    ASSERT_TRUE(Ask());
    Tick();
    if (c.changeAfterSecond) {
      Put(Level(2, 20));
      Tick();
    }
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
  }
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

TEST_F(LinkTrafficTest, ALostImageIsAskedForAgainAtOnce) {
  ASSERT_TRUE(Ask());
  Tick();
  traffic_.ImageLost();
  EXPECT_FALSE(Ask()) << "the link asks itself";
  Tick();
  EXPECT_EQ(RequestsWritten(), 2u);
  EXPECT_TRUE(traffic_.TakeImage()) << "the image answers the second request, not the lost first";
  EXPECT_FALSE(traffic_.ImageAwaited());
}

TEST_F(LinkTrafficTest, AnUnansweredRequestHoldsANewOneBackForAWhileOnly) {
  ASSERT_TRUE(Ask());
  EXPECT_FALSE(Ask()) << "one waits already";
  Tick();
  for (int tick = 0; tick < 30; ++tick) {
    ASSERT_FALSE(Ask()) << "transmit tick " << tick;
    Tick();
  }
  for (int heartbeat = 0; heartbeat < LinkTraffic::kAnswerHeartbeats; ++heartbeat) {
    ASSERT_FALSE(Ask()) << "heartbeat " << heartbeat;
    traffic_.HeartbeatTick();
  }
  EXPECT_TRUE(Ask()) << "the answer counts as lost";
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
