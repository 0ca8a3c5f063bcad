/*
 * Draws a slider from bitmaps and turns mouse drags into positions within its range. The loaders
 * fill the pictures, their masks and the sizes, and TravelAxis hands those sizes to the
 * slider_travel functions, which convert between pixels and positions. The position is the state
 * that counts: the thumb's pixel is worked out from it for each paint and each drag step. A press
 * captures the mouse and fixes the grab offset, moves go through DragTo to SetPosition, and the
 * parent hears of both moves and release by posted messages. Load the pictures once the window
 * exists, since the paint rectangle is taken from it then.
 */
#include "controls/bitmap_slider.h"

#include <cassert>
#include <cstdlib>

#include "controls/memdc.h"
#include "framework/dc.h"
#include "framework/message_entries.h"

namespace {

// Builds the monochrome mask of an image (white where the image has the transparent colour)
// and blackens those pixels of the image, so that the image can be OR-ed over a background
// that the mask has cut out.
bool MakeMask(CBitmap& image, CBitmap& mask, COLORREF transparent, int x, int y) {
  const CSize size = image.GetSize();
  CDC imageDc;
  CDC maskDc;
  if (!imageDc.CreateCompatibleDC(nullptr) || !maskDc.CreateCompatibleDC(nullptr)) return false;
  if (!mask.CreateBitmap(size.cx, size.cy, 1, 1, nullptr)) return false;
  SelectionScope imageSelected(imageDc, image);
  SelectionScope maskSelected(maskDc, mask);
  // The pixel can only be read now that the image is selected, and must be read before the blits
  // below blacken it.
  if (transparent == SKINSLIDER_COLOR_FROM_PIXEL) transparent = ::GetPixel(imageDc, x, y);
  const COLORREF oldBk = imageDc.SetBkColor(transparent);
  const COLORREF oldText = imageDc.GetTextColor();
  // Copying colour to monochrome turns pixels of the source's background colour white and the rest
  // black, which is why the transparent colour was set as background.
  maskDc.BitBlt(0, 0, size.cx, size.cy, &imageDc, 0, 0, SRCCOPY);
  imageDc.SetTextColor(RGB(255, 255, 255));
  imageDc.SetBkColor(RGB(0, 0, 0));
  // Here the mask is the monochrome source: its black becomes the white text colour and its white
  // the black background colour. The AND therefore keeps the picture's own pixels and blackens the
  // transparent ones.
  imageDc.BitBlt(0, 0, size.cx, size.cy, &maskDc, 0, 0, SRCAND);
  imageDc.SetBkColor(oldBk);
  imageDc.SetTextColor(oldText);
  return true;
}

// Loads a picture and, when activeId is not 0, its active twin of the same size, each with its
// mask when transparent. False when any of them fails; what did load is left to the caller.
bool LoadPictures(UINT id, UINT activeId, BOOL transparent, COLORREF transparentColor, int x, int y,
                  CBitmap& picture, CBitmap& mask, CBitmap& active, CBitmap& activeMask) {
  if (!picture.LoadBitmap(id)) return false;
  if (transparent && !MakeMask(picture, mask, transparentColor, x, y)) return false;
  if (activeId == 0) return true;
  if (!active.LoadBitmap(activeId)) return false;
  if (transparent && !MakeMask(active, activeMask, transparentColor, x, y)) return false;
  // Drawing uses the plain picture's width and height for the active one too, so the two must
  // match.
  assert(active.GetSize() == picture.GetSize());
  return true;
}

// Copies a piece of a bitmap; with a mask, the mask's white pixels leave the target unchanged.
void DrawBitmap(CDC& dc, int x, int y, int width, int height, const CBitmap& bitmap, const CBitmap* mask,
                int srcX, int srcY) {
  // An empty piece is normal: with the thumb centre at pixel 0, the active part of the track has
  // no width.
  if (width <= 0 || height <= 0) return;
  CDC source;
  if (!source.CreateCompatibleDC(&dc)) return;
  if (mask == nullptr || mask->GetSafeHandle() == nullptr) {
    SelectionScope selected(source, bitmap);
    dc.BitBlt(x, y, width, height, &source, srcX, srcY, SRCCOPY);
    return;
  }
  // A monochrome source takes the target's colours: black text, white background keep the
  // mask's white as white.
  const COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
  const COLORREF oldBk = dc.SetBkColor(RGB(255, 255, 255));
  {
    SelectionScope selected(source, *mask);
    // White in the mask keeps the target, black clears it to black, leaving a hole in the
    // picture's shape.
    dc.BitBlt(x, y, width, height, &source, srcX, srcY, SRCAND);
  }
  {
    SelectionScope selected(source, bitmap);
    // The OR fills the hole; the picture's blackened transparent pixels add nothing to the target.
    dc.BitBlt(x, y, width, height, &source, srcX, srcY, SRCPAINT);
  }
  dc.SetTextColor(oldText);
  dc.SetBkColor(oldBk);
}

}  // namespace

