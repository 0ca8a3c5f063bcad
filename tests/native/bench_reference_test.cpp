// The benchmark's reference of exact area coverage: pictures of known area to
// rounding, both fill rules, and the workloads' own geometry against a very
// fine sampling within that sampling's own error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "tools/bench/exact_coverage.h"
#include "tools/render_scene/eq_scene.h"

namespace {

using Polygons = std::vector<std::vector<LVec2f>>;

// Rounding in double over a few thousand additions: far below a colour level (1/255).
constexpr double kRounding = 1e-12;

std::vector<LVec2f> Box(float x1, float y1, float x2, float y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }
std::vector<LVec2f> Reversed(std::vector<LVec2f> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

double Overlap(double a1, double a2, double b1, double b2) { return std::max(0.0, std::min(a2, b2) - std::max(a1, b1)); }

double At(const std::vector<double>& coverage, int width, int x, int y) {
  return coverage[static_cast<std::size_t>(y) * width + x];
}

// A rectangle covers each pixel by the product of its overlaps in x and y,
// whatever its orientation and the rule: inside the grid, reaching into its
// last row and column, and reaching past every side of it.
TEST(ExactCoverageTest, RectangleCoversEachPixelByItsOverlap) {
  constexpr int kW = 10;
  constexpr int kH = 6;
  struct Rect {
    float x1, y1, x2, y2;
  };
  const Rect rects[] = {{2.25f, 1.5f, 7.75f, 4.125f}, {0.5f, 0.25f, 9.75f, 5.5f}, {-3.5f, -2.25f, 12.5f, 7.75f}};
  for (const Rect& r : rects) {
    const std::vector<LVec2f> box = Box(r.x1, r.y1, r.x2, r.y2);
    for (const Polygons& polygons : {Polygons{box}, Polygons{Reversed(box)}}) {
      for (const bool nonZero : {false, true}) {
        const std::vector<double> c = ExactCoverage(polygons, nonZero, kW, kH);
        for (int y = 0; y < kH; ++y) {
          for (int x = 0; x < kW; ++x) {
            const double expected = Overlap(x, x + 1, r.x1, r.x2) * Overlap(y, y + 1, r.y1, r.y2);
            EXPECT_NEAR(At(c, kW, x, y), expected, kRounding)
                << "box from " << r.x1 << "," << r.y1 << " at " << x << "," << y << (nonZero ? " non-zero" : "");
          }
        }
      }
    }
  }
}

// The case a sampled reference gets wrong: an edge that rises 1/20 of a pixel
// over 40 pixels. Each pixel of its row is covered by the area under it.
TEST(ExactCoverageTest, NearlyHorizontalEdgeCoversByTheAreaBelowIt) {
  constexpr int kW = 44;
  constexpr int kH = 8;
  const float rise = 2.05f;
  const std::vector<double> c = ExactCoverage({{{0, 2}, {40, rise}, {40, 6}, {0, 6}}}, false, kW, kH);
  for (int x = 0; x < kW; ++x) {
    // The edge's mean height within column x, above row 2's top.
    const double above = (rise - 2.0) * (x + 0.5) / 40;
    EXPECT_NEAR(At(c, kW, x, 2), x < 40 ? 1 - above : 0.0, kRounding) << x;
    for (int y = 3; y < 6; ++y) EXPECT_NEAR(At(c, kW, x, y), x < 40 ? 1.0 : 0.0, kRounding) << x << "," << y;
    for (const int y : {0, 1, 6, 7}) EXPECT_EQ(At(c, kW, x, y), 0.0) << x << "," << y;
  }
}

double Shoelace(const std::vector<LVec2f>& v) {
  double twice = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const LVec2f& p = v[i];
    const LVec2f& q = v[(i + 1) % v.size()];
    twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return std::fabs(twice) / 2;
}

// Convex polygons of any size, slope and place (vertices off the grid, some
// outside it) cover exactly their area, counted over a grid that holds them.
TEST(ExactCoverageTest, ConvexPolygonsCoverTheirArea) {
  constexpr int kW = 64;
  constexpr int kH = 48;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> centre(6, 42);
  std::uniform_real_distribution<float> radius(0.05f, 5.0f);
  std::uniform_real_distribution<float> squash(0.002f, 1.0f);
  std::uniform_real_distribution<float> turn(0, 6.2831853f);
  for (int i = 0; i < 200; ++i) {
    const int n = 3 + i % 13;
    const float cx = centre(rng);
    const float cy = centre(rng);
    const float r = radius(rng);
    const float s = squash(rng);
    const float phase = turn(rng);
    std::vector<LVec2f> v;
    for (int k = 0; k < n; ++k) {
      const double a = phase + 6.283185307179586 * k / n;
      const double x = r * std::cos(a);
      const double y = r * s * std::sin(a);
      // Turned by the phase too, so that the squashed polygons lie at every slope.
      v.emplace_back(static_cast<float>(cx + x * std::cos(phase) - y * std::sin(phase)),
                     static_cast<float>(cy + x * std::sin(phase) + y * std::cos(phase)));
    }
    const std::vector<double> c = ExactCoverage({v}, i % 2 == 0, kW, kH);
    double total = 0;
    for (const double p : c) {
      ASSERT_GE(p, -kRounding);
      ASSERT_LE(p, 1 + kRounding);
      total += p;
    }
    EXPECT_NEAR(total, Shoelace(v), 1e-9) << "polygon " << i;
  }
}

// Where the rules differ: a square inside a square of the same turn, the same
// square twice, and a pentagram's centre.
TEST(ExactCoverageTest, RulesFillWhereTheyShould) {
  constexpr int kW = 24;
  constexpr int kH = 24;
  struct Case {
    std::string what;
    Polygons polygons;
    int x, y;  // a pixel to look at
    double evenOdd, nonZero;
  };
  std::vector<LVec2f> star;
  for (int k = 0; k < 5; ++k) {
    const double a = -1.5707963267948966 + k * 4 * 3.141592653589793 / 5;
    star.emplace_back(static_cast<float>(12 + 11 * std::cos(a)), static_cast<float>(12 + 11 * std::sin(a)));
  }
  const std::vector<Case> cases = {
      {"nested squares, same turn: inside both", {Box(2, 2, 22, 22), Box(8, 8, 16, 16)}, 11, 11, 0, 1},
      {"nested squares, same turn: outer ring", {Box(2, 2, 22, 22), Box(8, 8, 16, 16)}, 4, 4, 1, 1},
      {"nested squares, opposite turns", {Box(2, 2, 22, 22), Reversed(Box(8, 8, 16, 16))}, 11, 11, 0, 0},
      {"the same square twice", {Box(2, 2, 22, 22), Box(2, 2, 22, 22)}, 11, 11, 0, 1},
      {"a pentagram's centre", {star}, 11, 12, 0, 1},
      {"a pentagram's arm", {star}, 11, 6, 1, 1},
  };
  for (const Case& t : cases) {
    EXPECT_NEAR(At(ExactCoverage(t.polygons, false, kW, kH), kW, t.x, t.y), t.evenOdd, kRounding) << t.what;
    EXPECT_NEAR(At(ExactCoverage(t.polygons, true, kW, kH), kW, t.x, t.y), t.nonZero, kRounding) << t.what;
  }
}

// The fine sampling the exact areas are checked against: `lines` sample lines
// per pixel row, each filled with its exact spans. Within a row a pixel's
// covered length changes linearly with y except at the few lines where an edge
// bends, crosses another or meets a pixel side, so the sampling is off by at
// most 1/lines of a pixel at each such line.
std::vector<double> Sampled(const Polygons& polygons, bool nonZero, int width, int height, int lines) {
  struct Edge {
    double x0, y0, x1, y1;
    int winding;
  };
  std::vector<Edge> edges;
  for (const std::vector<LVec2f>& v : polygons) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      const LVec2f& p = v[i];
      const LVec2f& q = v[(i + 1) % v.size()];
      if (p.y < q.y) edges.push_back({p.x, p.y, q.x, q.y, 1});
      if (p.y > q.y) edges.push_back({q.x, q.y, p.x, p.y, -1});
    }
  }
  std::vector<double> coverage(static_cast<std::size_t>(width) * height);
  std::vector<std::pair<double, int>> crossings;
  std::vector<const Edge*> row;
  for (int r = 0; r < height; ++r) {
    row.clear();
    for (const Edge& e : edges) {
      if (e.y0 < r + 1 && e.y1 > r) row.push_back(&e);
    }
    double* line = &coverage[static_cast<std::size_t>(r) * width];
    for (int k = 0; k < lines; ++k) {
      const double y = r + (k + 0.5) / lines;
      crossings.clear();
      for (const Edge* e : row) {
        if (e->y0 <= y && e->y1 > y) {
          crossings.emplace_back(e->x0 + (y - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->winding);
        }
      }
      std::sort(crossings.begin(), crossings.end());
      int winding = 0;
      for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += nonZero ? crossings[i].second : 1;
        if (nonZero ? winding == 0 : (winding & 1) == 0) continue;
        const double a = std::clamp(crossings[i].first, 0.0, static_cast<double>(width));
        const double b = std::clamp(crossings[i + 1].first, 0.0, static_cast<double>(width));
        for (int x = static_cast<int>(a); x < width && x < b; ++x) {
          line[x] += (std::min(b, x + 1.0) - std::max(a, static_cast<double>(x))) / lines;
        }
      }
    }
  }
  return coverage;
}

