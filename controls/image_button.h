// CImageButton: an owner-drawn push button painted from four state pictures (checked or not,
// up or down) through a mask over its piece of the parent's background picture, with its
// window cut to the shape of a bitmap. The only state it keeps is m_checked, which its owner
// writes directly (then invalidates the button).
#pragma once

#include <windows.h>

#include "framework/controls.h"
#include "framework/gdi_objects.h"
#include "framework/geometry.h"

// The region of a bitmap's pixels that are not transparent: a pixel is transparent when each of
// its red, green and blue values lies in [transparent, transparent + tolerance] (per channel,
// capped at 255). An empty region when every pixel is transparent; no region (null handle) when
// the bitmap is null or cannot be read.
CRgn CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent, COLORREF tolerance);

class CImageButton : public CButton {
 public:
  CImageButton();
  ~CImageButton() override;

  // Which pair of state pictures is shown (1 checked, 0 unchecked).
  int m_checked = 0;
  // The pressed look of the last paint.
  int m_down = 0;

  // The parent's background picture and the button's rectangle in the parent's client
  // coordinates, whose top-left is where the button's area lies in the picture.
  BOOL SetBackgroundBitmap(UINT bitmapId, int left, int top, int right, int bottom);
  // The window's shape: the bitmap's non-white pixels. With apply set it becomes the window
  // region at once; otherwise only the choice is stored.
  void SetRegionBitmap(UINT bitmapId, BOOL apply);
  // The mask: black where the state picture replaces the background.
  BOOL SetMaskBitmap(UINT bitmapId, BOOL use);
  // FALSE when any of the four pictures did not load.
  BOOL SetStateBitmaps(UINT checkedUpId, UINT uncheckedUpId, UINT checkedDownId, UINT uncheckedDownId);

  void PreSubclassWindow() override;
  void DrawItem(DRAWITEMSTRUCT* item) override;

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 private:
  CBitmap m_mask;
  CBitmap m_background;
  CBitmap m_checkedUp;
  CBitmap m_checkedDown;
  CBitmap m_uncheckedUp;
  CBitmap m_uncheckedDown;
  BYTE m_useMask = 0;
  BYTE m_useRegion = 0;
  BYTE m_hasBackground = 0;
  CRect m_bgRect;
};
