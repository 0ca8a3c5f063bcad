// Even-odd against non-zero: where overlapping and self-intersecting polygons
// are filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/native/graphics_ras_canvas.h"
#include "graphics/init.h"
#include "graphics/rasedgeflag.h"
#include "graphics/shapes.h"

namespace {

using rastest::Add;
using rastest::Box;
using rastest::Canvas;
using rastest::kAllModes;
using rastest::ModeCase;
using rastest::ModeName;

constexpr LArgb kBack = 0xFF101010u;
constexpr LArgb kInk = 0xFFE0C040u;

class RasRuleTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  void SetUp() override {
    LInit();
    ras.Attach(canvas.Buffer());
    ras.SetMode(GetParam().mode);
  }
  bool NonZero() const { return GetParam().nonZero; }

  Canvas canvas{64, 64, kBack};
  LRasEdgeFlag ras;
};

// A pentagram traced in one stroke: its centre pentagon is wound twice.
std::vector<LVec2f> Pentagram(float cx, float cy, float radius) {
  std::vector<LVec2f> star;
  for (int i = 0; i < 5; ++i) {
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;  // every second point of a pentagon
    star.emplace_back(static_cast<float>(cx + radius * std::cos(a)), static_cast<float>(cy + radius * std::sin(a)));
  }
  return star;
}

// The two rules differ exactly on the centre pentagon: every pixel inside it
// differs, and no pixel that does not touch it; both fill the star's points.
TEST(RasRuleStar, RulesDifferExactlyOnTheCentrePentagon) {
  LInit();
  constexpr float kCx = 32;
  constexpr float kCy = 34;
  constexpr float kRadius = 28;
  const double pentagonRadius = kRadius * std::cos(2 * M_PI / 5) / std::cos(M_PI / 5);
  const double pentagonInradius = pentagonRadius * std::cos(M_PI / 5);
  for (const unsigned samples : {0x01u, 0x02u, 0x03u, 0x04u}) {
    Canvas evenOdd(64, 64, kBack);
    Canvas nonZero(64, 64, kBack);
    for (Canvas* c : {&evenOdd, &nonZero}) {
      LRasEdgeFlag ras;
      ras.Attach(c->Buffer());
      ras.SetMode(samples | (c == &nonZero ? 0x10u : 0u));
      Add(ras, Pentagram(kCx, kCy, kRadius));
      ras.Render(kInk);
    }
    int inside = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Distances from the centre to the pixel square's nearest point and farthest corner.
        const double nearest =
            std::hypot(std::clamp<double>(kCx, x, x + 1) - kCx, std::clamp<double>(kCy, y, y + 1) - kCy);
        double farthest = 0;
        for (const int dy : {0, 1}) {
          for (const int dx : {0, 1}) farthest = std::max<double>(farthest, std::hypot(x + dx - kCx, y + dy - kCy));
        }
        const bool differs = evenOdd.At(x, y) != nonZero.At(x, y);
        if (farthest < pentagonInradius) {
          ++inside;
          ASSERT_EQ(evenOdd.At(x, y), kBack) << x << "," << y;
          ASSERT_EQ(nonZero.At(x, y), kInk) << x << "," << y;
        }
        // A pixel square wholly beyond the pentagon's corners cannot touch it.
        if (nearest > pentagonRadius + 1e-3) {
          ASSERT_FALSE(differs) << samples << " at " << x << "," << y;
        }
      }
    }
    EXPECT_GT(inside, 150);
    for (const Canvas* c : {&evenOdd, &nonZero}) {
      EXPECT_EQ(c->At(32, 10), kInk) << samples;  // top point
      EXPECT_EQ(c->At(10, 27), kInk) << samples;  // left point
      EXPECT_EQ(c->At(2, 60), kBack) << samples;  // outside
    }
  }
}

// Nested squares: the same orientation fills the inner one under non-zero
// only; opposite orientations leave it empty under both rules.
TEST_P(RasRuleTest, NestedSquaresFollowTheirOrientation) {
  for (const bool opposite : {false, true}) {
    Canvas local(64, 64, kBack);
    ras.Attach(local.Buffer());
    Add(ras, Box(8, 8, 56, 56));
    Add(ras, Box(24, 24, 40, 40, opposite));
    ras.Render(kInk);
    const bool innerFilled = NonZero() && !opposite;
    EXPECT_EQ(local.At(32, 32), innerFilled ? kInk : kBack) << "opposite " << opposite;
    EXPECT_EQ(local.At(12, 12), kInk);
    EXPECT_EQ(local.At(4, 4), kBack);
    EXPECT_EQ(local.CountNot(kBack), innerFilled ? 48 * 48 : 48 * 48 - 16 * 16);
  }
}

