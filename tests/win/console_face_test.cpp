// The console's face: its size, the places of its controls, the skins, the colours it gives
// its controls, and the channel view after start and after an amplifier's image.
#include <algorithm>
#include <map>
#include <vector>

#include "app/main_dialog/control_ids.h"
#include "app/rules/view_text.h"
#include "base/unique_gdi.h"
#include "tests/win/console_fixture.h"

namespace {

// A COLORREF holds its bytes as 0x00BBGGRR, so this value is full blue, not red. The other colour
// literals here read the same way: 0x0000FF is red and 0xC80000 a blue of 200.
constexpr COLORREF BLUE = 0xFF0000;

std::wstring TextOf(HWND dialog, int id) {
  wchar_t text[128] = {};
  // The zeroed buffer makes a control without text come back as an empty string. Texts longer than
  // 127 characters are cut.
  GetDlgItemTextW(dialog, id, text, 128);
  return text;
}

// Reads the chosen list entry by its index. An empty result therefore means that nothing is
// selected, which the crossover cases expect for some codes.
std::wstring SelectedText(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return L"";
  wchar_t text[64] = {};
  // CB_GETLBTEXT takes no buffer size, so the entries of a combo read here must fit in 64
  // characters with the terminator.
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
  return text;
}

// The colours the dialog gives a control when it asks for them.
struct Colours {
  COLORREF text;
  COLORREF back;
};
// Plays the control's part: it sends the dialog the message a control sends before painting, with
// a scratch memory DC, and reads back the colours the handler left in that DC. The text colour is
// preset to an unlikely value, so a handler that sets none returns 0x010203 instead of something
// plausible. The brush the handler returns is ignored.
Colours ColoursOf(HWND dialog, int id, UINT message, COLORREF textBefore = 0x010203) {
  const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  SetTextColor(dc.Get(), textBefore);
  SendMessageW(dialog, message, reinterpret_cast<WPARAM>(dc.Get()),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  return Colours{GetTextColor(dc.Get()), GetBkColor(dc.Get())};
}

// Collects the dialog's direct children by window handle, in screen coordinates. Two snapshots can
// only be compared while the dialog itself stays where it is.
std::map<HWND, RECT> ChildRects(HWND dialog) {
  std::map<HWND, RECT> rects;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    rects[child] = r;
  }
  return rects;
}

class ConsoleFaceTest : public ConsoleFixture {
 protected:
  HWND Dialog() { return Console().m_hWnd; }
};

TEST_F(ConsoleFaceTest, ClientAreaTabsAndLayoutAreFixedOnce) {
  StartConsole();
  RECT client;
  GetClientRect(Dialog(), &client);
  EXPECT_EQ(client.right - client.left, 1204);
  EXPECT_EQ(client.bottom - client.top, 700);

  // Two columns of three tabs, listed row by row, left before right. Each is 42 by 42 (1040 - 998
  // and 302 - 260), the size the skin test demands of the two tab bitmaps.
  const RECT tabs[] = {{998, 260, 1040, 302},  {1155, 260, 1197, 302}, {998, 330, 1040, 372},
                       {1155, 330, 1197, 372}, {998, 420, 1040, 462},  {1155, 420, 1197, 462}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(EqualRect(&Console().m_tabRect[i], &tabs[i]));
  }

  // Image buttons are exactly as large as their pictures; sliders as their tracks.
  struct Size {
    int id;
    int width;
    int height;
  };
  // The same numbers appear as bitmap sizes in the skin test below, for instance 106 by 32 for a
  // channel button. A skin of another size means changing both tables.
  const Size sizes[] = {{IDC_CHANNEL_0, 106, 32}, {IDC_PHASE_3, 57, 20},  {IDC_OUTPUT_5, 28, 20},
                        {IDC_OUTPUT_MASTER, 28, 20}, {IDC_EQ_BYPASS, 65, 20}, {IDC_EQ_RESET, 65, 20},
                        {IDC_LINK, 86, 21},      {IDC_CHECK_LINK, 65, 21}, {IDC_EQ_SLIDER_7, 35, 128},
                        {IDC_FADER_MASTER, 42, 127}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.id);
    RECT r;
    GetWindowRect(GetDlgItem(Dialog(), s.id), &r);
    EXPECT_EQ(r.right - r.left, s.width);
    EXPECT_EQ(r.bottom - r.top, s.height);
  }

