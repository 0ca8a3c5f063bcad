// The EQ panel's own frame, drawn by the panel's drawing code into a buffer of
// the panel's size, and the response curve of one slot. Registered beside the
// synthetic workloads so that one run shows both; the frame's heap allocations
// are counted for the summary (main.cpp), which also gives its share of the
// panel's timer period.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "eqpanel/band_curve.h"
#include "eqpanel/band_model.h"
#include "eqpanel/panel_painter.h"
#include "graphics/init.h"
#include "tools/bench/baseline/baseline.h"
#include "tools/bench/eqpanel_frame.h"
#include "tools/bench/tuned_panel.h"

// Every heap allocation of the process passes through these, so a frame's
// allocations can be counted; glibc's own entry points do the work.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
}

namespace {
std::atomic<std::uint64_t> g_allocations{0};
// The most of any repetition of the panel's own frame; -1 until one has run.
double g_panelFrameAllocations = -1;
}  // namespace


extern "C" void* malloc(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(pointer, size);
}

namespace {

constexpr int kWidth = 972;
constexpr int kHeight = 233;

// The panel's drawing surface (bottom-up, as the panel's DIB) and its tuned model.
struct PanelScene {
  std::vector<LArgb> pixels;
  LRenderBuffer buffer;
  std::unique_ptr<EqPanelModel> model = std::make_unique<EqPanelModel>();
  LRect client{0, 0, kWidth, kHeight};

  PanelScene() : pixels(static_cast<std::size_t>(kWidth) * kHeight) {
    LInit();
    buffer.Attach(pixels.data(), kWidth, kHeight, -4 * kWidth);
    buffer.SetLinear(1);
    TunedPanel(*model);
  }
  template <class Painter>
  void Draw(Painter& painter) {
    painter.DrawFrame(buffer, client, *model, kTunedPanelNow);
  }
};

// One frame as the panel draws it every timer tick, by the library's painter
// or by the same drawing code over the baseline rasterizer. Returns the heap
// allocations per frame.
template <class Painter>
double TimeFrames(benchmark::State& state, Painter& painter) {
  PanelScene scene;
  scene.Draw(painter);  // the rasterizer's pools grow once, before timing
  const std::uint64_t before = g_allocations.load();
  for (auto _ : state) {
    scene.Draw(painter);
    benchmark::DoNotOptimize(scene.pixels.data());
    benchmark::ClobberMemory();
  }
  return static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_EqPanelFrame(benchmark::State& state) {
  auto painter = std::make_unique<EqPanelPainter>();
  // Not a counter of the benchmark's table: its spread over the repetitions of a count that is
  // 0 every time would read 0/0.
  g_panelFrameAllocations = std::max(g_panelFrameAllocations, TimeFrames(state, *painter));
}
BENCHMARK(BM_EqPanelFrame)->Name("eqpanel_frame/panel")->Unit(benchmark::kMicrosecond);

void BM_EqPanelFrameBaseline(benchmark::State& state) {
  const std::unique_ptr<baseline::PanelPainter> painter = baseline::MakePanelPainter();
  TimeFrames(state, *painter);
}
BENCHMARK(BM_EqPanelFrameBaseline)->Name("eqpanel_frame/panel_baseline")->Unit(benchmark::kMicrosecond);

void BM_EqBandCurve(benchmark::State& state) {
  auto model = std::make_unique<EqPanelModel>();
  TunedPanel(*model);
  const EqBandSlot& slot = model->m_bands[state.range(0)];
  float curve[EQ_CURVE_POINTS];
  for (auto _ : state) {
    ComputeBandCurve(slot, curve);
    benchmark::DoNotOptimize(curve);
  }
}
// A peaking band and a crossover (the pass warp).
BENCHMARK(BM_EqBandCurve)->Name("eqpanel_curve/peaking")->Arg(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EqBandCurve)->Name("eqpanel_curve/highpass")->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

double PanelFrameAllocations() { return g_panelFrameAllocations; }

PairedRatio PanelFrameAgainstBaseline() {
  PanelScene scene;
  auto ours = std::make_unique<EqPanelPainter>();
  const std::unique_ptr<baseline::PanelPainter> base = baseline::MakePanelPainter();
  return MeasurePaired([&] { scene.Draw(*ours); }, [&] { scene.Draw(*base); });
}
