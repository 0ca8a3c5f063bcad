// Triangles with a vertex far outside the buffer, at magnitudes from just past
// the buffer to the largest float and infinity, in both vertex orders: each
// mode draws them within its sampling error of the exact area they cover, and
// as it draws their part around the buffer, whose vertices all lie near.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "graphics/init.h"
#include "graphics/rasedgeflag.h"
#include "tests/native/graphics_ras_canvas.h"
#include "tools/bench/exact_coverage.h"

namespace {

using rastest::Canvas;
using rastest::kAllModes;
using rastest::ModeCase;
using rastest::ModeName;

constexpr int kW = 64;
constexpr int kH = 48;
constexpr LArgb kBlack = 0xFF000000u;
constexpr LArgb kWhite = 0xFFFFFFFFu;

struct Point {
  double x, y;
};

// The polygon cut to the half-plane where inside(p) holds; a crossing is
// worked out from the end inside, which lies near, so that it is exact to
// rounding however far the other end lies.
template <class Inside, class Cross>
std::vector<Point> CutTo(const std::vector<Point>& polygon, Inside inside, Cross cross) {
  std::vector<Point> out;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point& a = polygon[i];
    const Point& b = polygon[(i + 1) % polygon.size()];
    if (inside(a)) out.push_back(a);
    if (inside(a) != inside(b)) out.push_back(inside(a) ? cross(a, b) : cross(b, a));
  }
  return out;
}

// The part of the polygon inside a box around the buffer, 200 pixels wider on
// every side: what the buffer shows of it, with every vertex near. An
// infinite coordinate counts as the largest float, as the rasterizer takes it.
std::vector<LVec2f> NearStandIn(const std::vector<LVec2f>& polygon) {
  std::vector<Point> p;
  for (const LVec2f& v : polygon) {
    p.push_back({std::clamp(static_cast<double>(v.x), -double{FLT_MAX}, double{FLT_MAX}),
                 std::clamp(static_cast<double>(v.y), -double{FLT_MAX}, double{FLT_MAX})});
  }
  constexpr double kLeft = -200, kTop = -200, kRight = kW + 200, kBottom = kH + 200;
  const auto atX = [](double x) {
    return [x](const Point& in, const Point& out) { return Point{x, in.y + (x - in.x) * ((out.y - in.y) / (out.x - in.x))}; };
  };
  const auto atY = [](double y) {
    return [y](const Point& in, const Point& out) { return Point{in.x + (y - in.y) * ((out.x - in.x) / (out.y - in.y)), y}; };
  };
  p = CutTo(p, [](const Point& v) { return v.x >= kLeft; }, atX(kLeft));
  p = CutTo(p, [](const Point& v) { return v.x <= kRight; }, atX(kRight));
  p = CutTo(p, [](const Point& v) { return v.y >= kTop; }, atY(kTop));
  p = CutTo(p, [](const Point& v) { return v.y <= kBottom; }, atY(kBottom));
  std::vector<LVec2f> out;
  for (const Point& v : p) out.emplace_back(static_cast<float>(v.x), static_cast<float>(v.y));
  return out;
}

// How far a picture of white on black strays from the exact coverage: the
// largest difference of a pixel, and the difference of the covered areas.
struct Stray {
  double pixel = 0;
  double area = 0;
};

Stray StrayFrom(const std::vector<LArgb>& picture, const std::vector<double>& exact) {
  Stray s;
  double drawn = 0;
  double covered = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Blue is floor(255 n / N) for n of N samples covered.
      const double c = (picture[static_cast<std::size_t>(y) * kW + x] & 0xFFu) / 255.0;
      const double e = exact[static_cast<std::size_t>(y) * kW + x];
      s.pixel = std::max(s.pixel, std::fabs(c - e));
      drawn += c;
      covered += e;
    }
  }
  s.area = std::fabs(drawn - covered);
  return s;
}

class RasFarVertexTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  void SetUp() override { LInit(); }

  // The polygon's picture: white on black.
  std::vector<LArgb> Draw(const std::vector<LVec2f>& polygon) {
    Canvas canvas(kW, kH, kBlack);
    rastest::Fill(canvas, GetParam().mode, polygon, kWhite);
    EXPECT_TRUE(canvas.MarginsIntact());
    return canvas.Pixels();
  }
  // How the picture strays from the exact coverage.
  Stray Measure(const std::vector<LArgb>& picture, const std::vector<LVec2f>& polygon) {
    return StrayFrom(picture, ExactCoverage({polygon}, GetParam().nonZero, kW, kH));
  }
};

// The samples of a pixel that two pictures of white on black differ by: the
// largest such count, and how many pixels differ at all.
struct SampleDiff {
  int largest = 0;
  int pixels = 0;
};
SampleDiff Compare(const std::vector<LArgb>& a, const std::vector<LArgb>& b, int samples) {
  SampleDiff d;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto count = [samples](LArgb p) { return static_cast<int>(std::ceil((p & 0xFFu) * samples / 255.0)); };
    const int n = std::abs(count(a[i]) - count(b[i]));
    d.largest = std::max(d.largest, n);
    d.pixels += n != 0 ? 1 : 0;
  }
  return d;
}

TEST_P(RasFarVertexTest, FarVertexIsDrawnWhereItLies) {
  const int samples = GetParam().samples;
  const float inf = std::numeric_limits<float>::infinity();
  // The far vertex as a multiple of a direction out of the buffer, between
  // two vertices near it; the triangle crosses the buffer.
  struct Case {
    const char* name;
    LVec2f a, b;   // the near vertices
    LVec2f towards;
  };
  const Case cases[] = {
      {"down and right", {10, 10}, {20, 40}, {1, 1}},
      {"left, nearly level", {60, 5}, {50, 44}, {-1, 0.0000002f}},
      {"up, nearly upright", {5, 30}, {58, 40}, {0.0000003f, -1}},
      {"up and left", {62, 3}, {40, 46}, {-1, -0.5f}},
  };
  const float magnitudes[] = {2e3f, 1.6e4f, 1.7e4f, 1e5f, 2e7f, 5e7f, 1e9f, 3e12f, 1e20f, 1e38f, FLT_MAX, inf};
  // Sampling alone puts a pixel off its exact coverage, and the covered area
  // off the triangle's, by up to about this in each sample count (the near
  // triangles of these cases stray as far). The stand-in's own picture
  // differs from the far triangle's only where a sample lies within rounding
  // of an edge: by a sample in a few pixels.
  const Stray tolerance = samples == 4   ? Stray{0.3, 3.5}
                          : samples == 8 ? Stray{0.25, 2.0}
                          : samples == 16 ? Stray{0.15, 1.2}
                                          : Stray{0.1, 0.8};
  for (const Case& c : cases) {
    for (const float m : magnitudes) {
      const LVec2f far(c.towards.x * m, c.towards.y * m);
      for (const bool reversed : {false, true}) {
        const std::vector<LVec2f> triangle =
            reversed ? std::vector<LVec2f>{c.b, far, c.a} : std::vector<LVec2f>{c.a, far, c.b};
        const std::vector<LVec2f> standIn = NearStandIn(triangle);
        const std::vector<LArgb> picture = Draw(triangle);
        const Stray stray = Measure(picture, standIn);
        const SampleDiff diff = Compare(picture, Draw(standIn), samples);
        const std::string what = std::string(c.name) + " at " + std::to_string(m) + (reversed ? ", reversed" : "");
        EXPECT_LE(stray.pixel, tolerance.pixel) << what;
        EXPECT_LE(stray.area, tolerance.area) << what;
        EXPECT_LE(diff.largest, 1) << what;
        EXPECT_LE(diff.pixels, 16) << what;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, RasFarVertexTest, ::testing::ValuesIn(kAllModes), ModeName);

}  // namespace
