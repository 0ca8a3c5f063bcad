// The device link end to end: the console against emulated amplifiers over the HID transport.
#include "tests/win/console_fixture.h"

#include <dbt.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "device/frames.h"
#include "device/freq_code.h"
#include "app/main_dialog/control_ids.h"
#include "app/dialogs/hid_select.h"
#include "app/rules/view_text.h"
#include "base/unique_handle.h"
#include "framework/dialog.h"

namespace {

// An amplifier image that differs from the factory one in every channel.
ParamImage TunedImage() {
  ParamImage image{};
  LoadFactoryImage(image, 0);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    image.ch[c].level = static_cast<std::int16_t>(-10 * (c + 1));
    image.ch[c].delay = static_cast<std::uint16_t>(5 * c);
    image.ch[c].filter[3].gain = static_cast<std::int16_t>(20 + c);
  }
  image.masterLevel = -125;
  image.scene = 2;
  return image;
}

void SetImage(EmulatedHidBackend& backend, std::size_t i, const ParamImage& image) {
  backend.WithAmplifier(i, [&](EmulatedAmplifier& a) {
    a.SetImage(image);
    return 0;
  });
}

void SetSilentOf(EmulatedHidBackend& backend, std::size_t i, bool on) {
  backend.WithAmplifier(i, [&](EmulatedAmplifier& a) {
    a.SetSilent(on);
    return 0;
  });
}

void SetDeafOf(EmulatedHidBackend& backend, std::size_t i, bool on) {
  backend.WithAmplifier(i, [&](EmulatedAmplifier& a) {
    a.SetDeaf(on);
    return 0;
  });
}

// Sends the console a device-interface notice naming path, as Windows does.
void SendDeviceNotice(HWND console, WPARAM event, const std::string& path) {
  const std::size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  const std::size_t bytes = nameOffset + (path.size() + 1) * sizeof(wchar_t);
  std::vector<DWORD> storage((bytes + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
  auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage.data());
  broadcast->dbcc_size = static_cast<DWORD>(bytes);
  broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  for (std::size_t i = 0; i < path.size(); ++i) broadcast->dbcc_name[i] = static_cast<unsigned char>(path[i]);
  SendMessageW(console, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(broadcast));
}

// Opens list entry `entry` through the device selection, as the user does with its "open" button.
void ChooseInDeviceSelection(CMic& console, int entry) {
  SetModalDialogHook([entry](CDialog& d) {
    auto& select = dynamic_cast<CHidSelect&>(d);
    select.m_deviceList.SetCurSel(entry);
    select.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HID_OPEN, BN_CLICKED), 0);
    select.EndDialog(IDOK);
  });
  console.RunDeviceSelect();
  SetModalDialogHook({});
}

}  // namespace

using ConsoleLink = ConsoleFixture;

TEST_F(ConsoleLink, OpeningAtStartPullsTheAmplifiersImage) {
  Attach();
  SetImage(backend_, 0, TunedImage());
  const LinkTime startedAt = now_;
  StartConsole();
  EXPECT_EQ(HeartbeatAfter(startedAt), HEARTBEAT_PERIOD_MS) << "the start-up timers come after the opening";
  EXPECT_TRUE(Console().Clock().Running(LinkTimer::Connect));
  EXPECT_NE(Console().ReceiveThread(), nullptr);
  EXPECT_EQ(FramesReceived(0, CMD_READ_IMAGE), 0u) << "nothing goes out before the first tick";

  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([this] { return Synced(); }));
  EXPECT_EQ(FramesReceived(0, CMD_READ_IMAGE), 1u);
  EXPECT_TRUE(SameImage(g_params, AmplifierImage(0)));
  EXPECT_EQ(g_deviceOk, 1);
  EXPECT_TRUE(Alive());
  EXPECT_TRUE(messages_.empty());

  Tick(LinkTimer::Connect);
  EXPECT_FALSE(Console().Clock().Running(LinkTimer::Connect)) << "the connect timer ends once an image is in";
}

TEST_F(ConsoleLink, AnEditReachesTheAmplifierAtTheNextTickAndOnlyTheLastOfOneTargetInOneTick) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);

  g_params.ch[3].level = -125;
  Console().QueueLevel(3);
  g_params.ch[3].level = -40;
  Console().QueueLevel(3);
  EXPECT_TRUE(Frames(0).empty());

  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return !Frames(0).empty(); }));
  const std::vector<ConsoleFrame> frames = Frames(0);
  ASSERT_EQ(frames.size(), 1u) << "the first edit was replaced before it went out";
  EXPECT_EQ(frames[0].command, CMD_SET_LEVEL);
  EXPECT_EQ(AmplifierImage(0).ch[3].level, -40);
  EXPECT_TRUE(Console().WaitingFrames().Empty());
}

TEST_F(ConsoleLink, EditsOfTwoTargetsInOneTickBothReachTheAmplifierInOrder) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);

  g_params.ch[2].level = -125;
  Console().QueueLevel(2);
  g_curChannel = 1;
  g_params.ch[1].filter[4].gain = -35;
  Console().QueueBandFrame(4);
  g_params.ch[3].level = -40;
  Console().QueueLevel(3);

  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return Frames(0).size() == 3; }));
  const std::vector<ConsoleFrame> frames = Frames(0);
  EXPECT_EQ(frames[0].command, CMD_SET_LEVEL);
  EXPECT_EQ(frames[0].bytes[5], 2);
  EXPECT_EQ(frames[1].command, CMD_SET_BAND);
  EXPECT_EQ(frames[2].command, CMD_SET_LEVEL);
  EXPECT_EQ(frames[2].bytes[5], 3);
  EXPECT_EQ(AmplifierImage(0).ch[2].level, -125);
  EXPECT_EQ(AmplifierImage(0).ch[1].filter[4].gain, -35);
  EXPECT_EQ(AmplifierImage(0).ch[3].level, -40);
  EXPECT_TRUE(Console().WaitingFrames().Empty());
  g_curChannel = 0;
}

