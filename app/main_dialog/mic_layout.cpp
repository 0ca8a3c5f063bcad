// Placing the main dialog's controls on the places its background picture was drawn for, and
// painting the background, the channel tabs and the controls' colours.
#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/main_dialog/mic.h"
#include "framework/dc.h"
#include "res/resource.h"

namespace {

// The design grid the background picture was drawn on: 4 horizontal dialog units are 6
// pixels, 8 vertical ones 13.
constexpr int GRID_X_PIXELS = 6;
constexpr int GRID_Y_PIXELS = 13;

constexpr int EQ_SLIDER_DROP = 3;
constexpr int FADER_DROP = 11;
constexpr int FADER_SHIFT_LEFT = 30;
constexpr int LEVEL_DROP = 10;
constexpr int LEVEL_SHIFT_RIGHT = 5;
constexpr int MASTER_LEVEL_SHIFT_RIGHT = 15;

// Image buttons take exactly the size of their pictures.
constexpr SIZE CHANNEL_BUTTON_SIZE{106, 32};
constexpr int CHANNEL_BUTTON_SHIFT_LEFT = 25;
constexpr int CHANNEL_BUTTON_DROP = 5;
constexpr SIZE PHASE_BUTTON_SIZE{57, 20};
constexpr SIZE OUTPUT_BUTTON_SIZE{28, 20};
constexpr SIZE EQ_BUTTON_SIZE{65, 20};
constexpr SIZE LINK_BUTTON_SIZE{86, 21};
constexpr int LINK_BUTTON_SHIFT_LEFT = 10;
constexpr SIZE PROBE_BUTTON_SIZE{65, 21};

// The delay edits sit over the car picture; each channel's tab lies just below its edit.
constexpr int DELAY_X[CHANNEL_COUNT] = {1000, 1157, 1000, 1157, 1000, 1157};
// Even channels lie in the left column and odd ones in the right, one row to a pair: channel 3 has
// its delay edit at (1157, 320).
constexpr int DELAY_Y[CHANNEL_COUNT] = {250, 250, 320, 320, 410, 410};
constexpr int TAB_SIZE = 42;
constexpr int DELAY_EDIT_HEIGHT_LESS = 8;

// The dark colours of the value edits and the crossover controls (COLORREF).
constexpr COLORREF DARK_TEXT = 0xC8C8C8;
constexpr COLORREF DARK_BACK = 0x343534;
// COLORREF keeps blue in its high byte, so this is pure blue, not red.
constexpr COLORREF MARKED_BAND_TEXT = 0xFF0000;

CRect WithSize(int left, int top, SIZE size) {
  return CRect(left, top, left + size.cx, top + size.cy);
}

}  // namespace

// Lays the controls out on a size message that comes while m_layoutPending is set, then clears it.
// Scaling and shifting start from the present places, so a second pass would move the controls
// again.
void CMic::OnSize(UINT, int, int) {
  Default();
  if (m_layoutPending == 0) return;
  for (int i = 0; i < EQ_BAND_COUNT; ++i) ScaleControl(g_idBandNo[i]);
  // The first slider alone is scaled: LayoutControls takes its vertical extent for all the sliders
  // and their left and right edges from the number labels.
  ScaleControl(IDC_EQ_SLIDER_0);
  for (int id : g_idChannel) ScaleControl(id);
  for (int id : g_idPhase) ScaleControl(id);
  for (int id : g_idFader) ScaleControl(id);
  for (int id : g_idLevel) ScaleControl(id);
  for (int id : g_idOutput) ScaleControl(id);
  for (int id : {IDC_EQ_BYPASS, IDC_EQ_RESET, IDC_LINK, IDC_CHECK_LINK, IDC_STATUS}) {
    ScaleControl(id);
  }
  for (int i = 0; i < EQ_BAND_COUNT; ++i) {
    ScaleControl(g_idFreq[i]);
    ScaleControl(g_idQ[i]);
    ScaleControl(g_idGain[i]);
  }
  for (int id : g_idXoverFreq) ScaleControl(id);
  for (int id : {IDC_XOVER_LP_FAMILY, IDC_XOVER_HP_FAMILY, IDC_DELAY_UNIT, IDC_XOVER_HP_SLOPE,
                 IDC_XOVER_LP_SLOPE}) {
    ScaleControl(id);
  }
  LayoutControls();
  m_layoutPending = 0;
}

