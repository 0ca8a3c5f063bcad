/*
 * Puts the band model into a child window: mouse messages become presses and drag steps, and timer
 * messages become frames. A frame is drawn on an off-screen surface, gets the invalid text on top
 * and is then copied to the window. Presses and changes go to the parent as messages whose
 * parameters are pointers into this object or the stack, so the parent has to read them before it
 * returns.
 */
#include "eqpanel/eq_panel_win.h"

#include "eqpanel/eqpanel_messages.h"
#include "framework/dc.h"
#include "framework/message_entries.h"
#include "framework/win_app.h"

namespace {

constexpr wchar_t kClassName[] = L"Vask_EQPanel";
constexpr int kFontPointsTenths = 200;
constexpr wchar_t kFontFace[] = L"宋体";
constexpr wchar_t kInvalidText[] = L"EQ无效";
constexpr int kInvalidTextX = 470;
constexpr int kInvalidTextY = 100;
constexpr COLORREF kInvalidTextColour = 0xB4B4B4;
constexpr int kLegendStrip = EQ_PLOT_BOTTOM;  // the timer's frames leave it on screen as it is

bool g_classRegistered = false;

}  // namespace

CEqPanel::CEqPanel() : m_painter(std::make_unique<EqPanelPainter>()) {}

CEqPanel::~CEqPanel() = default;

BOOL CEqPanel::Create(CWnd* parent, const RECT& rect) {
  if (!g_classRegistered) {
    WNDCLASSEXW wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = kClassName;
    if (!AfxRegisterClass(wc)) {
      ::OutputDebugStringA("Class Registration Failed\n");
      return FALSE;
    }
    // Set only after success, so a failed registration is tried again by the next Create.
    g_classRegistered = true;
  }
  // DrawInvalidText selects this font (200 tenths, 20 points), so it is made before the window can
  // get its first erase message.
  m_font.CreatePointFont(kFontPointsTenths, kFontFace);
  return CWnd::Create(kClassName, kClassName, WS_CHILD | WS_VISIBLE, rect, parent, 0);
}

int CEqPanel::SetBand(int index, int invalidWord, int typeFreq, int qGain, int channel) {
  // Without a bound flag, or with a value other than 1, the plain coding is used.
  const bool threeSlope = m_threeSlope != nullptr && m_threeSlope->load() == 1;
  return EqPanelModel::SetBand(index, invalidWord, typeFreq, qGain, channel, threeSlope);
}

bool CEqPanel::PrepareSurface(RECT& client) {
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return false;
  GetClientRect(&client);
  const int cw = client.right - client.left;
  const int ch = client.bottom - client.top;
  // The size is compared at each drawing, so a resize takes effect with the next frame and OnSize
  // needs no work of its own.
  if (m_surface.Valid() && m_surface.Width() == cw && m_surface.Height() == ch) {
    ::GdiFlush();  // GDI's text of the last frame is in the pixels before the library draws
    return true;
  }
  // The old surface goes first; a size that cannot be had leaves none, and
  // the next frame tries again.
  return m_surface.Create(cw, ch);
}

// Has to run after the painter and before the copy to the window, or the text would be painted
// over or miss the frame.
void CEqPanel::DrawInvalidText() {
  if (m_eqInvalid == 0) return;
  CDC dc(m_surface.Dc());
  SelectionScope font(dc, m_font);
  dc.SetTextColor(kInvalidTextColour);
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(kInvalidTextX, kInvalidTextY, kInvalidText);
}

void CEqPanel::Redraw() {
  RECT client;
  if (!PrepareSurface(client)) return;
  // The panel passes itself as the model. Press and Hovering test against handle positions that
  // date from the last drawing.
  m_painter->DrawFrame(*m_surface.Buffer(), LRect(client), *this, ::GetTickCount());
  DrawInvalidText();
  CClientDC dc(this);
  ::BitBlt(dc, 0, 0, m_surface.Width(), m_surface.Height() - kLegendStrip, m_surface.Dc(), 0, 0, SRCCOPY);
}

// The only path that copies the bottom 20 rows: with a client height of 300, Redraw copies 280.
void CEqPanel::DrawBackground() {
  RECT client;
  if (!PrepareSurface(client)) return;
  m_painter->DrawBackground(*m_surface.Buffer(), LRect(client));
  DrawInvalidText();
  CClientDC dc(this);
  ::BitBlt(dc, 0, 0, m_surface.Width(), m_surface.Height(), m_surface.Dc(), 0, 0, SRCCOPY);
}

