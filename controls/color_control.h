// CColorControl: the colour schemes (normal, disabled, hover) of a standard control, with a
// solid brush for each background, and the state of hover tracking by a short window timer.
// A mix-in: the control classes put their framework control first and this second.
#pragma once

#include <windows.h>

#include "framework/gdi_objects.h"

class CColorControl {
 public:
  CColorControl();
  virtual ~CColorControl();
  CColorControl(const CColorControl&) = delete;
  CColorControl& operator=(const CColorControl&) = delete;

  void SetColors(COLORREF text, COLORREF background, COLORREF hoverText, COLORREF hoverBackground);
  void SetDisabledColors(COLORREF text, COLORREF background);
  void SetHoverTracking(BOOL on) { m_hoverTracking = on ? 1 : 0; }

  COLORREF GetTextColor() const { return m_textColor; }
  COLORREF GetBkColor() const { return m_bkColor; }
  COLORREF GetHoverTextColor() const { return m_hoverTextColor; }
  COLORREF GetHoverBkColor() const { return m_hoverBkColor; }
  COLORREF GetDisabledTextColor() const { return m_disabledTextColor; }
  COLORREF GetDisabledBkColor() const { return m_disabledBkColor; }
  BOOL IsHovered() const { return m_hovered; }

 protected:
  // The scheme for a control's state: sets the DC's text and background colours, returns the
  // scheme's brush.
  HBRUSH ApplyColors(HDC dc, bool disabled, bool hover);
  // After new colours: a control whose face shows them paints it again.
  virtual void OnColorsChanged() {}

  COLORREF m_textColor;
  COLORREF m_bkColor;
  COLORREF m_disabledTextColor;
  COLORREF m_disabledBkColor;
  COLORREF m_hoverTextColor;
  COLORREF m_hoverBkColor;
  UINT_PTR m_hoverTimer = 1;
  UINT m_hoverInterval = 10;
  BOOL m_hovered = FALSE;
  CBrush m_bkBrush;
  CBrush m_hoverBkBrush;
  CBrush m_disabledBkBrush;
  BYTE m_hoverTracking = 0;
};
