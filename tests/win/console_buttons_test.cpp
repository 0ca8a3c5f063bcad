// The switch buttons, the EQ reset of a pair and the left/right link: what each click stores,
// shows and sends, byte for byte.
#include "tests/win/console_edit_fixture.h"

#include "app/main_dialog/control_ids.h"
#include "app/dialogs/dlg_copy.h"

namespace {

// A command frame with its sum, low byte first.
std::vector<std::uint8_t> CmdFrame(int cmd, int b4, int b5, int b6, int b7) {
  // The sum runs over the eight bytes before it and goes out in two bytes. For CmdFrame(0xB7, 0,
  // 3, 0, 0) it is 0x55 + 0xAA + 0x0A + 0xB7 + 3 = 0x1C3, so the frame ends in C3 01. Eight bytes
  // add up to 0x7F8 at most, so the high part fits in one byte as long as each argument does.
  const int sum = 0x55 + 0xAA + 0x0A + cmd + b4 + b5 + b6 + b7;
  return Bytes({0x55, 0xAA, 0x0A, cmd, b4, b5, b6, b7, sum & 0xFF, sum >> 8});
}

// Compares every slot, the crossovers' included, by these four fields only; a field added to
// FilterRecord has to be added here too.
bool SameFilters(const ChannelRecord& a, const ChannelRecord& b) {
  for (int s = 0; s < FILTER_SLOT_COUNT; ++s) {
    const FilterRecord& x = a.filter[s];
    const FilterRecord& y = b.filter[s];
    if (x.kind != y.kind || x.freq != y.freq || x.q != y.q || x.gain != y.gain) return false;
  }
  return true;
}

}  // namespace

using ConsoleButtons = EditFixture;

TEST_F(ConsoleButtons, OutputMasterAndPhaseToggleOneChannelEvenWhenLinked) {
  // What will be clicked starts at 1, so that each click below must bring a 0.
  Preset([](ParamImage& p) { p.ch[3].outputOn = 1; p.ch[2].phase = 1; p.masterOn = 1; });
  ClickLink();
  // The link has put a frame of its own in the queue. It goes out here, so that the next frame
  // read is the click's.
  Transmit();
  const LinkTime clickedAt = now_;
  Clicked(IDC_OUTPUT_3);
  EXPECT_EQ(g_params.ch[3].outputOn, 0);
  // The click's frame has not gone out yet, so the amplifier's image still tells how the partner
  // stood before the click.
  EXPECT_EQ(g_params.ch[2].outputOn, AmplifierImage(0).ch[2].outputOn) << "the partner stays";
  EXPECT_EQ(Console().m_outButton[3].m_checked, 0);
  EXPECT_EQ(TransmitOne().bytes, CmdFrame(0xB7, 0, 3, 0, 0));
  // Ties the helper to bytes written out by hand, so that CmdFrame is not the only word on what a
  // frame looks like.
  EXPECT_EQ(Bytes({0x55, 0xAA, 0x0A, 0xB7, 0x00, 0x03, 0x00, 0x00, 0xC3, 0x01}), CmdFrame(0xB7, 0, 3, 0, 0));
  EXPECT_EQ(AmplifierImage(0).ch[3].outputOn, 0);
  EXPECT_EQ(HeartbeatAfter(clickedAt), HEARTBEAT_SLOW_PERIOD_MS) << "the amplifier's quiet time after a switch";
  EXPECT_TRUE(Console().Clock().Running(LinkTimer::Rearm));

  Clicked(IDC_OUTPUT_MASTER);
  EXPECT_EQ(g_params.masterOn, 0);
  EXPECT_EQ(TransmitOne().bytes, CmdFrame(0xB8, 0, 0, 0, 0));

  EXPECT_EQ(Console().m_phaseButton[2].m_checked, 1) << "the button shows the amplifier's phase";
  Clicked(IDC_PHASE_2);
  EXPECT_EQ(g_params.ch[2].phase, 0);
  EXPECT_EQ(Console().m_phaseButton[2].m_checked, 0);
  EXPECT_EQ(TransmitOne().bytes, CmdFrame(0xA5, 0, 2, 0, 0));
  EXPECT_EQ(AmplifierImage(0).ch[2].phase, 0);
  EXPECT_EQ(AmplifierImage(0).masterOn, 0);
}

