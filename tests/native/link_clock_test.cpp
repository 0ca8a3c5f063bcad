// The link's clock on a virtual clock: the periods of the timers and what each frame kind does to
// the heartbeat, the missing replies and the link counted lost from the 13th, the connect, rearm
// and level-poll timers, missed ticks coming as one, and the requests' ages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "device/link_clock.h"

namespace {

constexpr LinkTime kStart = 1000000;

class LinkClockTest : public ::testing::Test {
 protected:
  void SetUp() override { clock_.Start(now_); }

  // Advances in transmit ticks, as the window's timer does, gathering what falls due.
  LinkDuties RunFor(LinkTime ms) {
    LinkDuties all;
    for (LinkTime end = now_ + ms; now_ < end;) {
      now_ += TRANSMIT_PERIOD_MS;
      const LinkDuties due = clock_.AdvanceTo(now_);
      Gather(all, due);
      if (onDue_) onDue_(due);
    }
    return all;
  }

  // Runs until the next heartbeat tick and returns the moment it came.
  LinkTime UntilHeartbeat() {
    for (int tick = 0; tick < 1000; ++tick) {
      now_ += TRANSMIT_PERIOD_MS;
      const LinkDuties due = clock_.AdvanceTo(now_);
      if (onDue_) onDue_(due);
      if (due.heartbeat) return now_;
    }
    ADD_FAILURE() << "no heartbeat";
    return now_;
  }

  static void Gather(LinkDuties& all, const LinkDuties& due) {
    all.givenUp.insert(all.givenUp.end(), due.givenUp.begin(), due.givenUp.end());
    all.tick = all.tick || due.tick;
    all.transmit = all.transmit || due.transmit;
    all.heartbeat = all.heartbeat || due.heartbeat;
    all.askForImage = all.askForImage || due.askForImage;
    all.pollLevel = all.pollLevel || due.pollLevel;
  }

  void Sync() {
    clock_.ReplyArrived();
    clock_.ImageApplied();
  }

