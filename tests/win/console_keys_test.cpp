// Keyboard control and mouse selection: the keys the dialog takes before its controls do,
// the focus ring, and the presses that make a band, fader or channel current.
#include "tests/win/console_edit_fixture.h"

#include "app/main_dialog/control_ids.h"
#include "app/rules/view_text.h"
#include "base/unique_gdi.h"
#include "tests/win/controls_test_support.h"

using ConsoleKeys = EditFixture;

// The console is shown because closing is judged by its visibility. The ids are three edits, where
// Enter could commit text, and two buttons, where it could click; the unchanged output and link
// flags and the empty transmit show that neither happened.
TEST_F(ConsoleKeys, EscAndEnterNeverCloseTheDialogOrClickAButton) {
  const std::uint16_t outputBefore = g_params.ch[0].outputOn;
  Console().ShowWindow(SW_SHOW);
  ASSERT_TRUE(::IsWindowVisible(Console().m_hWnd));
  for (int id : {g_idFreq[0], g_idGain[4], IDC_LEVEL_0, IDC_OUTPUT_0, IDC_LINK}) {
    SCOPED_TRACE(id);
    Focus(id);
    Press(VK_ESCAPE);
    Press(VK_RETURN);
    EXPECT_TRUE(::IsWindowVisible(Console().m_hWnd));
  }
  EXPECT_EQ(g_params.ch[0].outputOn, outputBefore);
  EXPECT_EQ(Console().m_linkLR, 0);
  EXPECT_TRUE(Transmit().empty()) << "Enter on a frequency, gain or level edit commits nothing";
}

TEST_F(ConsoleKeys, SpaceCyclesTheChannelsAndNeverTypesABlank) {
  // Six presses go once round the channels and end on 0, which is why the press in the delay edit
  // below must give 1. Tab state 2 marks the channel shown, 1 another one.
  for (int expected : {1, 2, 3, 4, 5, 0}) {
    Press(VK_SPACE);
    EXPECT_EQ(g_curChannel, expected);
    EXPECT_EQ(Console().m_chButton[expected].m_checked, 1);
    EXPECT_EQ(Console().m_tabState[expected], 2);
    EXPECT_EQ(Console().m_tabState[(expected + 1) % CHANNEL_COUNT], 1);
  }
  EXPECT_TRUE(Transmit().empty()) << "changing the channel sends nothing";

  // In a delay edit too: the channel changes and no blank is typed into the edit.
  Focus(g_idDelay[2]);
  Press(VK_SPACE);
  EXPECT_EQ(g_curChannel, 1);
  EXPECT_EQ(Text(g_idDelay[2]).find(L' '), std::wstring::npos);
}

// The walk is a ring: bands 0 to 9, then the high-pass and the low-pass slot, so one step left of
// band 0 is the low pass. m_markedBand is one more than m_curBand, here 2 for band 1.
TEST_F(ConsoleKeys, LeftCtrlWalksTheBandsThroughTheCrossovers) {
  Focus(g_idGain[0]);
  Press(VK_LEFT, {VK_LCONTROL});
  EXPECT_EQ(Console().m_curBand, SLOT_LOW_PASS);
  EXPECT_EQ(FocusId(), IDC_XOVER_LP_FREQ);
  Press(VK_RIGHT, {VK_LCONTROL});
  EXPECT_EQ(Console().m_curBand, 0);
  EXPECT_EQ(FocusId(), g_idGain[0]);
  Press(VK_RIGHT, {VK_LCONTROL});
  EXPECT_EQ(Console().m_curBand, 1);
  EXPECT_EQ(Console().m_markedBand, 2);
  EXPECT_EQ(FocusId(), g_idGain[1]);

  // Windows reports either Ctrl key under the common code VK_CONTROL as well, so both are held.
  Press(VK_LEFT, {VK_RCONTROL, VK_CONTROL});
  EXPECT_EQ(FocusId(), g_idGain[0]) << "right Ctrl moves along the ring instead";
  EXPECT_TRUE(Transmit().empty());
}