void CMic::ScaleControl(int id) {
  CWnd* control = GetDlgItem(id);
  if (control == nullptr || !control->IsWindow()) return;
  CRect r;
  control->GetWindowRect(&r);
  // MoveWindow on a child wants the parent's client coordinates, while GetWindowRect gives the
  // screen's.
  ScreenToClient(&r);
  // Through whole dialog units, so that a screen with the grid's own units moves nothing.
  auto x = [this](int v) { return ::MulDiv(::MulDiv(v, 4, m_dlgUnitX), GRID_X_PIXELS, 4); };
  // MulDiv rounds to the nearest whole number. On a screen with 16 pixels to 8 vertical units, y =
  // 160 becomes 80 units and then 130 grid pixels. m_dlgUnitX and m_dlgUnitY are the divisors, so
  // they must be set before this runs.
  auto y = [this](int v) { return ::MulDiv(::MulDiv(v, 8, m_dlgUnitY), GRID_Y_PIXELS, 8); };
  control->MoveWindow(CRect(x(r.left), y(r.top), x(r.right), y(r.bottom)), TRUE);
}

// Expects places already scaled by ScaleControl and reads them back from the windows. The
// reference rectangle of a lane or row is taken before its loop, because the loop moves the very
// control it came from.
void CMic::LayoutControls() {
  auto move = [this](int id, const CRect& r) {
    if (CWnd* w = GetDlgItem(id)) w->MoveWindow(r, TRUE);
  };

  CRect lane = GetDlgItemRect(IDC_EQ_SLIDER_0);
  lane.OffsetRect(0, EQ_SLIDER_DROP);
  for (int i = 0; i < EQ_BAND_COUNT; ++i) {
    const CRect label = GetDlgItemRect(g_idBandNo[i]);
    move(g_idItemCtrl[i], CRect(label.left, lane.top, label.right, lane.bottom));
  }

  CRect faderLane = GetDlgItemRect(IDC_FADER_0);
  faderLane.OffsetRect(0, FADER_DROP);
  for (int id : g_idFader) {
    const CRect own = GetDlgItemRect(id);
    move(id, CRect(own.left - FADER_SHIFT_LEFT, faderLane.top, own.right - FADER_SHIFT_LEFT,
                   faderLane.bottom));
  }

  CRect levelRow = GetDlgItemRect(IDC_LEVEL_0);
  levelRow.OffsetRect(0, LEVEL_DROP);
  for (int i = 0; i < FADER_COUNT; ++i) {
    const CRect own = GetDlgItemRect(g_idLevel[i]);
    const int shift = i < CHANNEL_COUNT ? LEVEL_SHIFT_RIGHT : MASTER_LEVEL_SHIFT_RIGHT;
    move(g_idLevel[i], CRect(own.left + shift, levelRow.top, own.right + shift, levelRow.bottom));
  }

  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const CRect own = GetDlgItemRect(g_idChannel[c]);
    const CRect button = WithSize(own.left - CHANNEL_BUTTON_SHIFT_LEFT,
                                  own.top + CHANNEL_BUTTON_DROP, CHANNEL_BUTTON_SIZE);
    move(g_idChannel[c], button);
    const CRect phase = GetDlgItemRect(g_idPhase[c]);
    // Phase and output buttons line up with the channel button's right edge: a channel button from
    // 175 to 281 puts the 57-pixel phase button at 224 to 281.
    move(g_idPhase[c], WithSize(button.right - PHASE_BUTTON_SIZE.cx, phase.top, PHASE_BUTTON_SIZE));
    const CRect output = GetDlgItemRect(g_idOutput[c]);
    move(g_idOutput[c],
         WithSize(button.right - OUTPUT_BUTTON_SIZE.cx, output.top, OUTPUT_BUTTON_SIZE));
  }

  const CRect master = GetDlgItemRect(IDC_OUTPUT_MASTER);
  move(IDC_OUTPUT_MASTER, WithSize(master.left, master.top, OUTPUT_BUTTON_SIZE));
  for (int id : {IDC_EQ_BYPASS, IDC_EQ_RESET}) {
    const CRect own = GetDlgItemRect(id);
    move(id, WithSize(own.left, own.top, EQ_BUTTON_SIZE));
  }
  const CRect link = GetDlgItemRect(IDC_LINK);
  move(IDC_LINK, WithSize(link.left - LINK_BUTTON_SHIFT_LEFT, link.top, LINK_BUTTON_SIZE));
  const CRect probe = GetDlgItemRect(IDC_CHECK_LINK);
  move(IDC_CHECK_LINK, WithSize(probe.left, probe.top, PROBE_BUTTON_SIZE));

  // OnSize does not scale the delay edits: their corners are fixed in DELAY_X and DELAY_Y, and
  // their size comes from the first frequency edit, already scaled, less 8 pixels of height.
  const CRect freq = GetDlgItemRect(IDC_BAND_FREQ_0);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const int x = DELAY_X[c];
    const int y = DELAY_Y[c];
    // Channel 0, with its edit at (1000, 250), gets a tab from (998, 260) to (1040, 302). The tabs
    // are not windows: DrawChannelTabs paints into these rectangles and OnMouseMove tests the
    // pointer against them.
    m_tabRect[c] = CRect(x - 2, y + 10, x - 2 + TAB_SIZE, y + 10 + TAB_SIZE);
    move(g_idDelay[c],
         WithSize(x, y, SIZE{freq.Width(), freq.Height() - DELAY_EDIT_HEIGHT_LESS}));
  }
}

