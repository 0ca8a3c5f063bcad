// graphics_same_pixels: the library's rasterizer against the baseline kept in
// tools/bench/baseline/, pixel for pixel. Both draw the benchmark's workloads
// in every mode of ours, the EQ panel's frames, and thousands of random
// pictures through the rasterizer object and through the free functions
// (every mode, clip, stride, colour and transform, vertices far outside the
// buffer and not numbers among them, within the range where the baseline is
// right: see Random). Every byte of the pixel memory, the
// margins around the drawn buffer included, must come out the same; the
// program names the first picture that differs and exits 1.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "eqpanel/panel_painter.h"
#include "graphics/init.h"
#include "graphics/ras_array.h"
#include "graphics/rasedgeflag.h"
#include "tools/bench/backends.h"
#include "tools/bench/baseline/baseline.h"
#include "tools/bench/tuned_panel.h"
#include "tools/bench/workloads.h"

namespace {

constexpr LArgb kBackground = 0xFF141414u;

class Tally {
 public:
  // Counts one picture; reports the first few that differ.
  void Compare(const std::vector<LArgb>& ours, const std::vector<LArgb>& baseline, const std::string& what) {
    ++m_pictures;
    if (ours == baseline) return;
    ++m_failures;
    if (m_failures > 10) return;
    std::size_t i = 0;
    while (ours[i] == baseline[i]) ++i;
    std::printf("DIFFERS: %s: first at word %zu: %08X, baseline %08X\n", what.c_str(), i, ours[i], baseline[i]);
  }
  int Pictures() const { return m_pictures; }
  int Failures() const { return m_failures; }

 private:
  int m_pictures = 0;
  int m_failures = 0;
};

// Every workload, as given and opaque, in every mode of ours, drawn by the
// benchmark's backend over each core.
void Workloads(Tally& tally) {
  constexpr int kWidth = 972;
  constexpr int kHeight = 233;
  struct Mode {
    const char* name;
    unsigned area;
    unsigned fine;
  };
  const Mode modes[] = {{"ours4", 0x01, 0x01},     {"ours8", 0x02, 0x02},     {"ours16", 0x03, 0x03},
                        {"ours32", 0x04, 0x04},    {"ours8_16", 0x02, 0x03},  {"ours4_nz", 0x11, 0x11},
                        {"ours8_nz", 0x12, 0x12},  {"ours16_nz", 0x13, 0x13}, {"ours32_nz", 0x14, 0x14}};
  std::vector<LArgb> ours(static_cast<std::size_t>(kWidth) * kHeight);
  std::vector<LArgb> base(ours.size());
  for (const Workload& given : MakeWorkloads()) {
    const Workload variants[] = {given, Opaque(given)};
    for (int opaque = 0; opaque < 2; ++opaque) {
      const Workload& w = variants[opaque];
      for (const Mode& m : modes) {
        std::fill(ours.begin(), ours.end(), kBackground);
        std::fill(base.begin(), base.end(), kBackground);
        const auto a = MakeOurs(Pixels{ours.data(), kWidth, kHeight, kWidth * 4}, m.name, m.area, m.fine);
        const auto b = BaselineMakeOurs(Pixels{base.data(), kWidth, kHeight, kWidth * 4}, m.name, m.area, m.fine, 0);
        RunWorkload(*a, w);
        RunWorkload(*b, w);
        tally.Compare(ours, base, w.name + (opaque != 0 ? " (opaque) " : " ") + m.name);
      }
    }
  }
}

// The panel's frames, top-down and bottom-up, at two sizes, over a run of
// ticks that takes the fades and the selected slot's pulse through their states.
void PanelFrames(Tally& tally) {
  const int sizes[][2] = {{972, 233}, {517, 160}};
  for (const auto& size : sizes) {
    for (const bool bottomUp : {false, true}) {
      const int w = size[0];
      const int h = size[1];
      std::vector<LArgb> ours(static_cast<std::size_t>(w) * h);
      std::vector<LArgb> base(ours.size());
      LRenderBuffer ourBuffer;
      LRenderBuffer baseBuffer;
      const int stride = bottomUp ? -4 * w : 4 * w;
      ourBuffer.Attach(ours.data(), w, h, stride);
      baseBuffer.Attach(base.data(), w, h, stride);
      ourBuffer.SetLinear(1);
      baseBuffer.SetLinear(1);
      auto ourModel = std::make_unique<EqPanelModel>();
      auto baseModel = std::make_unique<EqPanelModel>();
      TunedPanel(*ourModel);
      TunedPanel(*baseModel);
      auto ourPainter = std::make_unique<EqPanelPainter>();
      const auto basePainter = baseline::MakePanelPainter();
      const LRect client(0, 0, w, h);
      for (std::uint32_t t = 0; t <= 3000; t += 150) {
        ourPainter->DrawFrame(ourBuffer, client, *ourModel, kTunedPanelNow + t);
        basePainter->DrawFrame(baseBuffer, client, *baseModel, kTunedPanelNow + t);
        tally.Compare(ours, base,
                      "panel frame " + std::to_string(w) + "x" + std::to_string(h) + (bottomUp ? " bottom-up" : "") +
                          " at +" + std::to_string(t) + " ms");
      }
    }
  }
}

// Random pictures. Coordinates come from several ranges: inside the buffer,
// just past its sides, far outside it, on the sample lines and pixel corners
// exactly, and now and then not a number. They stay, transformed too, within
// LRasEdgeFlag::kNearLimit, where the baseline's single precision converts
// edges right and the library converts them as it did: beyond it the baseline
// draws far vertices wrong and the library right (graphics_ras_far_test.cpp
// pins that), which is no matter of speed work. The library also draws right,
// unlike the baseline, an edge cut at a clip side that rises by less than 1e-7
// times its run between a sample line and the side, and a line that the
// sub-scanline rule's allowance gives an edge above its upper end, which it
// crosses at that end (graphics_ras_exact_test.cpp); these pictures make none
// that moves a sample.
class Random {
 public:
  explicit Random(std::uint32_t seed) : m_rng(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }
  bool OneIn(int n) { return Int(0, n - 1) == 0; }

