// The dialog's side of the link's clock: its window timers, the builders' frame kinds as the
// clock hears them, and what the dialog carries out at a tick. The clock's own rules have their
// tests natively (link_clock_tests).
#include "tests/win/console_fixture.h"

using ConsoleTimers = ConsoleFixture;

TEST_F(ConsoleTimers, OneShotTimersEndAtTheirFirstTickAndTheLinkRunsOnOne) {
  StartConsole();
  EXPECT_EQ(timers_[TIMER_STARTUP], STARTUP_PERIOD_MS) << "the second setting replaced the first period";
  EXPECT_EQ(timers_[TIMER_LINK_CLOCK], static_cast<UINT>(TRANSMIT_PERIOD_MS));
  for (UINT_PTR id : std::initializer_list<UINT_PTR>{TIMER_STARTUP, TIMER_MIX, 9}) {
    timers_[id] = 1;
    Console().OnTimer(id);
    EXPECT_EQ(timers_[id], 0u) << "timer " << id;
  }
  Console().OnTimer(TIMER_LINK_CLOCK);
  EXPECT_EQ(timers_[TIMER_LINK_CLOCK], static_cast<UINT>(TRANSMIT_PERIOD_MS)) << "the link's timer runs on";
}

// A switch gives the amplifier the slow period before the next heartbeat, and on a synced link
// the rearm timer gives it once more a second later; an edit in between changes neither.
TEST_F(ConsoleTimers, TheRearmTimerGivesTheSlowPeriodAgainOnlyOnASyncedLink) {
  Attach();
  StartConsole();
  const LinkTime switchedAt = now_;
  Console().OnBnClickedMasterOutput();
  EXPECT_EQ(HeartbeatAfter(switchedAt), HEARTBEAT_SLOW_PERIOD_MS);
  EXPECT_TRUE(Console().Clock().Running(LinkTimer::Rearm));

  Console().QueueLevel(0);
  Tick(LinkTimer::Rearm);  // not synced yet
  EXPECT_EQ(HeartbeatAfter(switchedAt), HEARTBEAT_SLOW_PERIOD_MS);
  EXPECT_FALSE(Console().Clock().Running(LinkTimer::Rearm));

  ASSERT_GT(RunLinkUntilSynced(3), 0);
  const LinkTime again = now_;
  Console().OnBnClickedMasterOutput();
  Console().QueueLevel(0);
  Tick(LinkTimer::Rearm);
  EXPECT_EQ(HeartbeatAfter(again), REARM_PERIOD_MS + HEARTBEAT_SLOW_PERIOD_MS);
}

TEST_F(ConsoleTimers, NothingGoesOutWhileTheLinkIsPaused) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);
  g_linkPaused = 1;
  Console().QueueLevel(0);
  Tick(LinkTimer::Transmit);
  Tick(LinkTimer::Heartbeat);
  Console().PollLevel(true);
  Tick(LinkTimer::LevelPoll);
  Console().PollLevel(false);
  Console().SendGateQuery();
  Console().SendButton3Cmd();
  EXPECT_TRUE(Frames(0).empty());
  EXPECT_EQ(Console().WaitingFrames().Size(), 3u) << "the frames wait for the link to resume";
  EXPECT_EQ(Console().Clock().MissCount(), 0) << "the heartbeat tick did nothing";

  g_linkPaused = 0;
  Tick(LinkTimer::Transmit);
  const std::vector<ConsoleFrame> frames = Frames(0);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].command, CMD_SET_LEVEL);
  EXPECT_EQ(frames[1].command, CMD_READ_GATE);
  EXPECT_EQ(frames[2].command, CMD_BUTTON3);
}

TEST_F(ConsoleTimers, TheHeartbeatTickWaitsWhileABuilderFillsTheBuffer) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);
  g_txBusy = 1;
  Tick(LinkTimer::Heartbeat);
  g_txBusy = 0;
  EXPECT_EQ(Console().Clock().MissCount(), 0);
  EXPECT_EQ(FramesReceived(0, CMD_HEARTBEAT), 0u);
  Tick(LinkTimer::Heartbeat);
  EXPECT_EQ(FramesReceived(0, CMD_HEARTBEAT), 1u);
}

