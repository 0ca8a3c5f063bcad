// The EQ panel's notices reaching the console: a drag step lands in the parameter image, in the
// linked partner and in the amplifier; selections only change what is selected.
#include <cstring>
#include <string>

#include "tests/win/console_fixture.h"

#include "app/main_dialog/control_ids.h"

#include "eqpanel/band_slot.h"
#include "eqpanel/eqpanel_messages.h"

namespace {

// Lets a test hand the console a panel notice directly, without mouse input, and read back what
// the dialog shows.
class ConsoleEqPanel : public ConsoleFixture {
 protected:
  // Notices carry pointers to the test's own locals. SendMessage returns only after the console
  // has handled the message, so those locals outlive their use; a posted message would not
  // guarantee that.
  void Send(UINT message, const void* wParam, const void* lParam = nullptr) {
    Console().SendMessage(message, reinterpret_cast<WPARAM>(wParam), reinterpret_cast<LPARAM>(lParam));
  }

  // Text longer than 63 characters is cut, since the buffer also holds the terminating zero.
  std::wstring Text(int id) {
    wchar_t text[64] = {};
    GetDlgItemTextW(Console(), id, text, 64);
    return text;
  }

  HWND Item(int id) { return GetDlgItem(Console(), id); }
};

// Start-up must create the panel as a child of the console, place it, give it its timer and fill
// it from the amplifier's image read in the sync.
TEST_F(ConsoleEqPanel, PanelIsCreatedOverTheUpperPartWithItsTimerAndShowsTheChannel) {
  HWND timerWindow = nullptr;
  UINT period = 0;
  // Installed before the console starts, because the timer is set during start-up. Id and period
  // pick out the timer, and the recorded window is later compared with the panel's.
  SetTimerObserver([&](const TimerEvent& e) {
    if (e.kind == TimerEvent::Kind::Set && e.id == 1 && e.periodMs == 50) {
      timerWindow = e.window;
      period = e.periodMs;
    }
  });
  const std::size_t amplifier = Attach();
  ParamImage image{};
  LoadFactoryImage(image, 0);
  image.ch[0].filter[3] = FilterRecord{FILTER_PEAKING, 700, 25, -45};
  image.ch[0].filter[SLOT_HIGH_PASS] = FilterRecord{FILTER_HIGH_PASS, 80, 5, 0};
  // The amplifier gets its image before the sync, so the values checked in the panel can only have
  // come through the link.
  backend_.WithAmplifier(amplifier, [&](EmulatedAmplifier& a) {
    a.SetImage(image);
    return 0;
  });
  g_curChannel = 0;
  StartConsoleAndSync();

  CEqPanel& panel = Console().m_eqPanel;
  ASSERT_TRUE(IsWindow(panel));
  EXPECT_EQ(GetParent(panel), Console().m_hWnd);
  EXPECT_EQ(timerWindow, panel.m_hWnd);
  EXPECT_EQ(period, 50u);
  RECT client, rect;
  GetClientRect(Console(), &client);
  GetWindowRect(panel, &rect);
  // Converts from screen to the console's client coordinates, treating the rectangle as two
  // points. The right edge is then checked against the client width, the other three against fixed
  // positions.
  MapWindowPoints(nullptr, Console(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 7);
  EXPECT_EQ(rect.top, 11);
  EXPECT_EQ(rect.right, client.right - 225);
  EXPECT_EQ(rect.bottom, 244);

  EXPECT_EQ(panel.m_bandCount, 12);
  // The panel holds frequency in Hz and gain and Q as real numbers, so the stored tenths -45 and
  // 25 become -4.5 and 2.5. A crossover's type code is instead turned into the Q of its filter,
  // 0.58 for code 5.
  EXPECT_EQ(panel.m_bands[3].freq, 700.0f);
  EXPECT_FLOAT_EQ(panel.m_bands[3].gain, -4.5f);
  EXPECT_FLOAT_EQ(panel.m_bands[3].q, 2.5f);
  EXPECT_EQ(panel.m_bands[SLOT_HIGH_PASS].type, EQ_TYPE_HIGH_PASS);
  EXPECT_FLOAT_EQ(panel.m_bands[SLOT_HIGH_PASS].q, 0.58f) << "three-slope model: Bessel 24 dB";
}

// Drives the panel with real mouse messages: a left drag changes frequency and gain, a right drag
// changes Q. The result must show in the image, the dialog, the linked partner and, after the
// tick, the amplifier.
TEST_F(ConsoleEqPanel, DraggingInThePanelReachesTheAmplifierAndTheLinkedPartner) {
  Attach();
  g_curChannel = 0;
  StartConsoleAndSync();
  ClearFrames(0);
  Console().m_linkLR = 1;
  CEqPanel& panel = Console().m_eqPanel;
  panel.Redraw();  // places the handles
  const LVec2f pos = panel.m_bands[5].pos;  // band 6 at 1 kHz, 0 dB
  // A handle's stored position is offset from mouse coordinates by 36 across and 16 down, so both
  // are added to hit it.
  const int x = static_cast<int>(pos.x) + 36, y = static_cast<int>(pos.y) + 16;
  panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  EXPECT_EQ(panel.m_selected, 5);
  // The marked number counts from 1, while the panel's selection counts from 0.
  EXPECT_EQ(Console().m_markedBand, 6) << "the band's number is marked";
  panel.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 40, y - 30));
  panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x + 40, y - 30));
  // Copied because the right drag below changes Q in the same record, and the old Q is needed to
  // check the difference.
  const FilterRecord moved = g_params.ch[0].filter[5];
  EXPECT_GT(moved.freq, 1000);
  EXPECT_GT(moved.gain, 0);
  EXPECT_EQ(moved.gain % 2, 0) << "0.2 dB steps";
  EXPECT_EQ(std::memcmp(&g_params.ch[1].filter[5], &moved, sizeof moved), 0);
  EXPECT_EQ(Text(g_idFreq[5]), std::to_wstring(moved.freq)) << "the dialog follows the drag";
  EXPECT_EQ(Console().m_eqSlider[5].GetPos(), 120 - moved.gain);

  // After the left drag the handle has moved: a right press where the panel draws it now.
  panel.Redraw();
  const LVec2f now = panel.m_bands[5].pos;
  panel.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(static_cast<int>(now.x) + 36, static_cast<int>(now.y) + 16));
  panel.SendMessage(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(static_cast<int>(now.x) + 37, static_cast<int>(now.y) + 16));
  // One pixel to the right with the right button held raises Q by 0.2, which is 2 in stored
  // tenths.
  EXPECT_EQ(g_params.ch[0].filter[5].q, moved.q + 2);

  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return !Frames(0).empty(); }));
  for (int channel : {0, 1}) {
    const FilterRecord f = AmplifierImage(0).ch[channel].filter[5];
    EXPECT_EQ(f.freq, moved.freq) << channel;
    EXPECT_EQ(f.gain, moved.gain) << channel;
    EXPECT_EQ(f.q, moved.q + 2) << channel;
  }
}

