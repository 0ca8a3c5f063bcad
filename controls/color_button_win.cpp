/*
 * Paints an owner-drawn push button and changes its colours as the mouse comes and goes.
 * Construction tries to start GDI+ and sets the default gradient; PreSubclassWindow then switches
 * the window to the owner-drawn style that DrawItem relies on. Mouse moves and timer ticks compare
 * the cursor with m_hovered, flip it when they disagree and invalidate, and the next DrawItem
 * picks its colours from that flag. Hovering has no effect until SetHoverTracking turns it on.
 */
#include "controls/color_button.h"

#include <windowsx.h>

#include <objidl.h>
#include <gdiplus.h>

#include "framework/dc.h"
#include "framework/message_entries.h"

namespace {

// The button part and its states in the visual styles' button class.
constexpr int kPushButtonPart = 1;
constexpr int kStateNormal = 1;
constexpr int kStatePressed = 3;
constexpr int kStateDisabled = 4;

// A COLORREF holds red in its low byte, while GDI+ wants blue there, so the channels are repacked
// one by one: alpha 255 with RGB(0x3A, 0x93, 0xDB) gives 0xFF3A93DB.
uint32_t Argb(BYTE alpha, COLORREF color) {
  return (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(GetRValue(color)) << 16) |
         (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

}  // namespace

CColorButton::CColorButton() {
  Gdiplus::GdiplusStartupInput input;
  // If the start fails the flag stays 0: DrawItem then draws the classic frame without a gradient,
  // and the destructor skips the shutdown.
  if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) == Gdiplus::Ok) m_gdiplusStarted = 1;
  SetGradientColors(255, RGB(0x3A, 0x93, 0xDB), 255, RGB(0x3A, 0x93, 0xDB), 255, RGB(0x3C, 0x9D, 0x49));
}

CColorButton::~CColorButton() {
  if (m_gdiplusStarted) Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

// Stores the colours without invalidating, so a button already on screen shows them at its next
// paint.
void CColorButton::SetGradientColors(BYTE alpha1, COLORREF color1, BYTE alpha2, COLORREF color2, BYTE alpha3,
                                     COLORREF color3) {
  m_topColor = Argb(alpha1, color1);
  m_bottomColor = Argb(alpha2, color2);
  m_hoverBottomColor = Argb(alpha3, color3);
}

void CColorButton::PreSubclassWindow() {
  // The button type is a number in the low style bits, not a set of flags, so the old type is
  // cleared before the new one is added.
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  m_theme.Attach(::GetParent(m_hWnd));
  CButton::PreSubclassWindow();
}

void CColorButton::DrawItem(DRAWITEMSTRUCT* item) {
  if (item == nullptr) return;
  CDC dc(item->hDC);
  const CRect rect(item->rcItem);
  const UINT state = item->itemState;
  const bool pressed = (state & ODS_SELECTED) != 0;
  const bool disabled = (state & ODS_DISABLED) != 0;
  const bool hover = m_hovered && m_hoverTracking;

  CRect content = rect;
  content.DeflateRect(::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE));
  // The themed frame needs GDI+ as well; otherwise the classic frame is drawn and the content
  // stays the edge-deflated rectangle.
  if (m_theme.IsThemed() && m_gdiplusStarted) {
    const int themeState = pressed ? kStatePressed : disabled ? kStateDisabled : kStateNormal;
    m_theme.DrawBackground(dc, &rect, kPushButtonPart, themeState, nullptr);
    m_theme.GetContentRect(dc, kPushButtonPart, themeState, &rect, &content);
  } else {
    UINT flags = DFCS_BUTTONPUSH | DFCS_FLAT;
    if (pressed) {
      flags |= DFCS_PUSHED;
    } else if (disabled) {
      flags |= DFCS_INACTIVE;
    }
    CRect frame = rect;
    ::DrawFrameControl(dc, &frame, DFC_BUTTON, flags);
  }

  if (m_gdiplusStarted) {
    const Gdiplus::Color top(m_topColor);
    const Gdiplus::Color bottom(hover ? m_hoverBottomColor : m_bottomColor);
    const Gdiplus::Color disabledBk(255, GetRValue(m_disabledBkColor), GetGValue(m_disabledBkColor),
                                    GetBValue(m_disabledBkColor));
    // A press swaps the two ends, so the default hovered face, 0x3A93DB down to 0x3C9D49, runs
    // from 0x3C9D49 down to 0x3A93DB. Pressed takes precedence over disabled, as it does for the
    // frame.
    const Gdiplus::Color from = pressed ? bottom : top;
    const Gdiplus::Color to = pressed ? top : disabled ? disabledBk : bottom;
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    const Gdiplus::Rect face(content.left, content.top, content.Width(), content.Height());
    Gdiplus::LinearGradientBrush brush(face, from, to, 90.0f, FALSE);
    graphics.FillRectangle(&brush, face);
  }

  const std::wstring text = GetWindowText();
  if (!text.empty()) {
    CRect measured = content;
    dc.DrawText(text, &measured, DT_CALCRECT | DT_CENTER);
    // Centres the measured block by hand, because DT_VCENTER works only for single-line text. With
    // content.left 2, a content width of 100 and a text width of 40, the text starts at 2 + 30 =
    // 32.
    measured.OffsetRect(content.left + (content.Width() - measured.Width()) / 2 - measured.left,
                        content.top + (content.Height() - measured.Height()) / 2 - measured.top);
    CRect box;
    // Text larger than the content is cut to it and cannot run over the frame.
    box.IntersectRect(measured, content);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF color = disabled ? m_disabledTextColor : hover ? m_hoverTextColor : m_textColor;
    const COLORREF oldColor = dc.SetTextColor(color);
    dc.DrawText(text, &box, DT_CENTER);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
  }
}

bool CColorButton::CursorInside() const {
  const DWORD pos = ::GetMessagePos();
  // The signed macros matter: left of or above the primary monitor, screen coordinates are
  // negative, and LOWORD would turn -10 into 65526.
  CPoint point(GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
  ScreenToClient(&point);
  CRect client;
  GetClientRect(&client);
  return client.PtInRect(point);
}

const MessageMap& CColorButton::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                              On::MouseMove(&CColorButton::OnMouseMove),
                                                              On::Timer(&CColorButton::OnTimer),
                                                              On::LButtonDblClk(&CColorButton::OnLButtonDblClk),
                                                          });
  return map;
}

const MessageMap& CColorButton::GetMessageMap() const { return GetThisMessageMap(); }

void CColorButton::OnMouseMove(UINT, CPoint point) {
  if (m_hoverTracking) {
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point) != (m_hovered != FALSE)) {
      m_hovered = !m_hovered;
      Invalidate();
      // Once the cursor has left, moves normally stop arriving, so a timer has to notice the exit.
      SetTimer(m_hoverTimer, m_hoverInterval);
    }
  }
  Default();
}

void CColorButton::OnTimer(UINT_PTR) {
  if (m_hoverTracking && CursorInside() != (m_hovered != FALSE)) {
    m_hovered = !m_hovered;
    KillTimer(m_hoverTimer);
    Invalidate();
  }
  Default();
}

// Windows sends WM_LBUTTONDBLCLK in place of the second WM_LBUTTONDOWN, so a button-down is posted
// at the same client point, without key flags.
void CColorButton::OnLButtonDblClk(UINT, CPoint point) {
  // A double click counts as a second click.
  PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(point.x, point.y));
}
