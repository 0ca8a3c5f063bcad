// What the screen shows after the commands that replace the console's values or its link:
// opening a scene file, a recall, a factory reset, a selection in the EQ panel, and values
// that get shorter. Each case reads the shown window back and holds it against what the
// console holds (tests/win/console_screen.h).
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/main_dialog/control_ids.h"
#include "app/dialogs/dlg_copy.h"
#include "app/dialogs/hid_select.h"
#include "app/dialogs/gate_dialog.h"
#include "app/rules/view_text.h"
#include "controls/bitmap_slider_messages.h"
#include "eqpanel/band_slot.h"
#include "eqpanel/eqpanel_messages.h"
#include "framework/key_state.h"
#include "tests/win/console_screen.h"
#include "tests/win/scenes_fixture.h"

namespace {

class ConsoleScreen : public ScenesFixture {
 protected:
  void SetUp() override {
    ScenesFixture::SetUp();
    SetMessageBoxHook([this](const std::wstring& text, const std::wstring&, UINT type) {
      messages_.push_back(text);
      return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });
  }
  void TearDown() override {
    SetKeyStateHook({});
    ScenesFixture::TearDown();
    g_curChannel = 0;
    g_delayUnit = DELAY_UNIT_CM;
  }

  // The console on screen, painted.
  void StartShown(bool withAmplifier) {
    if (withAmplifier) {
      Attach();
      StartConsoleAndSync();
    } else {
      StartConsole();
    }
    Console().ShowWindow(SW_SHOW);
    Pump();
  }

  void ExpectShowsWhatItHolds(const std::string& after) {
    Pump();
    const std::vector<std::string> differences = screen::Differences(Console());
    EXPECT_TRUE(differences.empty()) << "after " << after << screen::Report(differences);
  }

  HWND Item(int id) { return GetDlgItem(Console().m_hWnd, id); }
  std::wstring Text(int id) { return screen::TextOf(Console().m_hWnd, id); }

  // A shown window of this thread with the caption, and its first child whose style has the
  // bits of mask at value.
  static HWND ShownWindow(const std::wstring& caption) {
    struct Search {
      const std::wstring& caption;
      HWND found;
    } search{caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM param) {
      auto& s = *reinterpret_cast<Search*>(param);
      wchar_t text[32] = {};
      GetWindowTextW(w, text, 32);
      if (s.caption == text && IsWindowVisible(w)) s.found = w;
      return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  static HWND ChildStyled(HWND parent, LONG mask, LONG value) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if ((GetWindowLongW(child, GWL_STYLE) & mask) == value) return child;
    }
    return nullptr;
  }

  // The link button, answering the direction dialog with OK (left to right).
  void ClickLink() {
    SetModalDialogHook([](CDialog& d) {
      d.CheckRadioButton(IDC_COPY_LEFT_TO_RIGHT, IDC_COPY_RIGHT_TO_LEFT, IDC_COPY_LEFT_TO_RIGHT);
      ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Console().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LINK, BN_CLICKED), reinterpret_cast<LPARAM>(Item(IDC_LINK)));
    SetModalDialogHook({});
    Pump();
  }

  // Preset, and painted.
  template <class Edit>
  void PresetShown(Edit&& edit) {
    Preset(edit);
    Pump();
  }

  // Sends the waiting frames and waits until the amplifier's image, sent back unasked after a
  // recall or a reset, is what the console holds.
  void TransmitAndTakeTheDump() {
    Tick(LinkTimer::Transmit);
    ASSERT_TRUE(PumpUntil([&] {
      ParamImage amplifier = AmplifierImage(0);
      for (int c = 0; c < CHANNEL_COUNT; ++c) amplifier.ch[c].mix = g_params.ch[c].mix;
      return backend_.RepliesTaken(0) && SameImage(amplifier, g_params);
    }));
  }

};

// A tuning to open: shorter texts than those shown before it, on every row of channel 0.
ParamImage Opened() {
  ParamImage image{};
  LoadFactoryImage(image, 0);
  image.ch[0].level = -125;
  image.ch[0].filter[2].gain = 30;
  image.ch[0].filter[4].freq = 500;
  image.ch[0].filter[6].q = 7;
  image.ch[0].phase = 1;
  image.ch[0].eqBypass = 1;
  image.ch[1].outputOn = 0;
  image.ch[3].delay = 48;
  image.masterLevel = -100;
  return image;
}

// With and without an amplifier, linked or not (the link only matters for a scene file).
struct Setting {
  bool amplifier;
  bool linked;
};
std::string NameOf(const ::testing::TestParamInfo<Setting>& info) {
  return std::string(info.param.amplifier ? "WithAmplifier" : "WithoutAmplifier") + (info.param.linked ? "Linked" : "");
}
void PrintTo(const Setting& s, std::ostream* os) {
  *os << (s.amplifier ? "with" : "without") << " an amplifier" << (s.linked ? ", linked" : "");
}

class ConsoleScreenSetting : public ConsoleScreen, public ::testing::WithParamInterface<Setting> {};

class ConsoleScreenAtStart : public ConsoleScreen, public ::testing::WithParamInterface<bool> {};

TEST_P(ConsoleScreenAtStart, NothingIsLeftOverAndNoUnfocusedEditShowsACaret) {
  StartShown(GetParam());
  ExpectShowsWhatItHolds("start");
}

INSTANTIATE_TEST_SUITE_P(Amplifier, ConsoleScreenAtStart, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "WithAmplifier" : "WithoutAmplifier");
                         });