// One handler serves each row of buttons: every button of a row acts on its own channel, and
// a number between the phase buttons' ids, which no control carries, does nothing.
TEST_F(ConsoleButtons, EachButtonOfARowActsOnItsOwnChannel) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    SCOPED_TRACE(testing::Message() << "channel " << c);
    // A copy and not a reference: the clicks change this very record, and the expected value is
    // the opposite of the old one.
    const ChannelRecord before = g_params.ch[c];
    Clicked(g_idOutput[c]);
    EXPECT_EQ(g_params.ch[c].outputOn, before.outputOn == 0 ? 1 : 0);
    EXPECT_EQ(Console().m_outButton[c].m_checked, g_params.ch[c].outputOn);
    EXPECT_EQ(TransmitOne().bytes, CmdFrame(0xB7, 0, c, g_params.ch[c].outputOn, 0));
    Clicked(g_idPhase[c]);
    EXPECT_EQ(g_params.ch[c].phase, before.phase == 0 ? 1 : 0);
    EXPECT_EQ(Console().m_phaseButton[c].m_checked, g_params.ch[c].phase);
    EXPECT_EQ(TransmitOne().bytes, CmdFrame(0xA5, 0, c, g_params.ch[c].phase, 0));
    Clicked(g_idChannel[c]);
    EXPECT_EQ(g_curChannel, c);
    // Without the link the channel buttons work as one choice: the clicked one is lit and the
    // other five are not.
    for (int b = 0; b < CHANNEL_COUNT; ++b) EXPECT_EQ(Console().m_chButton[b].m_checked, b == c ? 1 : 0) << b;
  }
  const ParamImage before = g_params;
  // Goes by two from one past the first id: with phase ids n, n+2, n+4 it sends n+1, n+3. If the
  // ids are ever numbered otherwise, the step has to follow, or the loop would press real buttons.
  for (int id = g_idPhase.front() + 1; id < g_idPhase.back(); id += 2) {
    Console().SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }
  EXPECT_TRUE(SameImage(before, g_params));
  EXPECT_TRUE(Console().WaitingFrames().Empty());
}

TEST_F(ConsoleButtons, EqBypassSwitchesTheShownChannelOrTheWholePair) {
  Clicked(g_idChannel[2]);
  Preset([](ParamImage& p) { p.ch[2].eqBypass = 1; p.ch[3].eqBypass = 0; });
  Clicked(IDC_EQ_BYPASS);
  EXPECT_EQ(g_params.ch[2].eqBypass, 0);
  // The button shows the opposite of the stored value: lit when eqBypass is 0, dark when it is 1.
  EXPECT_EQ(Console().m_eqBypassButton.m_checked, 1);
  EXPECT_EQ(TransmitOne().bytes, CmdFrame(0xAB, 0, 2, 0, 0));

  ClickLink();
  Transmit();
  // The pair starts unequal. Flipping each side by itself would give 0 and 1; the press must bring
  // both to the same value, first 1 and then 0.
  Preset([](ParamImage& p) { p.ch[2].eqBypass = 1; p.ch[3].eqBypass = 0; });
  Click(IDC_EQ_BYPASS);  // the press itself switches; the button never sees it
  EXPECT_EQ(g_params.ch[2].eqBypass, 1);
  EXPECT_EQ(g_params.ch[3].eqBypass, 1);
  EXPECT_EQ(Console().m_eqBypassButton.m_checked, 0);
  EXPECT_EQ(TransmitOne().bytes, Bytes({0x55, 0xAA, 0x0A, 0xBC, 0x00, 0x02, 0x02, 0x01, 0xCA, 0x01}));
  Click(IDC_EQ_BYPASS);
  EXPECT_EQ(g_params.ch[2].eqBypass, 0);
  EXPECT_EQ(g_params.ch[3].eqBypass, 0);
  EXPECT_EQ(TransmitOne().bytes, CmdFrame(0xBC, 0, 2, 2, 0));
  EXPECT_EQ(AmplifierImage(0).ch[3].eqBypass, 0);
}