TEST_F(ConsoleKeys, TheFocusRingRunsThroughEveryValueEdit) {
  struct Case {
    int from;
    UINT key;
    int to;
    int band;  // m_curBand after the move
  };
  // The ring goes from the master level to the frequencies, and the last frequency leads to the
  // first Q. After the last gain come the two crossover frequencies, the delays and the channel
  // levels. A move onto a band's edit makes that band current; a move onto a delay or the first
  // channel level keeps the band, and one onto the master level gives band 0.
  const Case cases[] = {
      {IDC_LEVEL_MASTER, VK_RIGHT, IDC_BAND_FREQ_0, 0}, {IDC_BAND_FREQ_0, VK_LEFT, IDC_LEVEL_MASTER, 0},
      {g_idGain[9], VK_RIGHT, IDC_XOVER_HP_FREQ, 10},   {IDC_XOVER_HP_FREQ, VK_RIGHT, IDC_XOVER_LP_FREQ, 11},
      {g_idFreq[9], VK_RIGHT, g_idQ[0], 0},            {g_idQ[3], VK_LEFT, g_idQ[2], 2},
      {IDC_XOVER_LP_FREQ, VK_RIGHT, g_idDelay[0], 11}, {g_idDelay[5], VK_RIGHT, IDC_LEVEL_0, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
    Focus(c.from);
    // Set after the focus and before the key, so that the band checked below comes from the key
    // alone.
    Console().m_curBand = 11;
    Press(c.key);
    EXPECT_EQ(FocusId(), c.to);
    EXPECT_EQ(Console().m_curBand, c.band);
  }
}

TEST_F(ConsoleKeys, ShiftAndCtrlReachLevelDelayAndMasterFromAnyControl) {
  // The shortcuts act on the current channel, so channel 2 is chosen first.
  Clicked(g_idChannel[2]);
  Preset([](ParamImage& p) {
    p.ch[2].level = -200;
    p.ch[2].delay = 40;
    p.masterLevel = -100;
  });
  const std::uint16_t focusedFreq = g_params.ch[2].filter[6].freq;
  Focus(g_idFreq[6]);
  // One press moves a level by 10, from -200 to -190, whereas a delay moves by 1, from 40 to 39.
  Press(VK_UP, {VK_LSHIFT});
  EXPECT_EQ(g_params.ch[2].level, -190);
  EXPECT_EQ(Text(IDC_LEVEL_2), ChannelLevelText(-190));
  EXPECT_EQ(TransmitOne().command, CMD_SET_LEVEL);

  Press(VK_DOWN, {VK_RSHIFT});
  EXPECT_EQ(g_params.ch[2].delay, 39);
  EXPECT_EQ(TransmitOne().command, CMD_SET_DELAY);

  Press(VK_UP, {VK_RCONTROL, VK_CONTROL});
  EXPECT_EQ(g_params.masterLevel, -90);
  EXPECT_EQ(TransmitOne().command, CMD_SET_MASTER_LEVEL);
  EXPECT_EQ(g_params.ch[2].filter[6].freq, focusedFreq) << "the focused frequency edit itself is left alone";
  EXPECT_EQ(AmplifierImage(0).ch[2].level, -190);
  EXPECT_EQ(AmplifierImage(0).ch[2].delay, 39);
  EXPECT_EQ(AmplifierImage(0).masterLevel, -90);
}

TEST_F(ConsoleKeys, ArrowsOnAControlWithoutAValueChangeNothing) {
  // A trackbar normally moves by itself on Up and Page Down, so its position is compared as well
  // as the frames.
  const int before = Console().m_eqSlider[3].GetPos();
  Focus(IDC_EQ_SLIDER_3);
  Press(VK_UP);
  Press(VK_NEXT);
  EXPECT_EQ(Console().m_eqSlider[3].GetPos(), before);
  EXPECT_TRUE(Transmit().empty());
}

TEST_F(ConsoleKeys, EnterOnAQEditSendsItsValueAgain) {
  const std::uint16_t q = g_params.ch[0].filter[7].q;
  PressOn(g_idQ[7], VK_RETURN);
  const ConsoleFrame f = TransmitOne();
  EXPECT_EQ(f.command, CMD_SET_BAND);
  // Byte 4 of a band frame is the band's index. The value has not changed, yet the frame goes out.
  EXPECT_EQ(f.bytes.at(4), 7);
  EXPECT_EQ(g_params.ch[0].filter[7].q, q);
}

TEST_F(ConsoleKeys, LeavingADelayEditCommitsItsTextButLeavingACrossoverEditDoesNot) {
  ChooseDelayUnit(DELAY_UNIT_MS);
  // In this unit 1 ms is 48 steps, so 2 is stored as 96.
  TypeInto(g_idDelay[4], L"2");
  Focus(g_idGain[0]);
  EXPECT_EQ(g_params.ch[4].delay, 96);
  EXPECT_EQ(TransmitOne().command, CMD_SET_DELAY);

  const std::uint16_t lowPass = g_params.ch[0].filter[SLOT_LOW_PASS].freq;
  TypeInto(IDC_XOVER_LP_FREQ, L"5000");
  Focus(g_idGain[0]);
  EXPECT_EQ(g_params.ch[0].filter[SLOT_LOW_PASS].freq, lowPass);
  EXPECT_TRUE(Transmit().empty());
}

TEST_F(ConsoleKeys, PressesSelectBandsAndChannelsOnlyWhereTheyShould) {
  Click(IDC_FADER_3);
  EXPECT_EQ(g_curChannel, 3) << "the channel fader's channel is shown";
  EXPECT_EQ(Console().m_chButton[3].m_checked, 1);
  EXPECT_EQ(Console().m_chButton[0].m_checked, 0);
  EXPECT_EQ(FocusId(), IDC_LEVEL_3);
  Click(IDC_FADER_MASTER);
  EXPECT_EQ(g_curChannel, 3) << "the master fader never switches";

  // Starts from a band other than 6, so that a press which wrongly selected its band would show.
  Console().m_curBand = 0;
  Click(g_idFreq[6]);
  Click(g_idQ[6]);
  EXPECT_EQ(Console().m_curBand, 0) << "frequency and Q edits do not select their band";
  Click(g_idGain[6]);
  EXPECT_EQ(Console().m_curBand, 6);
  EXPECT_EQ(Console().m_markedBand, 7);
  Click(IDC_EQ_SLIDER_8);
  EXPECT_EQ(Console().m_curBand, 8);
  // A press on a slider hands the focus to the gain edit of its band.
  EXPECT_EQ(FocusId(), g_idGain[8]);
}

namespace {

// The colour of a pixel of one of the program's bitmaps.
COLORREF BitmapPixel(UINT id, int x, int y) {
  const UniqueBitmap bitmap(::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id)));
  const UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
  // The former bitmap goes back before the end, because GDI does not delete a bitmap that is still
  // selected into a device context.
  const HGDIOBJ old = ::SelectObject(dc.Get(), bitmap.Get());
  const COLORREF colour = ::GetPixel(dc.Get(), x, y);
  ::SelectObject(dc.Get(), old);
  return colour;
}

}  // namespace