TEST_P(ConsoleScreenSetting, OpeningASceneFileShowsItsValuesAtOnceAndTheNextStepStartsFromThem) {
  const Setting c = GetParam();
  StartShown(c.amplifier);
  // Longer texts than the file's on every row, and another channel in view.
  PresetShown([](ParamImage& p) {
    p.ch[0].level = -20;
    p.ch[0].filter[2].gain = -114;
    p.ch[0].filter[4].freq = 1087;
    p.ch[0].filter[6].q = 100;
    p.ch[3].delay = 221;
    p.masterLevel = 0;
  });
  Console().ShowChannelByButton(3);
  if (c.linked) ClickLink();
  ASSERT_EQ(Console().m_linkLR, c.linked ? 1 : 0);
  const int band = 5;
  Console().SendMessage(WM_EQPANEL_BANDSELECTED, reinterpret_cast<WPARAM>(&band), 0);
  Pump();

  const std::wstring path = Path(L"opened.bin");
  ASSERT_TRUE(WriteAll(path, SceneFileOf(Opened())));
  chosen_ = {path};
  if (c.amplifier) ClearFrames(0);
  Command(ID_MENU_FILE_OPEN);
  EXPECT_EQ(g_curChannel, 0);
  // With an amplifier the link goes off behind the upload; without one it stays.
  EXPECT_EQ(Console().m_linkLR, c.linked && !c.amplifier ? 1 : 0);
  // The band marked blue is the one the panel selects, and its gain box has the focus.
  EXPECT_EQ(Console().m_eqPanel.m_selected, band);
  EXPECT_EQ(Console().m_markedBand, band + 1);
  EXPECT_EQ(GetFocus(), Item(g_idGain[band]));
  ExpectShowsWhatItHolds("opening the file");
  EXPECT_EQ(Text(IDC_LEVEL_0), L"-12.0");

  // Left Shift + Down steps the level from what the edit shows now.
  Console().CommitLevelEdit(COMMIT_STEP_DOWN, 0);
  EXPECT_EQ(g_params.ch[0].level, -130);
  ExpectShowsWhatItHolds("a level step");
  if (c.amplifier) {
    Tick(LinkTimer::Transmit);
    ASSERT_TRUE(PumpUntil([&] { return AmplifierImage(0).ch[0].level == -130; }));
    EXPECT_TRUE(SameImage(AmplifierImage(0), g_params));
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, ConsoleScreenSetting,
                         ::testing::Values(Setting{true, false}, Setting{true, true}, Setting{false, false},
                                           Setting{false, true}),
                         NameOf);

TEST_F(ConsoleScreen, RecallAndFactoryResetShowTheLinkOffThenTheAmplifiersImage) {
  StartShown(true);
  // What the amplifier keeps in scene slot 2 differs from what the console shows.
  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
    ParamImage slot = a.Image();
    slot.ch[2].level = -35;
    slot.ch[2].filter[1].gain = 5;
    slot.ch[3].phase = 1;
    a.SetImage(slot);
    return 0;
  });
  Command(ID_MENU_SAVE_M2);
  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return FramesReceived(0, CMD_SAVE_SCENE) == 1; }));
  PresetShown([](ParamImage& p) {
    p.ch[2].level = -200;
    p.ch[2].filter[1].gain = -114;
    p.ch[3].phase = 0;
  });

  struct Step {
    const char* name;
    UINT command;
  };
  for (const Step& step : {Step{"a recall", ID_MENU_RECALL_M2}, Step{"a factory reset", ID_MENU_FACTORY_RESET}}) {
    SCOPED_TRACE(step.name);
    Console().ShowChannelByButton(2);
    ClickLink();
    ASSERT_EQ(Console().m_linkButton.m_checked, 1);
    ASSERT_EQ(Console().m_chButton[3].m_checked, 1);
    Command(step.command);
    EXPECT_EQ(Console().m_linkLR, 0);
    ExpectShowsWhatItHolds(std::string(step.name) + ", before the amplifier's image");
    TransmitAndTakeTheDump();
    ExpectShowsWhatItHolds(std::string(step.name) + " and the amplifier's image");
  }
  EXPECT_EQ(g_params.ch[2].filter[1].gain, 0) << "the factory image came back";
}

