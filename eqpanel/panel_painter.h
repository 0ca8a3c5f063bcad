// One frame of the EQ panel drawn into a render buffer: background grid,
// the fills and outlines of the slots, the sum curve and the handles. Needs no
// window, so the tests and the benchmark draw exactly what the panel shows.
#pragma once

#include <cstdint>

#include "eqpanel/band_model.h"
#include "eqpanel/band_slot.h"
#include "graphics/rasedgeflag.h"
#include "graphics/rect.h"
#include "graphics/render_buffer.h"
#include "graphics/shapes.h"
#include "graphics/vec.h"

inline constexpr LArgb EQ_BACKGROUND = 0xFF141414u;

// The plot inside a client rectangle.
struct EqPlot {
  float left, top, width, height;
  explicit EqPlot(const LRect& client);
  // y of a level in dB and x of curve index j.
  float LevelY(float db) const { return top - db * height / EQ_PLOT_DB + height * EQ_PLOT_TOP_DB / EQ_PLOT_DB; }
  // y of a curve value, held inside the plot: resonances above +12 dB and
  // stop bands below -24 dB run along its edge instead of over the margins.
  float CurveY(float db) const;
  float IndexX(int j) const { return left + j * width / 512.0f; }
};

class EqPanelPainter {
 public:
  EqPanelPainter();
  EqPanelPainter(const EqPanelPainter&) = delete;
  EqPanelPainter& operator=(const EqPanelPainter&) = delete;

  // Clear, grid, every slot's fill, the sum curve and every handle. `now` is
  // the tick count in milliseconds that drives the fades and pulses; the slots'
  // fade and pulse states and handle positions are updated.
  void DrawFrame(LRenderBuffer& buffer, const LRect& client, EqPanelModel& model, std::uint32_t now);
  // Clear and grid only.
  void DrawBackground(LRenderBuffer& buffer, const LRect& client);

  static void DrawGrid(const LRect& client, LRenderBuffer& buffer);
  void DrawBandCurve(const LRect& client, LRenderBuffer& buffer, EqBandSlot& slot, std::uint32_t now);
  void DrawSumCurve(const LRect& client, LRenderBuffer& buffer, const EqPanelModel& model);
  void DrawHandle(const LRect& client, LRenderBuffer& buffer, EqPanelModel& model, EqBandSlot& slot,
                  std::uint32_t now);

 private:
  LRasEdgeFlag m_ras;
  LStroker m_stroker;
  LEllipse m_ellipse;
  LRingSector m_ring;
  float m_sumCurve[EQ_CURVE_POINTS];
  LVec2f m_sumPoly[EQ_CURVE_POINTS];
  LVec2f m_fillPoly[EQ_CURVE_POINTS + 2];
};
