/*
 * Gives an edit, a static and a combo box their colours by answering the WM_CTLCOLOR messages with
 * a scheme from ApplyColors. In the edit and the combo box, a mouse move sets m_hovered, repaints
 * and starts a timer; the ticks poll the cursor and undo the state once it is outside. The static
 * has no hover handling and keeps its normal colours.
 */
#include "controls/color_controls.h"

#include <windowsx.h>

#include "framework/dc.h"
#include "framework/message_entries.h"

namespace {

// Whether the cursor, where it was when the message being handled was posted, lies inside the
// window's client area.
bool MessageCursorInside(const CWnd& wnd) {
  const DWORD pos = ::GetMessagePos();
  // The signed macros keep negative screen coordinates intact on monitors left of or above the
  // primary one.
  CPoint point(GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
  wnd.ScreenToClient(&point);
  CRect client;
  wnd.GetClientRect(&client);
  return ::PtInRect(&client, point) != FALSE;
}

}  // namespace

// Edit.

CColorEdit::CColorEdit() = default;

CColorEdit::~CColorEdit() = default;

HBRUSH CColorEdit::CurrentColors(HDC dc) {
  // Both flags are needed, so turning tracking off shows the normal colours at the next paint even
  // while m_hovered is still set.
  return ApplyColors(dc, !IsWindowEnabled(), m_hovered && m_hoverTracking);
}

BOOL CColorEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A disabled or read-only edit sends WM_CTLCOLORSTATIC instead of WM_CTLCOLOREDIT, so both must
  // be answered here.
  if (message != WM_CTLCOLOREDIT && message != WM_CTLCOLORSTATIC) {
    return CEdit::OnChildNotify(message, wParam, lParam, result);
  }
  HBRUSH brush = CurrentColors(reinterpret_cast<HDC>(wParam));
  // The brush travels back as the message's result, and TRUE marks the message as handled.
  if (result != nullptr) *result = reinterpret_cast<LRESULT>(brush);
  return TRUE;
}

const MessageMap& CColorEdit::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                              On::MouseMove(&CColorEdit::OnMouseMove),
                                                              On::Timer(&CColorEdit::OnTimer),
                                                              On::EraseBkgnd(&CColorEdit::OnEraseBkgnd),
                                                              On::Message(WM_SETTEXT, &CColorEdit::OnSetText),
                                                          });
  return map;
}

// Fills the whole client area with the brush of the current state; TRUE tells Windows that nothing
// is left to erase.
BOOL CColorEdit::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  ::FillRect(dc->GetSafeHdc(), &client, CurrentColors(dc->GetSafeHdc()));
  return TRUE;
}

LRESULT CColorEdit::StoreText(WPARAM, LPARAM) { return Default(); }

LRESULT CColorEdit::OnSetText(WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  // The comparison must come before StoreText, after which the window would already hold the new
  // text. A null pointer counts as empty text, and setting the same text again causes no extra
  // redraw.
  const bool changed = GetWindowText() != (text != nullptr ? text : L"");
  const LRESULT result = StoreText(wParam, lParam);
  // A simple static paints only behind the new text, at once: the end of a longer one before
  // would stay beside it.
  if (changed) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return result;
}

void CColorEdit::OnColorsChanged() {
  // Colours may be set before the window exists, hence the check. Without RDW_UPDATENOW the
  // repaint waits for the next WM_PAINT, so several changes in a row can share one.
  if (IsWindow()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

const MessageMap& CColorEdit::GetMessageMap() const { return GetThisMessageMap(); }

void CColorEdit::OnMouseMove(UINT, CPoint) {
  // Only the first move of a hover gets in; later ones neither repaint nor restart the timer.
  if (!m_hovered && m_hoverTracking) {
    m_hovered = TRUE;
    Invalidate();
    SetTimer(m_hoverTimer, m_hoverInterval);
  }
  Default();
}

void CColorEdit::OnTimer(UINT_PTR) {
  // Tracking is not checked here, so a hover that began before it was turned off still ends and
  // its timer is still killed.
  if (!MessageCursorInside(*this)) {
    m_hovered = FALSE;
    KillTimer(m_hoverTimer);
    Invalidate();
  }
  Default();
}

// Static.

CColorStatic::CColorStatic() = default;

CColorStatic::~CColorStatic() = default;

const MessageMap& CColorStatic::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                              On::ReflectCtlColor(&CColorStatic::CtlColor),
                                                          });
  return map;
}

const MessageMap& CColorStatic::GetMessageMap() const { return GetThisMessageMap(); }

// Passes false for both states, so disabled and hover colours are not used, whatever
// SetDisabledColors or SetHoverTracking has set.
HBRUSH CColorStatic::CtlColor(CDC* dc, UINT) { return ApplyColors(dc->GetSafeHdc(), false, false); }

// Combo box.

CColorComboBox::CColorComboBox() = default;

CColorComboBox::~CColorComboBox() = default;

BOOL CColorComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_CTLCOLOREDIT) return CComboBox::OnChildNotify(message, wParam, lParam, result);
  // The hover colours depend on m_hovered alone: SetHoverTracking has no effect on the combo box,
  // and a disabled one gets no scheme of its own.
  HBRUSH brush = ApplyColors(reinterpret_cast<HDC>(wParam), false, m_hovered != FALSE);
  if (result != nullptr) *result = reinterpret_cast<LRESULT>(brush);
  return TRUE;
}

const MessageMap& CColorComboBox::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                              On::MouseMove(&CColorComboBox::OnMouseMove),
                                                              On::Timer(&CColorComboBox::OnTimer),
                                                              On::CtlColor(&CColorComboBox::OnCtlColor),
                                                          });
  return map;
}

const MessageMap& CColorComboBox::GetMessageMap() const { return GetThisMessageMap(); }

void CColorComboBox::OnMouseMove(UINT, CPoint) {
  if (!m_hovered) {
    m_hovered = TRUE;
    Invalidate();
    SetTimer(m_hoverTimer, m_hoverInterval);
  }
  Default();
}

void CColorComboBox::OnTimer(UINT_PTR) {
  // While the cursor stays inside, the ticks leave the state alone and the timer keeps running.
  if (!MessageCursorInside(*this)) {
    m_hovered = FALSE;
    KillTimer(m_hoverTimer);
    Invalidate();
  }
  Default();
}

HBRUSH CColorComboBox::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // These come from the combo's own child windows, while OnChildNotify answers the message
  // reflected from the parent. Other control types keep the framework's default colours.
  if (ctlColor == CTLCOLOR_MSGBOX || ctlColor == CTLCOLOR_EDIT || ctlColor == CTLCOLOR_LISTBOX) {
    return ApplyColors(dc->GetSafeHdc(), false, m_hovered != FALSE);
  }
  return CWnd::OnCtlColor(dc, wnd, ctlColor);
}