TEST_F(ConsoleLink, BandFramesCarryThePairCommandWhileLinkedAndCodesInCodeMode) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);
  g_curChannel = 3;
  Console().m_linkLR = 1;
  g_freqCodeMode = 1;
  g_params.ch[3].filter[4].freq = 1000;
  Console().QueueBandFrameLinked(4);
  Tick(LinkTimer::Transmit);
  const std::vector<ConsoleFrame> frames = Frames(0);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].command, CMD_SET_BAND_PAIR2);
  EXPECT_EQ(frames[0].bytes[8], 204) << "1 kHz goes out as its code";
  EXPECT_EQ(g_params.ch[3].filter[4].freq, 1000) << "the image keeps hertz";
}

TEST_F(ConsoleLink, HeartbeatsKeepTheLinkAlive) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);
  for (int tick = 0; tick < 30; ++tick) {
    const std::uint32_t replies = g_repliesHeard;
    Tick(LinkTimer::Heartbeat);
    ASSERT_TRUE(PumpUntilReplyHeard(replies)) << "tick " << tick;
    // The clock hears of the reply at its next tick, after this one counted it missing.
    EXPECT_LE(Console().Clock().MissCount(), 1) << "tick " << tick;
  }
  EXPECT_EQ(FramesReceived(0, CMD_HEARTBEAT), 30u);
  EXPECT_EQ(FramesReceived(0, CMD_READ_IMAGE), 0u);
  EXPECT_EQ(HeartbeatAfter(now_), HEARTBEAT_PERIOD_MS);
}

// Silent, the amplifier is asked for its image at every 13th heartbeat, and once 13 replies are
// missing (the tick after the 13th sees it) the status line says the link failed: the console no
// longer shows a link nothing answers on. It shows the link again once the amplifier answers and
// its image is in.
TEST_F(ConsoleLink, ASilentAmplifierIsAskedForItsImageEveryThirteenthHeartbeatAndShownFailed) {
  Attach();
  StartConsoleAndSync();
  Tick(LinkTimer::Transmit);
  const std::wstring connected = Console().GetDlgItemText(IDC_STATUS);
  ASSERT_EQ(connected, StatusText(true, false, g_params.scene));
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetSilent(true);
    return 0;
  });
  ClearFrames(0);
  std::vector<int> requestTicks;
  for (int tick = 1; tick <= 26; ++tick) {
    Tick(LinkTimer::Heartbeat);
    if (!Console().WaitingFrames().Empty()) {
      requestTicks.push_back(tick);
      EXPECT_EQ(HeartbeatAfter(now_), HEARTBEAT_SLOW_PERIOD_MS);
      Tick(LinkTimer::Transmit);
    }
    EXPECT_EQ(Console().GetDlgItemText(IDC_STATUS), tick <= 13 ? connected : L"  连接 失败   ") << "tick " << tick;
  }
  EXPECT_EQ(requestTicks, (std::vector<int>{13, 26}));
  EXPECT_EQ(FramesReceived(0, CMD_READ_IMAGE), 2u);
  // While a request waited no heartbeat went out, and the count went on regardless.
  EXPECT_EQ(FramesReceived(0, CMD_HEARTBEAT), 26u);

  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetSilent(false);
    return 0;
  });
  ASSERT_GT(RunLinkUntilSynced(3), 0);
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(Console().GetDlgItemText(IDC_STATUS), connected);
}

TEST_F(ConsoleLink, ADumpSplitOverManyReportsIsReassembledAndACorruptOneChangesNothing) {
  Attach();
  StartConsoleAndSync();
  const ParamImage before = g_params;
  // A mark that no mixer reply leaves: its flags are 0 or 1.
  constexpr std::uint8_t kNoReplyYet = 0xEE;
  Console().m_mixOn[4][0] = kNoReplyYet;

  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetImage(TunedImage());
    a.CorruptNextSum();
    a.SendImageDump();
    a.SendMixerReply();
    return 0;
  });
  // The mixer reply after the corrupt dump shows that the dump has been dealt with.
  ASSERT_TRUE(PumpUntil([&] { return Console().m_mixOn[4][0] != kNoReplyYet; }));
  EXPECT_TRUE(SameImage(g_params, before));

  const std::size_t reportsBefore =
      backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.InputReportsSent(); });
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SendImageDump();
    return 0;
  });
  ASSERT_TRUE(PumpUntil([] { return SameImage(g_params, TunedImage()); }));
  EXPECT_EQ(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.InputReportsSent(); }) -
                reportsBefore,
            23u);
}

TEST_F(ConsoleLink, UnpluggingClearsTheLinkAndPluggingBackReconnects) {
  Attach();
  StartConsoleAndSync();
  ASSERT_NE(Console().ReceiveThread(), nullptr);

  backend_.Unplug(0);  // Windows' removal notice arrives while the console runs
  ASSERT_TRUE(PumpUntil([&] { return !Console().Device().IsOpen(); }));
  EXPECT_EQ(Console().ReceiveThread(), nullptr) << "the receive thread was stopped and waited for";
  EXPECT_EQ(g_deviceOk, 0);
  EXPECT_FALSE(Alive());
  EXPECT_FALSE(Synced());
  EXPECT_EQ(g_deviceCount, 0);

  ClearFrames(0);
  backend_.Plug(0);
  ASSERT_TRUE(PumpUntil([&] { return Console().Device().IsOpen(); }));
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(Console().Clock().Running(LinkTimer::Connect));

  // The connect timer asks for the image only once heartbeats show the link alive.
  Tick(LinkTimer::Connect);
  EXPECT_TRUE(Console().WaitingFrames().Empty());
  FetchImageThroughConnectTimer();
  EXPECT_EQ(FramesReceived(0, CMD_READ_IMAGE), 1u);
}

// A reconnection counts the missing replies afresh: an amplifier plugged back in that does not
// answer yet is asked for its image at the 13th heartbeat tick without a reply, not sooner
// because of the replies it missed before it was unplugged.
TEST_F(ConsoleLink, AReconnectionCountsTheMissingRepliesAfresh) {
  Attach();
  StartConsoleAndSync();
  SetSilentOf(backend_, 0, true);
  for (int tick = 0; tick < 10; ++tick) Tick(LinkTimer::Heartbeat);
  ASSERT_EQ(Console().Clock().MissCount(), 10);
  backend_.Unplug(0);
  ASSERT_TRUE(PumpUntil([&] { return !Console().Device().IsOpen(); }));
  backend_.Plug(0);
  ASSERT_TRUE(PumpUntil([&] { return Console().Device().IsOpen(); }));
  int askedAt = 0;
  for (int tick = 1; tick <= LinkClock::kMissesBeforeAsking + 1 && askedAt == 0; ++tick) {
    Tick(LinkTimer::Heartbeat);
    if (!Console().WaitingFrames().Empty()) askedAt = tick;
  }
  EXPECT_EQ(askedAt, LinkClock::kMissesBeforeAsking + 1);
}

