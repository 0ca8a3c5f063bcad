// The libraries the benchmark compares, each drawing eqscene fills, lines and
// clears into the same ARGB32 pixel memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/render_scene/eq_scene.h"

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string Name() const = 0;
  // Before drawing after another library wrote the pixels, and after drawing
  // before anyone reads them.
  virtual void Begin() {}
  virtual void End() {}
  virtual void Clear(LArgb colour) = 0;
  // One-pixel lines, stored without blending, at the pixels the library's own
  // line renderer picks.
  virtual void Lines(const std::vector<eqscene::Line>& lines) = 0;
  // The fill's shapes as one shape, even-odd (non-zero where the backend was
  // made so); shapes given by parameters go through the library's own
  // generator. Our stroker's outline is filled like any polygon; the other
  // libraries stroke with their own strokers, which fill non-zero.
  virtual void Fill(const eqscene::Fill& fill) = 0;
};

struct Pixels {
  LArgb* data;
  int width;
  int height;
  int stride;  // bytes
};

// The edge-flag rasterizer: `areaMode` for band areas, `fineMode` for the rest.
// A non-zero `shiftX` moves every fill right by that many pixels: the gate's
// check on itself, a picture it must refuse.
std::unique_ptr<Backend> MakeOurs(const Pixels& pixels, const std::string& name, unsigned areaMode,
                                  unsigned fineMode, float shiftX = 0);
// Anti-Grain Geometry, linear gamma, packed scanlines, straight-alpha BGRA.
std::unique_ptr<Backend> MakeAgg(const Pixels& pixels, bool nonZero = false);
// cairo's image surface; `fast` selects CAIRO_ANTIALIAS_FAST instead of the default.
std::unique_ptr<Backend> MakeCairo(const Pixels& pixels, bool fast);
// tiny-skia (its own premultiplied RGBA pixmap, converted from and to the
// shared pixels outside the timed loop), anti-aliased.
std::unique_ptr<Backend> MakeTinySkia(const Pixels& pixels);
