// The EQ panel's notices reaching the console: a drag step lands in the parameter image, in the
// linked partner and in the amplifier; selections only change what is selected.
#include <cstring>

#include "tests/win/console_fixture.h"

#include "eqpanel/band_slot.h"
#include "eqpanel/eqpanel_messages.h"

namespace {

class ConsoleEqPanel : public ConsoleFixture {
 protected:
  void Send(UINT message, const void* wParam, const void* lParam = nullptr) {
    Console().SendMessage(message, reinterpret_cast<WPARAM>(wParam), reinterpret_cast<LPARAM>(lParam));
  }
};

TEST_F(ConsoleEqPanel, PanelIsCreatedOverTheUpperPartWithItsTimerAndShowsTheChannel) {
  HWND timerWindow = nullptr;
  UINT period = 0;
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
  MapWindowPoints(nullptr, Console(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 7);
  EXPECT_EQ(rect.top, 11);
  EXPECT_EQ(rect.right, client.right - 225);
  EXPECT_EQ(rect.bottom, 244);

  EXPECT_EQ(panel.m_bandCount, 12);
  EXPECT_EQ(panel.m_bands[3].freq, 700.0f);
  EXPECT_FLOAT_EQ(panel.m_bands[3].gain, -4.5f);
  EXPECT_FLOAT_EQ(panel.m_bands[3].q, 2.5f);
  EXPECT_EQ(panel.m_bands[SLOT_HIGH_PASS].type, EQ_TYPE_HIGH_PASS);
  EXPECT_FLOAT_EQ(panel.m_bands[SLOT_HIGH_PASS].q, 0.58f) << "three-slope model: Bessel 24 dB";
}

TEST_F(ConsoleEqPanel, DraggingInThePanelReachesTheAmplifierAndTheLinkedPartner) {
  Attach();
  g_curChannel = 0;
  StartConsoleAndSync();
  ClearFrames(0);
  Console().m_linkLR = 1;
  CEqPanel& panel = Console().m_eqPanel;
  panel.Redraw();  // places the handles
  const LVec2f pos = panel.m_bands[5].pos;  // band 6 at 1 kHz, 0 dB
  const int x = static_cast<int>(pos.x) + 36, y = static_cast<int>(pos.y) + 16;
  panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  EXPECT_EQ(g_selBand, 5);
  panel.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 40, y - 30));
  panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x + 40, y - 30));
  const FilterRecord moved = g_params.ch[0].filter[5];
  EXPECT_GT(moved.freq, 1000);
  EXPECT_GT(moved.gain, 0);
  EXPECT_EQ(moved.gain % 2, 0) << "0.2 dB steps";
  EXPECT_EQ(std::memcmp(&g_params.ch[1].filter[5], &moved, sizeof moved), 0);

  // After the left drag the handle has moved: a right press where the panel draws it now.
  panel.Redraw();
  const LVec2f now = panel.m_bands[5].pos;
  panel.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(static_cast<int>(now.x) + 36, static_cast<int>(now.y) + 16));
  panel.SendMessage(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(static_cast<int>(now.x) + 37, static_cast<int>(now.y) + 16));
  EXPECT_EQ(g_params.ch[0].filter[5].q, moved.q + 2);

  Tick(TIMER_TRANSMIT);
  ASSERT_TRUE(PumpUntil([&] { return !Frames(0).empty(); }));
  for (int channel : {0, 1}) {
    const FilterRecord f = AmplifierImage(0).ch[channel].filter[5];
    EXPECT_EQ(f.freq, moved.freq) << channel;
    EXPECT_EQ(f.gain, moved.gain) << channel;
    EXPECT_EQ(f.q, moved.q + 2) << channel;
  }
}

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
  EXPECT_EQ(g_selBand, 4);
  EXPECT_EQ(Console().m_curBand, 4);
  Tick(TIMER_TRANSMIT);
  ASSERT_TRUE(PumpUntil([&] { return !Frames(0).empty(); }));
  for (int channel : {2, 3}) {
    EXPECT_EQ(AmplifierImage(0).ch[channel].filter[4].freq, 2187) << channel;
    EXPECT_EQ(AmplifierImage(0).ch[channel].filter[4].gain, -58) << channel;
    EXPECT_EQ(AmplifierImage(0).ch[channel].filter[4].q, 25) << channel;
  }
  EXPECT_EQ(AmplifierImage(0).ch[1].filter[4].freq, g_params.ch[1].filter[4].freq) << "no other channel";
}

TEST_F(ConsoleEqPanel, CrossoverDragKeepsItsCodeAndGainZero) {
  Attach();
  StartConsoleAndSync();
  g_curChannel = 0;
  Console().m_linkLR = 0;
  g_params.ch[0].filter[SLOT_HIGH_PASS].q = 5;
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

  slot.index = SLOT_LOW_PASS;
  const EqPeqRecord lowPass{0, 19, 0, 150};
  Send(WM_EQPANEL_BANDCHANGED, &slot, &lowPass);
  EXPECT_EQ(g_params.ch[0].filter[SLOT_LOW_PASS].freq, 19) << "only the high-pass is moved to 20 Hz";
  EXPECT_EQ(g_params.ch[0].filter[SLOT_LOW_PASS].kind, FILTER_LOW_PASS);
}

TEST_F(ConsoleEqPanel, SelectionNoticesChangeOnlyTheSelection) {
  Attach();
  StartConsoleAndSync();
  const ParamImage before = g_params;
  const struct {
    UINT message;
    int selected;
    int selBand;
    int curBand;
  } cases[] = {
      {WM_EQPANEL_BANDSELECTED, 11, 11, 11},
      {WM_EQPANEL_BANDSELECTED, 3, 3, 3},
      {WM_EQPANEL_EMPTYCLICK, -1, -1, 0},
      {WM_EQPANEL_BANDSELECTED, 20, 20, 0},
  };
  for (const auto& c : cases) {
    Send(c.message, &c.selected);
    EXPECT_EQ(g_selBand, c.selBand) << c.selected;
    EXPECT_EQ(Console().m_curBand, c.curBand) << c.selected;
  }
  EXPECT_EQ(std::memcmp(&before, &g_params, sizeof before), 0);
  EXPECT_TRUE(Console().WaitingFrames().Empty());
}

}  // namespace