// The amplifier reports its processor off. That report holds only while the amplifier is heard:
// through a silence long enough to lose the link, and after an unplug, the status line says the
// link failed; once the amplifier answers and reports again, it says "DSP 关闭" again.
TEST_F(ConsoleLink, TheProcessorOffReportDoesNotOutliveTheLink) {
  Attach();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetDspStatus(1);
    return 0;
  });
  StartConsoleAndSync();
  const std::wstring dspOff = StatusText(true, true, g_params.scene);
  const std::wstring failed = StatusText(false, false, g_params.scene);
  for (int reply = 0; reply < 3; ++reply) {  // three replies report it off
    const std::uint32_t replies = g_repliesHeard;
    Tick(LinkTimer::Heartbeat);
    ASSERT_TRUE(PumpUntilReplyHeard(replies));
  }
  Tick(LinkTimer::Transmit);
  ASSERT_EQ(Console().GetDlgItemText(IDC_STATUS), dspOff);

  SetSilentOf(backend_, 0, true);
  for (int tick = 0; tick <= LinkClock::kMissingWhenLost; ++tick) Tick(LinkTimer::Heartbeat);
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(Console().GetDlgItemText(IDC_STATUS), failed) << "through a silence";
  SetSilentOf(backend_, 0, false);
  ASSERT_GT(RunLinkUntilSynced(3), 0);
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(Console().GetDlgItemText(IDC_STATUS), dspOff) << "reported again";

  backend_.Unplug(0);
  ASSERT_TRUE(PumpUntil([&] { return !Console().Device().IsOpen(); }));
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(Console().GetDlgItemText(IDC_STATUS), failed) << "after an unplug";
}

// The amplifier, busy, answers an image request 4.5 s after it was written, everything it sends
// coming late in the order it was sent (the receive thread is held all that time). The request
// was given up at 4 s; its image, old, must not be applied over the edits made on every channel
// meanwhile. Afterwards the amplifier and the screen hold every edit.
TEST_F(ConsoleLink, ALateAnswerNeverPutsOldValuesBackOverEdits) {
  constexpr LinkTime kLate = 4500;
  Attach();
  const UniqueHandle gate{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<bool> held{false};
  std::atomic<bool> atGate{false};
  SetReceiveGapHook([&] {
    if (!held) return;
    atGate = true;
    WaitForSingleObject(gate.Get(), 30000);
  });
  StartConsoleAndSync();
  ParamImage set = g_params;
  held = true;
  // A heartbeat's reply ends a read under way: from then on the receive thread waits at the
  // gate, and the reply, read or not, comes before what follows.
  Tick(LinkTimer::Heartbeat);
  ASSERT_TRUE(PumpUntil([&] { return atGate.load(); }));

  Console().OnBnClickedCheckLink();
  Tick(LinkTimer::Transmit);
  const LinkTime askedAt = now_;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    set.ch[c].level = g_params.ch[c].level = static_cast<std::int16_t>(-50 - 10 * c);
    Console().QueueLevel(c);
    Tick(LinkTimer::Transmit);
  }
  while (now_ - askedAt < kLate) Tick(LinkTimer::Transmit);
  ASSERT_TRUE(SameImage(AmplifierImage(0), set)) << "the edits reached the amplifier";
  ASSERT_TRUE(Console().Link().WrittenRequests().empty()) << "the request was given up";

  held = false;
  SetEvent(gate.Get());
  ASSERT_TRUE(PumpUntil([&] { return backend_.RepliesTaken(0); }));
  EXPECT_TRUE(SameImage(g_params, set)) << "the late image put old values back";
  ASSERT_GT(RunLinkUntilSynced(3), 0);
  EXPECT_TRUE(SameImage(AmplifierImage(0), set));
  EXPECT_TRUE(SameImage(g_params, set));
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    EXPECT_EQ(Console().GetDlgItemText(g_idLevel[c]), ChannelLevelText(set.ch[c].level)) << "channel " << c;
  }
}

// The amplifier hears nothing for 10 s (its processor restarting as the engine cranks) while the
// user edits every channel. Nothing tells the console at once; once the amplifier answers again
// after the replies it missed, it must hold every edit, and the screen with it.
TEST_F(ConsoleLink, EditsADeafAmplifierMissedReachItOnceItAnswersAgain) {
  constexpr LinkTime kDeaf = 10000;
  Attach();
  StartConsoleAndSync();
  ParamImage set = g_params;
  SetDeafOf(backend_, 0, true);
  const LinkTime from = now_;
  for (int tick = 0; now_ - from < kDeaf; ++tick) {
    if (tick % 7 == 0) {
      const int c = (tick / 7) % CHANNEL_COUNT;
      if ((tick / 7) % 2 == 0) {
        set.ch[c].level = g_params.ch[c].level = static_cast<std::int16_t>(-100 - tick);
        Console().QueueLevel(c);
      } else {
        set.ch[c].delay = g_params.ch[c].delay = static_cast<std::uint16_t>(tick % 200);
        Console().QueueDelay(c);
      }
    }
    Tick(LinkTimer::Transmit);
  }
  SetDeafOf(backend_, 0, false);
  ASSERT_FALSE(SameImage(AmplifierImage(0), set)) << "the amplifier missed the edits";
  ASSERT_TRUE(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    return std::any_of(a.UnheardFrames().begin(), a.UnheardFrames().end(),
                       [](const ConsoleFrame& f) { return f.command == CMD_HEARTBEAT; });
  })) << "no heartbeat went unheard";

  ASSERT_GT(RunLinkUntilSynced(3), 0);
  ASSERT_GT(RunLinkUntilSynced(3), 0);  // the image fetched behind what went again
  EXPECT_TRUE(SameImage(AmplifierImage(0), set)) << "an edit the amplifier missed never reached it";
  EXPECT_TRUE(SameImage(g_params, set));
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    EXPECT_EQ(Console().GetDlgItemText(g_idLevel[c]), ChannelLevelText(set.ch[c].level)) << "channel " << c;
    EXPECT_EQ(Console().GetDlgItemText(g_idDelay[c]), DelayText(set.ch[c].delay, g_delayUnit)) << "channel " << c;
  }
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(Console().GetDlgItemText(IDC_STATUS), StatusText(true, false, g_params.scene));
}