void CMic::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CBitmap background;
  if (background.LoadBitmap(IDB_BACKGROUND)) {
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    // Declared after memory and background, so it ends before them; a bitmap still selected into a
    // DC cannot be deleted.
    SelectionScope picked(memory, background);
    // BitBlt copies one to one and does not use this mode; it counts for the StretchBlt in
    // DrawChannelTabs, which draws on the same dc.
    dc.SetStretchBltMode(HALFTONE);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  }
  DrawChannelTabs(&dc);
}

void CMic::DrawChannelTabs(CDC* dc) {
  CBitmap highlighted;
  CBitmap normal;
  if (!highlighted.LoadBitmap(IDB_TAB_HIGHLIGHTED) || !normal.LoadBitmap(IDB_TAB_NORMAL)) return;
  CDC memory;
  memory.CreateCompatibleDC(dc);
  for (int i = 0; i < CHANNEL_COUNT; ++i) {
    // State 1 picks the normal picture; any other value, zero included, shows the tab highlighted.
    const CBitmap& picture = m_tabState[i] == 1 ? normal : highlighted;
    SelectionScope picked(memory, picture);
    const CSize size = picture.GetSize();
    const CRect& r = m_tabRect[i];
    dc->StretchBlt(r.left, r.top, r.Width(), r.Height(), &memory, 0, 0, size.cx, size.cy, SRCCOPY);
  }
}

// Reports the background as erased, so that no plain fill flashes up before OnPaint draws the
// picture.
BOOL CMic::OnEraseBkgnd(CDC*) { return TRUE; }

void CMic::CreateBoxBrushes() {
  // The bitmap stays a member because BackgroundUnder needs its size. If it fails to load, no
  // pattern brush is made and BackgroundUnder falls back to the null brush.
  if (m_boxBackground.LoadBitmap(IDB_BACKGROUND)) m_boxBrush.CreatePatternBrush(&m_boxBackground);
  m_darkFaceBrush.CreateSolidBrush(DARK_BACK);
}

HBRUSH CMic::BackgroundUnder(CDC* dc, CWnd* box) {
  if (m_boxBrush.GetHandle() == nullptr) return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  // The picture starts at the dialog's client origin, which lies up and left of the box's.
  POINT origin{0, 0};
  ::MapWindowPoints(box->m_hWnd, m_hWnd, &origin, 1);
  const CSize size = m_boxBackground.GetSize();
  const auto wrap = [](int v, int period) { return period > 0 ? ((v % period) + period) % period : 0; };
  // A C++ remainder keeps the sign of its dividend, so wrap adds the period and divides again. For
  // a box at x = 300 on a picture 1300 wide, -300 becomes 1000, and the box's first column shows
  // picture column 300.
  dc->SetBrushOrg(wrap(-origin.x, size.cx), wrap(-origin.y, size.cy));
  return m_boxBrush;
}

HBRUSH CMic::DarkFace() {
  // The whole box takes the text's ground: a face of another colour around the text would
  // stand as a patch of its own, and one as light as the text would eat a glyph's edge stroke.
  if (m_darkFaceBrush.GetHandle() == nullptr) return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  return m_darkFaceBrush.GetHandle();
}