  LinkClock clock_;
  LinkTime now_ = kStart;
  std::function<void(const LinkDuties&)> onDue_;
};

TEST_F(LinkClockTest, TheTransmitTickComesEveryPeriodAndItsCountStopsAtItsLimit) {
  int ticks = 0;
  onDue_ = [&](const LinkDuties& due) { ticks += due.tick && due.transmit ? 1 : 0; };
  RunFor(1000);
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(LinkClock::CountTick(0), 1);
  EXPECT_EQ(LinkClock::CountTick(9999), 10000);
  EXPECT_EQ(LinkClock::CountTick(10000), 10000);
}

// A frame that wants a longer quiet time than the heartbeat's own period gives it to the
// amplifier after the frame; the rearm timer gives the slow period once more a second later,
// on a synced link. The heartbeat's own period runs on from its last tick otherwise.
TEST_F(LinkClockTest, EachFrameKindGivesTheAmplifierItsQuietTimeBeforeTheNextHeartbeat) {
  struct Case {
    FrameKind kind;
    bool synced;
    LinkTime heartbeat;  // from the frame, which comes half a second after the last heartbeat
    bool rearm;
    bool levelPoll;
  };
  constexpr LinkTime kOwn = HEARTBEAT_PERIOD_MS - 500;
  const Case cases[] = {
      {FrameKind::Query, false, kOwn, false, false},
      {FrameKind::Setting, false, kOwn, false, false},
      {FrameKind::SlowSetting, false, HEARTBEAT_SLOW_PERIOD_MS, false, false},
      {FrameKind::Switch, false, HEARTBEAT_SLOW_PERIOD_MS, true, false},
      {FrameKind::Rearmed, false, kOwn, true, false},
      {FrameKind::Gate, false, HEARTBEAT_SLOW_PERIOD_MS, false, true},
      {FrameKind::FactoryReset, false, HEARTBEAT_RESET_PERIOD_MS, false, false},
      {FrameKind::Switch, true, REARM_PERIOD_MS + HEARTBEAT_SLOW_PERIOD_MS, true, false},
      {FrameKind::Rearmed, true, REARM_PERIOD_MS + HEARTBEAT_SLOW_PERIOD_MS, true, false},
      {FrameKind::FactoryReset, true, HEARTBEAT_RESET_PERIOD_MS, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + (c.synced ? ", synced" : ""));
    if (c.synced) Sync();
    UntilHeartbeat();
    clock_.PollLevel(now_, false);
    RunFor(500);
    const LinkTime frame = now_;
    clock_.FrameQueued(now_, c.kind);
    EXPECT_EQ(clock_.Running(LinkTimer::Rearm), c.rearm);
    EXPECT_EQ(clock_.Running(LinkTimer::LevelPoll), c.levelPoll);
    if (c.levelPoll) {
      EXPECT_EQ(clock_.NextDue(LinkTimer::LevelPoll), now_ + LEVEL_POLL_PERIOD_MS);
    }
    EXPECT_EQ(UntilHeartbeat() - frame, c.heartbeat);
    // Then the heartbeat's own period again.
    const LinkTime last = now_;
    EXPECT_EQ(UntilHeartbeat() - last, HEARTBEAT_PERIOD_MS);
  }
}

// A frame never puts the heartbeat off, so a link the user keeps busy is still asked about.
TEST_F(LinkClockTest, FramesEveryTickNeverPutTheHeartbeatOff) {
  std::vector<LinkTime> heartbeats;
  onDue_ = [&](const LinkDuties& due) {
    clock_.FrameQueued(now_, FrameKind::Setting);
    if (due.heartbeat) heartbeats.push_back(now_);
  };
  RunFor(10 * HEARTBEAT_PERIOD_MS);
  ASSERT_EQ(heartbeats.size(), 10u);
  for (std::size_t i = 1; i < heartbeats.size(); ++i) EXPECT_EQ(heartbeats[i] - heartbeats[i - 1], HEARTBEAT_PERIOD_MS);
}

TEST_F(LinkClockTest, AnsweredHeartbeatsNeverCountMoreThanOneMissingAndAskForNothing) {
  Sync();
  int asked = 0;
  int mostMissing = 0;
  onDue_ = [&](const LinkDuties& due) {
    asked += due.askForImage ? 1 : 0;
    mostMissing = std::max(mostMissing, clock_.MissCount());
    if (due.heartbeat) clock_.ReplyArrived();  // the reply comes before the next tick
  };
  RunFor(60 * HEARTBEAT_PERIOD_MS);
  EXPECT_EQ(asked, 0);
  EXPECT_LE(mostMissing, 1);
  EXPECT_TRUE(clock_.Synced());
}

// Silent, the image is asked for at the 13th heartbeat tick and 13 later again. The link counts
// as lost once 13 replies are missing, which the tick after the 13th sees (a reply to the 13th
// still counts): the status line must not show a link that no longer answers. It comes back
// once the amplifier answers again and an image is applied, as at opening.
TEST_F(LinkClockTest, ASilentAmplifierIsAskedAtTheThirteenthHeartbeatAndTheLinkCountsLostAfterIt) {
  Sync();
  RunFor(CONNECT_PERIOD_MS);  // the connect timer ends at its first tick after the sync
  ASSERT_FALSE(clock_.Running(LinkTimer::Connect));
  clock_.ReplyArrived();  // the last reply; the amplifier goes silent from here
  std::vector<int> askedAt;
  int heartbeat = 0;
  onDue_ = [&](const LinkDuties& due) {
    if (!due.heartbeat) return;
    ++heartbeat;
    if (due.askForImage) {
      askedAt.push_back(heartbeat);
      clock_.FrameQueued(now_, FrameKind::SlowSetting);  // the request the console queues
    }
  };
  for (int n = 1; n <= 26; ++n) {
    UntilHeartbeat();
    EXPECT_FALSE(clock_.AdvanceTo(now_).heartbeat) << "one tick at a moment";
    EXPECT_EQ(clock_.Synced(), heartbeat <= LinkClock::kMissingWhenLost) << "heartbeat " << heartbeat;
  }
  EXPECT_EQ(askedAt, (std::vector<int>{13, 26}));
  EXPECT_FALSE(clock_.Alive());
  EXPECT_TRUE(clock_.Running(LinkTimer::Connect)) << "it asks again once the amplifier answers";
  onDue_ = nullptr;

  // The connect timer does not ask until a reply shows the amplifier there.
  EXPECT_FALSE(RunFor(CONNECT_PERIOD_MS).askForImage);
  clock_.ReplyArrived();
  EXPECT_TRUE(RunFor(CONNECT_PERIOD_MS).askForImage);
  EXPECT_FALSE(clock_.Synced());
  clock_.ImageApplied();
  EXPECT_TRUE(clock_.Synced());
}

// A link opened anew (at start, a reconnection, a reopening) counts its missing replies from
// nought: a new amplifier slow to answer is not shown lost for the old one's silence.
TEST_F(LinkClockTest, AnOpeningCountsTheMissingRepliesAfresh) {
  Sync();
  for (int n = 0; n < 10; ++n) UntilHeartbeat();
  ASSERT_EQ(clock_.MissCount(), 10);
  clock_.Opened(now_);
  EXPECT_EQ(clock_.MissCount(), 0);
  clock_.ReplyArrived();
  clock_.ImageApplied();
  bool asked = false;
  onDue_ = [&](const LinkDuties& due) { asked = asked || (due.heartbeat && due.askForImage); };
  for (int n = 1; n <= LinkClock::kMissesBeforeAsking; ++n) {
    UntilHeartbeat();
    EXPECT_TRUE(clock_.Synced()) << "heartbeat " << n;
  }
  EXPECT_FALSE(asked);
}

TEST_F(LinkClockTest, TheConnectTimerAsksWhileAliveAndUnsyncedAndEndsAtItsFirstTickAfterTheSync) {
  std::vector<bool> asked;
  onDue_ = [&](const LinkDuties& due) {
    if (due.askForImage) asked.push_back(clock_.Alive());
  };
  RunFor(CONNECT_PERIOD_MS);
  EXPECT_TRUE(asked.empty()) << "not alive: it ticks and does nothing";
  clock_.ReplyArrived();
  RunFor(2 * CONNECT_PERIOD_MS);
  EXPECT_EQ(asked.size(), 2u);
  RunFor(CONNECT_PERIOD_MS / 2);
  clock_.ImageApplied();
  EXPECT_TRUE(clock_.Running(LinkTimer::Connect)) << "not before its next tick";
  const LinkDuties due = RunFor(CONNECT_PERIOD_MS);
  EXPECT_FALSE(due.askForImage);
  EXPECT_FALSE(clock_.Running(LinkTimer::Connect));

  // A failed write counts the link lost: the connect timer runs again.
  clock_.Lost(now_);
  EXPECT_FALSE(clock_.Synced());
  EXPECT_EQ(clock_.NextDue(LinkTimer::Connect), now_ + CONNECT_PERIOD_MS);
}

// The rearm timer's quiet time comes a second after its frame, once, and only on a synced link.
// On a heartbeat's own moment it follows that heartbeat.
TEST_F(LinkClockTest, TheRearmTimerGivesTheSlowPeriodOnlyOnASyncedLinkAndOnce) {
  for (const bool synced : {false, true}) {
    SCOPED_TRACE(synced);
    if (synced) Sync();
    const LinkTime last = UntilHeartbeat();
    clock_.FrameQueued(now_, FrameKind::Setting);
    clock_.FrameQueued(now_, FrameKind::Rearmed);
    RunFor(REARM_PERIOD_MS);
    EXPECT_FALSE(clock_.Running(LinkTimer::Rearm));
    EXPECT_EQ(UntilHeartbeat() - last, synced ? REARM_PERIOD_MS + HEARTBEAT_SLOW_PERIOD_MS : HEARTBEAT_PERIOD_MS);
  }
  // Due at once with a heartbeat: the heartbeat goes, and the slow period runs from it.
  const LinkTime last = UntilHeartbeat();
  RunFor(HEARTBEAT_PERIOD_MS - REARM_PERIOD_MS);
  clock_.FrameQueued(now_, FrameKind::Rearmed);
  EXPECT_EQ(clock_.NextDue(LinkTimer::Rearm), clock_.NextDue(LinkTimer::Heartbeat));
  EXPECT_EQ(UntilHeartbeat() - last, HEARTBEAT_PERIOD_MS);
  EXPECT_EQ(UntilHeartbeat() - last, HEARTBEAT_PERIOD_MS + HEARTBEAT_SLOW_PERIOD_MS);
}

TEST_F(LinkClockTest, TheLevelIsPolledWhilePollingOnceSyncedAndNotPaused) {
  clock_.PollLevel(now_, true);
  EXPECT_FALSE(RunFor(LEVEL_POLL_PERIOD_MS).pollLevel) << "no image yet";
  Sync();
  int polls = 0;
  onDue_ = [&](const LinkDuties& due) { polls += due.pollLevel ? 1 : 0; };
  RunFor(3 * LEVEL_POLL_PERIOD_MS);
  EXPECT_EQ(polls, 3);
  clock_.SetPaused(true);
  RunFor(2 * LEVEL_POLL_PERIOD_MS);
  EXPECT_EQ(polls, 3);
  clock_.SetPaused(false);
  clock_.PollLevel(now_, false);
  RunFor(2 * LEVEL_POLL_PERIOD_MS);
  EXPECT_EQ(polls, 3);
}

// Paused (the firmware update), nothing is transmitted and the heartbeat tick does nothing; a
// builder filling the queue holds the heartbeat tick alone.
TEST_F(LinkClockTest, WhilePausedOrFillingTheHeartbeatTickDoesNothing) {
  Sync();
  clock_.SetPaused(true);
  const LinkDuties paused = RunFor(3 * HEARTBEAT_PERIOD_MS);
  EXPECT_TRUE(paused.tick);
  EXPECT_FALSE(paused.transmit);
  EXPECT_FALSE(paused.heartbeat);
  EXPECT_EQ(clock_.MissCount(), 0);
  clock_.SetPaused(false);
  clock_.SetFilling(true);
  const LinkDuties filling = RunFor(3 * HEARTBEAT_PERIOD_MS);
  EXPECT_TRUE(filling.transmit);
  EXPECT_FALSE(filling.heartbeat);
  clock_.SetFilling(false);
  EXPECT_TRUE(RunFor(HEARTBEAT_PERIOD_MS).heartbeat);
  EXPECT_EQ(clock_.MissCount(), 1);
}

// A window held busy gets each timer's missed ticks as one tick.
TEST_F(LinkClockTest, TicksMissedWhileTheWindowWasBusyComeAsOne) {
  Sync();
  now_ += 30 * HEARTBEAT_PERIOD_MS;
  const LinkDuties due = clock_.AdvanceTo(now_);
  EXPECT_TRUE(due.heartbeat);
  EXPECT_EQ(clock_.MissCount(), 1);
  EXPECT_TRUE(clock_.Synced());
  const LinkTime busyEnded = now_;
  EXPECT_EQ(UntilHeartbeat() - busyEnded, HEARTBEAT_PERIOD_MS) << "the timer goes on from there";
}

// The window's timer is served late now and then, by up to a little more than half a period, so
// that one tick follows the one before by anything from 40 to 160 ms: every timer still ticks
// at each of its periods, counting from its own ticks, with none skipped and none stretched.
TEST_F(LinkClockTest, TimersKeepTheirCadenceUnderAWindowTimerThatComesEarlyAndLate) {
  Sync();
  unsigned jitter = 12345;
  int windowTicks = 0;
  int transmits = 0;
  std::vector<LinkTime> heartbeats;
  const LinkTime start = now_;
  for (int slot = 1; slot <= 600; ++slot) {
    jitter = jitter * 1103515245u + 12345u;
    const LinkTime late = static_cast<LinkTime>((jitter >> 16) % 61);
    const LinkDuties due = clock_.AdvanceTo(start + slot * TRANSMIT_PERIOD_MS + late);
    ++windowTicks;
    transmits += due.transmit ? 1 : 0;
    if (due.heartbeat) {
      heartbeats.push_back(start + slot * TRANSMIT_PERIOD_MS);
      clock_.ReplyArrived();
    }
  }
  EXPECT_EQ(transmits, windowTicks) << "a window tick found its transmit tick not due";
  ASSERT_EQ(heartbeats.size(), 30u);
  for (std::size_t i = 1; i < heartbeats.size(); ++i) EXPECT_EQ(heartbeats[i] - heartbeats[i - 1], HEARTBEAT_PERIOD_MS);
}

// A request is given up by the time it has waited since it was written, never while the writer
// still holds it, and at once however few ticks came meanwhile.
TEST_F(LinkClockTest, ARequestIsGivenUpByItsAgeSinceItWasWritten) {
  // Held by a stalled writer for long: no age yet.
  RunFor(10 * HEARTBEAT_PERIOD_MS);
  clock_.RequestsWritten(now_, {7});
  const LinkTime written = now_;
  onDue_ = [&](const LinkDuties& due) {
    clock_.RequestsWritten(now_, {7});
    if (!due.givenUp.empty()) {
      EXPECT_EQ(due.givenUp, std::vector<RequestId>{7});
      EXPECT_EQ(now_ - written, LinkClock::kAnswerAgeMs);
    }
  };
  EXPECT_TRUE(RunFor(LinkClock::kAnswerAgeMs - TRANSMIT_PERIOD_MS).givenUp.empty());
  EXPECT_EQ(RunFor(TRANSMIT_PERIOD_MS).givenUp, std::vector<RequestId>{7});
  onDue_ = nullptr;

  // Answered requests leave the list; a window held busy past the age gives up in one go.
  clock_.RequestsWritten(now_, {8, 9});
  clock_.RequestsWritten(now_ + 100, {9});
  now_ += LinkClock::kAnswerAgeMs;
  EXPECT_EQ(clock_.AdvanceTo(now_).givenUp, std::vector<RequestId>{9});
  EXPECT_TRUE(clock_.AdvanceTo(now_ + LinkClock::kAnswerAgeMs).givenUp.empty()) << "given up once";
}

// While not synced, the connect timer asks at each of its ticks, giving up the request before:
// one lost request costs one connect period. A lost image makes it ask again at its pace, on a
// synced link too, until an image is applied.
TEST_F(LinkClockTest, TheConnectTimerGivesUpTheRequestBeforeItAsksAgain) {
  clock_.ReplyArrived();
  RunFor(CONNECT_PERIOD_MS - 1000);
  clock_.RequestsWritten(now_, {3});
  const LinkDuties due = RunFor(1000);
  EXPECT_TRUE(due.askForImage);
  EXPECT_EQ(due.givenUp, std::vector<RequestId>{3});

  clock_.ImageApplied();
  RunFor(CONNECT_PERIOD_MS);
  ASSERT_FALSE(clock_.Running(LinkTimer::Connect));
  clock_.ImageLost(now_);
  EXPECT_EQ(clock_.NextDue(LinkTimer::Connect), now_ + CONNECT_PERIOD_MS) << "not at once";
  int asked = 0;
  onDue_ = [&](const LinkDuties& d) {
    asked += d.askForImage ? 1 : 0;
    if (d.heartbeat) clock_.ReplyArrived();
  };
  RunFor(10 * CONNECT_PERIOD_MS);
  EXPECT_EQ(asked, 10);
  EXPECT_TRUE(clock_.Synced()) << "a lost image does not make the link lost";
  clock_.ImageApplied();
  RunFor(2 * CONNECT_PERIOD_MS);
  EXPECT_EQ(asked, 10);
  EXPECT_FALSE(clock_.Running(LinkTimer::Connect));
}

}  // namespace