// A request of the link before, written and never answered, is no request of the new link: it
// neither holds the new one's request back nor takes its image.
TEST_F(ConsoleLink, ARequestOfTheLinkBeforeHoldsNothingOfTheNewOneBack) {
  Attach();
  StartConsoleAndSync();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetSilent(true);
    return 0;
  });
  g_params.ch[1].level = -11;
  Console().QueueLevel(1);
  Console().QueueSummedCmd(CMD_READ_IMAGE);
  Tick(LinkTimer::Transmit);
  ASSERT_EQ(FramesReceived(0, CMD_READ_IMAGE), 2u) << "the opening's and this one";

  backend_.Unplug(0);
  ASSERT_TRUE(PumpUntil([&] { return !Console().Device().IsOpen(); }));
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetSilent(false);
    return 0;
  });
  backend_.Plug(0);
  ASSERT_TRUE(PumpUntil([&] { return Console().Device().IsOpen(); }));
  FetchImageThroughConnectTimer();  // well within the old request's answer age
  EXPECT_EQ(FramesReceived(0, CMD_READ_IMAGE), 3u);
  EXPECT_TRUE(SameImage(g_params, AmplifierImage(0)));
}

TEST_F(ConsoleLink, RemovingAnotherDeviceChangesNothing) {
  Attach();
  Attach();
  StartConsoleAndSync();
  const HANDLE open = Console().Device().Handle();
  backend_.Unplug(1);
  Pump();
  EXPECT_EQ(Console().Device().Handle(), open);
  EXPECT_EQ(g_deviceOk, 1);
  EXPECT_NE(Console().ReceiveThread(), nullptr);
}

TEST_F(ConsoleLink, ASecondCopyOpensTheSecondAmplifier) {
  Attach();
  Attach();
  g_secondInstance = 1;
  StartConsoleAndSync();
  EXPECT_EQ(FramesReceived(1, CMD_READ_IMAGE), 1u);
  EXPECT_EQ(FramesReceived(0, CMD_READ_IMAGE), 0u);
  EXPECT_EQ(g_selDevice, 1);
}

TEST_F(ConsoleLink, ASecondCopyWithOneAmplifierLeavesItToTheFirst) {
  Attach();
  g_secondInstance = 1;
  StartConsole();
  EXPECT_FALSE(Console().Device().IsOpen());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ConsoleLink, WithoutAnAmplifierTheConsoleStartsWithTheFactoryImage) {
  StartConsole();
  ParamImage factory{};
  LoadFactoryImage(factory, 0);
  // Building the face puts the shown channel's crossovers on the second family at 12 dB and
  // resets every channel's EQ bands and mixer words.
  factory.ch[0].filter[SLOT_HIGH_PASS].q = 4;
  factory.ch[0].filter[SLOT_LOW_PASS].q = 4;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    for (int b = 0; b < EQ_BAND_COUNT; ++b) factory.ch[c].filter[b] = {0, BAND_DEFAULT_HZ[b], 10, 0};
    factory.ch[c].mix = {0, c >= 4 ? std::int16_t{-100} : std::int16_t{0}, 0, 0};
  }
  ImageUnitModes modes;
  MixOnRows mixOn{};
  SanitizeImage(factory, modes, mixOn);
  EXPECT_TRUE(SameImage(g_params, factory));
  EXPECT_FALSE(Console().Device().IsOpen());
  EXPECT_TRUE(messages_.empty());
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(g_deviceFound, 0);
}

TEST_F(ConsoleLink, AVersionReplyBeforeAnyImageAsksForTheImage) {
  Attach();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetModelCode("TQ2561");
    return 0;
  });
  StartConsole();
  Console().DropWaitingFrames();  // drop the opening's own request to see the version reply's
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SendVersionReply();
    return 0;
  });
  ASSERT_TRUE(PumpUntil([&] { return !Console().WaitingFrames().Empty(); }));
  EXPECT_EQ(g_threeSlope, 0);
  EXPECT_EQ(g_deviceOk, 1);
  ASSERT_EQ(Console().WaitingFrames().Size(), 1u);
  EXPECT_EQ(Console().WaitingFrames().At(0)[3], CMD_READ_IMAGE);
}

TEST_F(ConsoleLink, TheSelectionDialogListsTheAmplifiersAndReopensTheChosenOne) {
  Attach();
  Attach();
  StartConsoleAndSync();
  std::vector<std::wstring> listed;
  SetModalDialogHook([&](CDialog& d) {
    auto& select = dynamic_cast<CHidSelect&>(d);
    for (int i = 0; i < select.m_deviceList.GetCount(); ++i) listed.push_back(select.m_deviceList.GetLBText(i));
    select.m_deviceList.SetCurSel(1);
    select.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HID_OPEN, BN_CLICKED), 0);
    select.EndDialog(IDOK);
  });
  Console().RunDeviceSelect();
  SetModalDialogHook({});

  auto upper = [](std::string path) {
    for (char& c : path) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return path;
  };
  // Each amplifier by its whole path.
  ASSERT_EQ(listed.size(), 2u);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const std::string path = upper(backend_.AmplifierPath(i));
    EXPECT_EQ(listed[i], L"设备" + std::to_wstring(i + 1) + L":  " + std::wstring(path.begin(), path.end()));
  }
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"设置成功!"}));
  EXPECT_EQ(std::string(Console().Device().Path()), upper(backend_.AmplifierPath(1)));

  // The image comes again through the connect timer once the link is alive.
  EXPECT_FALSE(Synced());
  FetchImageThroughConnectTimer();
  EXPECT_EQ(FramesReceived(1, CMD_READ_IMAGE), 1u);
}

TEST_F(ConsoleLink, TheSelectionDialogSaysSoWhenThereIsNothingToOpen) {
  StartConsole();
  SetModalDialogHook([](CDialog& d) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HID_OPEN, BN_CLICKED), 0);
    d.EndDialog(IDOK);
  });
  Console().RunDeviceSelect();
  SetModalDialogHook({});
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"当前系统没有可打开的HID设备"}));
}

