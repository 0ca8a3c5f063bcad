// CColorButton: an owner-drawn push button with a vertical GDI+ gradient face, a themed frame
// where visual styles are in use (else the classic flat frame), and hover colours.
#pragma once

#include <windows.h>

#include <cstdint>

#include "controls/color_control.h"
#include "controls/theme.h"
#include "framework/controls.h"
#include "framework/geometry.h"

class CColorButton : public CButton, public CColorControl {
 public:
  CColorButton();
  ~CColorButton() override;

  // Each (alpha, COLORREF) pair is one gradient colour: the top, the bottom, and the bottom
  // while hovered.
  void SetGradientColors(BYTE alpha1, COLORREF color1, BYTE alpha2, COLORREF color2, BYTE alpha3,
                         COLORREF color3);
  // GDI+ started for this button (the face is then drawn).
  bool GdiplusStarted() const { return m_gdiplusStarted != 0; }
  const CUxTheme& Theme() const { return m_theme; }

  void PreSubclassWindow() override;
  void DrawItem(DRAWITEMSTRUCT* item) override;

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 protected:
  void OnMouseMove(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  void OnLButtonDblClk(UINT flags, CPoint point);

 private:
  bool CursorInside() const;

  CUxTheme m_theme;
  ULONG_PTR m_gdiplusToken = 0;
  BYTE m_gdiplusStarted = 0;
  // 0xAARRGGBB.
  uint32_t m_topColor = 0;
  uint32_t m_bottomColor = 0;
  uint32_t m_hoverBottomColor = 0;
};
