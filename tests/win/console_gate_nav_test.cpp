// The noise-gate dialog with the level polled, the navigation-voice dialog, and the hidden
// mixer-input boxes, against the emulated amplifier.
#include <windows.h>

#include <string>
#include <vector>

#include "app/dialogs/gate_dialog.h"
#include "app/dialogs/nav_dialog.h"
#include "tests/win/process_counts.h"
#include "tests/win/scenes_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs its steps inside the dialog's own modal loop: they are handed over as a hook before the
// menu command, because the command comes back only once the dialog has closed. Refresh and
// SentGateFrame take the place of the clock, so the test itself decides when the dialog takes in
// new values and when a waiting frame leaves.
class ConsoleGate : public ScenesFixture {
 protected:
  // Opens the gate dialog from the menu and runs steps on it before it is closed with Esc.
  void WithGateDialog(const std::function<void(Mute_Offset&)>& steps) {
    SetModalDialogHook([&](CDialog& dialog) {
      // The hook gets whatever modal dialog opens, and the cast fails the test if the menu entry
      // opened another one.
      auto* gate = dynamic_cast<Mute_Offset*>(&dialog);
      ASSERT_NE(gate, nullptr);
      WaitForWrites();  // the thresholds it asked for on opening
      steps(*gate);
      // IDCANCEL is the command a dialog gets for Esc, so this leaves the same way as the key
      // does.
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    Command(ID_MENU_NOISE_GATE);
    // The hook holds steps by reference, so it must not outlive this call: a dialog opened later
    // would run it on a dangling reference.
    SetModalDialogHook({});
  }

  // The dialog's refresh timer, with the query it sends at once gone out.
  void Refresh(Mute_Offset& gate) {
    gate.OnTimer(TIMER_GATE_REFRESH);
    WaitForWrites();
  }

  // Sends what waits and returns the gate frame the amplifier got.
  Bytes SentGateFrame() {
    // Frames of earlier steps are removed, or an older gate frame would be found in place of the
    // new one.
    ClearFrames(0);
    Tick(LinkTimer::Transmit);
    for (const ConsoleFrame& f : Frames(0)) {
      if (f.command == CMD_SET_GATE) return f.bytes;
    }
    // Empty bytes match no full frame, so a set that was never sent fails the caller's comparison.
    return {};
  }
};

}  // namespace

TEST_F(ConsoleGate, OpeningShowsTheThresholdsAndTheRefreshShowsTheLevelInDb) {
  Attach();
  StartConsoleAndSync();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    // Two different values tell which one the console takes as the level: g_signalLevel must
    // become the first, -61.
    a.SetLevelReply(LevelReplyForm::Long, -61, -62);
    return 0;
  });
  WithGateDialog([&](Mute_Offset& gate) {
    EXPECT_TRUE(Console().Clock().Running(LinkTimer::LevelPoll));
    // On opening the thresholds stand as bare numbers; the dB suffix comes with the first refresh,
    // as checked further down.
    EXPECT_EQ(gate.GetDlgItemText(IDC_GATE_ENTRY), L"-75");
    EXPECT_EQ(gate.GetDlgItemText(IDC_GATE_EXIT), L"-73");
    EXPECT_EQ(FramesReceived(0, CMD_READ_GATE), 1u) << "the thresholds are asked for first";

    Tick(LinkTimer::LevelPoll);
    Tick(LinkTimer::Transmit);  // the query, if a heartbeat of the same tick held the writer
    // The reply comes in through the message loop. Without this wait the refresh could run before
    // the new level is there.
    ASSERT_TRUE(PumpUntil([] { return g_signalLevel == -61; }));
    Refresh(gate);
    EXPECT_EQ(gate.GetDlgItemText(IDC_GATE_LEVEL), L"-61dB");
    EXPECT_EQ(gate.GetDlgItemText(IDC_GATE_ENTRY), L"-75dB");
    // One query from the opening and one from the refresh; the level poll between them does not
    // ask for the thresholds.
    EXPECT_EQ(FramesReceived(0, CMD_READ_GATE), 2u);
  });
  EXPECT_FALSE(Console().Clock().Running(LinkTimer::LevelPoll)) << "Esc stops the polling";
}