TEST_F(ConsoleLink, AFailedBridgeConfigurationIsReported) {
  Attach();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetBridgeRefuses(true);
    return 0;
  });
  StartConsole();
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"设置失败!"}));
  EXPECT_EQ(Console().ReceiveThread(), nullptr);
}

TEST_F(ConsoleLink, AnAmplifierThatCountsInCodesIsTalkedToInCodes) {
  Attach();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetFreqCodeMode(true);
    return 0;
  });
  StartConsoleAndSync();
  EXPECT_EQ(g_freqCodeMode, 1);
  EXPECT_EQ(AmplifierImage(0).ch[0].filter[5].freq, 204) << "the amplifier holds codes";
  EXPECT_EQ(g_params.ch[0].filter[5].freq, 1000) << "the console works in hertz";

  g_curChannel = 0;
  g_params.ch[0].filter[5].freq = 2000;
  Console().QueueBandFrame(5);
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(AmplifierImage(0).ch[0].filter[5].freq, static_cast<std::uint16_t>(HzToCode(2000)));
}

TEST_F(ConsoleLink, AStopThatComesJustBeforeAReadStartsStillEndsTheReceiveThread) {
  Attach();
  // Holds the receive thread between its test for a stop and its next read until the stop has
  // cancelled the I/O on the device: a read that started only then would wait for good.
  std::atomic<bool> armed{false};
  std::atomic<bool> held{false};
  std::size_t cancelsBefore = 0;
  SetReceiveGapHook([&] {
    if (!armed.exchange(false)) return;
    held = true;
    backend_.WaitForCancels(0, cancelsBefore + 1);
  });
  StartConsoleAndSync();
  backend_.WaitForPendingReads(0, 1);  // the thread is done with the image and reads again
  cancelsBefore = backend_.Cancels(0);
  armed = true;
  Tick(LinkTimer::Heartbeat);  // the reply ends the read in progress; the next one is held
  ASSERT_TRUE(PumpUntil([&] { return held.load(); }));

  Console().CloseDevice();  // returns only once the receive thread has ended
  EXPECT_EQ(Console().ReceiveThread(), nullptr);
  EXPECT_FALSE(Console().Device().IsOpen());
}

TEST_F(ConsoleLink, AStalledAmplifierNeverHoldsTheWindowAndGetsEveryEditOnceItTakesWritesAgain) {
  Attach();
  StartConsoleAndSync();
  Tick(LinkTimer::Transmit);
  const std::wstring connected = Console().GetDlgItemText(IDC_STATUS);
  // A stall shorter than the heartbeats' own image request (13 unanswered), and a longer one.
  for (const int heartbeats : {2, 18}) {
    SCOPED_TRACE(heartbeats);
    const std::size_t writesBefore = backend_.WritesTried(0);
    const std::size_t timeoutsBefore = backend_.WritesTimedOut(0);
    backend_.SetWritesStall(0, true);

    g_params.ch[0].level = static_cast<std::int16_t>(-150 - heartbeats);
    Console().QueueLevel(0);
    Console().QueueImageUpload();  // 23 reports
    TickWithoutWaiting(LinkTimer::Transmit);
    ASSERT_EQ(backend_.WritesTimedOut(0), timeoutsBefore) << "the tick waited for the write to time out";
    backend_.WaitForStalledWrites(0, 1);
    EXPECT_EQ(backend_.LastStalledWriteTimeout(0), 3000u) << "the console's own write time-out";

    // The write's time-out passes: the rest of that frame and the frames behind it are not
    // tried, and the link shows as lost.
    backend_.ExpireStalledWrites(0);
    ASSERT_TRUE(PumpUntil([&] { return !Console().Link().Writing(); }));
    EXPECT_EQ(backend_.WritesTried(0) - writesBefore, 1u);
    TickWithoutWaiting(LinkTimer::Transmit);
    EXPECT_EQ(g_deviceOk, 0);
    TickWithoutWaiting(LinkTimer::Transmit);  // the status line follows at the next tick
    EXPECT_EQ(Console().GetDlgItemText(IDC_STATUS), StatusText(false, false, g_params.scene));

    // Edits and heartbeats go on, each tick returning at once.
    for (int heartbeat = 0; heartbeat < heartbeats; ++heartbeat) {
      g_params.ch[1].level = static_cast<std::int16_t>(-10 * heartbeat);  // a drag: one value per tick
      Console().QueueLevel(1);
      g_curChannel = 2;
      g_params.ch[2].filter[4].gain = static_cast<std::int16_t>(5 * heartbeat);
      Console().QueueBandFrame(4);
      g_curChannel = 0;
      TickWithoutWaiting(LinkTimer::Transmit);
      TickWithoutWaiting(LinkTimer::Heartbeat);
      if (heartbeat % 5 == 4) backend_.ExpireStalledWrites(0);
    }

    // The amplifier takes writes again: the write still waiting goes through, then everything
    // the user did meanwhile, and the image comes back with all of it.
    backend_.SetWritesStall(0, false);
    ASSERT_GT(RunLinkUntilSynced(3), 0) << "the link did not come back";
    EXPECT_EQ(AmplifierImage(0).ch[0].level, -150 - heartbeats);
    EXPECT_EQ(AmplifierImage(0).ch[1].level, -10 * (heartbeats - 1));
    EXPECT_EQ(AmplifierImage(0).ch[2].filter[4].gain, 5 * (heartbeats - 1));
    EXPECT_TRUE(SameImage(g_params, AmplifierImage(0)));
    Tick(LinkTimer::Transmit);
    EXPECT_EQ(Console().GetDlgItemText(IDC_STATUS), connected);
  }
}

TEST_F(ConsoleLink, AnUnplugRacingAnIncomingImageLeavesTheLinkFreeToComeBack) {
  Attach();
  StartConsoleAndSync();
  // The image arrives and the receive thread waits in SendMessage for the dialog to take it...
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SendImageDump();
    return 0;
  });
  ASSERT_TRUE(WaitForSentMessage());
  // ...when the device is pulled out, and the removal is handled before the image is: stopping
  // the receive thread serves it.
  backend_.Unplug(0);
  Console().OnHidDeviceChange(HID_CHANGE_REMOVED, 0);
  EXPECT_FALSE(Console().Device().IsOpen());
  EXPECT_EQ(g_deviceOk, 0) << "the closed device still counts as identified";
  EXPECT_FALSE(Synced());
  EXPECT_FALSE(Alive());
  Pump();  // the removal notice itself finds the link closed already

  backend_.Plug(0);
  ASSERT_TRUE(PumpUntil([&] { return Console().Device().IsOpen(); })) << "the arrival was ignored";
  FetchImageThroughConnectTimer();
}

