/*
 * Painting goes into a bitmap compatible with the target, and the destructor copies the finished
 * rectangle back, so the object's lifetime brackets one round of painting and the target has to
 * outlive it. For a raster printer, or when the DC or bitmap can't be made, the object borrows the
 * target's handle instead and no copy back takes place.
 */
#include "controls/memdc.h"

#include <cassert>

CbMemDC::CbMemDC(CDC* target, const RECT* rect, BOOL copy) : m_target(target) {
  assert(target != nullptr);
  if (rect != nullptr) {
    m_rect = *rect;
  } else {
    target->GetClipBox(&m_rect);
  }
  const bool printing = target->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
  if (!printing && CreateCompatibleDC(target)) {
    CRect device = m_rect;
    target->LPtoDP(&device);
    if (m_bitmap.CreateCompatibleBitmap(target, device.Width(), device.Height())) {
      m_oldBitmap = SelectObject(&m_bitmap);
      SetMapMode(target->GetMapMode());
      SetWindowExt(target->GetWindowExt());
      SetViewportExt(target->GetViewportExt());
      // Puts the rectangle's corner on the bitmap's first pixel: in MM_TEXT with a rectangle
      // starting at 40,30, drawing at 45,32 lands on pixel 5,2.
      SetWindowOrg(m_rect.left, m_rect.top);
      m_offScreen = true;
    } else {
      DeleteDC();
    }
  }
  if (!m_offScreen) {
    // Straight into the target: its DC is borrowed, never deleted.
    m_hDC = target->m_hDC;
    m_owned = false;
    return;
  }
  if (copy) {
    BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), target, m_rect.left, m_rect.top, SRCCOPY);
  } else {
    FillSolidRect(m_rect, target->GetBkColor());
  }
}

CbMemDC::~CbMemDC() {
  if (!m_offScreen) {
    Detach();
    return;
  }
  m_target->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                   SRCCOPY);
  SelectObject(m_oldBitmap);
  // The DC itself is deleted by CDC, after the bitmap member (no longer selected) goes.
}