TEST_F(ConsoleKeys, ClickingAChannelTabShowsItsChannelAndHighlightsItsTab) {
  Preset([](ParamImage& p) {
    p.ch[2].filter[4].freq = 777;
    p.ch[2].level = -150;
  });
  Console().ShowWindow(SW_SHOW);
  Console().UpdateWindow();
  const std::array<CRect, 6> tabs = Console().m_tabRect;
  // The tab's centre on screen shows one of the two tab pictures.
  const COLORREF highlighted = BitmapPixel(IDB_TAB_HIGHLIGHTED, 21, 21);
  const COLORREF normal = BitmapPixel(IDB_TAB_NORMAL, 21, 21);
  // If both pictures had the same colour here, the comparisons below could not tell the tabs
  // apart.
  ASSERT_NE(highlighted, normal);
  // A tab is 42 pixels square, so 21 is its middle.
  auto tabCentre = [&](int c) { return ctest::ScreenPixel(Console().m_hWnd, tabs[c].left + 21, tabs[c].top + 21); };
  auto clickTab = [&](int c, int dx, int dy) {
    ::PostMessageW(Console().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tabs[c].left + dx, tabs[c].top + dy));
    // The press is posted and taken through the message loop, as a real one would be; the repaint
    // that follows has to be done before any pixel is read.
    PumpThroughLoop();
    Console().UpdateWindow();
  };

  clickTab(2, 3, 40);  // near a corner of the tab
  EXPECT_EQ(g_curChannel, 2);
  EXPECT_EQ(Text(g_idFreq[4]), L"777");
  EXPECT_EQ(Text(g_idLevel[2]), L"-15.0");
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(Console().m_chButton[c].m_checked, c == 2 ? 1 : 0);
    EXPECT_EQ(Console().m_tabState[c], c == 2 ? 2 : 1);
    EXPECT_EQ(tabCentre(c), c == 2 ? highlighted : normal);
  }
  EXPECT_EQ(FocusId(), g_idGain[Console().m_curBand]) << "the band in view keeps the focus";
  // The delay edit that had the focus on the way commits its own text again: nothing changes.
  const ParamImage before = AmplifierImage(0);
  for (const ConsoleFrame& f : Transmit()) EXPECT_EQ(f.command, CMD_SET_DELAY);
  EXPECT_TRUE(SameImage(AmplifierImage(0), before));

  // Beside the tabs nothing changes; with the link on, the partner's tab lights up as well.
  ::PostMessageW(Console().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tabs[5].right + 2, tabs[5].top + 20));
  PumpThroughLoop();
  EXPECT_EQ(g_curChannel, 2);
  Console().m_linkLR = 1;
  // Channels 4 and 5 are partners: both light up, but only the clicked one becomes current.
  clickTab(5, 21, 21);
  EXPECT_EQ(g_curChannel, 5);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(Console().m_chButton[c].m_checked, c >= 4 ? 1 : 0);
    EXPECT_EQ(tabCentre(c), c >= 4 ? highlighted : normal);
  }
}