// Sends the notice by itself to show where the values are taken from. Kind and Q come from the
// slot; the record's two 0x7777 fields are fillers that must not end up in the image.
TEST_F(ConsoleEqPanel, BandDragReachesTheImageThePartnerAndTheAmplifier) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);
  g_curChannel = 2;
  Console().m_linkLR = 1;
  EqBandSlot slot;
  slot.index = 4;
  slot.type = EQ_TYPE_PEAKING;
  slot.freq = 2187.0f;
  // The record's 91 counts 0.2 dB steps up from -24 dB: 18.2 - 24 = -5.8, stored as -58. As the
  // float lies slightly above -5.8, plain truncation would give -57.
  slot.gain = 0.2f * 91 - 24.0f;  // -5.8 dB, a hair above it in single precision
  slot.q = 2.5f;
  const EqPeqRecord record{0x7777, 2187, 0x7777, 91};
  Send(WM_EQPANEL_BANDCHANGED, &slot, &record);

  for (int channel : {2, 3}) {
    const FilterRecord& f = g_params.ch[channel].filter[4];
    EXPECT_EQ(f.kind, FILTER_PEAKING) << channel;
    EXPECT_EQ(f.freq, 2187) << channel;
    EXPECT_EQ(f.gain, -58) << channel;
    EXPECT_EQ(f.q, 25) << channel;
  }
  EXPECT_EQ(Text(g_idFreq[4]), L"2187") << "the dialog shows the dragged band";
  EXPECT_EQ(Text(g_idGain[4]), L"-5.8");
  EXPECT_EQ(Console().m_curBand, 4);
  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return !Frames(0).empty(); }));
  for (int channel : {2, 3}) {
    EXPECT_EQ(AmplifierImage(0).ch[channel].filter[4].freq, 2187) << channel;
    EXPECT_EQ(AmplifierImage(0).ch[channel].filter[4].gain, -58) << channel;
    EXPECT_EQ(AmplifierImage(0).ch[channel].filter[4].q, 25) << channel;
  }
  EXPECT_EQ(AmplifierImage(0).ch[1].filter[4].freq, g_params.ch[1].filter[4].freq) << "no other channel";
}