TEST_F(ConsoleGate, AutomaticSetStartsFromTheLastLevel) {
  Attach();
  StartConsoleAndSync();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetLevelReply(LevelReplyForm::Long, -60, -60);
    return 0;
  });
  WithGateDialog([&](Mute_Offset& gate) {
    // Before any refresh it starts from the entry threshold: -75 + 3 is in range.
    gate.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(messages_.back(), L"数据已设置");
    // Bytes 6 and 7 hold the exit and the entry threshold as signed bytes: the entry is -72 (0xB8)
    // and the exit 3 above it, -69 (0xBB). The last two bytes are the sum of all before them, low
    // byte first: 0x02EC.
    EXPECT_EQ(SentGateFrame(), (Bytes{0x55, 0xAA, 0x0A, 0x70, 0x00, 0x00, 0xBB, 0xB8, 0xEC, 0x02}));

    Tick(LinkTimer::LevelPoll);
    Tick(LinkTimer::Transmit);
    ASSERT_TRUE(PumpUntil([] { return g_signalLevel == -60; }));
    // The dialog has to take the reading in before the click: -60 + 3 gives the entry -57 (0xC7),
    // and 3 more the exit -54 (0xCA).
    Refresh(gate);
    const LinkTime setAt = now_;
    gate.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(messages_.back(), L"数据已设置");
    EXPECT_EQ(SentGateFrame(), (Bytes{0x55, 0xAA, 0x0A, 0x70, 0x00, 0x00, 0xCA, 0xC7, 0x0A, 0x03}));
    EXPECT_EQ(HeartbeatAfter(setAt), HEARTBEAT_SLOW_PERIOD_MS);
    // The amplifier's thresholds are looked at only after its replies are in, so that the set has
    // reached it.
    ASSERT_TRUE(PumpUntil([&] { return backend_.RepliesTaken(0); }));
    EXPECT_EQ(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.GateEntry(); }), -57);
    EXPECT_EQ(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.GateExit(); }), -54);

    // A level that gives an entry above -40 is refused.
    g_signalLevel = -30;
    // -30 + 3 = -27, which is above the upper limit.
    Refresh(gate);
    // Empties the queue before the click, so that the check below speaks of this click alone.
    Console().DropWaitingFrames();
    gate.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(messages_.back(), L"数值溢出，请再试");
    EXPECT_TRUE(Console().WaitingFrames().Empty());
  });
}

TEST_F(ConsoleGate, TypedEntryValuesInRangeAreSetOthersRefused) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* message;
    Bytes frame;  // empty: nothing sent
  };
  // Both ends of the range, -100 and -40, are accepted and one step beyond each is refused.
  // Leading blanks and a trailing dB do no harm. Text without a number and a number too long for
  // an int get the same message as a value out of range. The exit is again 3 above the entry: -40
  // is sent as 0xD8 with -37 as 0xDB.
  const std::vector<Case> cases = {
      {L"-40", L"阀值已设置", {0x55, 0xAA, 0x0A, 0x70, 0x00, 0x00, 0xDB, 0xD8, 0x2C, 0x03}},
      {L"-100", L"阀值已设置", {0x55, 0xAA, 0x0A, 0x70, 0x00, 0x00, 0x9F, 0x9C, 0xB4, 0x02}},
      {L"  -57dB", L"阀值已设置", {0x55, 0xAA, 0x0A, 0x70, 0x00, 0x00, 0xCA, 0xC7, 0x0A, 0x03}},
      {L"-39", L"输入数值超出范围", {}},
      {L"-101", L"输入数值超出范围", {}},
      {L"abc", L"输入数值超出范围", {}},
      {L"-99999999999999", L"输入数值超出范围", {}},
  };
  Attach();
  StartConsoleAndSync();
  WithGateDialog([&](Mute_Offset& gate) {
    for (const Case& c : cases) {
      Console().DropWaitingFrames();
      gate.SetDlgItemText(IDC_GATE_ENTRY_TYPED, c.typed);
      gate.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GATE_MANUAL, BN_CLICKED), 0);
      EXPECT_EQ(messages_.back(), c.message) << std::wstring(c.typed).size();
      if (c.frame.empty()) {
        EXPECT_TRUE(Console().WaitingFrames().Empty());
      } else {
        EXPECT_EQ(SentGateFrame(), c.frame);
      }
    }
  });
}