// A confirmed reset shows the console's own image again at once: the current band's gain edit
// takes the focus with its text selected and the panel marks the band, before anything has gone
// out and so before the amplifier's image can come back.
TEST_F(ConsoleScreen, FactoryResetFocusesAndMarksTheCurrentBandAtOnce) {
  StartShown(true);
  CMic& console = Console();
  CEqPanel& panel = console.m_eqPanel;
  const int band = 4;
  console.SendMessage(WM_EQPANEL_BANDSELECTED, reinterpret_cast<WPARAM>(&band), 0);
  ASSERT_EQ(console.m_curBand, band);
  // Since then the focus and the panel's mark have gone elsewhere.
  SetFocus(Item(IDC_LEVEL_MASTER));
  ASSERT_EQ(GetFocus(), Item(IDC_LEVEL_MASTER));
  panel.m_selected = ITEM_LOW_PASS;
  EqBandSlot& slot = panel.m_bands[band];
  slot.pulseOn = slot.pulseState = 0;
  slot.fadeState = EQ_FADE_HIDDEN;
  ClearFrames(0);

  Command(ID_MENU_FACTORY_RESET);
  ASSERT_TRUE(Frames(0).empty()) << "the reset waits for the transmit tick";
  const HWND gain = Item(g_idGain[band]);
  EXPECT_EQ(GetFocus(), gain);
  DWORD first = 1, last = 0;
  SendMessageW(gain, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(last, static_cast<DWORD>(GetWindowTextLengthW(gain)));
  EXPECT_GT(last, 0u);
  EXPECT_EQ(panel.m_selected, band);
  EXPECT_EQ(slot.pulseOn, 1);
  EXPECT_NE(slot.fadeState, EQ_FADE_HIDDEN) << "the band's fill fades in";
  ExpectShowsWhatItHolds("a factory reset");
}

TEST_F(ConsoleScreen, ASelectionInTheEqPanelMovesTheBandMark) {
  StartShown(true);
  struct Case {
    int slot;
    int marked;  // 1-based; a crossover leaves the mark where it was
    int focused;
  };
  const Case cases[] = {{3, 4, g_idGain[3]}, {SLOT_HIGH_PASS, 4, IDC_XOVER_HP_FREQ}, {7, 8, g_idGain[7]},
                        {0, 1, g_idGain[0]}, {SLOT_LOW_PASS, 1, IDC_XOVER_LP_FREQ}, {9, 10, g_idGain[9]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Console().SendMessage(WM_EQPANEL_BANDSELECTED, reinterpret_cast<WPARAM>(&c.slot), 0);
    EXPECT_EQ(Console().m_markedBand, c.marked);
    EXPECT_EQ(GetFocus(), Item(c.focused));
    ExpectShowsWhatItHolds("a selection in the panel");
  }
}

// Values whose new text is shorter than the one shown before: each box shows the new text
// alone on its whole face.
TEST_F(ConsoleScreen, ShorterTextsLeaveNoDigitsBehind) {
  StartShown(true);
  CMic& console = Console();
  struct Case {
    const char* name;
    void (*before)(ParamImage&);
    std::function<void()> change;
    int id;
    const wchar_t* shows;
  };
  const int slot = 4;
  const Case cases[] = {
      {"master 10.0 to 9.0", [](ParamImage& p) { p.masterLevel = 0; },
       [&] { console.CommitLevelEdit(COMMIT_STEP_DOWN, CHANNEL_COUNT); }, IDC_LEVEL_MASTER, L"9.0"},
      {"level -2.0 to 0.0", [](ParamImage& p) { p.ch[1].level = -20; },
       [&] {
         console.m_fader[1].SetPosition(0);
         console.SendMessage(WM_SKINSLIDER_MOVING, IDC_FADER_1, 0);
       },
       IDC_LEVEL_1, L"0.0"},
      {"band gain 11.4 to 6.0", [](ParamImage& p) { p.ch[0].filter[2].gain = 114; },
       [&] {
         console.m_eqSlider[2].SetPosition(60);
         console.SendMessage(WM_SKINSLIDER_MOVING, IDC_EQ_SLIDER_2, 60);
       },
       IDC_BAND_GAIN_2, L"6.0"},
      {"frequency 1087 to 500", [](ParamImage& p) { p.ch[0].filter[slot].freq = 1087; },
       [&] {
         EqBandSlot& band = console.m_eqPanel.m_bands[slot];
         const EqPeqRecord record{0, 500, static_cast<std::uint16_t>(band.q * 10), static_cast<std::int16_t>(band.gain * 10)};
         console.SendMessage(WM_EQPANEL_BANDCHANGED, reinterpret_cast<WPARAM>(&band), reinterpret_cast<LPARAM>(&record));
       },
       IDC_BAND_FREQ_4, L"500"},
      {"Q 10.0 to 9.8", [](ParamImage& p) { p.ch[0].filter[6].q = 100; },
       [&] { console.CommitBandQ(6, console.GetDlgItemText(IDC_BAND_Q_6), COMMIT_STEP_DOWN); }, IDC_BAND_Q_6,
       L"9.8"},
      {"delay 159.30 to 0.00", [](ParamImage& p) { p.ch[2].delay = 221; },
       [&] { console.CommitDelay(2, L"0", COMMIT_FROM_TEXT); }, IDC_DELAY_2, L"0.00"},
      {"low-pass 18000Hz to 500Hz", [](ParamImage& p) { p.ch[0].filter[SLOT_LOW_PASS].freq = 18000; },
       [&] {
         console.SetDlgItemText(IDC_XOVER_LP_FREQ, L"500");
         console.CommitCrossover(SLOT_LOW_PASS, COMMIT_FROM_TEXT, CMic::CROSSOVER_FROM_TEXT);
       },
       IDC_XOVER_LP_FREQ, L"500Hz"},
      {"band gain 10.0 to 0.0 by a factory reset", [](ParamImage& p) { p.ch[0].filter[8].gain = 100; },
       [&] {
         Command(ID_MENU_FACTORY_RESET);
         TransmitAndTakeTheDump();
       },
       IDC_BAND_GAIN_8, L"0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PresetShown(c.before);
    ExpectShowsWhatItHolds(std::string(c.name) + ", before");
    c.change();
    EXPECT_EQ(Text(c.id), c.shows);
    ExpectShowsWhatItHolds(c.name);
    // Hiding and showing the window repaints it whole: no different from the check above.
    Console().ShowWindow(SW_HIDE);
    Console().ShowWindow(SW_SHOW);
    ExpectShowsWhatItHolds(std::string(c.name) + ", hidden and shown");
  }
}

// The status line when the link goes and comes back: each new text on a line repainted whole,
// in the new colours, nothing of the text before it or of its colour left beside it, and the text
// in the middle of the line from top to bottom.
TEST_F(ConsoleScreen, TheStatusLineRepaintsWholeWhenItsTextChanges) {
  StartShown(true);
  CMic& console = Console();
  const HWND dialog = console.m_hWnd;
  const RECT line = screen::RectIn(dialog, IDC_STATUS);
  auto pixelsOf = [&](COLORREF colour) {
    const screen::Picture shown = screen::Picture::Of(dialog, &line);
    int n = 0;
    for (int y = line.top; y < line.bottom; ++y) {
      for (int x = line.left; x < line.right; ++x) n += shown.At(x, y) == colour ? 1 : 0;
    }
    return n;
  };
  // The ink of the text has as many rows of the line above it as below, or one more below.
  auto expectCentred = [&](const char* after) {
    const screen::Picture shown = screen::Picture::Of(dialog, &line);
    int first = -1, last = -1;
    for (int y = line.top; y < line.bottom; ++y) {
      for (int x = line.left; x < line.right; ++x) {
        if (shown.At(x, y) == console.m_status.GetBkColor()) continue;
        if (first < 0) first = y;
        last = y;
      }
    }
    ASSERT_GE(first, 0) << "no text on the line after " << after;
    const int above = first - line.top, below = line.bottom - 1 - last;
    EXPECT_TRUE(below == above || below == above + 1)
        << "after " << after << ": " << above << " rows above the text, " << below << " below";
  };
  auto expectWhole = [&](const wchar_t* text, COLORREF before, const char* after) {
    Tick(LinkTimer::Transmit);
    Pump();
    ASSERT_EQ(Text(IDC_STATUS), text) << after;
    EXPECT_EQ(pixelsOf(before), 0) << "the colour before " << after << " is left on the line";
    EXPECT_GT(pixelsOf(console.m_status.GetBkColor()), 0) << after;
    const std::vector<std::string> leftovers = screen::Leftovers(dialog, {{line, "status line"}});
    EXPECT_TRUE(leftovers.empty()) << "after " << after << screen::Report(leftovers);
    expectCentred(after);
  };
  Tick(LinkTimer::Transmit);
  Pump();
  ASSERT_EQ(Text(IDC_STATUS), L" M1 连接成功 ");
  const COLORREF connected = console.m_status.GetBkColor();
  ASSERT_GT(pixelsOf(connected), 0);
  expectCentred("the start");
  console.m_dspOff = 1;
  Tick(LinkTimer::Transmit);
  Pump();
  ASSERT_EQ(Text(IDC_STATUS), L"   DSP 关闭   ");
  expectCentred("the processor going off");
  console.m_dspOff = 0;

  backend_.Unplug(0);
  ASSERT_TRUE(PumpUntil([&] { return !console.Device().IsOpen(); }));
  expectWhole(L"  连接 失败   ", connected, "the unplug");
  const COLORREF lost = console.m_status.GetBkColor();

  backend_.Plug(0);
  ASSERT_TRUE(PumpUntil([&] { return console.Device().IsOpen(); }));
  FetchImageThroughConnectTimer();
  expectWhole(L" M1 连接成功 ", lost, "plugging back in");
}

// The delay edits show their longest texts whole in both units, and a value typed into one
// stays whole in view however it is typed.
TEST_F(ConsoleScreen, DelayBoxesShowTheirLongestTextsAndTypedValuesWhole) {
  StartShown(true);
  PresetShown([](ParamImage& p) {
    for (ChannelRecord& ch : p.ch) ch.delay = 221;
  });
  auto fitsWhole = [&](int id) {
    HWND edit = Item(id);
    RECT client{}, format{};
    GetClientRect(edit, &client);
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    CClientDC dc(CWnd::FromHandle(edit));
    SelectionScope font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const std::wstring text = Text(id);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    const LRESULT firstShown = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_EQ(firstShown, 0) << "\"" << screen::Narrow(text) << "\" is scrolled";
    EXPECT_LE(extent.cx, format.right - format.left) << screen::Narrow(text) << " is wider than its box";
    EXPECT_LE(metrics.tmHeight, format.bottom - format.top) << "the line is taller than its box";
    EXPECT_LE(format.bottom, client.bottom);
    EXPECT_GE(format.top, client.top);
  };
  for (std::uint8_t unit : {DELAY_UNIT_MS, DELAY_UNIT_CM}) {
    SCOPED_TRACE(unit == DELAY_UNIT_MS ? "milliseconds" : "centimetres");
    SendMessageW(Item(IDC_DELAY_UNIT), CB_SETCURSEL, unit, 0);
    Console().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DELAY_UNIT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(IDC_DELAY_UNIT)));
    Pump();
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      SCOPED_TRACE(c);
      EXPECT_EQ(Text(g_idDelay[c]), unit == DELAY_UNIT_MS ? L"4.604" : L"159.30");
      fitsWhole(g_idDelay[c]);
    }
    ExpectShowsWhatItHolds("the longest delays");
  }

  // Typing in the middle of the text, then far more than the box can show: what stays in the
  // edit is shown whole.
  HWND edit = Item(IDC_DELAY_0);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 3, 3);
  for (wchar_t key : std::wstring(L"5012345678901")) {
    SendMessageW(edit, WM_CHAR, key, 1);
    SCOPED_TRACE(screen::Narrow(Text(IDC_DELAY_0)));
    fitsWhole(IDC_DELAY_0);
  }
  EXPECT_EQ(Text(IDC_DELAY_0).substr(0, 4), L"1595") << "the typed digits went in where the caret was";
}