  // The phase and output buttons line up on their channel button's right edge.
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    SCOPED_TRACE(c);
    RECT channel, phase, output;
    GetWindowRect(GetDlgItem(Dialog(), g_idChannel[c]), &channel);
    GetWindowRect(GetDlgItem(Dialog(), g_idPhase[c]), &phase);
    GetWindowRect(GetDlgItem(Dialog(), g_idOutput[c]), &output);
    // Screen coordinates can be compared directly here because all three windows were measured
    // without moving the dialog in between.
    EXPECT_EQ(phase.right, channel.right);
    EXPECT_EQ(output.right, channel.right);
  }

  // Minimising and restoring sends WM_SIZE again: nothing moves.
  const auto before = ChildRects(Dialog());
  // The size sent is the client size checked above, so a layout step that runs again on WM_SIZE,
  // or shifts controls relative to where they stand, shows up as a moved rectangle.
  SendMessageW(Dialog(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(1204, 700));
  Pump();
  const auto after = ChildRects(Dialog());
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [hwnd, r] : before) {
    SCOPED_TRACE(GetDlgCtrlID(hwnd));
    // Equal counts do not prove equal windows. at() throws for a handle that is gone, where
    // operator[] would not even compile on the const map.
    EXPECT_TRUE(EqualRect(&r, &after.at(hwnd)));
  }
}

TEST_F(ConsoleFaceTest, FactoryViewAfterStartWithoutDevice) {
  StartConsole();
  EXPECT_EQ(Console().GetWindowText(), L"KSV52B调音软件");
  for (int i = 0; i < EQ_BAND_COUNT; ++i) {
    SCOPED_TRACE(i);
    // Band labels count from 1 while the control arrays count from 0: index 0 shows "1".
    EXPECT_EQ(TextOf(Dialog(), g_idBandNo[i]), std::to_wstring(i + 1));
    EXPECT_EQ(TextOf(Dialog(), g_idFreq[i]), std::to_wstring(BAND_DEFAULT_HZ[i]));
    EXPECT_EQ(TextOf(Dialog(), g_idQ[i]), L"1.0");
    EXPECT_EQ(TextOf(Dialog(), g_idGain[i]), L"0.0");
    EXPECT_EQ(Console().m_eqSlider[i].GetPos(), EQ_SLIDER_ZERO);
  }
  for (int id : g_idDelay) EXPECT_EQ(TextOf(Dialog(), id), L"0.00");
  EXPECT_EQ(SelectedText(Dialog(), IDC_DELAY_UNIT), L"厘米");
  EXPECT_EQ(SelectedText(Dialog(), IDC_XOVER_HP_FAMILY), L"贝塞尔");
  EXPECT_EQ(SelectedText(Dialog(), IDC_XOVER_HP_SLOPE), L"12dB");
  EXPECT_EQ(SelectedText(Dialog(), IDC_XOVER_LP_FAMILY), L"贝塞尔");
  EXPECT_EQ(SelectedText(Dialog(), IDC_XOVER_LP_SLOPE), L"12dB");
  // 2 marks the tab of the shown channel and 1 the others, so channel 0 is in view after start.
  EXPECT_EQ(Console().m_tabState, (std::array<int, 6>{2, 1, 1, 1, 1, 1}));
  EXPECT_EQ(Console().m_chButton[0].m_checked, 1);
  EXPECT_EQ(Console().m_focusItem, 0);

  // Tips name the keyboard shortcuts: six channel faders (not the master), three EQ sliders.
  for (int i = 0; i < FADER_COUNT; ++i) {
    EXPECT_EQ(Console().m_tipFader[i].GetToolCount(), i < CHANNEL_COUNT ? 1 : 0) << i;
  }
  for (const CToolTipCtrl& tip : Console().m_tipBand) EXPECT_EQ(tip.GetToolCount(), 1);
}