// A heartbeat goes out only when no frame waits: a frame waiting for the writer goes first, and
// the heartbeat tick sends nothing.
TEST_F(ConsoleTimers, NoHeartbeatGoesOutWhileAFrameWaits) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);
  backend_.SetWritesStall(0, true);
  Console().QueueLevel(0);
  TickWithoutWaiting(LinkTimer::Transmit);
  backend_.WaitForStalledWrites(0, 1);
  Console().QueueLevel(1);
  TickWithoutWaiting(LinkTimer::Heartbeat);
  EXPECT_EQ(Console().WaitingFrames().Size(), 1u) << "a heartbeat was queued behind the waiting frame";
  backend_.SetWritesStall(0, false);
  WaitForWrites();
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(FramesReceived(0, CMD_SET_LEVEL), 2u);
  EXPECT_EQ(FramesReceived(0, CMD_HEARTBEAT), 0u);
}

TEST_F(ConsoleTimers, TheLevelIsPolledOnceTheImageIsIn) {
  Attach();
  StartConsole();
  Console().PollLevel(true);
  Tick(LinkTimer::LevelPoll);  // the opening's request goes out with it
  EXPECT_EQ(FramesReceived(0, CMD_READ_LEVEL), 0u);
  ASSERT_TRUE(WaitForReplies(0));
  ASSERT_TRUE(Synced());
  g_signalLevel = 1;  // the amplifier's level is -60
  // The query is handed to the writer at once; a frame of the same tick may hold the writer,
  // and the query then goes at the next tick.
  Tick(LinkTimer::LevelPoll);
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(FramesReceived(0, CMD_READ_LEVEL), 1u);
  EXPECT_TRUE(PumpUntil([] { return g_signalLevel == -60; }));
  Console().PollLevel(false);
  Tick(LinkTimer::Transmit);
  Console().SendLevelQuery();
  WaitForWrites();
  EXPECT_EQ(FramesReceived(0, CMD_READ_LEVEL), 2u) << "sent at once, without waiting for a tick";
}

TEST_F(ConsoleTimers, TheTickCountStopsAtItsLimit) {
  StartConsole();
  g_tickCount = 9999;
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(g_tickCount, 10000);
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(g_tickCount, 10000);
}