CBitmapSlider::CBitmapSlider() = default;

CBitmapSlider::~CBitmapSlider() = default;

// Redraws at most once, after both limits are set. Neither limit moves m_pos, so a position
// outside the new range stays until the next SetPosition clamps it.
void CBitmapSlider::SetValueRange(int minimum, int maximum, BOOL redraw) {
  SetValueMin(minimum, FALSE);
  SetValueMax(maximum, redraw);
}

void CBitmapSlider::SetValueMin(int minimum, BOOL redraw) {
  m_min = minimum;
  if (redraw && m_hWnd != nullptr) Invalidate();
}

void CBitmapSlider::SetValueMax(int maximum, BOOL redraw) {
  m_max = maximum;
  if (redraw && m_hWnd != nullptr) Invalidate();
}

void CBitmapSlider::SetPosition(int position) {
  m_pos = position;
  if (m_pos > m_max) m_pos = m_max;
  // Checked last, so the minimum wins if the limits are ever the wrong way round.
  if (m_pos < m_min) m_pos = m_min;
  if (m_hWnd != nullptr) Invalidate();
}

int CBitmapSlider::SetPageStep(int step) {
  const int previous = m_page;
  m_page = step;
  return previous;
}

void CBitmapSlider::SetVertical(BOOL vertical) { m_vertical = vertical; }

void CBitmapSlider::SetTrackMargins(int left, int top, int right, int bottom) {
  m_marginLeft = left;
  m_marginTop = top;
  m_marginRight = right;
  m_marginBottom = bottom;
}

void CBitmapSlider::ShowFocusRect(BOOL show, BOOL redraw) {
  m_focusWanted = show;
  if (redraw && m_hWnd != nullptr) Invalidate();
}

void CBitmapSlider::EnableSlider(BOOL enable) {
  m_enabled = enable;
  // OnLButtonUp ignores a disabled slider, so a drag in progress has to end here or the mouse
  // would stay captured. The parent gets no WM_SKINSLIDER_RELEASED for it.
  if (!m_enabled && m_dragging) {
    m_dragging = FALSE;
    ::ReleaseCapture();
  }
  if (m_hWnd != nullptr) Invalidate();
}

// Leaves m_trackW and m_trackH as they were, and TravelAxis goes on using them.
void CBitmapSlider::DeleteTrackBitmaps() {
  m_track.DeleteObject();
  m_trackMask.DeleteObject();
  m_activeTrackBitmap.DeleteObject();
  m_activeTrackMask.DeleteObject();
  m_trackLoaded = FALSE;
  m_activeTrack = FALSE;
}

void CBitmapSlider::DeleteThumbBitmaps() {
  m_thumb.DeleteObject();
  m_thumbMask.DeleteObject();
  m_activeThumbBitmap.DeleteObject();
  m_activeThumbMask.DeleteObject();
  // The saved background has the old thumb's size and DrawThumb creates one only when there is
  // none, so it must go with the thumb. The -1 below tells OnPaint that there is nothing to put
  // back.
  m_thumbBackground.DeleteObject();
  m_savedX = -1;
  m_savedY = -1;
  m_thumbLoaded = FALSE;
  m_activeThumb = FALSE;
}