  // The farthest coordinate: a transform below scales a point by at most 6
  // and moves it by at most 250.
  static constexpr float kFar = (LRasEdgeFlag::kNearLimit - 250.0f) / 6.0f;

  float Coordinate(int extent) {
    switch (Int(0, 9)) {
      case 0:
        return Real(-3.0f * extent, 4.0f * extent);
      case 1:
        return static_cast<float>(Int(-2, extent + 2));
      case 2:
        return static_cast<float>(Int(-8 * extent, 8 * extent + 8)) / 64.0f;  // sample lines and offsets
      case 3:
        return OneIn(2) ? Real(-kFar, kFar) : Real(-kFar / 16, kFar / 16);
      case 4:
        if (OneIn(3)) return std::numeric_limits<float>::quiet_NaN();
        return Real(-0.5f, 0.5f);
      default:
        return Real(-0.25f * extent, 1.25f * extent);
    }
  }
  std::vector<LVec2f> Polygon(int width, int height) {
    const int n = OneIn(8) ? Int(0, 3) : Int(3, OneIn(10) ? 400 : 24);
    std::vector<LVec2f> v;
    if (OneIn(3)) {
      // A small or thin shape somewhere in the buffer.
      const float cx = Real(-4.0f, width + 4.0f);
      const float cy = Real(-4.0f, height + 4.0f);
      const float rx = OneIn(2) ? Real(0.05f, 3.0f) : Real(0.05f, 80.0f);
      const float ry = OneIn(3) ? Real(0.01f, 0.3f) : rx;
      for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n + Real(0, 0.3f);
        v.emplace_back(cx + rx * static_cast<float>(std::cos(a)), cy + ry * static_cast<float>(std::sin(a)));
      }
      return v;
    }
    for (int i = 0; i < n; ++i) v.emplace_back(Coordinate(width), Coordinate(height));
    return v;
  }
  LArgb Colour() {
    static const std::uint32_t alphas[] = {0x00, 0x01, 0x33, 0x80, 0xCC, 0xFE, 0xFF, 0xFF};
    const std::uint32_t alpha = OneIn(5) ? static_cast<std::uint32_t>(Int(0, 255)) : alphas[Int(0, 7)];
    return alpha << 24 | (static_cast<std::uint32_t>(m_rng()) & 0x00FFFFFFu);
  }
  bool Affine(float out[6]) {
    if (!OneIn(4)) return false;
    out[0] = Real(-3, 3);
    out[1] = Real(-3, 3);
    out[2] = Real(-3, 3);
    out[3] = Real(-3, 3);
    out[4] = Real(-50, 250);
    out[5] = Real(-50, 250);
    return true;
  }
  unsigned Mode() {
    static const unsigned modes[] = {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x13, 0x14,
                                     0x00, 0x05, 0x10, 0x15, 0x06, 0x20, 0x1F, 0x103};
    return OneIn(6) ? modes[Int(8, 15)] : modes[Int(0, 7)];
  }
  std::uint32_t Word() { return static_cast<std::uint32_t>(m_rng()); }

