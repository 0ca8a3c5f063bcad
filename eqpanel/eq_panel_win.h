// The EQ response panel window: shows the current channel's bands as response
// curves on a logarithmic axis, redrawn from its timer, and lets the user drag
// the bands (left: frequency and gain, right: Q). Its parent hears of every
// change through the notices of eqpanel_messages.h.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "eqpanel/band_model.h"
#include "eqpanel/panel_painter.h"
#include "framework/gdi_objects.h"
#include "framework/wnd.h"
#include "graphics/dib_surface_win.h"

class CEqPanel : public CWnd, public EqPanelModel {
 public:
  CEqPanel();
  ~CEqPanel() override;

  // Registers the window class once per process and creates the child window.
  BOOL Create(CWnd* parent, const RECT& rect);
  // The link's flag that tells which crossover coding the amplifier uses (1 =
  // three slopes); read at every SetBand. Without it the plain coding holds.
  void BindSlopeCoding(const std::atomic<std::uint8_t>* threeSlope) { m_threeSlope = threeSlope; }
  // Enters one slot (see EqPanelModel::SetBand); 1, or 0 when the index is refused.
  int SetBand(int index, int invalidWord, int typeFreq, int qGain, int channel);
  // One full frame, copied to the window without the legend strip. Does
  // nothing without a window, and skips the frame when no surface can be made.
  void Redraw();
  // The static background with the legend, copied whole.
  void DrawBackground();

  // The drawing surface, for tests.
  const LDibSurface& Surface() const { return m_surface; }

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 private:
  BOOL OnEraseBkgnd(CDC* dc);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnSize(UINT type, int cx, int cy);

  // A surface of the client's size; false when none can be had.
  bool PrepareSurface(RECT& client);
  void DrawInvalidText();
  void Press(EqButton button, CPoint point);
  void Notify(UINT message, WPARAM wParam, LPARAM lParam);

  LDibSurface m_surface;
  std::unique_ptr<EqPanelPainter> m_painter;
  CFont m_font;
  const std::atomic<std::uint8_t>* m_threeSlope = nullptr;
};
