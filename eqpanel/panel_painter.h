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
// The grid's lines.
inline constexpr LArgb EQ_BORDER_COLOUR = 0xFF505050u;
inline constexpr LArgb EQ_LEVEL_LINE_COLOUR = 0xFF464646u;
inline constexpr LArgb EQ_FREQ_LINE_COLOUR = 0xFF323232u;
inline constexpr LArgb EQ_FREQ_LINE_MARK_COLOUR = 0xFF3C3C3Cu;  // the decades' lines
inline constexpr LArgb EQ_ZERO_LINE_COLOUR = 0xFF404040u;
// A slot's fill and outline, whose alphas follow its fade: the fill's up to
// EQ_FILL_ALPHA_MAX, the outline's up to 255.
inline constexpr LArgb EQ_FILL_COLOUR = 0x00FFFFFFu;
inline constexpr std::uint32_t EQ_FILL_ALPHA_MAX = 10;
inline constexpr LArgb EQ_OUTLINE_COLOUR = 0x00404040u;
// The width of the outlines and of the sum curve.
inline constexpr float EQ_STROKE_WIDTH = 1.6f;
// A handle's colour while another slot is selected; its alpha is added per part.
inline constexpr LArgb EQ_HANDLE_OTHER = 0x969696u;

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