// A crossover drag may change the frequency alone. The record's height of 150 would be +6.0 dB for
// a band, yet the stored gain stays 0, and the type code 5 is kept.
TEST_F(ConsoleEqPanel, CrossoverDragKeepsItsCodeAndGainZero) {
  Attach();
  StartConsoleAndSync();
  g_curChannel = 0;
  Console().m_linkLR = 0;
  g_params.ch[0].filter[SLOT_HIGH_PASS].q = 5;
  // An unusual value in the neighbouring channel, so that a copy made despite the link being off
  // would be noticed.
  g_params.ch[1].filter[SLOT_HIGH_PASS].freq = 33;
  EqBandSlot slot;
  slot.index = SLOT_HIGH_PASS;
  slot.type = EQ_TYPE_HIGH_PASS;
  const EqPeqRecord highPass{0, 19, 0, 150};  // the record carries the mouse's height
  Send(WM_EQPANEL_BANDCHANGED, &slot, &highPass);
  const FilterRecord& hp = g_params.ch[0].filter[SLOT_HIGH_PASS];
  EXPECT_EQ(hp.freq, 20);
  EXPECT_EQ(hp.kind, FILTER_HIGH_PASS);
  EXPECT_EQ(hp.gain, 0);
  EXPECT_EQ(hp.q, 5);
  EXPECT_EQ(g_params.ch[1].filter[SLOT_HIGH_PASS].freq, 33) << "not linked";

  // Only the index changes; the slot's type still says high-pass. The low-pass kind expected below
  // must therefore follow from the index.
  slot.index = SLOT_LOW_PASS;
  const EqPeqRecord lowPass{0, 19, 0, 150};
  Send(WM_EQPANEL_BANDCHANGED, &slot, &lowPass);
  EXPECT_EQ(g_params.ch[0].filter[SLOT_LOW_PASS].freq, 19) << "only the high-pass is moved to 20 Hz";
  EXPECT_EQ(g_params.ch[0].filter[SLOT_LOW_PASS].kind, FILTER_LOW_PASS);
}

