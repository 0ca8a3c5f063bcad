/*
 * Paints a scene into a caller-owned buffer in painter's order: clear, lines, then fills in list
 * order, so later fills land over earlier ones. Each fill gathers its shapes in one shared
 * rasterizer and renders them together in a single colour. The buffer is held by raw pointer and
 * must outlive the painter's use.
 */
#include "tools/render_scene/scene_painter.h"

#include "graphics/line.h"

ScenePainter::ScenePainter(LRenderBuffer* buffer) : m_buffer(buffer) { m_ras.Attach(buffer); }

void ScenePainter::Draw(const eqscene::Scene& scene, unsigned areaMode, unsigned fineMode) {
  m_buffer->Clear(scene.clear);
  DrawLines(scene.lines);
  for (const eqscene::Fill& fill : scene.fills) DrawFill(fill, fill.fine ? fineMode : areaMode);
}

void ScenePainter::DrawLines(const std::vector<eqscene::Line>& lines) {
  LAuxLine line(m_buffer);
  for (const eqscene::Line& l : lines) line.DrawLine(l.x1, l.y1, l.x2, l.y2, l.colour);
}

void ScenePainter::DrawFill(const eqscene::Fill& fill, unsigned mode) {
  m_ras.SetMode(mode);
  for (const eqscene::Shape& shape : fill.shapes) AddShape(shape);
  m_ras.Render(fill.colour);
}

void ScenePainter::AddShape(const eqscene::Shape& shape) {
  using Kind = eqscene::Shape::Kind;
  // There is no default case, so a kind not listed here adds nothing to the fill.
  switch (shape.kind) {
    case Kind::kPolygon:
      m_ras.AddPolygon(shape.points.data(), static_cast<int>(shape.points.size()), nullptr);
      break;
    case Kind::kEllipse:
      // The one radius serves both axes, which makes the ellipse a circle.
      m_ellipse.Init(shape.cx, shape.cy, shape.radius, shape.radius, 1, 0);
      m_ras.AddShape(m_ellipse, nullptr);
      break;
    case Kind::kRingSector:
      m_sector.Init(shape.cx, shape.cy, shape.radius, shape.radius, shape.radius2, shape.radius2, shape.sweepDeg,
                    shape.rotationDeg, 1, 0);
      m_ras.AddShape(m_sector, nullptr);
      break;
    case Kind::kStroke:
      // The stroker is reused across shapes, so each stroke sets its own width before its outline
      // is built.
      m_stroker.SetWidth(shape.width);
      m_stroker.Stroke(shape.points.data(), static_cast<int>(shape.points.size()));
      m_ras.AddShape(m_stroker, nullptr);
      break;
  }
}
