// Where every control of the main dialog lands: its template rectangle, brought onto the design
// grid that the background picture was drawn on (4 horizontal dialog units are 6 pixels, 8
// vertical ones 13), then placed by the layout's rules. Computed here from the template itself,
// on the test display's own dialog units and on larger ones, where the controls must land on the
// same pixels of the picture.
#include <map>
#include <set>
#include <vector>

#include "app/control_ids.h"
#include "tests/win/console_fixture.h"
#include "tests/win/dialog_template.h"

namespace {

constexpr WORD kComboBoxAtom = 0x0085;
constexpr int kNoId = -1;

// Pixels of 4 horizontal and 8 vertical dialog units.
struct Units {
  int x;
  int y;
};
constexpr Units kGrid{6, 13};

Units UnitsOf(HWND dialog) {
  RECT r{0, 0, 4, 8};
  MapDialogRect(dialog, &r);
  return {r.right, r.bottom};
}

// Where the dialog manager puts a control: its position and its size each in pixels.
CRect Placed(const DialogTemplate::Item& t, Units u) {
  const int left = MulDiv(t.x, u.x, 4);
  const int top = MulDiv(t.y, u.y, 8);
  return CRect(left, top, left + MulDiv(t.cx, u.x, 4), top + MulDiv(t.cy, u.y, 8));
}

// The rescaling: every edge through whole dialog units of the screen onto the design grid.
CRect Rescaled(const CRect& r, Units u) {
  auto x = [u](int v) { return MulDiv(MulDiv(v, 4, u.x), kGrid.x, 4); };
  auto y = [u](int v) { return MulDiv(MulDiv(v, 8, u.y), kGrid.y, 8); };
  return CRect(x(r.left), y(r.top), x(r.right), y(r.bottom));
}

// The template rectangle's own edges on the design grid: where the picture has the control.
CRect OnGrid(const DialogTemplate::Item& t) {
  return CRect(MulDiv(t.x, kGrid.x, 4), MulDiv(t.y, kGrid.y, 8), MulDiv(t.x + t.cx, kGrid.x, 4),
               MulDiv(t.y + t.cy, kGrid.y, 8));
}

// The controls that are rescaled before the layout runs.
std::set<int> RescaledIds() {
  std::set<int> ids(g_idBandNo.begin(), g_idBandNo.end());
  ids.insert(IDC_EQ_SLIDER_0);
  for (const auto* table : {&g_idChannel, &g_idPhase}) ids.insert(table->begin(), table->end());
  for (const auto* table : {&g_idFader, &g_idLevel, &g_idOutput}) ids.insert(table->begin(), table->end());
  ids.insert({IDC_EQ_BYPASS, IDC_EQ_RESET, IDC_LINK, IDC_CHECK_LINK, IDC_STATUS});
  for (const auto* table : {&g_idFreq, &g_idQ, &g_idGain}) ids.insert(table->begin(), table->end());
  ids.insert(g_idXoverFreq.begin(), g_idXoverFreq.end());
  ids.insert({IDC_XOVER_LP_FAMILY, IDC_XOVER_HP_FAMILY, IDC_DELAY_UNIT, IDC_XOVER_HP_SLOPE, IDC_XOVER_LP_SLOPE});
  return ids;
}

CRect Moved(CRect r, int dx, int dy) {
  r.OffsetRect(dx, dy);
  return r;
}
CRect WithSize(int left, int top, int width, int height) { return CRect(left, top, left + width, top + height); }

// The layout's rules, from where each control stands once rescaled.
void LayOut(std::map<int, CRect>& r) {
  // EQ sliders: slider 2000's extent moved 3 down, each under its band number.
  const CRect lane = Moved(r[IDC_EQ_SLIDER_0], 0, 3);
  for (int i = 0; i < EQ_BAND_COUNT; ++i) {
    r[IDC_EQ_SLIDER_0 + i] = CRect(r[g_idBandNo[i]].left, lane.top, r[g_idBandNo[i]].right, lane.bottom);
  }
  // Faders: fader 1249's extent moved 11 down, each moved 30 to the left.
  const CRect faderLane = Moved(r[g_idFader[0]], 0, 11);
  for (int id : g_idFader) r[id] = CRect(r[id].left - 30, faderLane.top, r[id].right - 30, faderLane.bottom);
  // Level edits: the first one's extent moved 10 down; each moved 5 right, the master's 15.
  const CRect levelRow = Moved(r[g_idLevel[0]], 0, 10);
  for (int i = 0; i < FADER_COUNT; ++i) {
    const int shift = i < CHANNEL_COUNT ? 5 : 15;
    r[g_idLevel[i]] = CRect(r[g_idLevel[i]].left + shift, levelRow.top, r[g_idLevel[i]].right + shift, levelRow.bottom);
  }
  // Channel buttons 106 x 32 from 25 left and 5 down; phase and output buttons end on them.
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const CRect own = r[g_idChannel[c]];
    const CRect button(own.left - 25, own.top + 5, own.left + 81, own.top + 37);
    r[g_idChannel[c]] = button;
    r[g_idPhase[c]] = CRect(button.right - 57, r[g_idPhase[c]].top, button.right, r[g_idPhase[c]].top + 20);
    r[g_idOutput[c]] = CRect(button.right - 28, r[g_idOutput[c]].top, button.right, r[g_idOutput[c]].top + 20);
  }
  r[IDC_OUTPUT_MASTER] = WithSize(r[IDC_OUTPUT_MASTER].left, r[IDC_OUTPUT_MASTER].top, 28, 20);
  for (int id : {IDC_EQ_BYPASS, IDC_EQ_RESET}) r[id] = WithSize(r[id].left, r[id].top, 65, 20);
  r[IDC_LINK] = WithSize(r[IDC_LINK].left - 10, r[IDC_LINK].top, 86, 21);
  r[IDC_CHECK_LINK] = WithSize(r[IDC_CHECK_LINK].left, r[IDC_CHECK_LINK].top, 65, 21);
  // Delay edits over the car picture, as wide as a band frequency edit and 8 lower.
  const int delayX[CHANNEL_COUNT] = {1000, 1157, 1000, 1157, 1000, 1157};
  const int delayY[CHANNEL_COUNT] = {250, 250, 320, 320, 410, 410};
  const CRect freq = r[IDC_BAND_FREQ_0];
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    r[g_idDelay[c]] = WithSize(delayX[c], delayY[c], freq.Width(), freq.Height() - 8);
  }
}