// The set is still waiting for its transmit tick when the query is sent. Both must arrive, the set
// first, so that the query already meets the new thresholds.
TEST_F(ConsoleGate, TheSetFrameIsNotReplacedByTheNextQuery) {
  Attach();
  StartConsoleAndSync();
  WithGateDialog([&](Mute_Offset& gate) {
    gate.SetDlgItemText(IDC_GATE_ENTRY_TYPED, L"-50");
    gate.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GATE_MANUAL, BN_CLICKED), 0);
    // Removes the opening's query, so the 2 frames counted below are the set and the refresh's
    // query.
    ClearFrames(0);
    // The refresh's query goes out at once, before any transmit tick: the set goes with it.
    Refresh(gate);
    ASSERT_TRUE(PumpUntil([&] { return Frames(0).size() == 2; }));
    EXPECT_EQ(Frames(0)[0].command, CMD_SET_GATE);
    EXPECT_EQ(Frames(0)[1].command, CMD_READ_GATE);
    EXPECT_EQ(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.GateEntry(); }), -50);
  });
}

TEST_F(ConsoleGate, TheCloseButtonStopsThePollingToo) {
  Attach();
  StartConsoleAndSync();
  // Uses a hook of its own, because WithGateDialog would end the dialog with Esc.
  SetModalDialogHook([](CDialog& dialog) { dialog.SendMessage(WM_CLOSE); });
  Command(ID_MENU_NOISE_GATE);
  EXPECT_FALSE(Console().Clock().Running(LinkTimer::LevelPoll));
}

// --- Navigation voice -------------------------------------------------------------------------

using ConsoleNav = ScenesFixture;

TEST_F(ConsoleNav, TheReadChoiceIsShownAndOkSendsTheChoice) {
  Attach();
  StartConsoleAndSync();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    // The second number is the choice: 2 checks the third button, IDC_NAV_50, and OK sends it back
    // as byte 7 of the set frame.
    a.SetNav({0, 2});
    return 0;
  });
  ClearFrames(0);
  std::vector<int> checked;
  SetModalDialogHook([&](CDialog& dialog) {
    for (int id : {IDC_NAV_NONE, IDC_NAV_20, IDC_NAV_50, IDC_NAV_80, IDC_NAV_MUTE}) checked.push_back(dialog.IsDlgButtonChecked(id));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Console().OnMenuNavComm();
  EXPECT_EQ(checked, (std::vector<int>{0, 0, 1, 0, 0}));
  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return FramesReceived(0, CMD_SET_NAV) == 1; }));
  EXPECT_EQ(FramesReceived(0, CMD_READ_NAV), 1u);
  EXPECT_EQ(LastFrame(), (Bytes{0x55, 0xAA, 0x0A, 0x69, 0x00, 0x00, 0x00, 0x02, 0x74, 0x01}));
}

