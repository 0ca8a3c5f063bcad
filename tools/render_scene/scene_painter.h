// Draws an eqscene::Scene with the graphics library: the buffer's clear, the
// line renderer and the edge-flag rasterizer with the library's own shape
// generators.
#pragma once

#include <vector>

#include "tools/render_scene/eq_scene.h"
#include "graphics/rasedgeflag.h"
#include "graphics/render_buffer.h"
#include "graphics/shapes.h"

class ScenePainter {
 public:
  explicit ScenePainter(LRenderBuffer* buffer);

  // Clear, lines, then every fill: band areas in `areaMode`, the fine fills
  // (strokes, handles) in `fineMode`.
  void Draw(const eqscene::Scene& scene, unsigned areaMode, unsigned fineMode);
  void DrawLines(const std::vector<eqscene::Line>& lines);
  void DrawFill(const eqscene::Fill& fill, unsigned mode);

 private:
  void AddShape(const eqscene::Shape& shape);

  LRenderBuffer* m_buffer;
  LRasEdgeFlag m_ras;
  LEllipse m_ellipse;
  LRingSector m_sector;
  LStroker m_stroker;
};
