// Our rasterizer as a benchmark backend: the sample scene's painter over a
// render buffer on the shared pixels. The benchmark's baseline and its gate's
// faulty core compile this file again against their own rasterizer.
#include <memory>
#include <string>
#include <utility>

#include "graphics/render_buffer.h"
#include "tools/bench/backends.h"
#include "tools/render_scene/scene_painter.h"

namespace {

class OursBackend : public Backend {
 public:
  OursBackend(const Pixels& pixels, std::string name, unsigned areaMode, unsigned fineMode, float shiftX)
      : m_name(std::move(name)), m_areaMode(areaMode), m_fineMode(fineMode), m_shiftX(shiftX), m_painter(&m_buffer) {
    m_buffer.Attach(pixels.data, pixels.width, pixels.height, pixels.stride);
    m_buffer.SetLinear(1);
  }
  std::string Name() const override { return m_name; }
  void Clear(LArgb colour) override { m_buffer.Clear(colour); }
  void Lines(const std::vector<eqscene::Line>& lines) override { m_painter.DrawLines(lines); }
  void Fill(const eqscene::Fill& fill) override {
    const unsigned mode = fill.fine ? m_fineMode : m_areaMode;
    if (m_shiftX == 0) {
      m_painter.DrawFill(fill, mode);
      return;
    }
    eqscene::Fill shifted = fill;
    for (eqscene::Shape& shape : shifted.shapes) {
      shape.cx += m_shiftX;
      for (LVec2f& p : shape.points) p.x += m_shiftX;
    }
    m_painter.DrawFill(shifted, mode);
  }

 private:
  std::string m_name;
  unsigned m_areaMode;
  unsigned m_fineMode;
  float m_shiftX;
  LRenderBuffer m_buffer;
  ScenePainter m_painter;
};

}  // namespace

std::unique_ptr<Backend> MakeOurs(const Pixels& pixels, const std::string& name, unsigned areaMode,
                                  unsigned fineMode, float shiftX) {
  return std::make_unique<OursBackend>(pixels, name, areaMode, fineMode, shiftX);
}