 private:
  std::mt19937 m_rng;
};

// Pixel memory of a random size, top-down or bottom-up, with a margin of rows
// and columns around the buffer, so that a write outside the buffer shows as a
// difference too.
struct Memory {
  int width;
  int height;
  int pitch;  // words per row, margin included
  bool bottomUp;
  std::vector<LArgb> words;
  // The buffer's lowest address, where LRenderBuffer takes it for either stride.
  LArgb* Base() { return words.data() + static_cast<std::ptrdiff_t>(2) * pitch + 3; }
  // Pixel (0, 0), where the free functions take it.
  LArgb* First() { return Base() + (bottomUp ? static_cast<std::ptrdiff_t>(height - 1) * pitch : 0); }
  int Stride() const { return (bottomUp ? -pitch : pitch) * 4; }
};

Memory NewMemory(Random& rnd) {
  const int width = rnd.OneIn(6) ? rnd.Int(1, 8) : rnd.Int(1, 320);
  const int height = rnd.OneIn(6) ? rnd.Int(1, 8) : rnd.Int(1, 200);
  Memory m{width, height, width + 3 + rnd.Int(3, 9), rnd.OneIn(3), {}};
  m.words.resize(static_cast<std::size_t>(m.pitch) * (height + 4));
  for (LArgb& w : m.words) w = rnd.Word() | (rnd.OneIn(2) ? 0xFF000000u : 0u);
  return m;
}

// One random picture's start: its random numbers and the same pixel memory
// twice, for ours and for the baseline.
struct PicturePair {
  Random rnd;
  Memory ours;
  Memory base;
  explicit PicturePair(std::uint32_t seed) : rnd(seed), ours(NewMemory(rnd)), base(ours) {}
};

// The rasterizer object: modes, polygons, transforms, renders and a buffer
// swapped between adding and rendering, the same calls to both.
void RandomObjectPictures(Tally& tally, int count) {
  LRasEdgeFlag ours;
  const auto base = baseline::MakeRasterizer();
  for (int picture = 0; picture < count; ++picture) {
    PicturePair pair(static_cast<std::uint32_t>(picture) * 2654435761u + 1);
    Random& rnd = pair.rnd;
    const int width = pair.ours.width;
    const int height = pair.ours.height;
    LRenderBuffer ourBuffer;
    LRenderBuffer baseBuffer;
    ourBuffer.Attach(pair.ours.Base(), width, height, pair.ours.Stride());
    baseBuffer.Attach(pair.base.Base(), width, height, pair.base.Stride());
    ours.Attach(&ourBuffer);
    base->Attach(&baseBuffer);
    // A smaller buffer over the same memory, for swaps between adding and rendering.
    LRenderBuffer ourSmall;
    LRenderBuffer baseSmall;
    const int smallW = rnd.Int(1, width);
    const int smallH = rnd.Int(1, height);
    ourSmall.Attach(pair.ours.Base(), smallW, smallH, pair.ours.Stride());
    baseSmall.Attach(pair.base.Base(), smallW, smallH, pair.base.Stride());

    const int renders = rnd.Int(1, 4);
    for (int r = 0; r < renders; ++r) {
      const unsigned mode = rnd.Mode();
      ours.SetMode(mode);
      base->SetMode(mode);
      const int polygons = rnd.Int(0, 5);
      for (int p = 0; p < polygons; ++p) {
        const std::vector<LVec2f> v = rnd.Polygon(width, height);
        float m[6];
        const bool transformed = rnd.Affine(m);
        const LAffine affine{m[0], m[1], m[2], m[3], m[4], m[5]};
        const LVec2f* data = v.empty() && rnd.OneIn(2) ? nullptr : v.data();
        ours.AddPolygon(data, static_cast<int>(v.size()), transformed ? &affine : nullptr);
        base->AddPolygon(data, static_cast<int>(v.size()), transformed ? m : nullptr);
        if (rnd.OneIn(20)) {
          const unsigned again = rnd.Mode();  // discards what was added
          ours.SetMode(again);
          base->SetMode(again);
        }
      }
      const bool swap = rnd.OneIn(12);
      if (swap) {
        ours.Attach(&ourSmall);
        base->Attach(&baseSmall);
      }
      const LArgb colour = rnd.Colour();
      ours.Render(colour);
      base->Render(colour);
      if (swap) {
        ours.Attach(&ourBuffer);
        base->Attach(&baseBuffer);
      }
      tally.Compare(pair.ours.words, pair.base.words,
                    "object picture " + std::to_string(picture) + " render " + std::to_string(r));
    }
  }
}

