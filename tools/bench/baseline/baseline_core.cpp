// The baseline's interfaces (baseline.h) over the frozen rasterizer. Built
// with baseline/ ahead on the include path, so that "graphics/rasedgeflag.h"
// and "graphics/ras_array.h" are the frozen ones, and with baseline_names.h
// renaming them.
#include "tools/bench/baseline/baseline.h"

#include <cstring>

#include "eqpanel/panel_painter.h"
#include "graphics/ras_array.h"
#include "graphics/rasedgeflag.h"

namespace baseline {
namespace {

// The result is null or points into out, so out must live until the rasterizer call returns. With
// a null affine out is left unset and must not be read.
const LAffine* ToAffine(const float* affine, LAffine& out) {
  if (affine == nullptr) return nullptr;
  out = LAffine{affine[0], affine[1], affine[2], affine[3], affine[4], affine[5]};
  return &out;
}

class FrozenRasterizer : public Rasterizer {
 public:
  void Attach(LRenderBuffer* buffer) override { m_ras.Attach(buffer); }
  void SetMode(unsigned mode) override { m_ras.SetMode(mode); }
  void AddPolygon(const LVec2f* vertices, int n, const float* affine) override {
    // Storage for the converted transform, kept on this frame for the length of the call.
    LAffine m;
    m_ras.AddPolygon(vertices, n, ToAffine(affine, m));
  }
  void Render(LArgb colour) override { m_ras.Render(colour); }

 private:
  LRasEdgeFlag m_ras;
};

class FrozenRasArray : public RasArray {
 public:
  // The context must start as zeros: a block count of 0 with equal null edge pointers makes the
  // first edge allocate a block, and a vertex capacity of 0 makes the first add reserve its
  // arrays.
  FrozenRasArray() { std::memset(static_cast<void*>(&m_ctx), 0, sizeof m_ctx); }
  ~FrozenRasArray() override { LRasArrayFree(&m_ctx); }
  void Add(int function, int x1, int y1, int x2, int y2, const LVec2f* vertices, int count,
           const float* affine) override {
    LAffine m;
    // The index is used unchecked and must be 0 to 7. Edges are stored in the units of the chosen
    // sample count, so Render must be given an index with that same count.
    g_rasArrayFuncs.add[function](&m_ctx, x1, y1, x2, y2, vertices, count, ToAffine(affine, m));
  }
  void Render(int function, LArgb* pixels, int stride, LArgb colour) override {
    // Rendering also empties the edge pool, so the next Add starts a new picture.
    g_rasArrayFuncs.render[function](&m_ctx, pixels, stride, colour);
  }

 private:
  LRasArrayContext m_ctx;
};

class FrozenPanelPainter : public PanelPainter {
 public:
  void DrawFrame(LRenderBuffer& buffer, const LRect& client, EqPanelModel& model, std::uint32_t now) override {
    m_painter.DrawFrame(buffer, client, model, now);
  }

 private:
  EqPanelPainter m_painter;
};

}  // namespace

std::unique_ptr<Rasterizer> MakeRasterizer() { return std::make_unique<FrozenRasterizer>(); }
std::unique_ptr<RasArray> MakeRasArray() { return std::make_unique<FrozenRasArray>(); }
std::unique_ptr<PanelPainter> MakePanelPainter() { return std::make_unique<FrozenPanelPainter>(); }

}  // namespace baseline
