// Ellipses, ring sectors and the polyline stroker.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "graphics/memory.h"
#include "graphics/shapes.h"

namespace {

constexpr float kTol = 1e-3f;

void ExpectPoint(const LVec2f& p, float x, float y, const char* what, int index) {
  EXPECT_NEAR(p.x, x, kTol) << what << " vertex " << index;
  EXPECT_NEAR(p.y, y, kTol) << what << " vertex " << index;
}

TEST(LEllipseTest, StepCountFollowsTheFlatnessRule) {
  const struct {
    float radius;
    float scale;
    int steps;
  } cases[] = {{10, 1, 20}, {3, 1, 11}, {50, 1, 44}, {0, 1, 2}, {5, 2, 20}};
  for (const auto& c : cases) {
    LEllipse e;
    e.Init(7, 9, c.radius, c.radius, c.scale, 0);
    int n = -1;
    const LVec2f* v = e.GetVertices(n);
    EXPECT_EQ(n, c.steps) << "radius " << c.radius << " scale " << c.scale;
    ASSERT_NE(v, nullptr);
    ExpectPoint(v[0], 7 + c.radius * c.scale, 9, "first", 0);
  }
}

TEST(LEllipseTest, VerticesRunAroundTheScaledRadiiNotTheScaledCentre) {
  LEllipse e;
  e.Init(100, 50, 4, 2, 2.5f, 4);  // 4 steps as given
  int n = 0;
  const LVec2f* v = e.GetVertices(n);
  ASSERT_EQ(n, 4);
  ExpectPoint(v[0], 110, 50, "ellipse", 0);
  ExpectPoint(v[1], 100, 55, "ellipse", 1);  // y grows down: a quarter turn goes down
  ExpectPoint(v[2], 90, 50, "ellipse", 2);
  ExpectPoint(v[3], 100, 45, "ellipse", 3);
}

TEST(LEllipseTest, RadiusZeroGivesTwoVerticesAtTheCentre) {
  LEllipse e;
  e.Init(3, 4, 0, 0, 1, 0);
  int n = 0;
  const LVec2f* v = e.GetVertices(n);
  ASSERT_EQ(n, 2);
  ExpectPoint(v[0], 3, 4, "zero", 0);
  ExpectPoint(v[1], 3, 4, "zero", 1);
}

TEST(LEllipseTest, UnusableInputGivesAnEmptyPolygon) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  LEllipse e;
  int n = -1;
  EXPECT_EQ(e.GetVertices(n), nullptr);  // never initialised
  EXPECT_EQ(n, 0);
  e.Init(0, 0, nan, 1, 1, 0);
  EXPECT_EQ(e.GetVertices(n), nullptr);
  EXPECT_EQ(n, 0);
  e.Init(0, 0, 1e30f, 1e30f, 1, 0);  // flat enough at any count: nothing to draw
  e.GetVertices(n);
  EXPECT_LE(n, 2);
  e.Init(0, 0, 1, 1, 1, 0xFFFFFFFFu);  // more vertices than the allocator can hold
  EXPECT_EQ(e.GetVertices(n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST(LEllipseTest, ReusesItsBufferOnceLargeEnough) {
  LEllipse e;
  int n = 0;
  e.Init(0, 0, 50, 50, 1, 0);
  const LVec2f* first = e.GetVertices(n);
  const std::uint32_t total = MemTotal();
  e.Init(0, 0, 10, 10, 1, 0);
  EXPECT_EQ(e.GetVertices(n), first);
  EXPECT_EQ(MemTotal(), total);
}

TEST(LRingSectorTest, NinetyDegreesAboveTheCentreRunsClockwise) {
  LRingSector r;
  r.Init(100, 100, 10, 10, 20, 20, 90, 0, 1, 0);
  int n = 0;
  const LVec2f* v = r.GetVertices(n);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(n, 5 + 7 + 2);  // the wider arc needs more steps
  const float d = 7.0710678f;
  ExpectPoint(v[0], 100 - d, 100 - d, "arc 1 start", 0);  // up and to the left
  ExpectPoint(v[5], 100 + d, 100 - d, "arc 1 end", 5);    // clockwise to up and to the right
  ExpectPoint(v[6], 100 + 2 * d, 100 - 2 * d, "arc 2 start", 6);  // arc 2 runs back
  ExpectPoint(v[13], 100 - 2 * d, 100 - 2 * d, "arc 2 end", 13);
  for (int i = 0; i < 6; ++i) EXPECT_LT(v[i].y, 93.0f) << i;  // the sector lies above the centre
}

TEST(LRingSectorTest, GivenStepsAndRotation) {
  LRingSector r;
  r.Init(0, 0, 10, 10, 5, 5, 180, 90, 2, 2);  // a half ring turned a quarter clockwise, scaled 2
  int n = 0;
  const LVec2f* v = r.GetVertices(n);
  ASSERT_EQ(n, 6);
  ExpectPoint(v[0], 0, -20, "arc 1", 0);
  ExpectPoint(v[1], 20, 0, "arc 1", 1);  // through the right: clockwise on screen
  ExpectPoint(v[2], 0, 20, "arc 1", 2);
  ExpectPoint(v[3], 0, 10, "arc 2", 3);
  ExpectPoint(v[4], 10, 0, "arc 2", 4);
  ExpectPoint(v[5], 0, -10, "arc 2", 5);
}

TEST(LRingSectorTest, SmallSweepStillGetsFourStepsPerArc) {
  for (const float sweep : {1.0f, 0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN()}) {
    LRingSector r;
    r.Init(0, 0, 8.5f, 8.5f, 10.5f, 10.5f, sweep, 0, 1, 0);
    int n = 0;
    r.GetVertices(n);
    EXPECT_EQ(n, 10) << sweep;
  }
}

TEST(LStrokerTest, FewerThanThreePointsGiveNoOutline) {
  const LVec2f pts[] = {{0, 0}, {10, 0}, {20, 0}};
  LStroker s;
  int n = -1;
  s.Stroke(pts, 3);
  s.GetVertices(n);
  ASSERT_GT(n, 0);
  s.Stroke(pts, 2);
  EXPECT_EQ(s.GetVertices(n), nullptr);
  EXPECT_EQ(n, 0);
  s.Stroke(pts, 3);
  s.Stroke(nullptr, 3);  // ignored: the last outline stays
  s.Stroke(pts, 0);
  s.GetVertices(n);
  EXPECT_EQ(n, 9);
}

TEST(LStrokerTest, StraightThreePointLineAtWidthOne) {
  const LVec2f pts[] = {{0, 0}, {10, 0}, {20, 0}};
  LStroker s;
  s.Stroke(pts, 3);
  int n = 0;
  const LVec2f* v = s.GetVertices(n);
  ASSERT_EQ(n, 9);
  // Start cap: from the left side (up) round the back of p[0] in 60-degree steps.
  const float c = 0.5f * std::cos(3.14159265f / 6), sn = 0.5f * std::sin(3.14159265f / 6);
  ExpectPoint(v[0], -c, -sn, "start cap", 0);
  ExpectPoint(v[1], -c, sn, "start cap", 1);
  ExpectPoint(v[2], 0, 0.5f, "start cap", 2);
  ExpectPoint(v[3], 10, 0.5f, "right side", 3);  // parallel fallback
  ExpectPoint(v[4], 20 + c, sn, "end cap", 4);
  ExpectPoint(v[5], 20 + c, -sn, "end cap", 5);
  ExpectPoint(v[6], 20, -0.5f, "end cap", 6);
  ExpectPoint(v[7], 10, -0.5f, "left side", 7);
  ExpectPoint(v[8], 10, -0.5f, "left side", 8);
}

TEST(LStrokerTest, RightAngleGetsAnInnerMitreAndAnOuterBevel) {
  const LVec2f pts[] = {{0, 0}, {10, 0}, {10, 10}};  // right, then down the screen
  LStroker s;
  s.SetWidth(2);  // 4 cap steps of 45 degrees
  s.Stroke(pts, 3);
  int n = 0;
  const LVec2f* v = s.GetVertices(n);
  ASSERT_EQ(n, 11);
  ExpectPoint(v[3], 0, 1, "start cap end", 3);
  ExpectPoint(v[4], 9, 1, "inner mitre", 4);
  ExpectPoint(v[8], 11, 10, "end cap end", 8);
  ExpectPoint(v[9], 11, 0, "outer bevel", 9);
  ExpectPoint(v[10], 10, -1, "outer bevel", 10);
}

TEST(LStrokerTest, SharpTurnGetsTwoPointsOnEachSide) {
  const LVec2f pts[] = {{0, 0}, {10, 0}, {0, 1}};
  LStroker s;
  s.SetWidth(0);  // no caps
  s.Stroke(pts, 3);
  int n = 0;
  s.GetVertices(n);
  EXPECT_EQ(n, 4);
}

TEST(LStrokerTest, WidthLimitsAndCapSteps) {
  const LVec2f pts[] = {{0, 0}, {10, 0}, {20, 0}};
  const struct {
    float width;
    int vertices;  // two caps + 3 join vertices of a straight line
  } cases[] = {{5, 2 * 7 + 3}, {1.6f, 2 * 4 + 3}, {1, 2 * 3 + 3}, {0, 3}};
  for (const auto& c : cases) {
    LStroker s;
    s.SetWidth(c.width);
    s.SetWidth(1024);                                     // ignored
    s.SetWidth(-1);                                       // ignored
    s.SetWidth(std::numeric_limits<float>::quiet_NaN());  // ignored
    s.Stroke(pts, 3);
    int n = 0;
    s.GetVertices(n);
    EXPECT_EQ(n, c.vertices) << c.width;
  }
}

// A point repeated in a polyline (a curve sampled twice at the same place)
// adds a segment of no length: the outline is that of the polyline without the
// repeat, every vertex a finite number.
TEST(LStrokerTest, RepeatedPointsAreSkipped) {
  const LVec2f a{2, 3}, b{12, 5}, c{20, 14}, d{31, 12};
  const struct {
    const char* name;
    std::vector<LVec2f> polyline;
    std::vector<LVec2f> without;
  } cases[] = {
      {"repeat at the start", {a, a, b, c, d}, {a, b, c, d}},
      {"repeat in the middle", {a, b, b, c, d}, {a, b, c, d}},
      {"repeat at the end", {a, b, c, d, d}, {a, b, c, d}},
      {"several repeats", {a, a, b, b, b, c, d, d}, {a, b, c, d}},
      {"three points, one repeated", {a, b, b}, {a, b}},
      {"one point only", {c, c, c}, {c}},
  };
  for (const auto& k : cases) {
    LStroker withRepeats;
    LStroker reference;
    withRepeats.SetWidth(3);
    reference.SetWidth(3);
    withRepeats.Stroke(k.polyline.data(), static_cast<int>(k.polyline.size()));
    reference.Stroke(k.without.data(), static_cast<int>(k.without.size()));
    int n = -1;
    int expectedCount = -1;
    const LVec2f* v = withRepeats.GetVertices(n);
    const LVec2f* expected = reference.GetVertices(expectedCount);
    ASSERT_EQ(n, expectedCount) << k.name;
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y)) << k.name << " vertex " << i;
      EXPECT_EQ(v[i].x, expected[i].x) << k.name << " vertex " << i;
      EXPECT_EQ(v[i].y, expected[i].y) << k.name << " vertex " << i;
    }
  }
}

