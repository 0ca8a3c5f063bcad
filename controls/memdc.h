// CbMemDC: an off-screen copy of a target DC's rectangle that is drawn into in the target's own
// coordinates and copied back to the target when it goes away, so painting does not flicker.
// A printing target is drawn into directly.
#pragma once

#include <windows.h>

#include "framework/dc.h"
#include "framework/gdi_objects.h"
#include "framework/geometry.h"

class CbMemDC : public CDC {
 public:
  // The rectangle is the target's clip box when none is given. With copy set, the target's
  // pixels are copied in first; otherwise the rectangle starts in the target's background colour.
  explicit CbMemDC(CDC* target, const RECT* rect = nullptr, BOOL copy = FALSE);
  ~CbMemDC();
  CbMemDC(const CbMemDC&) = delete;
  CbMemDC& operator=(const CbMemDC&) = delete;

  // False when drawing goes straight to a printing target, or the off-screen copy could not
  // be made (then it draws to the target directly, too).
  bool IsOffScreen() const { return m_offScreen; }
  const CRect& GetRect() const { return m_rect; }

 private:
  CBitmap m_bitmap;
  HGDIOBJ m_oldBitmap = nullptr;
  CDC* m_target = nullptr;
  CRect m_rect;
  bool m_offScreen = false;
};
