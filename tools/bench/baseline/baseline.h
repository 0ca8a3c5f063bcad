// The edge-flag rasterizer as it stood before its two interfaces shared one
// core and before that core was made faster: its sources of that time, kept
// unchanged in baseline/graphics/ (commit 3e068ef's graphics/ files).
// The benchmark times the library's core against it side by side in one run,
// and its pixel check (same_pixels.cpp) holds the library to the very pixels
// the baseline draws. The EQ panel's and the sample scene's painters are
// compiled a second time against it, so a whole panel frame can be timed both
// ways. This header names none of the baseline's own types.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "eqpanel/band_model.h"
#include "graphics/color.h"
#include "graphics/rect.h"
#include "graphics/render_buffer.h"
#include "graphics/vec.h"
#include "tools/bench/backends.h"

namespace baseline {

// LRasEdgeFlag's interface. `affine` is six floats in LAffine's order, or null.
class Rasterizer {
 public:
  virtual ~Rasterizer() = default;
  virtual void Attach(LRenderBuffer* buffer) = 0;
  virtual void SetMode(unsigned mode) = 0;
  virtual void AddPolygon(const LVec2f* vertices, int n, const float* affine) = 0;
  virtual void Render(LArgb colour) = 0;
};
std::unique_ptr<Rasterizer> MakeRasterizer();

// The free-function interface over one context of its own; `function` indexes
// the add or render half of its function table (0-7).
class RasArray {
 public:
  virtual ~RasArray() = default;
  virtual void Add(int function, int x1, int y1, int x2, int y2, const LVec2f* vertices, int count,
                   const float* affine) = 0;
  virtual void Render(int function, LArgb* pixels, int stride, LArgb colour) = 0;
};
std::unique_ptr<RasArray> MakeRasArray();

// EqPanelPainter::DrawFrame.
class PanelPainter {
 public:
  virtual ~PanelPainter() = default;
  virtual void DrawFrame(LRenderBuffer& buffer, const LRect& client, EqPanelModel& model, std::uint32_t now) = 0;
};
std::unique_ptr<PanelPainter> MakePanelPainter();

}  // namespace baseline

// MakeOurs (backends.h) over the baseline: ours_backend.cpp compiled against it.
std::unique_ptr<Backend> BaselineMakeOurs(const Pixels& pixels, const std::string& name, unsigned areaMode,
                                          unsigned fineMode, float shiftX);