// The free functions: a clip of its own per polygon, either add function of
// the sample count, either rule's renderer, both strides.
void RandomArrayPictures(Tally& tally, int count) {
  auto ctx = std::make_unique<LRasArrayContext>();
  std::memset(static_cast<void*>(ctx.get()), 0, sizeof *ctx);
  const auto base = baseline::MakeRasArray();
  for (int picture = 0; picture < count; ++picture) {
    PicturePair pair(static_cast<std::uint32_t>(picture) * 40503u + 7);
    Random& rnd = pair.rnd;
    const int renders = rnd.Int(1, 4);
    for (int r = 0; r < renders; ++r) {
      const int samples = rnd.Int(0, 3);
      const int polygons = rnd.Int(0, 5);
      for (int p = 0; p < polygons; ++p) {
        const int w = pair.ours.width;
        const int h = pair.ours.height;
        const int x1 = rnd.Int(0, w - 1);
        const int y1 = rnd.Int(0, h - 1);
        const int x2 = rnd.OneIn(2) ? w : rnd.Int(x1 + 1, w);
        const int y2 = rnd.OneIn(2) ? h : rnd.Int(y1 + 1, h);
        const std::vector<LVec2f> v = rnd.Polygon(w, h);
        float m[6];
        const bool transformed = rnd.Affine(m);
        const LAffine affine{m[0], m[1], m[2], m[3], m[4], m[5]};
        const LVec2f* data = v.empty() && rnd.OneIn(2) ? nullptr : v.data();
        const int add = samples + (rnd.OneIn(2) ? 4 : 0);
        g_rasArrayFuncs.add[add](ctx.get(), x1, y1, x2, y2, data, static_cast<int>(v.size()),
                                 transformed ? &affine : nullptr);
        base->Add(add, x1, y1, x2, y2, data, static_cast<int>(v.size()), transformed ? m : nullptr);
      }
      const int render = samples + (rnd.OneIn(2) ? 4 : 0);
      const LArgb colour = rnd.Colour();
      g_rasArrayFuncs.render[render](ctx.get(), pair.ours.First(), pair.ours.Stride(), colour);
      base->Render(render, pair.base.First(), pair.base.Stride(), colour);
      tally.Compare(pair.ours.words, pair.base.words,
                    "free-function picture " + std::to_string(picture) + " render " + std::to_string(r));
    }
  }
  LRasArrayFree(ctx.get());
}

}  // namespace

int main() {
  LInit();
  Tally tally;
  Workloads(tally);
  PanelFrames(tally);
  RandomObjectPictures(tally, 6000);
  RandomArrayPictures(tally, 6000);
  std::printf("%d pictures, %d differ from the baseline's.\n", tally.Pictures(), tally.Failures());
  return tally.Failures() == 0 ? 0 : 1;
}