// Switching must replace the panel's whole content, bypass flag included.
TEST_F(ConsoleEqPanel, SwitchingChannelShowsThatChannelsSlotsInThePanel) {
  Attach();
  StartConsoleAndSync();
  CEqPanel& panel = Console().m_eqPanel;
  for (int slot = 0; slot < EQ_BAND_COUNT; ++slot) {
    g_params.ch[0].filter[slot] = FilterRecord{FILTER_PEAKING, 500, 10, 0};
    // The values differ per slot, so a mix-up of slots is caught: slot 9 gets 3700 Hz, Q 3.7 and
    // +5.7 dB.
    g_params.ch[3].filter[slot] = FilterRecord{FILTER_PEAKING, static_cast<std::uint16_t>(100 + 400 * slot),
                                               static_cast<std::uint16_t>(10 + 3 * slot), static_cast<std::int16_t>(-60 + 13 * slot)};
  }
  g_params.ch[0].eqBypass = 0;
  g_params.ch[3].eqBypass = 1;
  g_params.ch[3].filter[SLOT_HIGH_PASS] = FilterRecord{FILTER_HIGH_PASS, 63, 7, 0};
  g_params.ch[3].filter[SLOT_LOW_PASS] = FilterRecord{FILTER_LOW_PASS, 8000, 2, 0};

  // Channel 3 first and then 0, so that nothing of channel 3, such as its bypass, may stay behind.
  for (int channel : {3, 0}) {
    g_curChannel = channel;
    Console().ShowChannel(channel);
    const ChannelRecord& shown = g_params.ch[channel];
    EXPECT_EQ(panel.m_eqInvalid, shown.eqBypass) << channel;
    for (int slot = 0; slot < FILTER_SLOT_COUNT; ++slot) {
      const FilterRecord& f = shown.filter[slot];
      EXPECT_EQ(panel.m_bands[slot].type, f.kind) << channel << " slot " << slot;
      EXPECT_EQ(panel.m_bands[slot].freq, static_cast<float>(f.freq)) << channel << " slot " << slot;
      if (slot < EQ_BAND_COUNT) {
        EXPECT_FLOAT_EQ(panel.m_bands[slot].gain, f.gain / 10.0f) << channel << " slot " << slot;
        EXPECT_FLOAT_EQ(panel.m_bands[slot].q, f.q / 10.0f) << channel << " slot " << slot;
      } else {
        EXPECT_EQ(panel.m_bands[slot].slope, f.q) << channel << " slot " << slot << ": the type code";
      }
    }
  }
}

// Checks the way back from the panel to the dialog's controls: a dragged band must refresh its
// three edits and its slider, a crossover its frequency edit. The texts show the stored value, so
// a high-pass dragged to 19 reads 20Hz while a low-pass reads 19Hz.
TEST_F(ConsoleEqPanel, PanelDragRefreshesTheDialogsTextsAndSlider) {
  Attach();
  StartConsoleAndSync();
  g_curChannel = 0;
  Console().m_linkLR = 0;

  EqBandSlot band;
  band.index = 4;
  band.type = EQ_TYPE_PEAKING;
  band.gain = 0.2f * 91 - 24.0f;  // -5.8 dB
  band.q = 2.5f;
  const EqPeqRecord bandRecord{0, 2187, 25, 91};
  Send(WM_EQPANEL_BANDCHANGED, &band, &bandRecord);
  EXPECT_EQ(Text(g_idFreq[4]), L"2187");
  EXPECT_EQ(Text(g_idGain[4]), L"-5.8");
  EXPECT_EQ(Text(g_idQ[4]), L"2.5");
  EXPECT_EQ(Console().m_eqSlider[4].GetPos(), 178) << "120 - (-58)";
  EXPECT_NE(Text(g_idGain[3]), L"-5.8") << "only the dragged band";

  const struct {
    int slot;
    std::uint16_t freq;
    int edit;
    const wchar_t* text;
  } crossovers[] = {
      {SLOT_HIGH_PASS, 19, IDC_XOVER_HP_FREQ, L"20Hz"},
      {SLOT_HIGH_PASS, 315, IDC_XOVER_HP_FREQ, L"315Hz"},
      {SLOT_LOW_PASS, 19, IDC_XOVER_LP_FREQ, L"19Hz"},
      {SLOT_LOW_PASS, 12500, IDC_XOVER_LP_FREQ, L"12500Hz"},
  };
  for (const auto& c : crossovers) {
    EqBandSlot slot;
    slot.index = c.slot;
    slot.type = c.slot == SLOT_HIGH_PASS ? EQ_TYPE_HIGH_PASS : EQ_TYPE_LOW_PASS;
    const EqPeqRecord record{0, c.freq, 0, 120};
    Send(WM_EQPANEL_BANDCHANGED, &slot, &record);
    EXPECT_EQ(Text(c.edit), c.text) << c.slot << " at " << c.freq;
  }
}

