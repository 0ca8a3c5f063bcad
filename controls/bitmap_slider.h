// CBitmapSlider: a slider drawn entirely from bitmaps (track, optional active track up to the
// thumb, thumb, optional active thumb while dragging, each optionally with a transparent
// colour). It keeps its own range and position, drags itself, and posts WM_SKINSLIDER_MOVING
// on each drag step that moves the thumb and WM_SKINSLIDER_RELEASED on release (see
// controls/bitmap_slider_messages.h).
#pragma once

#include <windows.h>

#include "controls/bitmap_slider_messages.h"
#include "controls/slider_travel.h"
#include "framework/controls.h"
#include "framework/gdi_objects.h"
#include "framework/geometry.h"

class CDC;

// Passed as a transparent colour: take the colour of the bitmap's pixel at (x, y).
inline constexpr COLORREF SKINSLIDER_COLOR_FROM_PIXEL = 0xFF000000;

class CBitmapSlider : public CSliderCtrl {
 public:
  CBitmapSlider();
  ~CBitmapSlider() override;

  void SetValueRange(int minimum, int maximum, BOOL redraw = FALSE);
  void SetValueMin(int minimum, BOOL redraw = FALSE);
  void SetValueMax(int maximum, BOOL redraw = FALSE);
  int GetValueMin() const { return m_min; }
  int GetValueMax() const { return m_max; }
  // Clamped into the range; redraws.
  void SetPosition(int position);
  int GetPos() const { return m_pos; }
  // Returns the previous page step (kept for callers; the slider itself does not page).
  int SetPageStep(int step);
  int GetPageStep() const { return m_page; }
  // TRUE: top is the minimum; FALSE: left is the minimum.
  void SetVertical(BOOL vertical);
  BOOL IsVertical() const { return m_vertical; }
  void SetTrackMargins(int left, int top, int right, int bottom);
  void ShowFocusRect(BOOL show, BOOL redraw = FALSE);
  // A disabled slider shows its plain track, no thumb, and ignores the mouse.
  void EnableSlider(BOOL enable = TRUE);
  BOOL IsSliderEnabled() const { return m_enabled; }

  // Bitmap resources; id 0 removes the pictures. activeId 0: no active picture. The slider is
  // resized to the track. FALSE when a picture does not load (the slider is then left without
  // that picture).
  BOOL LoadTrackBitmaps(UINT trackId, UINT activeId = 0, BOOL transparent = FALSE,
                        COLORREF transparentColor = SKINSLIDER_COLOR_FROM_PIXEL, int x = 0, int y = 0);
  BOOL LoadThumbBitmaps(UINT thumbId, UINT activeId = 0, BOOL transparent = FALSE,
                        COLORREF transparentColor = SKINSLIDER_COLOR_FROM_PIXEL, int x = 0, int y = 0);
  BOOL HasTrack() const { return m_trackLoaded; }
  BOOL HasThumb() const { return m_thumbLoaded; }

  // Where the thumb centre of the current position lies along the travel, in client pixels.
  int ThumbPixel() const;

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  UINT OnGetDlgCode();
  void OnSetFocus(CWnd* oldWnd);
  void OnKillFocus(CWnd* newWnd);
  void OnDestroy();

 private:
  slider_travel::Axis TravelAxis() const;
  void DragTo(CPoint point);
  void DeleteTrackBitmaps();
  void DeleteThumbBitmaps();
  void DrawTrack(CDC& dc, int pixel);
  void DrawThumb(CDC& dc, int pixel);

  int m_max = 100;
  int m_min = 0;
  int m_pos = 0;
  int m_page = 20;
  CRect m_rect;
  int m_trackW = 0;
  int m_trackH = 0;
  int m_thumbW = 0;
  int m_thumbH = 0;
  int m_marginLeft = 0;
  int m_marginRight = 0;
  int m_marginTop = 0;
  int m_marginBottom = 0;
  int m_savedX = -1;
  int m_savedY = -1;
  int m_grab = 0;
  BOOL m_vertical = FALSE;
  BOOL m_activeTrack = FALSE;
  BOOL m_activeThumb = FALSE;
  BOOL m_trackTransparent = FALSE;
  BOOL m_thumbTransparent = FALSE;
  BOOL m_thumbLoaded = FALSE;
  BOOL m_trackLoaded = FALSE;
  BOOL m_dragging = FALSE;
  BOOL m_focus = FALSE;
  BOOL m_focusDrawn = FALSE;
  BOOL m_focusWanted = TRUE;
  BOOL m_enabled = TRUE;

  CBitmap m_track;
  CBitmap m_trackMask;
  CBitmap m_activeTrackBitmap;
  CBitmap m_activeTrackMask;
  CBitmap m_thumb;
  CBitmap m_thumbMask;
  CBitmap m_activeThumbBitmap;
  CBitmap m_activeThumbMask;
  CBitmap m_thumbBackground;
};