// Runs the cases in order on one console, so each starts with the combos as the previous one left
// them. That makes the empty results meaningful: the third case follows a 24dB selection and still
// must show no slope, and the last follows a valid family and must show none.
TEST_F(ConsoleFaceTest, CrossoverCombosInBothSlopeModes) {
  StartConsole();
  struct Case {
    std::uint8_t threeSlopes;
    std::uint16_t code;
    const wchar_t* family;
    const wchar_t* slope;
  };
  const Case cases[] = {
      {1, 4, L"贝塞尔", L"12dB"},
      {1, 8, L"巴特沃斯", L"24dB"},
      {1, 9, L"宁克", L""},  // unknown code: the refill's selections stay
      {0, 1, L"贝塞尔", L"12dB"},
      {0, 9, L"", L"12dB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.threeSlopes) << " code " << c.code);
    g_threeSlope = c.threeSlopes;
    // For the two crossover slots the record's q field carries the family and slope code, not a
    // filter quality. Both slots get the same code so that one pair of expected texts serves the
    // high-pass and the low-pass combos.
    g_params.ch[0].filter[SLOT_HIGH_PASS].q = c.code;
    g_params.ch[0].filter[SLOT_LOW_PASS].q = c.code;
    // The globals are changed behind the dialog's back; this call brings the combos in line with
    // them.
    Console().ShowChannel(0);
    EXPECT_EQ(SelectedText(Dialog(), IDC_XOVER_HP_FAMILY), c.family);
    EXPECT_EQ(SelectedText(Dialog(), IDC_XOVER_HP_SLOPE), c.slope);
    EXPECT_EQ(SelectedText(Dialog(), IDC_XOVER_LP_FAMILY), c.family);
    EXPECT_EQ(SelectedText(Dialog(), IDC_XOVER_LP_SLOPE), c.slope);
  }
}

TEST_F(ConsoleFaceTest, OnlyTheMarkedBandLabelIsBlue) {
  StartConsole();
  // The marked band counts from 1, like the labels: 3 marks index 2, which is the case the loop
  // treats apart.
  Console().m_markedBand = 3;
  for (int i = 0; i < EQ_BAND_COUNT; ++i) {
    SCOPED_TRACE(i);
    const Colours c = ColoursOf(Dialog(), g_idBandNo[i], WM_CTLCOLORSTATIC);
    if (i == 2) {
      EXPECT_EQ(c.text, BLUE);
    } else {
      EXPECT_NE(c.text, BLUE);
    }
  }
  // The value edits are dark with light text.
  const Colours gain = ColoursOf(Dialog(), IDC_BAND_GAIN_4, WM_CTLCOLORSTATIC);
  EXPECT_EQ(gain.text, 0xC8C8C8u);
  EXPECT_EQ(gain.back, 0x343534u);
}

TEST_F(ConsoleFaceTest, ChannelTabsFollowTheShownChannelAndTheLink) {
  StartConsole();
  // The current channel and the argument of ShowChannel are set together, so the view and the
  // global agree on what is shown.
  g_curChannel = 3;
  Console().ShowChannel(3);
  EXPECT_EQ(Console().m_tabState, (std::array<int, 6>{1, 1, 1, 2, 1, 1}));
  // With the link on, the shown channel's partner is highlighted too: channel 3 lights tabs 2 and
  // 3.
  Console().m_linkLR = 1;
  Console().ShowChannel(3);
  EXPECT_EQ(Console().m_tabState, (std::array<int, 6>{1, 1, 2, 2, 1, 1}));
  // Channels run from 0 to 5, so 6 is the first index past the end.
  Console().ShowChannel(6);  // no such channel: nothing changes
  EXPECT_EQ(Console().m_tabState, (std::array<int, 6>{1, 1, 2, 2, 1, 1}));
}

TEST_F(ConsoleFaceTest, StatusLineForNoDeviceConnectionAndLostLink) {
  Attach();
  StartConsole();
  // Before the image: the start colours stay, the text says the link failed.
  Tick(LinkTimer::Transmit);
  // The padding spaces belong to the text and are compared exactly.
  EXPECT_EQ(TextOf(Dialog(), IDC_STATUS), L"  连接 失败   ");
  EXPECT_EQ(Console().m_probeButton.m_checked, 0);
  EXPECT_EQ(ColoursOf(Dialog(), IDC_STATUS, WM_CTLCOLORSTATIC).back, 0x4F503Cu);

  // An assertion rather than an expectation: the connected states below mean nothing until the
  // amplifier's image has arrived.
  ASSERT_TRUE(PumpUntil([this] { return Synced(); }));
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(TextOf(Dialog(), IDC_STATUS), L" M1 连接成功 ");
  EXPECT_EQ(Console().m_probeButton.m_checked, 1);
  Colours c = ColoursOf(Dialog(), IDC_STATUS, WM_CTLCOLORSTATIC);
  EXPECT_EQ(c.text, 0xFFFFFFu);
  EXPECT_EQ(c.back, 0xC80000u);

  // The DSP state changes only the words. The background stays that of a working connection.
  Console().m_dspOff = 1;
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(TextOf(Dialog(), IDC_STATUS), L"   DSP 关闭   ");
  EXPECT_EQ(ColoursOf(Dialog(), IDC_STATUS, WM_CTLCOLORSTATIC).back, 0xC80000u);
  // Cleared so that the next step tests the lost link alone, with no second condition competing
  // for the text.
  Console().m_dspOff = 0;

  g_deviceOk = 0;  // the link is lost
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(TextOf(Dialog(), IDC_STATUS), L"  连接 失败   ");
  EXPECT_EQ(Console().m_probeButton.m_checked, 0);
  c = ColoursOf(Dialog(), IDC_STATUS, WM_CTLCOLORSTATIC);
  EXPECT_EQ(c.text, 0xFFFFFFu);
  // The text is the one shown before the first image, but the background is now red. The colour is
  // what tells a lost link from one that never came up.
  EXPECT_EQ(c.back, 0x0000FFu);
}

TEST_F(ConsoleFaceTest, ViewShowsTheAmplifiersImage) {
  Attach();
  // Starts from the image the amplifier already holds and alters single fields, so the fields left
  // alone keep valid values.
  ParamImage image = AmplifierImage(0);
  // Gain and q are stored in tenths: -125 must read -12.5 and 43 must read 4.3.
  image.ch[0].filter[2].gain = -125;
  image.ch[0].filter[2].q = 43;
  image.ch[0].filter[9].gain = 120;
  image.ch[0].filter[SLOT_HIGH_PASS].freq = 80;
  image.ch[1].level = -125;
  image.ch[2].delay = 6;  // 4.325 cm: rounded half up
  image.ch[3].delay = 221;
  image.ch[4].phase = 1;
  image.ch[5].outputOn = 0;
  image.masterLevel = -255;
  // The image has to be in the amplifier before the console starts, because the synchronisation at
  // start is what carries it into the view.
  backend_.WithAmplifier(0, [&image](EmulatedAmplifier& a) {
    a.SetImage(image);
    return 0;
  });
  StartConsoleAndSync();

  EXPECT_EQ(TextOf(Dialog(), IDC_BAND_GAIN_2), L"-12.5");
  EXPECT_EQ(TextOf(Dialog(), IDC_BAND_Q_2), L"4.3");
  EXPECT_EQ(TextOf(Dialog(), IDC_BAND_GAIN_9), L"12.0");
  EXPECT_EQ(Console().m_eqSlider[9].GetPos(), 0);
  // Slider positions grow downwards in gain: 120 - gain gives 0 for a gain of 120 and 245 for
  // -125.
  EXPECT_EQ(Console().m_eqSlider[2].GetPos(), 245);
  EXPECT_EQ(TextOf(Dialog(), IDC_XOVER_HP_FREQ), L"80Hz");
  EXPECT_EQ(TextOf(Dialog(), IDC_LEVEL_1), L"-12.0");
  // A fader's position is the level with its sign turned: -125 becomes 125, and the master's -255
  // becomes 255.
  EXPECT_EQ(Console().m_fader[1].GetPos(), 125);
  EXPECT_EQ(TextOf(Dialog(), IDC_LEVEL_MASTER), L"-15.0");
  EXPECT_EQ(Console().m_fader[6].GetPos(), 255);
  EXPECT_EQ(TextOf(Dialog(), IDC_DELAY_2), L"4.33");
  EXPECT_EQ(TextOf(Dialog(), IDC_DELAY_3), L"159.30");
  EXPECT_EQ(Console().m_phaseButton[4].m_checked, 1);
  // The neighbouring channel was left alone, which shows that the change reached only its own
  // button. The output buttons are checked in the same way.
  EXPECT_EQ(Console().m_phaseButton[3].m_checked, 0);
  EXPECT_EQ(Console().m_outButton[5].m_checked, 0);
  EXPECT_EQ(Console().m_outButton[4].m_checked, 1);

  // The delays follow the unit.
  SendDlgItemMessageW(Dialog(), IDC_DELAY_UNIT, CB_SETCURSEL, 0, 0);
  Console().RefreshButtons();
  Console().ShowAllDelays();
  // In this unit the text is the stored delay divided by 48, to three decimals: 221 / 48 = 4.604
  // and 6 / 48 = 0.125. In centimetres the same 221 read 159.30.
  EXPECT_EQ(TextOf(Dialog(), IDC_DELAY_3), L"4.604");
  EXPECT_EQ(TextOf(Dialog(), IDC_DELAY_2), L"0.125");
  EXPECT_EQ(TextOf(Dialog(), IDC_DELAY_0), L"0.000");
}

TEST_F(ConsoleFaceTest, EqResetKeepsCrossoversDelayAndLevel) {
  StartConsole();
  ChannelRecord& ch = g_params.ch[5];
  // These values differ from the ones expected after the reset, so a field the reset passes over
  // is noticed.
  ch.filter[3] = FilterRecord{2, 777, 55, -30};
  ch.filter[SLOT_LOW_PASS].freq = 5000;
  ch.delay = 100;
  ch.level = -40;
  ch.eqBypass = 1;
  ch.mix = {5, 5, 5, 5};
  Console().ResetChannelEq(5);
  EXPECT_EQ(ch.filter[3].kind, 0);
  EXPECT_EQ(ch.filter[3].freq, 250);
  EXPECT_EQ(ch.filter[3].q, 10);
  EXPECT_EQ(ch.filter[3].gain, 0);
  EXPECT_EQ(ch.filter[SLOT_LOW_PASS].freq, 5000);
  EXPECT_EQ(ch.delay, 100);
  EXPECT_EQ(ch.level, -40);
  EXPECT_EQ(ch.eqBypass, 1);
  // The reset reaches beyond the filters: the mix goes back to its defaults too. The on flags
  // follow it, with 0 for the input that is on and -100 for the one that is off.
  EXPECT_EQ(ch.mix, (std::array<std::int16_t, 4>{0, -100, 0, 0}));
  EXPECT_EQ(Console().m_mixOn[5][0], 1);
  EXPECT_EQ(Console().m_mixOn[5][1], 0);
}

TEST_F(ConsoleFaceTest, SkinsHaveTheSizesTheLayoutNeeds) {
  struct Skin {
    int id;
    int width;
    int height;
  };
  std::vector<Skin> skins = {
      {IDB_BUTTON_BACKGROUND, 1206, 698}, {IDB_BACKGROUND, 1204, 700},
      {IDB_TAB_HIGHLIGHTED, 42, 42},      {IDB_TAB_NORMAL, 42, 42},
      {IDB_EQ_TRACK, 35, 128},            {IDB_EQ_TRACK_ACTIVE, 35, 128},
      {IDB_FADER_TRACK, 42, 127},         {IDB_MASTER_TRACK, 42, 127},
      {IDB_THUMB, 15, 16},                {IDB_THUMB_ACTIVE, 15, 16},
      {IDB_OUTPUT_REGION, 28, 20},        {IDB_OUTPUT_OFF, 28, 20},
      {IDB_OUTPUT_ON, 28, 20},            {IDB_PHASE_REGION, 57, 20},
      {IDB_PHASE_INVERTED, 57, 20},       {IDB_PHASE_NORMAL, 57, 20},
      {IDB_PROBE_REGION, 65, 21},         {IDB_PROBE_OFF, 65, 21},
      {IDB_PROBE_ON, 65, 21},             {IDB_LINK_REGION, 86, 21},
      {IDB_LINK_ON, 86, 21},              {IDB_LINK_OFF, 86, 21},
      {IDB_EQ_BUTTON_REGION, 65, 20},     {IDB_EQ_BYPASSED, 65, 20},
      {IDB_EQ_ACTIVE, 65, 20},            {IDB_EQ_RESET_DOWN, 65, 20},
      {IDB_EQ_RESET_UP, 65, 20},          {IDB_CHANNEL_REGION, 106, 32},
  };
  // The channel buttons' pictures are listed in a table of their own and must all match the region
  // bitmap's 106 by 32.
  for (int id : g_chButtonBitmaps) skins.push_back({id, 106, 32});
  for (const Skin& s : skins) {
    SCOPED_TRACE(s.id);
    // Zero width and height, without LR_DEFAULTSIZE, load the resource at its own size.
    // LR_CREATEDIBSECTION keeps its own colour depth instead of converting to the screen's, so the
    // 24 bits checked below are those of the resource.
    const UniqueBitmap bitmap(static_cast<HBITMAP>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(s.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ASSERT_TRUE(bitmap.Valid());
    BITMAP info{};
    GetObjectW(bitmap.Get(), sizeof info, &info);
    EXPECT_EQ(info.bmWidth, s.width);
    EXPECT_EQ(info.bmHeight, s.height);
    EXPECT_EQ(info.bmBitsPixel, 24);
  }
  HICON icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_CONSOLE), IMAGE_ICON, 32, 32, 0));
  EXPECT_NE(icon, nullptr);
  // The icon was loaded without LR_SHARED, so the caller owns it and has to destroy it.
  DestroyIcon(icon);
}