// The same polygon twice: non-zero draws it as if added once, even-odd cancels it.
TEST_P(RasRuleTest, PolygonAddedTwice) {
  const std::vector<LVec2f> shape{{5.5f, 3.25f}, {50.75f, 12.5f}, {40.125f, 58.0f}, {9.0f, 44.5f}};
  Canvas once(64, 64, kBack);
  ras.Attach(once.Buffer());
  Add(ras, shape);
  ras.Render(kInk);

  ras.Attach(canvas.Buffer());
  Add(ras, shape);
  Add(ras, shape);
  ras.Render(kInk);
  if (NonZero()) {
    EXPECT_EQ(canvas.Pixels(), once.Pixels());
  } else {
    EXPECT_EQ(canvas.CountNot(kBack), 0);
  }
}

// Two concentric circles of the same orientation: a ring under even-odd, a disc under non-zero.
TEST_P(RasRuleTest, ConcentricCircles) {
  LEllipse outer;
  LEllipse inner;
  outer.Init(32, 32, 24, 24, 1, 0);
  inner.Init(32, 32, 12, 12, 1, 0);
  ras.AddShape(outer, nullptr);
  ras.AddShape(inner, nullptr);
  ras.Render(kInk);
  EXPECT_EQ(canvas.At(32, 32), NonZero() ? kInk : kBack);
  EXPECT_EQ(canvas.At(32, 14), kInk);  // between the circles
  EXPECT_EQ(canvas.At(32, 4), kBack);
}

// Overlapping squares in one render: under even-odd the overlap keeps its pixels.
TEST_P(RasRuleTest, OverlapOfTwoSquares) {
  Add(ras, Box(8, 8, 40, 40));
  Add(ras, Box(24, 24, 56, 56));
  const LArgb ink = 0xFF40A0E0u;
  ras.Render(ink);
  EXPECT_EQ(canvas.At(30, 30), NonZero() ? ink : kBack);
  EXPECT_EQ(canvas.At(10, 10), ink);
  EXPECT_EQ(canvas.At(50, 50), ink);
}

// Winding counters run modulo 128: 128 copies of one polygon wind a sample back to zero.
TEST_P(RasRuleTest, WindingWrapsAtOneHundredTwentyEight) {
  for (const int copies : {127, 128, 129}) {
    Canvas local(16, 16, kBack);
    ras.Attach(local.Buffer());
    for (int i = 0; i < copies; ++i) Add(ras, Box(4, 4, 12, 12));
    ras.Render(kInk);
    const bool odd = copies % 2 == 1;
    const bool filled = NonZero() ? copies % 128 != 0 : odd;
    EXPECT_EQ(local.At(8, 8), filled ? kInk : kBack) << copies << " copies";
    EXPECT_EQ(local.CountNot(kBack), filled ? 64 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, RasRuleTest, ::testing::ValuesIn(kAllModes), ModeName);

// A translucent colour over overlapping squares: each covered pixel takes
// exactly one blend, whatever the rule.
TEST(RasRuleBlend, TranslucentOverlapBlendsOnce) {
  LInit();
  for (const unsigned mode : {0x02u, 0x03u, 0x13u}) {
    Canvas canvas(64, 64, kBack);
    LRasEdgeFlag ras;
    ras.Attach(canvas.Buffer());
    ras.SetMode(mode);
    Add(ras, Box(8, 8, 40, 40));
    Add(ras, Box(24, 24, 56, 56));
    const LArgb colour = 0x80FFFFFFu;
    ras.Render(colour);
    const bool nonZero = (mode & 0x10u) != 0;
    EXPECT_EQ(canvas.At(10, 10), LBlendOver(kBack, colour)) << mode;
    EXPECT_EQ(canvas.At(30, 30), nonZero ? LBlendOver(kBack, colour) : kBack) << mode;
  }
}

}  // namespace