TEST_F(ConsoleLink, AnImageRequestPostedBeforeTheImageArrivedDoesNotGoOut) {
  Attach();
  StartConsole();
  Console().DropWaitingFrames();  // the opening's own request
  // The version reply makes the receive thread post its request; the dump right behind it
  // arrives before the dialog gets to the posted message.
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SendVersionReply();
    a.SendImageDump();
    return 0;
  });
  // Waits without pumping, so the posted request stays queued; the limit only keeps a broken
  // build from hanging the run.
  for (int round = 0; round < 10000 && g_imageReceived == 0; ++round) Sleep(1);
  ASSERT_EQ(g_imageReceived, 1);
  ASSERT_TRUE(PumpUntil([this] { return Synced(); }));
  Pump();
  EXPECT_TRUE(Console().WaitingFrames().Empty());
}

TEST_F(ConsoleLink, AVersionReplyAfterTheImageAsksForNothing) {
  Attach();
  StartConsoleAndSync();
  Console().DropWaitingFrames();
  ASSERT_EQ(g_threeSlope, 1);
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetModelCode("TQ2561");  // a model with two slopes, so that the reply shows when it is in
    a.SendVersionReply();
    return 0;
  });
  ASSERT_TRUE(PumpUntil([] { return g_threeSlope == 0; }));
  Pump();
  EXPECT_TRUE(Console().WaitingFrames().Empty());
}

TEST_F(ConsoleLink, AnOpeningThatFailsAtStartIsToldWithItsOwnText) {
  struct Case {
    const char* name;
    std::function<void(EmulatedHidBackend&, std::size_t)> fault;
    std::wstring message;
  };
  const Case cases[] = {
      {"the opening is refused", [](EmulatedHidBackend& b, std::size_t i) { b.RefuseOpensAfter(i, 1); },
       L"打开HID设备失败"},
      {"the device is gone once open", [](EmulatedHidBackend& b, std::size_t i) { b.SetAttributesFail(i, true); },
       L"关闭!"},
      {"the bridge refuses its configuration",
       [](EmulatedHidBackend& b, std::size_t i) {
         b.WithAmplifier(i, [](EmulatedAmplifier& a) {
           a.SetBridgeRefuses(true);
           return 0;
         });
       },
       L"设置失败!"},
  };
  for (const Case& c : cases) {
    const std::size_t amplifier = Attach();  // the earlier cases' amplifiers are unplugged
    c.fault(backend_, amplifier);
    messages_.clear();
    StartConsole();
    EXPECT_EQ(messages_, std::vector<std::wstring>{c.message}) << c.name;
    EXPECT_EQ(Console().ReceiveThread(), nullptr) << c.name;
    TestApp().m_pMainWnd = nullptr;
    dialog_.reset();
    backend_.Unplug(amplifier);
  }
}

TEST_F(ConsoleLink, AReopeningThatFailsIsToldWithItsOwnText) {
  Attach();
  StartConsoleAndSync();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetBridgeRefuses(true);
    return 0;
  });
  g_deviceOk = 0;
  Console().CloseDevice();
  Console().ReconnectDevice(1);
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"设置不成功!"}));
  EXPECT_EQ(Console().ReceiveThread(), nullptr);

  // A device that is gone once open is dropped without a word on a reopening.
  messages_.clear();
  backend_.SetAttributesFail(0, true);
  Console().ReconnectDevice(1);
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(Console().Device().IsOpen());
}

TEST_F(ConsoleLink, AForeignDeviceArrivingWithNothingListedIsToldAsAFailedOpening) {
  StartConsole();
  ASSERT_TRUE(messages_.empty());
  SendDeviceNotice(Console().m_hWnd, DBT_DEVICEARRIVAL, backend_.OtherDevicePath());
  Pump();
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"打开HID设备失败"}));
  EXPECT_FALSE(Console().Device().IsOpen());
}

TEST_F(ConsoleLink, NineAmplifiersAreListedAsEight) {
  for (int i = 0; i < 9; ++i) Attach();
  StartConsoleAndSync();
  EXPECT_EQ(g_deviceCount, MAX_LISTED_DEVICES);
  std::string eighth = backend_.AmplifierPath(MAX_LISTED_DEVICES - 1);
  for (char& c : eighth) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(g_deviceSlots[MAX_LISTED_DEVICES - 1].path, eighth) << "the ninth is the one left out";
}

TEST_F(ConsoleLink, ARemovalPendingNoticeClosesTheLinkOnlyOnceTheDeviceIsGone) {
  Attach();
  StartConsoleAndSync();
  SendDeviceNotice(Console().m_hWnd, DBT_DEVICEREMOVEPENDING, backend_.AmplifierPath(0));
  Pump();
  EXPECT_TRUE(Console().Device().IsOpen()) << "the device still answers";
  EXPECT_EQ(g_deviceOk, 1);

  backend_.SetAttributesFail(0, true);
  SendDeviceNotice(Console().m_hWnd, DBT_DEVICEREMOVEPENDING, backend_.AmplifierPath(0));
  Pump();
  EXPECT_FALSE(Console().Device().IsOpen());
  EXPECT_EQ(Console().ReceiveThread(), nullptr);
  EXPECT_EQ(g_deviceOk, 0);
  EXPECT_EQ(g_deviceCount, 0);
}

TEST_F(ConsoleLink, ProcessorGateAndNavigationValuesReachTheConsole) {
  Attach();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetDspStatus(1);
    a.SetGateThresholds(-61, -64);
    a.SetNav(NavSettingBytes{3, 7, 1, 2, 3, 4, 5, 6, 8, 9});
    return 0;
  });
  StartConsoleAndSync();

  for (int i = 0; i < 3; ++i) Tick(LinkTimer::Heartbeat);  // three replies in a row tell it
  EXPECT_TRUE(PumpUntil([&] { return Console().m_dspOff == 1; })) << "the processor is off";
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetDspStatus(0);
    return 0;
  });
  Tick(LinkTimer::Heartbeat);
  EXPECT_TRUE(PumpUntil([&] { return Console().m_dspOff == 0; })) << "and on again";

  Console().SendGateQuery();
  EXPECT_TRUE(PumpUntil([] { return g_gateExit == -61 && g_gateEntry == -64; }));

  Console().QueueShortCmd(CMD_READ_NAV);
  Console().TransmitQueue();
  EXPECT_TRUE(PumpUntil([] { return g_navSettings[0] == 3 && g_navSettings[9] == 9; }));
  EXPECT_EQ(g_navSettings[1], 7);
}