HBRUSH CMic::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialogEx::OnCtlColor(dc, wnd, ctlColor);
  if (wnd == nullptr) return brush;
  const int id = wnd->GetDlgCtrlID();
  auto darkText = [dc]() {
    dc->SetBkMode(OPAQUE);
    dc->SetTextColor(DARK_TEXT);
    dc->SetBkColor(DARK_BACK);
  };
  switch (ctlColor) {
    case CTLCOLOR_EDIT:
      if ((id >= IDC_DELAY_2 && id <= IDC_DELAY_SPARE) || id == IDC_XOVER_HP_FREQ || id == IDC_XOVER_LP_FREQ) {
        darkText();
        return DarkFace();
      }
      if (id == IDC_XOVER_LP_FAMILY || id == IDC_XOVER_LP_SLOPE || id == IDC_XOVER_HP_FAMILY ||
          id == IDC_XOVER_HP_SLOPE || id == IDC_DELAY_UNIT) {
        // The combo paints its own field whole. The delay unit's is dark like the crossovers':
        // on white, the thin strokes of "毫秒" came out faint grey.
        darkText();
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
      }
      break;
    case CTLCOLOR_STATIC:
      if (const int band = FindCtrlIndex(id, g_idBandNo.data(), EQ_BAND_COUNT); band >= 0) {
        dc->SetBkMode(TRANSPARENT);
        // m_markedBand counts from 1, as HighlightBandNumber sets it. The other labels keep the
        // text colour they came with.
        if (band + 1 == m_markedBand) dc->SetTextColor(MARKED_BAND_TEXT);
        return BackgroundUnder(dc, wnd);
      }
      // A read-only edit asks for its colours with CTLCOLOR_STATIC, not CTLCOLOR_EDIT, which is
      // why value edits are matched here among the labels.
      if (FindCtrlIndex(id, g_idGain.data(), EQ_BAND_COUNT) >= 0 ||
          FindCtrlIndex(id, g_idQ.data(), EQ_BAND_COUNT) >= 0 ||
          FindCtrlIndex(id, g_idFreq.data(), EQ_BAND_COUNT) >= 0 ||
          FindCtrlIndex(id, g_idLevel.data(), FADER_COUNT) >= 0) {
        darkText();
        return DarkFace();
      }
      break;
    case CTLCOLOR_BTN:
      if (id >= IDC_MIX_2 && id <= IDC_MIX_1) {
        darkText();
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
      }
      break;
    default:
      break;
  }
  return brush;
}

void CMic::OnMouseMove(UINT, CPoint point) {
  for (const CRect& r : m_tabRect) {
    if (::PtInRect(&r, point)) {
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      break;
    }
  }
  Default();
}

BOOL CMic::OnSetCursor(CWnd* wnd, UINT, UINT) {
  const int id = wnd != nullptr ? wnd->GetDlgCtrlID() : 0;
  HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
  if ((id >= IDC_EQ_SLIDER_0 && id <= IDC_EQ_SLIDER_9) ||
      FindCtrlIndex(id, g_idFader.data(), FADER_COUNT) >= 0 ||
      FindCtrlIndex(id, g_idOutput.data(), FADER_COUNT) >= 0) {
    ::SetCursor(hand);
    return TRUE;
  }
  if (id == IDC_CHANNEL_0) {
    ::SetClassLongPtrW(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(hand));
    return TRUE;
  }
  ::SetClassLongPtrW(m_hWnd, GCLP_HCURSOR,
                     reinterpret_cast<LONG_PTR>(::LoadCursorW(nullptr, IDC_ARROW)));
  // The default handling takes the cursor from the window class, so the arrow has to be put there
  // first.
  return static_cast<BOOL>(Default());
}

// A result of zero is CDRF_DODEFAULT: the slider goes on to draw itself.
void CMic::OnNMCustomdrawSlider2000(NMHDR*, LRESULT* result) { *result = 0; }

void CMic::OnNMCustomdrawSlider2004(NMHDR*, LRESULT* result) { *result = 0; }

int CMic::FindCtrlIndex(int id, const int* table, unsigned count) {
  constexpr unsigned kLongestTable = 12;
  // A longer table is answered as not found without being read; callers test for an index of 0 or
  // more. As count is unsigned, a negative one arrives as a huge number and is refused too.
  if (count > kLongestTable) return -1;
  return IndexOfId(table, count, id);
}
