// The link timers and the builders' effect on them, driven tick by tick.
#include "tests/win/console_fixture.h"

using ConsoleTimers = ConsoleFixture;

TEST_F(ConsoleTimers, OneShotTimersEndAtTheirFirstTick) {
  StartConsole();
  EXPECT_EQ(timers_[TIMER_STARTUP], STARTUP_PERIOD_MS) << "the second setting replaced the first period";
  for (UINT_PTR id : std::initializer_list<UINT_PTR>{TIMER_STARTUP, TIMER_MIX, 9}) {
    timers_[id] = 1;
    Tick(id);
    EXPECT_EQ(timers_[id], 0u) << "timer " << id;
  }
}

TEST_F(ConsoleTimers, TheRearmTimerRestoresTheSlowHeartbeatOnlyOnASyncedLink) {
  Attach();
  StartConsole();
  Console().ArmRefreshTimers();
  EXPECT_EQ(timers_[TIMER_HEARTBEAT], HEARTBEAT_SLOW_PERIOD_MS);
  EXPECT_EQ(timers_[TIMER_REARM], REARM_PERIOD_MS);

  Console().SetTimer(TIMER_HEARTBEAT, HEARTBEAT_PERIOD_MS);
  Tick(TIMER_REARM);  // not synced yet
  EXPECT_EQ(timers_[TIMER_HEARTBEAT], HEARTBEAT_PERIOD_MS);
  EXPECT_EQ(timers_[TIMER_REARM], 0u);

  Tick(TIMER_TRANSMIT);
  ASSERT_TRUE(PumpUntil([] { return g_imageSynced == 1; }));
  Console().ArmRefreshTimers();
  Console().SetTimer(TIMER_HEARTBEAT, HEARTBEAT_PERIOD_MS);
  Tick(TIMER_REARM);
  EXPECT_EQ(timers_[TIMER_HEARTBEAT], HEARTBEAT_SLOW_PERIOD_MS);
}

TEST_F(ConsoleTimers, NothingGoesOutWhileTheLinkIsPaused) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);
  g_linkPaused = 1;
  Console().QueueLevel(0);
  Tick(TIMER_TRANSMIT);
  Tick(TIMER_HEARTBEAT);
  Tick(TIMER_LEVEL_POLL);
  Console().SendGateQuery();
  Console().SendButton3Cmd();
  EXPECT_TRUE(Frames(0).empty());
  EXPECT_EQ(Console().WaitingFrames().Size(), 3u) << "the frames wait for the link to resume";

  g_linkPaused = 0;
  Tick(TIMER_TRANSMIT);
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
  g_missCount = 5;
  g_txBusy = 1;
  Tick(TIMER_HEARTBEAT);
  g_txBusy = 0;
  EXPECT_EQ(g_missCount, 5);
  EXPECT_TRUE(Frames(0).empty());
}

TEST_F(ConsoleTimers, TheLevelIsPolledOnceTheImageIsIn) {
  Attach();
  StartConsole();
  Tick(TIMER_LEVEL_POLL);
  EXPECT_EQ(FramesReceived(0, CMD_READ_LEVEL), 0u);
  Tick(TIMER_TRANSMIT);
  ASSERT_TRUE(PumpUntil([] { return g_imageSynced == 1; }));
  g_signalLevel = 1;  // the amplifier's level is -60
  Tick(TIMER_LEVEL_POLL);
  EXPECT_EQ(FramesReceived(0, CMD_READ_LEVEL), 1u) << "sent at once, without waiting for a tick";
  EXPECT_TRUE(PumpUntil([] { return g_signalLevel == -60; }));
}

TEST_F(ConsoleTimers, TheTickCountStopsAtItsLimit) {
  StartConsole();
  g_tickCount = 9999;
  Tick(TIMER_TRANSMIT);
  Tick(TIMER_TRANSMIT);
  EXPECT_EQ(g_tickCount, 10000);
}

TEST_F(ConsoleTimers, BuildersSetTheHeartbeatPeriodOfTheirCommand) {
  Attach();
  StartConsoleAndSync();
  struct Case {
    const char* name;
    std::function<void(CMic&)> queue;
    std::uint8_t command;
    UINT heartbeat;
  };
  const Case cases[] = {
      {"delay", [](CMic& m) { m.QueueDelay(1); }, CMD_SET_DELAY, HEARTBEAT_PERIOD_MS},
      {"master level", [](CMic& m) { m.QueueMasterLevel(); }, CMD_SET_MASTER_LEVEL, HEARTBEAT_PERIOD_MS},
      {"level pair", [](CMic& m) { m.QueueLevelPair(3, 5); }, CMD_SET_LEVEL_PAIR, HEARTBEAT_PERIOD_MS},
      {"mixer input", [](CMic& m) { m.QueueMixInput(4, 1); }, CMD_SET_MIX, HEARTBEAT_PERIOD_MS},
      {"navigation", [](CMic& m) { m.QueueNavCmd(CMD_SET_NAV); }, CMD_SET_NAV, HEARTBEAT_PERIOD_MS},
      {"band", [](CMic& m) { m.QueueBandFrame(11); }, CMD_SET_BAND, HEARTBEAT_PERIOD_MS},
      {"gate", [](CMic& m) { m.QueueGateThresholds(-70, -72); }, CMD_SET_GATE, HEARTBEAT_SLOW_PERIOD_MS},
      {"image request", [](CMic& m) { m.QueueSummedCmd(CMD_READ_IMAGE); }, CMD_READ_IMAGE, HEARTBEAT_SLOW_PERIOD_MS},
      {"close", [](CMic& m) { m.QueueShortCmd(CMD_CLOSE); }, CMD_CLOSE, HEARTBEAT_PERIOD_MS},
  };
  for (const Case& c : cases) {
    ClearFrames(0);
    Console().SetTimer(TIMER_HEARTBEAT, 12345);
    c.queue(Console());
    EXPECT_EQ(timers_[TIMER_HEARTBEAT], c.heartbeat) << c.name;
    Tick(TIMER_TRANSMIT);
    ASSERT_EQ(Frames(0).size(), 1u) << c.name;
    EXPECT_EQ(Frames(0)[0].command, c.command) << c.name;
  }
  EXPECT_EQ(timers_[TIMER_LEVEL_POLL], LEVEL_POLL_PERIOD_MS) << "the gate thresholds start the level poll";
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
  Tick(TIMER_TRANSMIT);
  const auto rows = [&] {
    return Console().m_mixOn[4] == std::array<std::uint8_t, MIX_INPUT_COUNT>{0, 1, 1, 1} &&
           Console().m_mixOn[5] == std::array<std::uint8_t, MIX_INPUT_COUNT>{1, 1, 1, 1};
  };
  EXPECT_TRUE(PumpUntil(rows));
}