// Each box's text read from its pixels: whole, with ground on either side of it inside the box,
// and where the box holds a negative value, its minus sign a dash of its own.
class ConsoleLegibility : public ConsoleScreen {
 protected:
  struct Box {
    int id;
    std::wstring text;
  };
  // A box that has the focus shows its text selected: the checks read the others.
  void ExpectWhole(const std::vector<Box>& boxes, UINT colourMessage, bool signed_) {
    Pump();
    const screen::Picture shown = screen::Picture::Of(Console().m_hWnd);
    ASSERT_FALSE(shown.Empty());
    int read = 0;
    for (const Box& b : boxes) {
      SCOPED_TRACE(::testing::Message() << "box " << b.id << " \"" << screen::Narrow(b.text) << "\"");
      ASSERT_EQ(Text(b.id), b.text);
      if (GetFocus() == Item(b.id)) continue;
      ++read;
      ExpectBoxWhole(shown, b, colourMessage, signed_);
    }
    EXPECT_GT(read, 0);
  }

  // One box of the picture: the text whole as drawn on its own, and a minus that is a dash.
  void ExpectBoxWhole(const screen::Picture& shown, const Box& b, UINT colourMessage, bool signed_) {
    const HWND dialog = Console().m_hWnd;
    const screen::TextColours colours = screen::ColoursFor(dialog, b.id, colourMessage);
    const screen::Ink ink = screen::InkOf(Item(b.id), b.text, colours);
    const RECT box = screen::RectIn(dialog, b.id);
    EXPECT_TRUE(screen::FindWhole(shown, box, ink, colours.text).has_value())
        << "not shown whole, or a glyph touches ground of its own colour:" << screen::Art(shown, box, colours.text);
    if (!signed_) return;
    const screen::Sign sign = screen::LeadingSign(ink);
    EXPECT_GE(sign.longestRun, 3) << "the minus reads as a dot" << screen::Art(shown, box, colours.text);
    EXPECT_LE(sign.rows, ink.height / 3) << "the minus runs into the digit after it" << screen::Art(shown, box, colours.text);
  }

  static void PostThrough(HWND to, UINT message, WPARAM w, LPARAM l) {
    PostMessageW(to, message, w, l);
    PumpThroughLoop();
  }

  int FocusedDelay() {
    for (int id : g_idDelay) {
      if (GetFocus() == Item(id)) return id;
    }
    return 0;
  }