// Each builder tells the clock the kind of its frame: the quiet time it gives the amplifier
// before the next heartbeat, and the rearm and level-poll timers it starts. Each case starts
// from a heartbeat put off by button 3 a tick before, which a frame without a quiet time of its
// own leaves as it is.
TEST_F(ConsoleTimers, BuildersGiveTheQuietTimeOfTheirCommand) {
  Attach();
  StartConsoleAndSync();
  constexpr LinkTime kUntouched = 0;
  struct Case {
    const char* name;
    std::function<void(CMic&)> queue;
    std::uint8_t command;
    LinkTime heartbeat;  // kUntouched: as it was
    bool rearm;
  };
  const Case cases[] = {
      {"delay", [](CMic& m) { m.QueueDelay(1); }, CMD_SET_DELAY, kUntouched, false},
      {"master level", [](CMic& m) { m.QueueMasterLevel(); }, CMD_SET_MASTER_LEVEL, kUntouched, false},
      {"level pair", [](CMic& m) { m.QueueLevelPair(3, 5); }, CMD_SET_LEVEL_PAIR, kUntouched, false},
      {"mixer input", [](CMic& m) { m.QueueMixInput(4, 1); }, CMD_SET_MIX, kUntouched, false},
      {"navigation", [](CMic& m) { m.QueueNavCmd(CMD_SET_NAV); }, CMD_SET_NAV, kUntouched, false},
      {"band", [](CMic& m) { m.QueueBandFrame(11); }, CMD_SET_BAND, kUntouched, false},
      {"gate", [](CMic& m) { m.QueueGateThresholds(-70, -72); }, CMD_SET_GATE, HEARTBEAT_SLOW_PERIOD_MS, false},
      {"image request", [](CMic& m) { m.QueueSummedCmd(CMD_READ_IMAGE); }, CMD_READ_IMAGE, HEARTBEAT_SLOW_PERIOD_MS,
       false},
      {"close", [](CMic& m) { m.QueueShortCmd(CMD_CLOSE); }, CMD_CLOSE, kUntouched, false},
      {"output", [](CMic& m) { m.OnBnClickedOutput(IDC_OUTPUT_2); }, CMD_SET_OUTPUT, HEARTBEAT_SLOW_PERIOD_MS, true},
      {"scene save", [](CMic& m) { m.SaveScene(2); }, CMD_SAVE_SCENE, kUntouched, true},
      {"recall", [](CMic& m) { m.RecallScene(3); }, CMD_RECALL_SCENE, HEARTBEAT_SLOW_PERIOD_MS, false},
      {"unlink", [](CMic& m) { m.QueueUnlink(); }, CMD_UNLINK, kUntouched, false},
      {"gate query", [](CMic& m) { m.SendGateQuery(); }, CMD_READ_GATE, kUntouched, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (Console().Clock().Running(LinkTimer::Rearm)) Tick(LinkTimer::Rearm);
    Console().SendButton3Cmd();
    Tick(LinkTimer::Transmit);
    ASSERT_TRUE(WaitForReplies(0));
    ClearFrames(0);
    const LinkTime at = now_;
    const LinkTime before = HeartbeatAfter(at);
    c.queue(Console());
    EXPECT_EQ(HeartbeatAfter(at), c.heartbeat == kUntouched ? before : c.heartbeat);
    EXPECT_EQ(Console().Clock().Running(LinkTimer::Rearm), c.rearm);
    Tick(LinkTimer::Transmit);
    ASSERT_FALSE(Frames(0).empty());
    EXPECT_EQ(Frames(0).back().command, c.command);
    ASSERT_TRUE(WaitForReplies(0));
  }
  EXPECT_TRUE(Console().Clock().Running(LinkTimer::LevelPoll)) << "the gate thresholds start the level poll";
  Console().PollLevel(false);
  EXPECT_EQ(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.GateExit(); }), -70);
}

TEST_F(ConsoleTimers, OnlyTheSubChannelsFirstTwoMixerInputsCanBeQueued) {
  StartConsole();
  for (auto [channel, input] : {std::pair{3, 0}, std::pair{4, 2}, std::pair{6, 0}, std::pair{5, -1}}) {
    Console().DropWaitingFrames();
    Console().QueueMixInput(channel, input);
    EXPECT_TRUE(Console().WaitingFrames().Empty()) << channel << "/" << input;
  }
}

TEST_F(ConsoleTimers, AMixerReplyReachesTheDialogsMixerRows) {
  Attach();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    ParamImage image = a.Image();
    image.ch[4].mix = {0, 0, 0, 0};
    image.ch[5].mix = {0, -6, 0, 0};
    a.SetImage(image);
    return 0;
  });
  StartConsoleAndSync();
  g_params.ch[4].mix[0] = -100;
  Console().QueueMixInput(4, 0);  // the amplifier answers a mixer change with its mixer reply
  // Rows that only the reply can put right: each of the four flags it carries is wrong.
  Console().m_mixOn[4] = {1, 0, 1, 1};
  Console().m_mixOn[5] = {0, 0, 1, 1};
  Tick(LinkTimer::Transmit);
  const auto rows = [&] {
    return Console().m_mixOn[4] == std::array<std::uint8_t, MIX_INPUT_COUNT>{0, 1, 1, 1} &&
           Console().m_mixOn[5] == std::array<std::uint8_t, MIX_INPUT_COUNT>{1, 1, 1, 1};
  };
  EXPECT_TRUE(PumpUntil(rows));
}
