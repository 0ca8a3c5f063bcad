// Where every control of the main dialog lands: its template rectangle, brought onto the design
// grid that the background picture was drawn on (4 horizontal dialog units are 6 pixels, 8
// vertical ones 13), then placed by the design's rules. Computed here from the template itself,
// on the test display's own dialog units and on larger ones, where the controls must land on the
// same pixels of the picture. The rules take the image buttons' sizes from their pictures, and a
// few controls are also held to pixels worked out by hand from the template's dialog units and
// the design's offsets, so that an offset written wrongly both here and in the layout still fails.
#include <map>
#include <set>
#include <vector>

#include "app/main_dialog/control_ids.h"
#include "base/unique_gdi.h"
#include "res/resource.h"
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

// The size of one of the program's pictures: each image button is exactly as large as its own.
CSize PictureSize(int id) {
  const UniqueBitmap bitmap(static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  BITMAP info{};
  if (bitmap.Valid()) GetObjectW(bitmap.Get(), sizeof info, &info);
  return CSize(info.bmWidth, info.bmHeight);
}

// The six channel tabs where the design puts them, beside the car picture.
const CRect kTabs[CHANNEL_COUNT] = {{998, 260, 1040, 302}, {1155, 260, 1197, 302}, {998, 330, 1040, 372},
                                    {1155, 330, 1197, 372}, {998, 420, 1040, 462}, {1155, 420, 1197, 462}};

CRect Moved(CRect r, int dx, int dy) {
  r.OffsetRect(dx, dy);
  return r;
}
CRect WithSize(int left, int top, CSize size) { return CRect(left, top, left + size.cx, top + size.cy); }
// A rectangle with the given vertical extent and its own horizontal one moved by dx.
CRect OnRows(const CRect& own, int dx, const CRect& rows) {
  return CRect(own.left + dx, rows.top, own.right + dx, rows.bottom);
}

// The design's rules, from where each control stands once rescaled.
void LayOut(std::map<int, CRect>& r) {
  // EQ sliders: on slider 2000's rows moved 3 down, each under its band number's columns.
  const CRect sliderRows = Moved(r[IDC_EQ_SLIDER_0], 0, 3);
  for (int i = 0; i < EQ_BAND_COUNT; ++i) r[IDC_EQ_SLIDER_0 + i] = OnRows(r[g_idBandNo[i]], 0, sliderRows);
  // Faders: on fader 1249's rows moved 11 down, each 30 to the left of its own columns.
  const CRect faderRows = Moved(r[g_idFader[0]], 0, 11);
  for (int id : g_idFader) r[id] = OnRows(r[id], -30, faderRows);
  // Level edits: on level edit 1120's rows moved 10 down, each 5 right of its own columns (the
  // master's 15).
  const CRect levelRows = Moved(r[g_idLevel[0]], 0, 10);
  for (int i = 0; i < FADER_COUNT; ++i) {
    r[g_idLevel[i]] = OnRows(r[g_idLevel[i]], i < CHANNEL_COUNT ? 5 : 15, levelRows);
  }
  // Channel buttons from 25 left and 5 down of their own corner; the phase and output buttons
  // keep their tops and end where their channel button ends.
  const CSize channel = PictureSize(IDB_CHANNEL_REGION), phase = PictureSize(IDB_PHASE_REGION),
              output = PictureSize(IDB_OUTPUT_REGION);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const CRect button = WithSize(r[g_idChannel[c]].left - 25, r[g_idChannel[c]].top + 5, channel);
    r[g_idChannel[c]] = button;
    r[g_idPhase[c]] = WithSize(button.right - phase.cx, r[g_idPhase[c]].top, phase);
    r[g_idOutput[c]] = WithSize(button.right - output.cx, r[g_idOutput[c]].top, output);
  }
  // The other image buttons keep their corners; the link button's moves 10 to the left.
  r[IDC_OUTPUT_MASTER] = WithSize(r[IDC_OUTPUT_MASTER].left, r[IDC_OUTPUT_MASTER].top, output);
  const CSize eqButton = PictureSize(IDB_EQ_BUTTON_REGION);
  for (int id : {IDC_EQ_BYPASS, IDC_EQ_RESET}) r[id] = WithSize(r[id].left, r[id].top, eqButton);
  r[IDC_LINK] = WithSize(r[IDC_LINK].left - 10, r[IDC_LINK].top, PictureSize(IDB_LINK_REGION));
  r[IDC_CHECK_LINK] = WithSize(r[IDC_CHECK_LINK].left, r[IDC_CHECK_LINK].top, PictureSize(IDB_PROBE_REGION));
  // Delay edits over the car picture, 2 right of their tab and 10 above it, as wide as a band
  // frequency edit and 8 lower.
  const CRect freq = r[IDC_BAND_FREQ_0];
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    r[g_idDelay[c]] = WithSize(kTabs[c].left + 2, kTabs[c].top - 10, CSize(freq.Width(), freq.Height() - 8));
  }
}

// Controls on the picture as worked out by hand, from the template's dialog units through the
// grid and the design's offsets (of a slider only the left and top edges count: its size is its
// track picture's). They hold where the rescaling finds every edge's dialog unit again; on the
// display's own units the dialog manager's rounding of a size may leave an edge a pixel off.
const std::map<int, CRect>& Pinned() {
  static const std::map<int, CRect> pinned = {
      {IDC_EQ_SLIDER_0, {93, 361, 126, 484}},  {IDC_EQ_SLIDER_0 + 8, {666, 361, 701, 484}},
      {IDC_FADER_0, {26, 552, 48, 689}},       {IDC_FADER_MASTER, {1001, 552, 1028, 689}},
      {IDC_LEVEL_0, {107, 657, 140, 676}},     {IDC_LEVEL_MASTER, {1061, 657, 1094, 676}},
      {IDC_CHANNEL_0, {40, 509, 146, 541}},    {IDC_CHANNEL_5, {851, 509, 957, 541}},
      {IDC_PHASE_0, {89, 553, 146, 573}},      {IDC_PHASE_5, {900, 553, 957, 573}},
      {IDC_OUTPUT_0, {118, 596, 146, 616}},    {IDC_OUTPUT_MASTER, {1061, 596, 1089, 616}},
      {IDC_EQ_BYPASS, {6, 374, 71, 394}},      {IDC_EQ_RESET, {6, 423, 71, 443}},
      {IDC_LINK, {1097, 553, 1183, 574}},      {IDC_CHECK_LINK, {1116, 624, 1181, 645}},
      {IDC_DELAY_0, {1000, 250, 1033, 261}},   {IDC_BAND_FREQ_0, {93, 288, 126, 307}},
  };
  return pinned;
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
    const CRect panelWanted(7, 11, 979, 244);
    EXPECT_TRUE(EqualRect(&panel, &panelWanted));
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      EXPECT_TRUE(EqualRect(&Console().m_tabRect[c], &kTabs[c])) << "tab " << c;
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
  ExpectControlsAt(Pinned());
  ExpectPanelAndTabs();
  RECT client;
  GetClientRect(Console().m_hWnd, &client);
  EXPECT_EQ(client.right, 1204);
  EXPECT_EQ(client.bottom, 700);
}