TEST(LStrokerTest, LongPolylineFitsItsBuffer) {
  std::vector<LVec2f> pts;
  for (int i = 0; i < 512; ++i) pts.emplace_back(static_cast<float>(i), 20 * std::sin(i * 0.3f));
  LStroker s;
  s.SetWidth(5);
  s.Stroke(pts.data(), 512);
  int n = 0;
  s.GetVertices(n);
  EXPECT_GT(n, 2 * 510);
  EXPECT_LE(n, 2 * 7 + 4 * 510);
}

TEST(LRotateTest, PositiveAngleTurnsCounterClockwiseOnScreen) {
  LVec2f v(1, 0);
  LRotate(v, 90);
  EXPECT_NEAR(v.x, 0, 1e-6);
  EXPECT_NEAR(v.y, -1, 1e-6);  // up on the screen
  LRotate(v, -180);
  EXPECT_NEAR(v.x, 0, 1e-6);
  EXPECT_NEAR(v.y, 1, 1e-6);
}

TEST(LIntersectLinesTest, CrossingAndParallelLines) {
  float x = -7, y = -7;
  EXPECT_EQ(LIntersectLines(0, 0, 2, 0, 0, 1, 2, 1, x, y), 0);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);
  EXPECT_EQ(LIntersectLines(0, 0, 2, 2, 0, 2, 2, 0, x, y), 1);
  EXPECT_FLOAT_EQ(x, 1);
  EXPECT_FLOAT_EQ(y, 1);
  EXPECT_EQ(LIntersectLines(0, 0, 1, 0, 5, -1, 5, 3, x, y), 1);  // beyond the first segment's end
  EXPECT_FLOAT_EQ(x, 5);
  EXPECT_FLOAT_EQ(y, 0);
}

}  // namespace