BOOL CBitmapSlider::LoadTrackBitmaps(UINT trackId, UINT activeId, BOOL transparent, COLORREF transparentColor,
                                     int x, int y) {
  // Whatever happens below, the old pictures are gone; a failed load leaves no track at all
  // rather than a flag that promises one.
  DeleteTrackBitmaps();
  if (trackId == 0) return TRUE;
  if (!LoadPictures(trackId, activeId, transparent, transparentColor, x, y, m_track, m_trackMask,
                    m_activeTrackBitmap, m_activeTrackMask)) {
    // The failure may come after some pictures have loaded, for example the plain one but not the
    // active one; those are dropped as well.
    DeleteTrackBitmaps();
    return FALSE;
  }
  m_activeTrack = activeId != 0;
  const CSize size = m_track.GetSize();
  m_trackW = size.cx;
  m_trackH = size.cy;
  // OnPaint draws within m_rect, so it is refreshed once the window has taken the track's size.
  if (m_hWnd != nullptr) {
    SetWindowPos(nullptr, 0, 0, m_trackW, m_trackH, SWP_NOZORDER | SWP_NOMOVE);
    GetClientRect(&m_rect);
  }
  m_trackTransparent = transparent;
  m_trackLoaded = TRUE;
  return TRUE;
}

BOOL CBitmapSlider::LoadThumbBitmaps(UINT thumbId, UINT activeId, BOOL transparent, COLORREF transparentColor,
                                     int x, int y) {
  DeleteThumbBitmaps();
  if (thumbId == 0) return TRUE;
  if (!LoadPictures(thumbId, activeId, transparent, transparentColor, x, y, m_thumb, m_thumbMask,
                    m_activeThumbBitmap, m_activeThumbMask)) {
    DeleteThumbBitmaps();
    return FALSE;
  }
  m_activeThumb = activeId != 0;
  const CSize size = m_thumb.GetSize();
  m_thumbW = size.cx;
  m_thumbH = size.cy;
  // With no track picture the thumb travels over the whole client area. A track loaded later
  // replaces these sizes.
  if (!m_trackLoaded && m_hWnd != nullptr) {
    GetClientRect(&m_rect);
    m_trackW = m_rect.Width();
    m_trackH = m_rect.Height();
  }
  m_thumbTransparent = transparent;
  m_thumbLoaded = TRUE;
  return TRUE;
}

// Reduces the slider to its one direction of travel, so that painting, hit testing and dragging
// all work from the same length, margins and thumb size.
slider_travel::Axis CBitmapSlider::TravelAxis() const {
  if (m_vertical) return slider_travel::Axis{m_trackH, m_marginTop, m_marginBottom, m_thumbH};
  return slider_travel::Axis{m_trackW, m_marginLeft, m_marginRight, m_thumbW};
}

int CBitmapSlider::ThumbPixel() const { return slider_travel::PositionToPixel(TravelAxis(), m_min, m_max, m_pos); }

// Messages.

const MessageMap& CBitmapSlider::GetThisMessageMap() {
  // Built on the first call and shared by every slider.
  static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                              On::EraseBkgnd(&CBitmapSlider::OnEraseBkgnd),
                                                              On::Paint(&CBitmapSlider::OnPaint),
                                                              On::LButtonDown(&CBitmapSlider::OnLButtonDown),
                                                              On::MouseMove(&CBitmapSlider::OnMouseMove),
                                                              On::LButtonUp(&CBitmapSlider::OnLButtonUp),
                                                              On::GetDlgCode(&CBitmapSlider::OnGetDlgCode),
                                                              On::SetFocus(&CBitmapSlider::OnSetFocus),
                                                              On::KillFocus(&CBitmapSlider::OnKillFocus),
                                                              On::Destroy(&CBitmapSlider::OnDestroy),
                                                          });
  return map;
}