// An image the amplifier took before an edit reached it must never be applied over the edit:
// the user's value would be shown as gone, and the next frame of the same band would carry the
// old value back to the amplifier. The image of a first request is held in the receive thread's
// SendMessage while the edit and a second request go out, in one tick or each in its own.
// The parameter: the edit and the second request each in a tick of its own.
class ConsoleLinkLateImage : public ConsoleFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    gateArmed_ = false;
    SetEvent(gate_.Get());
    ConsoleFixture::TearDown();
  }

  // Holds the receive thread before its next read while armed, so that the answer to the
  // second request stays unread until the test lets it in.
  const UniqueHandle gate_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<bool> gateArmed_{false};
};

TEST_P(ConsoleLinkLateImage, AnImageTakenBeforeAnEditIsNeverAppliedOverIt) {
  const bool ownTicks = GetParam();
  Attach();
  SetReceiveGapHook([this] {
    if (gateArmed_) WaitForSingleObject(gate_.Get(), 20000);
  });
  StartConsoleAndSync();
  constexpr int kChannel = 1;
  constexpr int kBand = 3;
  Preset([](ParamImage& p) { p.ch[kChannel].filter[kBand].gain = 60; });
  g_curChannel = kChannel;
  Console().ShowChannel(kChannel);

  // The first request goes out; its image (6.0 dB) waits for the window.
  Console().QueueSummedCmd(CMD_READ_IMAGE);
  ClockTick(LinkTimer::Transmit);
  ASSERT_TRUE(WaitForWritesWithoutPumping());
  ASSERT_TRUE(WaitForSentMessage());
  gateArmed_ = true;

  // The user sets 7.0 dB; the frame and a second request reach the amplifier.
  g_params.ch[kChannel].filter[kBand].gain = 70;
  Console().ShowChannel(kChannel);
  const std::wstring shownEdit = Console().GetDlgItemText(g_idGain[kBand]);
  Console().QueueBandFrame(kBand);
  if (ownTicks) {
    ClockTick(LinkTimer::Transmit);
    ASSERT_TRUE(WaitForWritesWithoutPumping());
    Console().QueueSummedCmd(CMD_READ_IMAGE);
  } else {
    Console().QueueSummedCmd(CMD_READ_IMAGE);
  }
  ClockTick(LinkTimer::Transmit);
  ASSERT_TRUE(WaitForWritesWithoutPumping());
  ASSERT_EQ(AmplifierImage(0).ch[kChannel].filter[kBand].gain, 70);

  // The old image is handled now: the edit stays, in the image and on the face.
  ServeSentMessages();
  EXPECT_EQ(g_params.ch[kChannel].filter[kBand].gain, 70);
  EXPECT_EQ(Console().GetDlgItemText(g_idGain[kBand]), shownEdit);

  // The next frame of that band carries the edit.
  g_params.ch[kChannel].filter[kBand].freq = 1250;
  Console().QueueBandFrame(kBand);
  ClockTick(LinkTimer::Transmit);
  ASSERT_TRUE(WaitForWritesWithoutPumping());
  EXPECT_EQ(AmplifierImage(0).ch[kChannel].filter[kBand].gain, 70);

  gateArmed_ = false;
  SetEvent(gate_.Get());
  ASSERT_GT(RunLinkUntilSynced(3), 0);
  EXPECT_EQ(AmplifierImage(0).ch[kChannel].filter[kBand].gain, 70);
  EXPECT_EQ(AmplifierImage(0).ch[kChannel].filter[kBand].freq, 1250);
  EXPECT_TRUE(SameImage(g_params, AmplifierImage(0)));
  EXPECT_EQ(Console().GetDlgItemText(g_idGain[kBand]), shownEdit);

  g_curChannel = 0;
}

INSTANTIATE_TEST_SUITE_P(Ticks, ConsoleLinkLateImage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return std::string(p.param ? "EachInItsOwnTick" : "InOneTick");
                         });

// Edits made for one amplifier wait while it stalls; the user then opens an amplifier from the
// device selection. The edits get the chance to reach the amplifier they were made for that
// closing gives them: this one takes writes again half a second into it, and gets them. Another
// amplifier must never get them (they would change its tuning): it shows its own image instead.
// The same amplifier, reopened, gets them after all. The parameter: the entry chosen, 1 the
// other amplifier, 0 the same one (which stays stalled through the switch).
class ConsoleLinkSwitch : public ConsoleFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ConsoleLinkSwitch, EditsForOneAmplifierNeverReachAnother) {
  const int chosen = GetParam();
  Attach();
  Attach();
  SetImage(backend_, 1, TunedImage());
  StartConsoleAndSync();
  ClearFrames(0);
  ClearFrames(1);

  backend_.SetWritesStall(0, true);
  g_params.ch[3].level = -333;
  Console().QueueLevel(3);
  g_params.ch[4].delay = 77;
  Console().QueueDelay(4);
  TickWithoutWaiting(LinkTimer::Transmit);
  backend_.WaitForStalledWrites(0, 1);

  const LinkTime switchedAt = now_;
  SetUiDelayHook([&](DWORD ms) {
    AdvanceTime(ms);
    if (chosen == 1 && now_ - switchedAt >= 500) {
      backend_.SetWritesStall(0, false);
      WaitForWritesWithoutPumping();  // the amplifier's own pace, before the console looks again
    }
  });
  ChooseInDeviceSelection(Console(), chosen);
  EXPECT_LE(now_ - switchedAt, LAST_FRAMES_LIMIT_MS) << "the switch waited on the old amplifier too long";
  backend_.SetWritesStall(0, false);
  FetchImageThroughConnectTimer();