// The workloads' own geometry, where the sampled reference used to stray:
// an EQ curve's area (long nearly flat edges), a handle's shadow ring (two
// circles, even-odd), and a stroke's outline that overlaps itself at its
// joins, under both rules. The exact areas must agree with the sampling to
// within two bends' worth of its error, 2/lines of a pixel (64 lines a row
// missed them by up to 1/50).
TEST(ExactCoverageTest, WorkloadGeometryAgreesWithFineSampling) {
  const eqscene::Layout layout;
  const std::vector<eqscene::Band> bands = eqscene::SampleBands();
  const std::vector<LVec2f> curve = eqscene::CurvePoints(layout, eqscene::ResponseDb(bands[6]));
  struct Case {
    std::string what;
    Polygons polygons;
    int lines;
  };
  // A zigzag with sharp turns, whose stroke outline folds over itself at the
  // joins (so that the two rules differ there), and a piece of the curve.
  const std::vector<LVec2f> zigzag = {{100, 50}, {112, 90}, {121, 48}, {126, 95}, {131.5f, 47}, {190, 60.3f}};
  const std::vector<LVec2f> piece(curve.begin() + 300, curve.begin() + 360);
  std::vector<Case> cases = {
      {"EQ curve area", {eqscene::CurveArea(layout, curve)}, 16384},
      {"handle shadow ring",
       {eqscene::Flatten(eqscene::Circle(200.3f, 60.7f, 9.0f)), eqscene::Flatten(eqscene::Circle(200.3f, 60.7f, 7.0f))},
       16384},
      {"zigzag stroke", {eqscene::Flatten(eqscene::Stroke(zigzag, 6.0f))}, 4096},
      {"stroke of a curve piece", {eqscene::Flatten(eqscene::Stroke(piece, 1.5f))}, 4096},
  };
  const Polygons& folded = cases[2].polygons;
  EXPECT_NE(ExactCoverage(folded, false, layout.width, layout.height),
            ExactCoverage(folded, true, layout.width, layout.height));
  for (const Case& t : cases) {
    for (const bool nonZero : {false, true}) {
      const std::vector<double> exact = ExactCoverage(t.polygons, nonZero, layout.width, layout.height);
      const std::vector<double> sampled = Sampled(t.polygons, nonZero, layout.width, layout.height, t.lines);
      double largest = 0;
      double covered = 0;
      for (std::size_t i = 0; i < exact.size(); ++i) {
        largest = std::max(largest, std::fabs(exact[i] - sampled[i]));
        covered += exact[i];
      }
      EXPECT_GT(covered, 10) << t.what;
      EXPECT_LE(largest, 2.0 / t.lines) << t.what << (nonZero ? ", non-zero" : ", even-odd");
    }
  }
}

}  // namespace