const MessageMap& CBitmapSlider::GetMessageMap() const { return GetThisMessageMap(); }

// Claims the background as erased, so the system does not fill it before OnPaint and cause
// flicker.
BOOL CBitmapSlider::OnEraseBkgnd(CDC*) { return TRUE; }

void CBitmapSlider::DrawTrack(CDC& dc, int pixel) {
  const CBitmap* mask = m_trackTransparent ? &m_trackMask : nullptr;
  const CBitmap* activeMask = m_trackTransparent ? &m_activeTrackMask : nullptr;
  if (!m_activeTrack || !m_enabled) {
    DrawBitmap(dc, 0, 0, m_trackW, m_trackH, m_track, mask, 0, 0);
    return;
  }
  // The active picture covers the travel from the minimum end up to the thumb.
  if (m_vertical) {
    // The same offset serves target and source, which keeps both pictures aligned at the seam. For
    // a track 200 high with the thumb at 60, the plain picture fills rows 60 to 199 and the active
    // one rows 0 to 59.
    DrawBitmap(dc, 0, pixel, m_trackW, m_trackH - pixel, m_track, mask, 0, pixel);
    DrawBitmap(dc, 0, 0, m_trackW, pixel, m_activeTrackBitmap, activeMask, 0, 0);
  } else {
    DrawBitmap(dc, pixel, 0, m_trackW - pixel, m_trackH, m_track, mask, pixel, 0);
    DrawBitmap(dc, 0, 0, pixel, m_trackH, m_activeTrackBitmap, activeMask, 0, 0);
  }
}

void CBitmapSlider::DrawThumb(CDC& dc, int pixel) {
  // The pixel is the thumb's centre, so half its size is taken off along the travel; across it the
  // margin places the thumb. A thumb 21 wide at pixel 50 starts at 40.
  const int x = m_vertical ? m_marginLeft : pixel - m_thumbW / 2;
  const int y = m_vertical ? pixel - m_thumbH / 2 : m_marginTop;
  if (m_trackTransparent || !m_trackLoaded) {
    // What the thumb covers, to be put back before the thumb is drawn elsewhere.
    if (m_thumbBackground.GetSafeHandle() != nullptr || m_thumbBackground.CreateCompatibleBitmap(&dc, m_thumbW, m_thumbH)) {
      CDC saved;
      if (saved.CreateCompatibleDC(&dc)) {
        SelectionScope selected(saved, m_thumbBackground);
        // Must run before the thumb is drawn below, or the thumb itself would be saved as
        // background.
        saved.BitBlt(0, 0, m_thumbW, m_thumbH, &dc, x, y, SRCCOPY);
        m_savedX = x;
        m_savedY = y;
      }
    }
  }
  const bool active = m_dragging && m_activeThumb;
  const CBitmap& picture = active ? m_activeThumbBitmap : m_thumb;
  const CBitmap* mask = nullptr;
  if (m_thumbTransparent) mask = active ? &m_activeThumbMask : &m_thumbMask;
  DrawBitmap(dc, x, y, m_thumbW, m_thumbH, picture, mask, 0, 0);
}

void CBitmapSlider::OnPaint() {
  CPaintDC paint(this);
  CbMemDC dc(&paint, &m_rect, m_trackTransparent);
  if (m_focusDrawn && (m_trackTransparent || !m_trackLoaded)) {
    dc.DrawFocusRect(&m_rect);  // drawn with XOR: drawing it again takes it away
    m_focusDrawn = FALSE;
  }
  // Taken once, so that the track's seam and the thumb agree within a paint.
  const int pixel = ThumbPixel();
  if (m_trackLoaded) DrawTrack(dc, pixel);
  // Undoes the previous thumb before a new one is drawn. A slider disabled since then passes here
  // too, which removes its thumb.
  if (m_savedX != -1) {
    CDC saved;
    if (saved.CreateCompatibleDC(&dc)) {
      SelectionScope selected(saved, m_thumbBackground);
      dc.BitBlt(m_savedX, m_savedY, m_thumbW, m_thumbH, &saved, 0, 0, SRCCOPY);
    }
    m_savedX = -1;
  }
  if (m_thumbLoaded && m_enabled) DrawThumb(dc, pixel);
  if (m_focusWanted && m_focus && m_enabled) {
    dc.DrawFocusRect(&m_rect);
    m_focusDrawn = TRUE;
  }
}