const MessageMap& CEqPanel::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap(), {
      On::EraseBkgnd(&CEqPanel::OnEraseBkgnd),
      On::SetCursor(&CEqPanel::OnSetCursor),
      On::LButtonDblClk(&CEqPanel::OnLButtonDblClk),
      On::Timer(&CEqPanel::OnTimer),
      On::LButtonDown(&CEqPanel::OnLButtonDown),
      On::RButtonDown(&CEqPanel::OnRButtonDown),
      On::LButtonUp(&CEqPanel::OnLButtonUp),
      On::RButtonUp(&CEqPanel::OnRButtonUp),
      On::MouseMove(&CEqPanel::OnMouseMove),
      On::Size(&CEqPanel::OnSize),
  });
  return map;
}

const MessageMap& CEqPanel::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CEqPanel::OnEraseBkgnd(CDC*) {
  DrawBackground();
  // TRUE reports the background as erased, since DrawBackground has just covered the whole client
  // area.
  return TRUE;
}

// The window class has no cursor of its own, so the arrow is set here; OnMouseMove then switches
// to the hand over a handle.
BOOL CEqPanel::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  return static_cast<BOOL>(Default());
}

void CEqPanel::OnLButtonDblClk(UINT, CPoint) {}

// The timer id is not looked at, so each timer message draws a frame.
void CEqPanel::OnTimer(UINT_PTR) { Redraw(); }

void CEqPanel::OnSize(UINT, int, int) { Default(); }

void CEqPanel::Notify(UINT message, WPARAM wParam, LPARAM lParam) {
  // SendMessage returns only after the parent has handled the notice; without a parent the notice
  // is dropped.
  if (CWnd* parent = GetParent()) parent->SendMessage(message, wParam, lParam);
}

void CEqPanel::Press(EqButton button, CPoint point) {
  // With the capture, moves and the button release still arrive when the mouse leaves the window.
  SetCapture();
  const int hit = EqPanelModel::Press(button, EqPoint{point.x, point.y}, ::GetTickCount());
  if (hit >= 0) ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  // The parent gets the address of m_selected, which holds -1 after an empty click.
  Notify(hit >= 0 ? WM_EQPANEL_BANDSELECTED : WM_EQPANEL_EMPTYCLICK, reinterpret_cast<WPARAM>(&m_selected), 0);
}

void CEqPanel::OnLButtonDown(UINT, CPoint point) { Press(EqButton::Left, point); }

void CEqPanel::OnRButtonDown(UINT, CPoint point) { Press(EqButton::Right, point); }

void CEqPanel::OnLButtonUp(UINT, CPoint) {
  // Release clears both drag flags, so letting go of either button ends whichever drag is running.
  Release();
  ::ReleaseCapture();
}

void CEqPanel::OnRButtonUp(UINT, CPoint) {
  Release();
  ::ReleaseCapture();
}

void CEqPanel::OnMouseMove(UINT, CPoint point) {
  const EqPoint mouse{point.x, point.y};
  ::SetCursor(::LoadCursorW(nullptr, Hovering(mouse) ? IDC_HAND : IDC_ARROW));
  // The selection outlives the button release, so the drag flags decide whether a move edits
  // anything.
  if ((m_leftDrag == 0 && m_rightDrag == 0) || m_selected == -1) return;
  ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  RECT client;
  GetClientRect(&client);
  // A client 562 pixels wide leaves a plot of 562 - 36 - 6 = 520.
  const int plotWidth = client.right - client.left - EQ_PLOT_LEFT - EQ_PLOT_RIGHT;
  const int plotHeight = client.bottom - client.top - EQ_PLOT_TOP - EQ_PLOT_BOTTOM;
  // Starts zeroed because a step fills only some fields: the kind, and the Q of a left drag, reach
  // the parent as 0.
  EqPeqRecord record{};
  const int slot = DragStep(mouse, plotWidth, plotHeight, record);
  if (slot < 0) return;
  Notify(WM_EQPANEL_BANDCHANGED, reinterpret_cast<WPARAM>(&m_bands[slot]), reinterpret_cast<LPARAM>(&record));
}