  const std::size_t open = static_cast<std::size_t>(chosen);
  EXPECT_TRUE(SameImage(g_params, AmplifierImage(open)));
  if (chosen == 1) {
    EXPECT_EQ(AmplifierImage(0).ch[3].level, -333) << "the amplifier they were made for got them";
    EXPECT_EQ(AmplifierImage(0).ch[4].delay, 77);
    EXPECT_EQ(FramesReceived(1, CMD_SET_LEVEL), 0u);
    EXPECT_EQ(FramesReceived(1, CMD_SET_DELAY), 0u);
    EXPECT_TRUE(SameImage(AmplifierImage(1), TunedImage())) << "the other amplifier keeps its tuning";
    EXPECT_EQ(Console().GetDlgItemText(g_idGain[3]), BandGainText(TunedImage().ch[0].filter[3].gain))
        << "the console shows the other amplifier's image";
  } else {
    EXPECT_EQ(AmplifierImage(0).ch[3].level, -333);
    EXPECT_EQ(AmplifierImage(0).ch[4].delay, 77);
    EXPECT_TRUE(Frames(1).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Chosen, ConsoleLinkSwitch, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return std::string(p.param == 1 ? "TheOther" : "TheSame");
                         });

// An amplifier that takes no writes through the whole switch holds it up to the limit, no more:
// its write is given up, the edits waiting for it are dropped, and the amplifier opened instead
// never gets them.
TEST_F(ConsoleLink, ASwitchAwayFromAStalledAmplifierWaitsForItWithinTheLimitOnly) {
  Attach();
  Attach();
  SetImage(backend_, 1, TunedImage());
  StartConsoleAndSync();
  ClearFrames(1);
  backend_.SetWritesStall(0, true);
  g_params.ch[2].level = -222;
  Console().QueueLevel(2);
  TickWithoutWaiting(LinkTimer::Transmit);
  backend_.WaitForStalledWrites(0, 1);
  g_params.ch[5].level = -55;
  Console().QueueLevel(5);  // waits behind the stalled write

  const LinkTime switchedAt = now_;
  ChooseInDeviceSelection(Console(), 1);
  EXPECT_LE(now_ - switchedAt, LAST_FRAMES_LIMIT_MS);
  EXPECT_GE(now_ - switchedAt, LAST_FRAMES_LIMIT_MS) << "the old amplifier had its chance";
  EXPECT_EQ(backend_.StalledWrites(0), 0u) << "its write was given up";
  EXPECT_EQ(backend_.WritesTimedOut(0), 0u);

  backend_.SetWritesStall(0, false);
  FetchImageThroughConnectTimer();
  for (int tick = 0; tick < 3; ++tick) Tick(LinkTimer::Transmit);
  EXPECT_EQ(FramesReceived(1, CMD_SET_LEVEL), 0u);
  EXPECT_TRUE(SameImage(AmplifierImage(1), TunedImage())) << "the other amplifier keeps its tuning";
  EXPECT_TRUE(SameImage(g_params, TunedImage()));
  EXPECT_NE(AmplifierImage(0).ch[5].level, -55) << "dropped, not sent later";
}

// The success box of a switch waits for the user, and the link must not: the window timer's
// ticks reach the console through the box's own loop, and the new amplifier is heard and synced
// while the box is open, whether the old one answered or stalled to the end.
class ConsoleLinkSwitchBox : public ConsoleFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ConsoleLinkSwitchBox, TheNewLinkComesUpWhileTheSuccessBoxIsOpen) {
  Attach();
  Attach();
  SetImage(backend_, 1, TunedImage());
  StartConsoleAndSync();
  if (GetParam()) {
    backend_.SetWritesStall(0, true);
    g_params.ch[2].level = -222;
    Console().QueueLevel(2);
    TickWithoutWaiting(LinkTimer::Transmit);
    backend_.WaitForStalledWrites(0, 1);
  }

  std::wstring statusInBox;
  bool syncedInBox = false;
  SetMessageBoxHook([&](const std::wstring& text, const std::wstring&, UINT) {
    messages_.push_back(text);
    if (text == L"设置成功!") {
      FetchImageThroughConnectTimer();
      Tick(LinkTimer::Transmit);  // the status line follows at the next tick
      syncedInBox = Synced();
      statusInBox = Console().GetDlgItemText(IDC_STATUS);
    }
    return IDOK;
  });
  ChooseInDeviceSelection(Console(), 1);
  backend_.SetWritesStall(0, false);

  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"设置成功!"}));
  EXPECT_TRUE(syncedInBox);
  EXPECT_EQ(statusInBox, StatusText(true, false, TunedImage().scene));
  EXPECT_TRUE(SameImage(g_params, TunedImage())) << "the new amplifier's image is shown";
}

INSTANTIATE_TEST_SUITE_P(OldAmplifier, ConsoleLinkSwitchBox, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return std::string(p.param ? "Stalled" : "Answering");
                         });

// Ending the link serves what the receive thread is sending the window at that moment. An image
// applied then must not leave the ended link marked as identified or synced: every path that
// ends a link clears the flags only after it.
TEST_F(ConsoleLink, EveryPathThatEndsTheLinkClearsItsFlagsAfterIt) {
  struct Case {
    const char* name;
    std::function<void(CMic&)> end;
    bool deviceOkCleared;  // a reconnection leaves g_deviceOk as it finds it
  };
  const Case cases[] = {
      {"close", [](CMic& m) { m.CloseDevice(); }, true},
      {"reconnect", [](CMic& m) { m.ReconnectDevice(0); }, false},
      {"removal", [](CMic& m) { m.OnHidDeviceChange(HID_CHANGE_REMOVED, 0); }, true},
  };
  Attach();
  StartConsoleAndSync();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An image comes in unasked and waits in the receive thread's SendMessage; the link counts
    // as lost, so that a reconnection goes ahead.
    backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
      a.SendImageDump();
      return 0;
    });
    ASSERT_TRUE(WaitForSentMessage());
    g_deviceOk = 0;
    if (std::string(c.name) == "removal") backend_.Unplug(0);
    c.end(Console());
    if (c.deviceOkCleared) {
      EXPECT_EQ(g_deviceOk, 0);
    }
    EXPECT_FALSE(Synced());
    EXPECT_FALSE(Alive());
    Pump();
    if (std::string(c.name) == "close") {
      g_deviceOk = 0;  // whatever the case left, the next one starts from a new link
      Console().ReconnectDevice(0);
    }
    if (std::string(c.name) == "removal") break;
    ASSERT_TRUE(Console().Device().IsOpen());
    FetchImageThroughConnectTimer();
  }
}