  // The delay box with the focus, its caret lit and taken away: a caret is drawn, none of its
  // pixels is a glyph's or touches one (a caret joined to a digit makes another figure of it),
  // and the text stands whole.
  void ExpectCaretClear(const char* after) {
    SCOPED_TRACE(after);
    const int id = FocusedDelay();
    ASSERT_NE(id, 0) << "no delay box has the focus";
    Pump();
    const HWND dialog = Console().m_hWnd;
    const HWND box = Item(id);
    const RECT place = screen::RectIn(dialog, id);
    HideCaret(box);
    ShowCaret(box);
    const screen::Picture lit = screen::Picture::Of(dialog, &place);
    ASSERT_TRUE(HideCaret(box)) << "the box shows no caret";
    const screen::Picture hidden = screen::Picture::Of(dialog, &place);
    ShowCaret(box);
    const screen::TextColours colours = screen::ColoursFor(dialog, id, WM_CTLCOLOREDIT);
    auto glyph = [&](int x, int y) { return screen::LooksLikeInk(hidden.At(x, y), colours.text); };
    int caret = 0, touching = 0;
    for (int y = place.top; y < place.bottom; ++y) {
      for (int x = place.left; x < place.right; ++x) {
        if (lit.At(x, y) == hidden.At(x, y)) continue;
        ++caret;
        bool touches = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) touches = touches || glyph(x + dx, y + dy);
        }
        touching += touches ? 1 : 0;
      }
    }
    EXPECT_GT(caret, 0) << "no caret is drawn";
    EXPECT_EQ(touching, 0) << "caret pixels on or beside a glyph:" << screen::Art(lit, place, colours.text)
                           << "\n  without the caret:" << screen::Art(hidden, place, colours.text);
    ExpectBoxWhole(hidden, {id, Text(id)}, WM_CTLCOLOREDIT, false);
  }

  // Whether the box that has the focus shows a caret: its pixels with the caret lit (whatever
  // its blink phase) differ from those with the caret taken away.
  bool ShowsACaret(int id) {
    const HWND box = Item(id);
    const RECT place = screen::RectIn(Console().m_hWnd, id);
    HideCaret(box);
    ShowCaret(box);
    const screen::Picture lit = screen::Picture::Of(Console().m_hWnd, &place);
    if (!HideCaret(box)) return false;
    const screen::Picture without = screen::Picture::Of(Console().m_hWnd, &place);
    ShowCaret(box);
    for (int y = place.top; y < place.bottom; ++y) {
      for (int x = place.left; x < place.right; ++x) {
        if (lit.At(x, y) != without.At(x, y)) return true;
      }
    }
    return false;
  }

  std::set<int> held_;
};

TEST_F(ConsoleLegibility, ValueBoxesShowTheirMostNegativeSignsAndLongestTextsWhole) {
  StartShown(false);
  PresetShown([](ParamImage& p) {
    for (ChannelRecord& ch : p.ch) {
      ch.level = LEVEL_MIN;
      for (int b = 0; b < EQ_BAND_COUNT; ++b) {
        ch.filter[b].gain = BAND_GAIN_MIN;
        ch.filter[b].q = BAND_Q_MAX;
        ch.filter[b].freq = static_cast<std::uint16_t>(EDIT_FREQ_MAX);
      }
    }
    p.masterLevel = LEVEL_MIN;
  });
  struct Kind {
    const char* name;
    std::vector<int> ids;
    std::wstring text;
    bool signed_;
  };
  const std::vector<int> levels(g_idLevel.begin(), g_idLevel.begin() + CHANNEL_COUNT);
  const Kind kinds[] = {
      {"gain", {g_idGain.begin(), g_idGain.end()}, L"-24.0", true},
      {"channel level", levels, L"-60.0", true},
      {"master level", {IDC_LEVEL_MASTER}, L"-50.0", true},
      {"Q", {g_idQ.begin(), g_idQ.end()}, L"10.0", false},
      {"frequency", {g_idFreq.begin(), g_idFreq.end()}, L"20600", false},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    std::vector<Box> boxes;
    for (int id : k.ids) boxes.push_back({id, k.text});
    ExpectWhole(boxes, WM_CTLCOLORSTATIC, k.signed_);
  }
}

// Each value box shows its text on one ground, the text's own background, from edge to edge of
// its face: no patch of that ground as wide as the text stands inside a face of another colour.
TEST_F(ConsoleLegibility, ValueBoxesShowTheirTextOnTheGroundOfTheWholeBox) {
  StartShown(false);
  struct Kind {
    const char* name;
    std::vector<int> ids;
    UINT colourMessage;
  };
  const Kind kinds[] = {
      {"frequency", {g_idFreq.begin(), g_idFreq.end()}, WM_CTLCOLORSTATIC},
      {"Q", {g_idQ.begin(), g_idQ.end()}, WM_CTLCOLORSTATIC},
      {"gain", {g_idGain.begin(), g_idGain.end()}, WM_CTLCOLORSTATIC},
      {"level and master", {g_idLevel.begin(), g_idLevel.end()}, WM_CTLCOLORSTATIC},
      {"crossover frequency", {g_idXoverFreq.begin(), g_idXoverFreq.end()}, WM_CTLCOLOREDIT},
  };
  // The focused box shows its text selected, in the selection's colours.
  SetFocus(Item(g_idDelay[0]));
  Pump();
  const HWND dialog = Console().m_hWnd;
  HideCaret(nullptr);
  const screen::Picture shown = screen::Picture::Of(dialog);
  ShowCaret(nullptr);
  ASSERT_FALSE(shown.Empty());
  for (const Kind& k : kinds) {
    for (int id : k.ids) {
      SCOPED_TRACE(::testing::Message() << k.name << " box " << id);
      const screen::TextColours colours = screen::ColoursFor(dialog, id, k.colourMessage);
      RECT face{};
      GetClientRect(Item(id), &face);
      MapWindowPoints(Item(id), dialog, reinterpret_cast<POINT*>(&face), 2);
      auto ink = [&](int x, int y) { return screen::LooksLikeInk(shown.At(x, y), colours.text); };
      int text = 0, other = 0;
      COLORREF firstOther = colours.back;
      for (int y = face.top; y < face.bottom; ++y) {
        for (int x = face.left; x < face.right; ++x) {
          const COLORREF c = shown.At(x, y);
          if (ink(x, y)) ++text;
          if (c == colours.back || ink(x, y)) continue;
          // A glyph's edge blends into the ground beside it.
          bool besideInk = false;
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) besideInk = besideInk || ink(x + dx, y + dy);
          }
          if (besideInk) continue;
          if (other++ == 0) firstOther = c;
        }
      }
      EXPECT_GT(text, 0) << "no text shown";
      EXPECT_EQ(other, 0) << "pixels of the face away from the text are not the text's background " << std::hex
                          << colours.back << ", the first " << firstOther;
    }
  }
}