TEST_F(ConsoleButtons, EqResetOfAPairKeepsCrossoversDelayAndLevel) {
  struct Case {
    int channel;
    bool linked;
    std::vector<std::uint8_t> frame;
  };
  // Linked frames do not simply carry the clicked channel in b5: it is 3 for channel 2, 4 for
  // channel 5 and 1 for channel 1. b6 is the pair counted from one, so channel 5 gives 3. The
  // frames are therefore given case by case.
  const Case cases[] = {
      {2, true, Bytes({0x55, 0xAA, 0x0A, 0xC5, 0x00, 0x03, 0x02, 0x00, 0xD3, 0x01})},
      {5, true, CmdFrame(0xC5, 0, 4, 3, 0)},
      {1, true, CmdFrame(0xC5, 0, 1, 1, 0)},
      {5, false, CmdFrame(0xAC, 0, 5, 3, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << (c.linked ? " linked" : ""));
    // The link stays as the case before left it, so it is clicked only when the next case needs
    // the other state: once before the first case and once before the last.
    if (c.linked != (Console().m_linkLR != 0)) {
      ClickLink();
      Transmit();
    }
    Clicked(g_idChannel[c.channel]);
    // Flipping the lowest bit gives the other side of the pair: 2 and 3, 5 and 4, 1 and 0.
    const int partner = c.channel ^ 1;
    Preset([&](ParamImage& p) {
      // Both sides get the same values, so that the partner's gain tells the cases apart: 0 when
      // linked, still -55 when not.
      for (int ch : {c.channel, partner}) {
        p.ch[ch].filter[4].gain = -55;
        p.ch[ch].filter[SLOT_HIGH_PASS].freq = 90;
        p.ch[ch].delay = 17;
        p.ch[ch].level = -70;
      }
    });
    Click(IDC_EQ_RESET);
    EXPECT_EQ(g_params.ch[c.channel].filter[4].gain, 0);
    EXPECT_EQ(g_params.ch[c.channel].filter[4].freq, 500);
    EXPECT_EQ(g_params.ch[partner].filter[4].gain, c.linked ? 0 : -55);
    EXPECT_EQ(g_params.ch[c.channel].filter[SLOT_HIGH_PASS].freq, 90);
    EXPECT_EQ(g_params.ch[c.channel].delay, 17);
    EXPECT_EQ(g_params.ch[c.channel].level, -70);
    EXPECT_EQ(Console().GetDlgItemText(g_idGain[4]), L"0.0");
    EXPECT_EQ(TransmitOne().bytes, c.frame);
    EXPECT_EQ(AmplifierImage(0).ch[c.channel].filter[4].gain, 0);
    EXPECT_TRUE(Console().Clock().Running(LinkTimer::Rearm));
  }
  // Channel 5 was the last one reset. A mix of 0 shows as on, one of -100 as off.
  EXPECT_EQ(g_params.ch[5].mix[0], 0);
  EXPECT_EQ(g_params.ch[5].mix[1], -100);
  EXPECT_EQ(Console().m_mixOn[5][0], 1);
  EXPECT_EQ(Console().m_mixOn[5][1], 0);
}

TEST_F(ConsoleButtons, LinkOnCopiesTheChosenSideAndHighlightsThePair) {
  Clicked(g_idChannel[2]);
  Preset([](ParamImage& p) {
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      // Every channel gets values of its own, so that a copy from the wrong side or the wrong pair
      // shows.
      p.ch[c].filter[1].gain = static_cast<std::int16_t>(-10 * c);
      p.ch[c].filter[SLOT_LOW_PASS].freq = static_cast<std::uint16_t>(5000 + c);
      p.ch[c].level = static_cast<std::int16_t>(-20 * c);
      p.ch[c].eqBypass = static_cast<std::uint16_t>(c % 2);
      p.ch[c].delay = static_cast<std::uint16_t>(c);
      p.ch[c].phase = static_cast<std::uint16_t>(c % 2);
    }
  });
  ClickLink(IDC_COPY_RIGHT_TO_LEFT);
  EXPECT_EQ(Console().m_linkLR, 1);
  EXPECT_EQ(Console().m_linkButton.m_checked, 1);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    SCOPED_TRACE(c);
    // The right side of a pair has the odd number: 2 and 3 both give 3, so both levels must be
    // -60. The odd channels also started with eqBypass 1, hence 1 everywhere.
    const int right = c | 1;
    EXPECT_TRUE(SameFilters(g_params.ch[c], g_params.ch[right]));
    EXPECT_EQ(g_params.ch[c].level, -20 * right);
    EXPECT_EQ(g_params.ch[c].eqBypass, 1);
    EXPECT_EQ(g_params.ch[c].delay, c) << "delays are not copied";
    EXPECT_EQ(g_params.ch[c].phase, c % 2) << "phases are not copied";
    const bool pair = c == 2 || c == 3;
    EXPECT_EQ(Console().m_chButton[c].m_checked, pair ? 1 : 0);
    EXPECT_EQ(Console().m_tabState[c], pair ? 2 : 1);
  }
  EXPECT_EQ(TransmitOne().bytes, Bytes({0x55, 0xAA, 0x0A, 0xB5, 0x00, 0x00, 0x02, 0x00, 0xC0, 0x01}));
  // The frame carries the direction (2 for right to left) and no values, yet the amplifier's image
  // must come out equal to the console's.
  EXPECT_TRUE(SameImage(AmplifierImage(0), g_params));

  Clicked(g_idChannel[5]);
  ClickLink();
  EXPECT_EQ(Console().m_linkLR, 0);
  for (int c = 0; c < CHANNEL_COUNT; ++c) EXPECT_EQ(Console().m_chButton[c].m_checked, c == 5 ? 1 : 0) << c;
  EXPECT_EQ(Console().m_tabState[4], 1);
  EXPECT_EQ(TransmitOne().bytes, Bytes({0x55, 0xAA, 0x0A, 0xBA, 0x00, 0x00, 0x00, 0x00, 0xC3, 0x01}));
}

