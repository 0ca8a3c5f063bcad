/*
 * Each control here replaces a few window messages through its own message map, whose parent is
 * the CWnd map, and leaves the rest to the base control. The button and the slider suppress
 * erasing and take over WM_PAINT; their setters store an id and ask for a repaint if the window
 * exists.
 */
#include "controls/minor_controls.h"

#include "framework/dc.h"
#include "framework/gdi_objects.h"
#include "framework/message_entries.h"

// CIntEdit.

const MessageMap& CIntEdit::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                              On::Char(&CIntEdit::OnChar),
                                                          });
  return map;
}

const MessageMap& CIntEdit::GetMessageMap() const { return GetThisMessageMap(); }

// Returns without calling Default(), so the edit's own handling never gets the character.
void CIntEdit::OnChar(UINT, UINT, UINT) {}

// Mbutton.

void Mbutton::SetImageId(int id) {
  m_imageId = id;
  if (m_hWnd != nullptr) Invalidate(TRUE);
}

const MessageMap& Mbutton::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                              On::EraseBkgnd(&Mbutton::OnEraseBkgnd),
                                                              On::Paint(&Mbutton::OnPaint),
                                                          });
  return map;
}

const MessageMap& Mbutton::GetMessageMap() const { return GetThisMessageMap(); }

// TRUE tells Windows that the background is done, so the pixels already there stay.
BOOL Mbutton::OnEraseBkgnd(CDC*) { return TRUE; }

// Marks the client area as painted. Without it the update region would stay and Windows would keep
// sending WM_PAINT.
void Mbutton::OnPaint() { ValidateRect(nullptr); }

// Mslider.

void Mslider::SetThumbBitmap(int bitmapId) {
  m_thumbBitmapId = bitmapId;
  if (m_hWnd != nullptr) Invalidate(TRUE);
}

const MessageMap& Mslider::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                              On::EraseBkgnd(&Mslider::OnEraseBkgnd),
                                                              On::Paint(&Mslider::OnPaint),
                                                          });
  return map;
}

const MessageMap& Mslider::GetMessageMap() const { return GetThisMessageMap(); }

BOOL Mslider::OnEraseBkgnd(CDC*) { return TRUE; }

void Mslider::OnPaint() {
  // Constructed before anything can fail: it validates the update region, so the early return
  // below doesn't cause endless WM_PAINT messages.
  CPaintDC dc(this);
  CRect thumb;
  GetThumbRect(&thumb);
  CBitmap picture;
  CDC source;
  if (!picture.LoadBitmap(static_cast<UINT>(m_thumbBitmapId)) || !source.CreateCompatibleDC(&dc)) return;
  // Declared last, so it is destroyed first and the picture leaves the DC before either of them is
  // deleted.
  SelectionScope selected(source, picture);
  dc.SetStretchBltMode(HALFTONE);
  // The picture is drawn a little larger than the thumb, over its shadow.
  dc.BitBlt(thumb.left - 3, thumb.top - 5, thumb.Width() + 10, thumb.Height() + 10, &source, 0, 0, SRCCOPY);
}