// The car diagram's subwoofer labels stand inside the rear window, their box, each on its own
// side: no label's ink crosses or touches the outline. The skin draws that box at these pixels
// of the background.
TEST_F(ConsoleFaceTest, SubwooferLabelsStandInsideTheirBoxOfTheCarDiagram) {
  // Right and bottom are exclusive, as usual for a RECT: the outline's last column is 1133 and its
  // last row 445, which is why the test for "inside" below subtracts 1.
  constexpr RECT kRearWindow{1064, 420, 1134, 446};
  constexpr RECT kAround{1056, 410, 1142, 456};  // inside the car's own outline
  const UniqueBitmap bitmap(static_cast<HBITMAP>(LoadImageW(
      GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_BACKGROUND), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  ASSERT_TRUE(bitmap.Valid());
  const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  const HGDIOBJ before = SelectObject(dc.Get(), bitmap.Get());
  // Label ink is light; the diagram's outlines and wells are dark.
  auto ink = [&dc](int x, int y) {
    const COLORREF c = GetPixel(dc.Get(), x, y);
    // The brightest of the three components decides, so coloured ink counts as well as white. The
    // limit is 120 of 255.
    return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) >= 0x78;
  };
  const int middle = (kRearWindow.left + kRearWindow.right) / 2;
  int left = 0, right = 0;
  std::vector<POINT> outside;
  // The scanned area lies within the 1204 by 700 background. Outside a bitmap GetPixel returns
  // CLR_INVALID, whose components are all 255 and would count as ink.
  for (int y = kAround.top; y < kAround.bottom; ++y) {
    for (int x = kAround.left; x < kAround.right; ++x) {
      if (!ink(x, y)) continue;
      // Strictly inside: off the outline's own pixels.
      const bool inside = x > kRearWindow.left && x < kRearWindow.right - 1 && y > kRearWindow.top &&
                          y < kRearWindow.bottom - 1;
      if (!inside) outside.push_back({x, y});
      (x < middle ? left : right) += inside ? 1 : 0;
    }
  }
  // Takes the bitmap out of the DC again, since a bitmap should not be deleted while it is
  // selected into one.
  SelectObject(dc.Get(), before);
  // Without these minimum counts a background with no labels at all would pass, because it has no
  // ink outside the box either.
  EXPECT_GT(left, 20) << "\"SUB L\" is drawn in the left half of the box";
  EXPECT_GT(right, 20) << "\"SUB R\" is drawn in the right half of the box";
  EXPECT_TRUE(outside.empty()) << outside.size() << " pixels of label ink outside the box, the first at ("
                               << (outside.empty() ? 0 : outside[0].x) << ", " << (outside.empty() ? 0 : outside[0].y) << ")";
}

}  // namespace