// Every control of the template where the layout puts it, on a screen of the given units.
std::map<int, CRect> ExpectedOnScreen(const DialogTemplate& t, Units u) {
  const std::set<int> rescaled = RescaledIds();
  std::map<int, CRect> r;
  for (const DialogTemplate::Item& item : t.Items()) {
    r[item.id] = rescaled.count(item.id) != 0 ? Rescaled(Placed(item, u), u) : Placed(item, u);
  }
  LayOut(r);
  return r;
}

// The placed controls where the background picture has them, whatever the screen's units.
std::map<int, CRect> ExpectedOnPicture(const DialogTemplate& t) {
  std::map<int, CRect> r;
  for (int id : RescaledIds()) r[id] = OnGrid(*t.Find(id));
  LayOut(r);
  return r;
}

CRect RectOf(HWND dialog, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return CRect(r.left, r.top, r.right, r.bottom);
}

class ConsoleLayoutTest : public ConsoleFixture {
 protected:
  // The console from its own template with the font size given: larger base units.
  void StartConsoleWithFontSize(WORD points) {
    const std::vector<BYTE> bytes = template_.WithPointSize(points);
    dialog_ = std::make_unique<CMic>(nullptr);
    TestApp().m_pMainWnd = dialog_.get();
    ASSERT_TRUE(dialog_->CreateIndirect(bytes.data(), nullptr));
    Pump();
  }

  // Each control against its expected rectangle. A closed combo box is as high as its font
  // makes it, and a skinned slider as large as its track picture (the face test has their
  // sizes): of those only the edges the layout decides count.
  void ExpectControlsAt(const std::map<int, CRect>& expected) {
    HWND dialog = Console().m_hWnd;
    for (const auto& [id, want] : expected) {
      const DialogTemplate::Item* item = template_.Find(id);
      ASSERT_NE(item, nullptr) << id;
      HWND control = GetDlgItem(dialog, id);
      ASSERT_NE(control, nullptr) << id;
      CRect got = RectOf(dialog, control);
      const bool combo = item->classAtom == kComboBoxAtom;
      // Class names are matched without regard to case, as the window manager does.
      const bool slider = lstrcmpiW(item->className.c_str(), TRACKBAR_CLASSW) == 0;
      if (combo || slider) got.bottom = want.bottom;
      if (slider) got.right = want.right;
      EXPECT_TRUE(EqualRect(&got, &want)) << "control " << id << " at (" << got.left << ", " << got.top << ", "
                                          << got.right << ", " << got.bottom << "), expected (" << want.left << ", "
                                          << want.top << ", " << want.right << ", " << want.bottom << ")";
    }
  }

  // The panel, the tabs and the fixed parts that do not depend on the template.
  void ExpectPanelAndTabs() {
    const CRect panel = RectOf(Console().m_hWnd, Console().m_eqPanel.m_hWnd);
    const CRect panelWanted(7, 11, 1204 - 225, 244);
    EXPECT_TRUE(EqualRect(&panel, &panelWanted));
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      const int x = c % 2 == 0 ? 1000 : 1157;
      const int y = c < 2 ? 250 : c < 4 ? 320 : 410;
      const CRect tab(x - 2, y + 10, x + 40, y + 52);
      EXPECT_TRUE(EqualRect(&Console().m_tabRect[c], &tab)) << "tab " << c;
    }
  }

  DialogTemplate template_{IDD_MAIN};
};

}  // namespace

TEST_F(ConsoleLayoutTest, EveryControlLandsWhereTheLayoutPutsIt) {
  ASSERT_TRUE(template_.Valid());
  StartConsole();
  const Units units = UnitsOf(Console().m_hWnd);
  std::map<int, CRect> expected = ExpectedOnScreen(template_, units);
  expected.erase(kNoId);  // the hidden picture has no id of its own
  ExpectControlsAt(expected);
  ExpectPanelAndTabs();
}

TEST_F(ConsoleLayoutTest, WithLargerDialogUnitsTheControlsLandOnTheSamePixelsOfThePicture) {
  ASSERT_TRUE(template_.Valid());
  StartConsoleWithFontSize(static_cast<WORD>(template_.PointSize() * 2));
  const Units units = UnitsOf(Console().m_hWnd);
  // The dialog manager rounds a control's position and size each to pixels, so an edge may lie
  // a pixel off its dialog unit. With more than 8 pixels to 4 units across and 16 to 8 down
  // that pixel is less than half a unit, and the rescaling finds every edge's unit again.
  ASSERT_GT(units.x, 8) << "the larger font gives " << units.x << " x " << units.y;
  ASSERT_GT(units.y, 16) << "the larger font gives " << units.x << " x " << units.y;
  ExpectControlsAt(ExpectedOnPicture(template_));
  ExpectPanelAndTabs();
  RECT client;
  GetClientRect(Console().m_hWnd, &client);
  EXPECT_EQ(client.right, 1204);
  EXPECT_EQ(client.bottom, 700);
}