// A read-only box that has the focus, stepped by the keys: its new text stands whole, with
// nothing drawn over its minus, however the box took the focus.
TEST_F(ConsoleLegibility, AFocusedReadOnlyBoxShowsItsSteppedTextWhole) {
  StartShown(false);
  PresetShown([](ParamImage& p) {
    p.ch[0].filter[3].gain = -19;
    p.ch[0].filter[4].gain = -35;
    p.ch[0].level = -120;
    p.masterLevel = -200;
  });
  // The held keys are the test's, never the real keyboard's.
  SetKeyStateHook([this](int vk) -> SHORT { return held_.count(vk) != 0 ? static_cast<SHORT>(0x8000) : 0; });
  auto post = [](HWND to, UINT message, WPARAM w, LPARAM l) {
    PostMessageW(to, message, w, l);
    PumpThroughLoop();
  };
  auto click = [&](int id) {
    post(Item(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    post(Item(id), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  };
  auto press = [&](UINT key, std::set<int> keys) {
    held_ = std::move(keys);
    post(GetFocus(), WM_KEYDOWN, key, 1);
    held_.clear();
  };
  struct Case {
    const char* name;
    std::function<void()> focus;
    int id;
    UINT key;
    const wchar_t* shows;
  };
  const Case cases[] = {
      {"a clicked gain box, Down", [&] { click(g_idGain[3]); }, g_idGain[3], VK_DOWN, L"-2.0"},
      {"the next band's gain box by Left Ctrl with Right, Page Down", [&] { press(VK_RIGHT, {VK_LCONTROL}); },
       g_idGain[4], VK_NEXT, L"-4.5"},
      {"a level box by Right from the last delay, Up",
       [&] {
         click(g_idDelay[CHANNEL_COUNT - 1]);
         press(VK_RIGHT, {});
       },
       IDC_LEVEL_0, VK_UP, L"-11.0"},
      {"the clicked master box, Page Down", [&] { click(IDC_LEVEL_MASTER); }, IDC_LEVEL_MASTER, VK_NEXT, L"-20.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.focus();
    ASSERT_EQ(GetFocus(), Item(c.id));
    press(c.key, {});
    Pump();
    ASSERT_EQ(Text(c.id), c.shows);
    EXPECT_FALSE(ShowsACaret(c.id));
    // Read with a caret, if one were shown, lit.
    HideCaret(Item(c.id));
    ShowCaret(Item(c.id));
    const screen::Picture shown = screen::Picture::Of(Console().m_hWnd);
    ASSERT_FALSE(shown.Empty());
    ExpectBoxWhole(shown, {c.id, c.shows}, WM_CTLCOLORSTATIC, true);
  }

  // The boxes that take typed numbers keep their caret, to show where the digits go.
  for (int id : {g_idDelay[0], IDC_XOVER_HP_FREQ}) {
    SCOPED_TRACE(id);
    click(id);
    ASSERT_EQ(GetFocus(), Item(id));
    EXPECT_TRUE(ShowsACaret(id));
  }
}

// A delay box that has the focus, after a click before its first digit, a typed value and
// Enter, at each place in the text and after steps by the keys: its caret, lit, stands on no
// pixel of a glyph and beside none, and the text stands whole; a box the focus has left keeps no
// mark of the caret.
TEST_F(ConsoleLegibility, AFocusedDelayBoxKeepsItsCaretClearOfTheText) {
  StartShown(false);
  PresetShown([](ParamImage& p) {
    for (ChannelRecord& ch : p.ch) ch.delay = 100;
  });
  ASSERT_EQ(g_delayUnit, DELAY_UNIT_CM);
  const HWND dialog = Console().m_hWnd;
  auto press = [&](UINT key) { PostThrough(GetFocus(), WM_KEYDOWN, key, 1); };
  auto expectNoMark = [&](int id, const char* after) {
    const std::vector<std::string> left =
        screen::Leftovers(dialog, {{screen::RectIn(dialog, id), "delay box " + std::to_string(id)}});
    EXPECT_TRUE(left.empty()) << "after " << after << screen::Report(left);
  };

  const HWND first = Item(g_idDelay[0]);
  PostThrough(first, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 4));
  PostThrough(first, WM_LBUTTONUP, 0, MAKELPARAM(2, 4));
  ASSERT_EQ(GetFocus(), first);
  ExpectCaretClear("a click before the first digit");
  SendMessageW(first, EM_SETSEL, 0, -1);
  for (wchar_t c : std::wstring(L"98.75")) PostThrough(first, WM_CHAR, c, 1);
  press(VK_RETURN);
  ASSERT_NE(Text(g_idDelay[0]), DelayText(100, DELAY_UNIT_CM)) << "the typed value was taken";
  ExpectCaretClear("a typed value and Enter");
  press(VK_UP);
  ExpectCaretClear("a step up");
  for (UINT key : {UINT{VK_RIGHT}, UINT{VK_RIGHT}, UINT{VK_LEFT}}) {
    const int left = FocusedDelay();
    press(key);
    ASSERT_NE(FocusedDelay(), left);
    expectNoMark(left, "the focus left the box");
    press(VK_DOWN);
    ExpectCaretClear("a step down");
  }
  // The focus leaves the delay boxes for a band's gain.
  PostThrough(Item(g_idGain[2]), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostThrough(Item(g_idGain[2]), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  for (int id : g_idDelay) expectNoMark(id, "the focus left the delay boxes");
}

// The caret at every place of the texts a delay box shows in either unit, typed as the user
// types them: between two digits, beside a decimal point, before the first and after the last
// glyph, it neither stands on a glyph nor joins one.
TEST_F(ConsoleLegibility, ADelayBoxCaretTouchesNoGlyphAtAnyPlaceInEitherUnit) {
  StartShown(false);
  const HWND box = Item(g_idDelay[1]);
  const std::wstring texts[] = {L"98.75", L"159.30", L"0.00"};
  for (std::uint8_t unit : {DELAY_UNIT_MS, DELAY_UNIT_CM}) {
    SCOPED_TRACE(unit == DELAY_UNIT_MS ? "milliseconds" : "centimetres");
    SendMessageW(Item(IDC_DELAY_UNIT), CB_SETCURSEL, unit, 0);
    Console().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DELAY_UNIT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(IDC_DELAY_UNIT)));
    PostThrough(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostThrough(box, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    ASSERT_EQ(GetFocus(), box);
    for (const std::wstring& text : texts) {
      SendMessageW(box, EM_SETSEL, 0, -1);
      for (wchar_t c : text) PostThrough(box, WM_CHAR, c, 1);
      ASSERT_EQ(Text(g_idDelay[1]), text);
      for (int at = 0; at <= static_cast<int>(text.size()); ++at) {
        SendMessageW(box, EM_SETSEL, at, at);
        ExpectCaretClear(("\"" + screen::Narrow(text) + "\" with the caret before character " + std::to_string(at)).c_str());
      }
    }
  }
}

// The delay boxes in both units, with texts from the shortest to the longest: the first digit
// keeps its left stroke, and no ground of the text's colour stands beside it.
TEST_F(ConsoleLegibility, DelayBoxesShowTheirFirstDigitWholeInBothUnits) {
  StartShown(false);
  const std::uint16_t delays[CHANNEL_COUNT] = {0, DELAY_MAX, 72, 1, 100, DELAY_MAX};
  PresetShown([&delays](ParamImage& p) {
    for (int c = 0; c < CHANNEL_COUNT; ++c) p.ch[c].delay = delays[c];
  });
  for (std::uint8_t unit : {DELAY_UNIT_MS, DELAY_UNIT_CM}) {
    SCOPED_TRACE(unit == DELAY_UNIT_MS ? "milliseconds" : "centimetres");
    SendMessageW(Item(IDC_DELAY_UNIT), CB_SETCURSEL, unit, 0);
    Console().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DELAY_UNIT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(IDC_DELAY_UNIT)));
    std::vector<Box> boxes;
    for (int c = 0; c < CHANNEL_COUNT; ++c) boxes.push_back({g_idDelay[c], DelayText(delays[c], unit)});
    ExpectWhole(boxes, WM_CTLCOLOREDIT, false);
  }
}

// The delay and level boxes each lie inside the well the background draws for them, as far from
// its outline on the left as on the right and at the top as at the bottom: no part of a box runs
// over or past the outline.
TEST_F(ConsoleScreen, DelayAndLevelBoxesSitInTheMiddleOfTheirWells) {
  StartShown(false);
  const HWND dialog = Console().m_hWnd;
  const screen::Picture shown = screen::Picture::Of(dialog);
  ASSERT_FALSE(shown.Empty());
  // The outline is the first pixel out from the box lighter than the well's dark inside.
  constexpr int kOutlineLightness = 150;
  constexpr int kFarthest = 6;
  auto gap = [&](int x, int y, int dx, int dy) {
    for (int n = 0; n < kFarthest; ++n, x += dx, y += dy) {
      const COLORREF c = shown.At(x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) > kOutlineLightness) return n;
    }
    return -1;
  };
  std::vector<int> boxes(g_idDelay.begin(), g_idDelay.end());
  boxes.insert(boxes.end(), g_idLevel.begin(), g_idLevel.end());
  for (int id : boxes) {
    SCOPED_TRACE(id);
    const RECT r = screen::RectIn(dialog, id);
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    const int left = gap(r.left - 1, midY, -1, 0), right = gap(r.right, midY, 1, 0);
    const int top = gap(midX, r.top - 1, 0, -1), bottom = gap(midX, r.bottom, 0, 1);
    EXPECT_GE(left, 0) << "no outline left of the box";
    EXPECT_GE(top, 0) << "no outline above the box";
    EXPECT_EQ(left, right) << "gaps left and right";
    EXPECT_EQ(top, bottom) << "gaps above and below";
  }
}

// The keyboard help: its text box ends above the two buttons and runs into neither, it holds
// its whole text, and the buttons show whole, as they do with the box taken away.
TEST_F(ConsoleScreen, TheKeyboardHelpsTextBoxHoldsItsTextAboveTheButtons) {
  StartShown(false);
  Command(ID_MENU_HELP);
  const HWND help = ShownWindow(L"帮助");
  ASSERT_NE(help, nullptr);
  const HWND text = ChildStyled(help, SS_SUNKEN, SS_SUNKEN);
  ASSERT_NE(text, nullptr);
  Pump();
  const RECT box = screen::RectIn(help, GetDlgCtrlID(text));
  RECT client{};
  GetClientRect(help, &client);
  RECT inside{};
  IntersectRect(&inside, &box, &client);
  EXPECT_TRUE(EqualRect(&inside, &box)) << "the box runs out of the window";
  std::vector<RECT> buttons;
  for (int id : {IDOK, IDCANCEL}) {
    const RECT r = screen::RectIn(help, id);
    EXPECT_LT(box.bottom, r.top) << "the box reaches down to the button " << id;
    RECT overlap{};
    EXPECT_FALSE(IntersectRect(&overlap, &r, &box)) << "the box runs into the button " << id;
    buttons.push_back(r);
  }
  // Every line of the text, drawn as the box draws it, fits inside the box's frame.
  const std::wstring shown = screen::TextOf(help, GetDlgCtrlID(text));
  RECT face{};
  GetClientRect(text, &face);
  CClientDC dc(CWnd::FromHandle(text));
  SelectionScope font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
  RECT needed{};
  DrawTextW(dc.GetSafeHdc(), shown.c_str(), static_cast<int>(shown.size()), &needed, DT_CALCRECT | DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX);
  EXPECT_LE(needed.right, face.right) << "the text is wider than its box";
  EXPECT_LE(needed.bottom, face.bottom) << "the text is taller than its box";

  auto pictures = [&] {
    std::vector<screen::Picture> out;
    for (const RECT& r : buttons) out.push_back(screen::Picture::Of(help, &r));
    return out;
  };
  // Painted again as they are, then without the text box.
  RedrawWindow(help, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const std::vector<screen::Picture> with = pictures();
  ShowWindow(text, SW_HIDE);
  RedrawWindow(help, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const std::vector<screen::Picture> without = pictures();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    int differing = 0;
    for (int y = buttons[i].top; y < buttons[i].bottom; ++y) {
      for (int x = buttons[i].left; x < buttons[i].right; ++x) differing += with[i].At(x, y) != without[i].At(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "pixels of button " << i << " covered by the text box";
  }
}

// The device selection with two amplifiers: the list's field shows each amplifier's whole path,
// however long, and so does the dropped list; the widened list and the buttons stay inside the
// dialog, apart from each other.
TEST_F(ConsoleScreen, TheDeviceSelectionShowsEachAmplifiersWholePath) {
  Attach();
  StartShown(true);
  int read = 0;
  SetModalDialogHook([&](CDialog& d) {
    auto& select = dynamic_cast<CHidSelect&>(d);
    d.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    d.ShowWindow(SW_SHOW);
    CComboBox& list = select.m_deviceList;
    list.SetFocus();
    Pump();
    RECT client{};
    d.GetClientRect(&client);
    std::vector<RECT> controls;
    for (int id : {IDC_HID_LIST, IDC_HID_OPEN, IDOK}) {
      const RECT r = screen::RectIn(d.m_hWnd, id);
      RECT inside{};
      IntersectRect(&inside, &r, &client);
      EXPECT_TRUE(EqualRect(&inside, &r)) << "control " << id << " runs out of the dialog";
      for (const RECT& other : controls) {
        RECT overlap{};
        EXPECT_FALSE(IntersectRect(&overlap, &r, &other)) << "control " << id << " overlaps another";
      }
      controls.push_back(r);
    }
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(list.m_hWnd, &info));
    RECT field = info.rcItem;
    MapWindowPoints(list.m_hWnd, d.m_hWnd, reinterpret_cast<POINT*>(&field), 2);
    const int droppedWidth = static_cast<int>(list.SendMessage(CB_GETDROPPEDWIDTH, 0, 0));
    // The focused field shows the selected label in the selection's colours.
    const screen::TextColours colours{GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)};
    for (int i = 0; i < list.GetCount(); ++i) {
      const std::wstring label = list.GetLBText(i);
      SCOPED_TRACE(screen::Narrow(label));
      EXPECT_NE(label.find(L"#{"), std::wstring::npos) << "not the whole path";
      list.SetCurSel(i);
      list.RedrawWindow();
      Pump();
      const screen::Picture shown = screen::Picture::Of(d.m_hWnd, &field);
      const screen::Ink ink = screen::InkOf(list.m_hWnd, label, colours);
      EXPECT_TRUE(screen::FindWhole(shown, field, ink, colours.text).has_value())
          << "the field does not show the label whole:" << screen::Art(shown, field, colours.text);
      EXPECT_LE(ink.width, droppedWidth) << "the dropped list is narrower than the label";
      ++read;
    }
    d.EndDialog(IDOK);
  });
  Console().RunDeviceSelect();
  SetModalDialogHook({});
  EXPECT_EQ(read, 2);
}

// The delay unit box takes the crossover boxes' dark colours, and its text shows in them in
// either unit: a light text on the dark ground, as the crossovers' do.
TEST_F(ConsoleScreen, TheDelayUnitBoxShowsItsTextLikeTheCrossoverBoxes) {
  StartShown(false);
  const HWND dialog = Console().m_hWnd;
  const screen::TextColours crossover = screen::ColoursFor(dialog, IDC_XOVER_HP_FAMILY, WM_CTLCOLOREDIT);
  const screen::TextColours unit = screen::ColoursFor(dialog, IDC_DELAY_UNIT, WM_CTLCOLOREDIT);
  EXPECT_EQ(unit.text, crossover.text);
  EXPECT_EQ(unit.back, crossover.back);
  const HWND combo = Item(IDC_DELAY_UNIT);
  for (std::uint8_t choice : {DELAY_UNIT_MS, DELAY_UNIT_CM}) {
    SCOPED_TRACE(choice);
    SendMessageW(combo, CB_SETCURSEL, choice, 0);
    Console().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DELAY_UNIT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    Pump();
    // The field: the combo's face left of its button.
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    RECT field = info.rcItem;
    MapWindowPoints(combo, dialog, reinterpret_cast<POINT*>(&field), 2);
    const screen::Picture shown = screen::Picture::Of(dialog, &field);
    int ground = 0, lit = 0;
    for (int y = field.top; y < field.bottom; ++y) {
      for (int x = field.left; x < field.right; ++x) {
        ground += shown.At(x, y) == crossover.back ? 1 : 0;
        lit += screen::LooksLikeInk(shown.At(x, y), crossover.text) ? 1 : 0;
      }
    }
    const int all = (field.right - field.left) * (field.bottom - field.top);
    EXPECT_GT(ground, all / 2) << "the field is not on the dark ground";
    EXPECT_GT(lit, 0) << "the text never reaches its colour:" << screen::Art(shown, field, crossover.text);
  }
}

TEST_F(ConsoleScreen, TheAboutBoxShowsItsIcon) {
  StartShown(false);
  Command(ID_MENU_ABOUT);
  const HWND about = ShownWindow(L"About");
  ASSERT_NE(about, nullptr);
  const HWND icon = ChildStyled(about, SS_TYPEMASK, SS_ICON);
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0) << "the template's icon 200 is there";
  Pump();
  // Drawn: the place of the icon holds more than the dialog's own face colour.
  RECT r{};
  GetClientRect(icon, &r);
  const screen::Picture picture = screen::Picture::Of(icon);
  int painted = 0;
  const COLORREF face = picture.At(0, 0);
  for (int y = 0; y < r.bottom; ++y) {
    for (int x = 0; x < r.right; ++x) painted += picture.At(x, y) != face ? 1 : 0;
  }
  EXPECT_GT(painted, r.right * r.bottom / 4);
}

// The noise-gate dialog's value boxes follow the amplifier's numbers as they get shorter.
TEST_F(ConsoleScreen, TheGateDialogsBoxesLeaveNoDigitsBehind) {
  StartShown(true);
  std::vector<std::string> differences;
  SetModalDialogHook([&](CDialog& d) {
    auto& gate = static_cast<Mute_Offset&>(d);
    d.ShowWindow(SW_SHOW);
    for (const auto& [level, entry, exit] : {std::tuple<int, int, int>{-100, -100, -97}, {-5, -7, -4}}) {
      g_signalLevel = level;
      g_gateEntry = entry;
      g_gateExit = exit;
      gate.OnTimer(TIMER_GATE_REFRESH);
      Pump();
      std::vector<screen::Place> places;
      for (int id : {IDC_GATE_LEVEL, IDC_GATE_ENTRY, IDC_GATE_EXIT}) places.push_back({screen::RectIn(d.m_hWnd, id), std::to_string(id)});
      for (std::string& s : screen::Leftovers(d.m_hWnd, places)) differences.push_back(s);
    }
    EXPECT_EQ(screen::TextOf(d.m_hWnd, IDC_GATE_LEVEL), L"-5dB");
    d.EndDialog(IDCANCEL);
  });
  Command(ID_MENU_NOISE_GATE);
  SetModalDialogHook({});
  EXPECT_TRUE(differences.empty()) << screen::Report(differences);
}

}  // namespace