TEST_F(ConsoleNav, WithNoChoiceCheckedOkSendsNothing) {
  Attach();
  StartConsoleAndSync();
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    a.SetNav({0, 9});  // no choice the dialog knows
    return 0;
  });
  int anyChecked = 0;
  SetModalDialogHook([&](CDialog& dialog) {
    for (int id : {IDC_NAV_NONE, IDC_NAV_20, IDC_NAV_50, IDC_NAV_80, IDC_NAV_MUTE}) anyChecked += dialog.IsDlgButtonChecked(id);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Console().OnMenuNavComm();
  // The check states are added up, so 0 means that not one of the five buttons is checked.
  EXPECT_EQ(anyChecked, 0);
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(FramesReceived(0, CMD_SET_NAV), 0u);
  EXPECT_TRUE(Console().WaitingFrames().Empty());
}

TEST_F(ConsoleNav, TheTickThreadStartsOnceHoweverOftenTheEntryIsUsed) {
  Attach();
  StartConsoleAndSync();
  SetModalDialogHook([](CDialog& dialog) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
  const int before = counts::Threads();
  // A running process has at least one thread, so a count of 0 or less is a failed count and
  // comparing it would prove nothing.
  ASSERT_GT(before, 0);
  Console().OnMenuNavComm();
  const int afterFirst = counts::Threads();
  EXPECT_LE(afterFirst, before + 1) << "one tick thread at most";
  // Uses 2 to 4 must get by with the thread of the first use; together with it they make the 4
  // queries counted at the end.
  for (int use = 2; use <= 4; ++use) {
    Console().OnMenuNavComm();
    EXPECT_EQ(counts::Threads(), afterFirst) << "use " << use;
  }
  // Closing waits on the same thread.
  answers_ = {IDNO};
  Console().SendMessage(WM_CLOSE);
  EXPECT_EQ(counts::Threads(), afterFirst);
  EXPECT_EQ(FramesReceived(0, CMD_READ_NAV), 4u);
}

// --- Mixer inputs -------------------------------------------------------------------------------

using ConsoleMixer = ScenesFixture;

TEST_F(ConsoleMixer, ABoxSwitchesItsInputButNeverTheLastOneOff) {
  struct Case {
    const char* name;
    int box;  // the id clicked
    int channel;
    std::array<std::uint8_t, 2> before;
    std::array<std::uint8_t, 2> after;
    std::array<std::int16_t, 2> levels;
    Bytes frame;  // empty: nothing sent
  };
  // Two inputs that are both on stand at -6 each, one alone at 0, and an input that is off at
  // -100. The frame names the clicked input in byte 4 and the channel in byte 5, then the new
  // level, low byte first: -100 is 0xFF9C and goes out as 9C FF.
  const std::vector<Case> cases = {
      {"1361, both on", IDC_MIX_0, 4, {1, 1}, {0, 1}, {-100, 0},
       {0x55, 0xAA, 0x0A, 0x68, 0x00, 0x04, 0x9C, 0xFF, 0x10, 0x03}},
      {"1362, only one on", IDC_MIX_1, 4, {0, 1}, {0, 1}, {-100, 0}, {}},
      {"1359, both off", IDC_MIX_2, 5, {0, 0}, {1, 0}, {0, -100},
       {0x55, 0xAA, 0x0A, 0x68, 0x00, 0x05, 0x00, 0x00, 0x76, 0x01}},
      {"1360, switched on beside 1359", IDC_MIX_3, 5, {1, 0}, {1, 1}, {-6, -6},
       {0x55, 0xAA, 0x0A, 0x68, 0x01, 0x05, 0xFA, 0xFF, 0x70, 0x03}},
  };
  Attach();
  StartConsoleAndSync();
  for (const Case& c : cases) {
    Console().m_mixOn[c.channel][0] = c.before[0];
    Console().m_mixOn[c.channel][1] = c.before[1];
    // The levels are set by the same rule as the flags, so that each case starts from a state in
    // which the two agree.
    g_params.ch[c.channel].mix[0] = c.before[0] && c.before[1] ? -6 : (c.before[0] ? 0 : -100);
    g_params.ch[c.channel].mix[1] = c.before[0] && c.before[1] ? -6 : (c.before[1] ? 0 : -100);
    Console().DropWaitingFrames();
    ClearFrames(0);
    Console().SendMessage(WM_COMMAND, MAKEWPARAM(c.box, BN_CLICKED), 0);
    EXPECT_EQ(Console().m_mixOn[c.channel][0], c.after[0]) << c.name;
    EXPECT_EQ(Console().m_mixOn[c.channel][1], c.after[1]) << c.name;
    EXPECT_EQ(g_params.ch[c.channel].mix[0], c.levels[0]) << c.name;
    EXPECT_EQ(g_params.ch[c.channel].mix[1], c.levels[1]) << c.name;
    if (c.frame.empty()) {
      EXPECT_TRUE(Console().WaitingFrames().Empty()) << c.name;
      continue;
    }
    EXPECT_EQ(timers_[TIMER_MIX], 1000u) << c.name;
    Tick(LinkTimer::Transmit);
    ASSERT_TRUE(PumpUntil([&] { return !Frames(0).empty(); })) << c.name;
    // Only the first frame is compared. It carries the clicked input, although the other input's
    // level can change too, as in the first case from -6 to 0.
    EXPECT_EQ(Frames(0)[0].bytes, c.frame) << c.name;
    // The amplifier answers with its mixer state, which the console then shows: let it in
    // before the next case sets its own.
    ASSERT_TRUE(PumpUntil([&] { return backend_.RepliesTaken(0); }));
    Pump();
  }
}

TEST_F(ConsoleMixer, Button3SendsItsCommandAtOnce) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);
  Console().OnBnClickedButton3();
  // No transmit tick is given, so a command that was merely queued would not satisfy this wait.
  ASSERT_TRUE(PumpUntil([&] { return !Frames(0).empty(); }));
  EXPECT_EQ(Frames(0)[0].bytes, (Bytes{0x55, 0xAA, 0x0A, 0xD4, 0x00, 0x00, 0x00, 0x00, 0xDD, 0x01}));
}