// Selection runs both ways. A slot selected in the panel moves the focus to its edit, the gain
// edit for a band and the frequency edit for a crossover; FocusBand on the dialog's side selects
// the item in the panel.
TEST_F(ConsoleEqPanel, SelectionInThePanelFocusesTheDialogAndBack) {
  Attach();
  StartConsoleAndSync();
  Console().ShowWindow(SW_SHOW);
  CEqPanel& panel = Console().m_eqPanel;

  // From the panel: the slot's edit takes the focus and a band's number is marked.
  const struct {
    int slot;
    int focused;
  } fromPanel[] = {{3, g_idGain[3]}, {SLOT_HIGH_PASS, IDC_XOVER_HP_FREQ}, {9, g_idGain[9]}, {SLOT_LOW_PASS, IDC_XOVER_LP_FREQ}};
  for (const auto& c : fromPanel) {
    Send(WM_EQPANEL_BANDSELECTED, &c.slot);
    EXPECT_EQ(GetFocus(), Item(c.focused)) << c.slot;
  }
  const int band = 6;
  Send(WM_EQPANEL_BANDSELECTED, &band);
  // The same band 6 appears as 7 in the marked number, which counts from 1, and as 6 in the focus
  // item.
  EXPECT_EQ(Console().m_markedBand, 7);
  EXPECT_EQ(Console().m_focusItem, 6);

  // From the dialog: the panel selects the item, pulses it and fades its fill in.
  for (std::uint8_t item : {std::uint8_t{7}, ITEM_LOW_PASS}) {
    // Cleared beforehand, so that the pulse and fade states checked below must have been set by
    // FocusBand.
    panel.m_bands[item].pulseOn = panel.m_bands[item].pulseState = 0;
    panel.m_bands[item].fadeState = EQ_FADE_HIDDEN;
    Console().FocusBand(item);
    EXPECT_EQ(panel.m_selected, item);
    EXPECT_EQ(panel.m_bands[item].pulseOn, 1) << int{item};
    EXPECT_EQ(panel.m_bands[item].pulseState, 1) << int{item};
    EXPECT_EQ(panel.m_bands[item].fadeState, EQ_FADE_IN_REQUESTED) << int{item};
  }
  // Band 7 came first in the loop and took the focus; the low-pass after it was selected in the
  // panel but left the focus there.
  EXPECT_EQ(GetFocus(), Item(g_idGain[7])) << "a crossover takes no focus from the dialog's side";
  // 12 is one past the last of the twelve slots, so the earlier selection must stand.
  Console().FocusBand(12);
  EXPECT_EQ(panel.m_selected, ITEM_LOW_PASS) << "not an item";
}

// Selecting is not editing: whatever the notice, the parameter image stays the same byte for byte
// and no frame is queued.
TEST_F(ConsoleEqPanel, SelectionNoticesChangeOnlyTheSelection) {
  Attach();
  StartConsoleAndSync();
  Console().ShowWindow(SW_SHOW);
  const ParamImage before = g_params;
  // What the user sees of a selection: the focused edit and the marked band number; an empty
  // click and a slot outside the dialog's leave both as they were.
  const struct {
    UINT message;
    int selected;
    int focused;
    int markedBand;
    int curBand;
  } cases[] = {
      {WM_EQPANEL_BANDSELECTED, 11, IDC_XOVER_LP_FREQ, 1, 11},
      {WM_EQPANEL_BANDSELECTED, 3, g_idGain[3], 4, 3},
      {WM_EQPANEL_EMPTYCLICK, -1, g_idGain[3], 4, 0},
      {WM_EQPANEL_BANDSELECTED, 20, g_idGain[3], 4, 0},
  };
  for (const auto& c : cases) {
    Send(c.message, &c.selected);
    EXPECT_EQ(GetFocus(), Item(c.focused)) << c.selected;
    EXPECT_EQ(Console().m_markedBand, c.markedBand) << c.selected;
    EXPECT_EQ(Console().m_curBand, c.curBand) << c.selected;
  }
  EXPECT_EQ(std::memcmp(&before, &g_params, sizeof before), 0);
  // Looks at the queue itself, without a transmit tick, so a frame that was merely waiting would
  // be found too.
  EXPECT_TRUE(Console().WaitingFrames().Empty());
}

}  // namespace