TEST_F(ConsoleButtons, LinkOnWithTheOfferedDirectionCopiesLeftToRight) {
  // The hook plays the user while the dialog is open: it looks at the offered direction and
  // presses OK. It is taken away after the click, so that later dialogs do not meet it.
  SetModalDialogHook([](CDialog& d) {
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_COPY_LEFT_TO_RIGHT), BST_CHECKED);
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_COPY_RIGHT_TO_LEFT), BST_UNCHECKED);
    ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Preset([](ParamImage& p) { p.ch[4].level = -330; });
  Clicked(IDC_LINK);
  SetModalDialogHook({});
  EXPECT_EQ(g_params.ch[5].level, -330);
  EXPECT_EQ(TransmitOne().bytes, CmdFrame(0xB5, 0, 0, 1, 0));
}

TEST_F(ConsoleButtons, LinkStaysOffUnlessTheDialogEndsWithOk) {
  // -1 is what DoModal gives when the dialog could not be made; it must count as a refusal like
  // the other two.
  for (int result : {IDCANCEL, IDABORT, -1}) {
    SCOPED_TRACE(result);
    SetModalDialogHook([result](CDialog& d) { d.EndDialog(result); });
    const std::array<int, 6> tabs = Console().m_tabState;
    Clicked(IDC_LINK);
    SetModalDialogHook({});
    EXPECT_EQ(Console().m_linkLR, 0);
    EXPECT_EQ(Console().m_linkButton.m_checked, 0);
    EXPECT_EQ(Console().m_tabState, tabs);
    EXPECT_TRUE(Transmit().empty());
  }
  // The flag alone would not prove the link is off, so an edit is made as well: it must go out as
  // the command for one channel and leave channel 1 as it was.
  PressOn(g_idGain[2], VK_UP);
  const ConsoleFrame f = TransmitOne();
  EXPECT_EQ(f.command, CMD_SET_BAND) << "edits go to one channel only";
  EXPECT_NE(g_params.ch[1].filter[2].gain, g_params.ch[0].filter[2].gain);
}
