/*
 * Keeps three background brushes in step with their colours and hands out one scheme for each
 * paint. The setters replace colours and brushes first and call OnColorsChanged last, so an
 * override that repaints already finds the new scheme.
 */
#include "controls/color_control.h"

// System colours are read once here; a later change of the Windows colours is not followed.
CColorControl::CColorControl()
    : m_textColor(RGB(255, 255, 255)),
      m_bkColor(::GetSysColor(COLOR_BTNFACE)),
      m_disabledTextColor(::GetSysColor(COLOR_GRAYTEXT)),
      m_disabledBkColor(::GetSysColor(COLOR_BTNFACE)),
      m_hoverTextColor(RGB(0, 0, 0)),
      m_hoverBkColor(::GetSysColor(COLOR_BTNFACE)) {
  m_bkBrush.CreateSolidBrush(m_bkColor);
  m_hoverBkBrush.CreateSolidBrush(m_hoverBkColor);
  m_disabledBkBrush.CreateSolidBrush(m_disabledBkColor);
}

CColorControl::~CColorControl() = default;

void CColorControl::SetColors(COLORREF text, COLORREF background, COLORREF hoverText, COLORREF hoverBackground) {
  m_textColor = text;
  m_bkColor = background;
  m_hoverTextColor = hoverText;
  m_hoverBkColor = hoverBackground;
  m_bkBrush.CreateSolidBrush(background);  // replaces (and deletes) the old brush
  m_hoverBkBrush.CreateSolidBrush(hoverBackground);
  OnColorsChanged();
}

void CColorControl::SetDisabledColors(COLORREF text, COLORREF background) {
  m_disabledTextColor = text;
  m_disabledBkColor = background;
  m_disabledBkBrush.CreateSolidBrush(background);
  OnColorsChanged();
}

// Disabled takes precedence over hover. The brush stays owned by this object and is replaced by
// the next setter call for that scheme, so callers must not delete or keep it.
HBRUSH CColorControl::ApplyColors(HDC dc, bool disabled, bool hover) {
  if (disabled) {
    ::SetTextColor(dc, m_disabledTextColor);
    ::SetBkColor(dc, m_disabledBkColor);
    return m_disabledBkBrush.GetHandle();
  }
  if (hover) {
    ::SetTextColor(dc, m_hoverTextColor);
    ::SetBkColor(dc, m_hoverBkColor);
    return m_hoverBkBrush.GetHandle();
  }
  ::SetTextColor(dc, m_textColor);
  ::SetBkColor(dc, m_bkColor);
  return m_bkBrush.GetHandle();
}
