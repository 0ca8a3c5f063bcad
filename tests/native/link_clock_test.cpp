// The link's clock on a virtual clock: the periods of the timers and what each frame kind does to
// the heartbeat, the missing replies and the link counted lost from the 13th, the connect, rearm
// and level-poll timers, missed ticks coming as one, and the requests' ages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

TEST_F(LinkClockTest, EachFrameKindSetsTheNextHeartbeatsPeriodAndItsOtherTimers) {
  struct Case {
    FrameKind kind;
    LinkTime heartbeat;  // from the last heartbeat
    bool rearm;
    bool levelPoll;
  };
  const Case cases[] = {
      {FrameKind::Query, HEARTBEAT_PERIOD_MS, false, false},
      {FrameKind::Setting, HEARTBEAT_PERIOD_MS, false, false},
      {FrameKind::SlowSetting, HEARTBEAT_SLOW_PERIOD_MS, false, false},
      {FrameKind::Switch, HEARTBEAT_SLOW_PERIOD_MS, true, false},
      {FrameKind::Rearmed, HEARTBEAT_PERIOD_MS, true, false},
      {FrameKind::Gate, HEARTBEAT_SLOW_PERIOD_MS, false, true},
      {FrameKind::FactoryReset, HEARTBEAT_RESET_PERIOD_MS, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const LinkTime last = UntilHeartbeat();
    clock_.PollLevel(now_, false);
    RunFor(500);
    clock_.FrameQueued(now_, c.kind);
    EXPECT_EQ(clock_.Running(LinkTimer::Rearm), c.rearm);
    EXPECT_EQ(clock_.Running(LinkTimer::LevelPoll), c.levelPoll);
    if (c.levelPoll) {
      EXPECT_EQ(clock_.NextDue(LinkTimer::LevelPoll), now_ + LEVEL_POLL_PERIOD_MS);
    }
    // The rearm timer slows the heartbeat only on a synced link: this one is not.
    EXPECT_EQ(UntilHeartbeat() - last, c.heartbeat);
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

// Silent, the image is asked for at the 13th heartbeat tick and 13 later again, and from the
// 13th the link counts as lost: the status line must not show a link that no longer answers.
// It comes back once the amplifier answers again and an image is applied, as at opening.
TEST_F(LinkClockTest, ASilentAmplifierIsAskedAtTheThirteenthHeartbeatAndTheLinkCountsLost) {
  Sync();
  RunFor(CONNECT_PERIOD_MS);  // the connect timer ends at its first tick after the sync
  ASSERT_FALSE(clock_.Running(LinkTimer::Connect));
  clock_.ReplyArrived();  // the last reply; the amplifier goes silent from here
  std::vector<int> askedAt;
  for (int heartbeat = 1; heartbeat <= 26; ++heartbeat) {
    UntilHeartbeat();
    const LinkDuties rest = clock_.AdvanceTo(now_);  // nothing more at the same moment
    EXPECT_FALSE(rest.heartbeat);
    if (clock_.MissCount() == 0) {
      askedAt.push_back(heartbeat);
      clock_.FrameQueued(now_, FrameKind::SlowSetting);  // the request the console queues
    }
    EXPECT_EQ(clock_.Synced(), heartbeat < 13) << "heartbeat " << heartbeat;
  }
  EXPECT_EQ(askedAt, (std::vector<int>{13, 26}));
  EXPECT_FALSE(clock_.Alive());
  EXPECT_TRUE(clock_.Running(LinkTimer::Connect)) << "it asks again once the amplifier answers";

  // The connect timer does not ask until a reply shows the amplifier there.
  EXPECT_FALSE(RunFor(CONNECT_PERIOD_MS).askForImage);
  clock_.ReplyArrived();
  EXPECT_TRUE(RunFor(CONNECT_PERIOD_MS).askForImage);
  EXPECT_FALSE(clock_.Synced());
  clock_.ImageApplied();
  EXPECT_TRUE(clock_.Synced());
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

TEST_F(LinkClockTest, TheRearmTimerSlowsTheHeartbeatOnlyOnASyncedLinkAndOnce) {
  for (const bool synced : {false, true}) {
    SCOPED_TRACE(synced);
    if (synced) Sync();
    const LinkTime last = UntilHeartbeat();
    clock_.FrameQueued(now_, FrameKind::Setting);
    clock_.FrameQueued(now_, FrameKind::Rearmed);
    RunFor(REARM_PERIOD_MS);
    EXPECT_FALSE(clock_.Running(LinkTimer::Rearm));
    EXPECT_EQ(clock_.HeartbeatPeriod(), synced ? HEARTBEAT_SLOW_PERIOD_MS : HEARTBEAT_PERIOD_MS);
    EXPECT_EQ(UntilHeartbeat() - last, clock_.Synced() ? HEARTBEAT_SLOW_PERIOD_MS : HEARTBEAT_PERIOD_MS);
  }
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

}  // namespace