void CBitmapSlider::DragTo(CPoint point) {
  const slider_travel::Axis axis = TravelAxis();
  // Takes off the grab offset to get from the mouse to the thumb's centre.
  const int along = (m_vertical ? point.y : point.x) - m_grab;
  const int centre = slider_travel::ClampDragPixel(axis, along, m_vertical != FALSE);
  // Without movement there is neither a redraw nor a notice.
  if (centre == ThumbPixel()) return;
  SetPosition(slider_travel::PixelToPosition(axis, m_min, m_max, centre));
  if (HWND parent = ::GetParent(m_hWnd)) {
    ::PostMessageW(parent, WM_SKINSLIDER_MOVING, static_cast<WPARAM>(GetDlgCtrlID()), static_cast<LPARAM>(m_pos));
  }
}

void CBitmapSlider::OnLButtonDown(UINT, CPoint point) {
  if (!m_enabled) return;
  // With the capture, moves and the release still arrive when the mouse leaves the window.
  SetCapture();
  SetFocus();
  m_dragging = TRUE;
  const int along = m_vertical ? point.y : point.x;
  const int thumb = m_vertical ? m_thumbH : m_thumbW;
  // For a thumb 20 wide centred at 50, a press at 57 is 7 off and within 10, so m_grab becomes 7
  // and DragTo finds nothing to move. A press at 80 is 30 off, so m_grab is 0 and the centre heads
  // for 80.
  const int offset = along - ThumbPixel();
  // On the thumb the grab point stays under the mouse; elsewhere the thumb centre jumps to it.
  m_grab = std::abs(offset) <= thumb / 2 ? offset : 0;
  DragTo(point);
  // Needed even when DragTo moved nothing, because the active thumb picture now has to show.
  Invalidate();
  Default();
}

void CBitmapSlider::OnMouseMove(UINT, CPoint point) {
  if (!m_dragging || !m_enabled) return;
  DragTo(point);
  Default();
}

void CBitmapSlider::OnLButtonUp(UINT, CPoint) {
  if (!m_enabled) return;
  ::ReleaseCapture();
  m_dragging = FALSE;
  // Brings the plain thumb back now that m_dragging is cleared.
  Invalidate();
  // Sent even if the drag changed nothing; it carries the position as it stands.
  if (HWND parent = ::GetParent(m_hWnd)) {
    ::PostMessageW(parent, WM_SKINSLIDER_RELEASED, static_cast<WPARAM>(GetDlgCtrlID()), static_cast<LPARAM>(m_pos));
  }
  Default();
}

UINT CBitmapSlider::OnGetDlgCode() {
  // Tab still moves the focus through the dialog; every other key is the slider's.
  if (::GetKeyState(VK_TAB) >= 0) return DLGC_WANTALLKEYS;
  // Reached only while Tab is down, when GetKeyState is negative.
  return static_cast<UINT>(Default());
}

void CBitmapSlider::OnSetFocus(CWnd*) {
  Default();
  m_focus = TRUE;
  Invalidate();
}

void CBitmapSlider::OnKillFocus(CWnd*) {
  Default();
  // The repaint that follows leaves out the focus rectangle.
  m_focus = FALSE;
  Invalidate();
}

// The object can outlive its window, so the pictures go now, and the cleared flags make HasTrack
// and HasThumb report none.
void CBitmapSlider::OnDestroy() {
  Default();
  DeleteTrackBitmaps();
  DeleteThumbBitmaps();
}
