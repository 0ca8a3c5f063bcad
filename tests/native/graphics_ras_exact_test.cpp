// The rasterizer against an exact point-sampling reference of its own
// (graphics_ras_point_reference.h), in every mode through both interfaces:
// constructed polygons whose edges once came out a sample off across a row or
// crossed a line above their upper end far from it, and seeded random
// polygons of the kinds that strain the edge conversion. Every
// pixel must hold the samples the reference counts, but for samples within
// rasref::Tolerance of an edge. And polygons beyond a side of the clip draw
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "graphics/init.h"
#include "tests/native/graphics_ras_exact_scenes.h"
#include "tests/native/graphics_ras_point_reference.h"

namespace {

using rasexact::kHeight;
using rasexact::kWidth;
using rasexact::Scene;

// A polygon of a few vertices, in a picture of 64 x 48 pixels unless said,
// and the pixels it covers partly: in row `row`, columns `from` to `to`,
// `covered` of `samples` samples.
struct ConstructedCase {
  std::string name;
  std::vector<LVec2f> polygon;
  int samples;
  int row, from, to;
  int covered;
  int width = kWidth;
  int height = kHeight;
};

// Edges cut at a side of the picture where that side's crossing lies within
// the 1e-7 allowance of a sample line. Near-level edges from far left (1-3):
// the line before the cut crossed the picture's left side far outside the
// range 14.18 fixed point holds (98,284 pixels left in the first) and wrapped
// to a column inside it. Edges that leave through the right side just below a
// vertex on a sample line (4-6): that line went to the right side's vertical
// piece, although the edge crosses it inside the picture.
// Edges wholly beyond a side whose upper end lies 5e-8 or a float step below
// the first sample line of the row (7-11): the allowance gives them that
// line, where their line, extended up, crosses the picture; they lit the
// line's samples from there to the side, in rows where no polygon is.
const ConstructedCase kConstructed[] = {
    {"FarLeftNearLevel", {{-983000023040.0f, -0.34374988f}, {18899, 0.65625012f}, {18899, 30.65625f}}, 16, 0, 0, 19, 5},
    {"FarLeftHalfSample", {{-157333241987072.0f, 1.1250001f}, {6044531.5f, 1.6250001f}, {6044531.5f, 13.992951f}}, 4, 1, 0, 63, 1},
    {"NearLeftFourSteps", {{-11726.375f, 0.65625f}, {16384, 0.65625024f}, {0, 30}}, 16, 0, 0, 63, 5},
    {"FarRightOnSampleLine", {{10, 5.0625f}, {1e12f, 6.0625f}, {10, 20}}, 8, 5, 10, 63, 7},
    {"FarBothWaysOnSampleLine", {{-1e12f, 4.5625f}, {1e12f, 5.5625f}, {32, 40}}, 8, 5, 0, 63, 7},
    {"NearRightOneStep", {{10, 5.0625f}, {300, 5.0625005f}, {10, 20}}, 8, 5, 10, 63, 7},
    {"WhollyLeftOverALine", {{-0.5f, -5}, {-0.5f, 0.0625f + 5e-8f}, {-2.4e7f, 0.3f}}, 8, 0, 0, 63, 0},
    {"LeftOverALineAboveTheFill", {{-0.5f, std::nextafter(0.9375f, 2.0f)}, {-2.9e8f, 1.5f}, {40, 20}}, 8, 0, 0, 63, 0},
    {"WhollyRightOverALine", {{64.5f, -5}, {64.5f, 0.125f + 5e-8f}, {2.4e7f, 0.3f}}, 4, 0, 0, 63, 0},
    {"WhollyLeftNearLevel", {{-0.5f, -5}, {-0.5f, 0.03125f + 5e-8f}, {-16000, 0.0313f}}, 16, 0, 0, 63, 0},
    {"WhollyRightFromItsSide", {{64, 0.015625f + 5e-8f}, {3e5f, 0.02f}, {64, 30}}, 32, 0, 0, 63, 0},
};

// A failure names the case, not its bytes.
void PrintTo(const ConstructedCase& c, std::ostream* out) { *out << c.name; }

class RasConstructedTest : public ::testing::TestWithParam<ConstructedCase> {
 protected:
  void SetUp() override { LInit(); }
};

TEST_P(RasConstructedTest, EveryModeAgreesWithThePointSamples) {
  const ConstructedCase& c = GetParam();
  Scene scene;
  scene.kind = c.name.c_str();
  scene.polygons = {c.polygon};
  scene.width = c.width;
  scene.height = c.height;
  scene.clip = LRect{0, 0, c.width, c.height};
  ASSERT_TRUE(rasexact::Checkable(scene));
  // The reference itself: the pixels the case is about hold `covered` samples.
  const rasref::Reference ref = rasref::PointSample(scene.polygons, c.samples, c.width, c.height, scene.clip);
  for (const bool nonZero : {false, true}) {
    for (int x = c.from; x <= c.to; ++x) {
      const rasref::PixelCount& p = ref.At(x, c.row, nonZero);
      ASSERT_EQ(p.covered, c.covered) << "reference at " << x << "," << c.row;
      ASSERT_EQ(p.either, 0) << "reference at " << x << "," << c.row;
    }
  }
  EXPECT_EQ(rasexact::CheckScene(scene), "") << rasexact::Describe(scene);
}

std::string CaseName(const ::testing::TestParamInfo<ConstructedCase>& param) { return param.param.name; }
INSTANTIATE_TEST_SUITE_P(Edges, RasConstructedTest, ::testing::ValuesIn(kConstructed), CaseName);

// The first sample line at N samples.
double FirstLine(int samples) { return 0.5 / samples; }
// The highest float whose sub-scanline is still `line`'s (it lies less than
// the allowance below the line), and the float after it, whose sub-scanline
// is the next one.
float LastOwning(double line, int samples) {
  const long long k = rasref::SubScanline(line, samples);
  float y = static_cast<float>(line);
  while (rasref::SubScanline(std::nextafter(y, 1.0f), samples) == k) y = std::nextafter(y, 1.0f);
  return y;
}
float FirstPast(double line, int samples) { return std::nextafter(LastOwning(line, samples), 1.0f); }

// Edges whose upper end lies 5e-8 below the first sample line of the top row
// (py = 0.5 / N + 5e-8 at N samples) or a float step less than the allowance:
// the allowance gives them that line, which lies above them. They crossed it
// where their line, extended up, would cross it: for a nearly level edge or
// one from far away the whole picture away, so that the line went to a piece
// on the far side or, from an edge with both ends inside the picture, to an x
// beyond the range 14.18 fixed point holds. Every case at each sample count.
std::vector<ConstructedCase> AllowanceCases() {
  std::vector<ConstructedCase> cases;
  for (int n = 4; n <= 32; n *= 2) {
    const std::string at = std::to_string(n);
    const float py = static_cast<float>(FirstLine(n) + 5e-8);
    const float below = py + 0.25f;
    // A polygon that touches the left side of a 24 x 6 picture from outside
    // covers none of it: its edge down from (0, py) lit the whole top row,
    // crossing the line about 800 pixels right of the picture. Its mirror on the
    // right side, whose edge runs along that side, drew nothing.
    cases.push_back({"TouchesTheLeftSideFromOutside" + at, {{0, -5}, {0, py}, {-4e9f, below}}, n, 0, 0, 23, 0, 24, 6});
    cases.push_back(
        {"TouchesTheRightSideFromOutside" + at, {{24, -5}, {24, py}, {24 + 4e9f, below}}, n, 0, 0, 23, 0, 24, 6});
    // Triangles with every vertex at x <= 10, and at x <= 100 in the EQ panel's
    // picture, light nothing from that column on.
    cases.push_back({"LeftOfColumnTen" + at, {{10, py}, {-4e9f, below}, {10, 5}}, n, 0, 10, 23, 0, 24, 6});
    cases.push_back({"LeftOfColumnHundredInThePanel" + at, {{100, py}, {-4e9f, below}, {100, 100}}, n, 0, 100, 971, 0,
                     972, 233});
    // A triangle whose top vertex lies in the middle, its two edges running
    // down to far left and far right: the first line lies above both, which
    // crossed it at the picture's sides; the next N / 4 - 1 lines are covered.
    cases.push_back({"ApexInTheMiddle" + at, {{32, py}, {-4e9f, below}, {4e9f, below}}, n, 0, 0, 63, n / 4 - 1});
    // A nearly level edge with both ends inside the panel's picture, its upper
    // end a float step less than the allowance below the first line and its
    // lower end the next float: extended up, its line crosses the first line
    // 5,000 to 47,000 pixels left of the picture (beyond what 14.18 holds from
    // 8 samples on). The edge back up to the top vertex crosses the line there
    // too: nothing left of the vertex.
    const float top = LastOwning(FirstLine(n), n);
    cases.push_back({"NearLevelInside" + at, {{10, top}, {900, FirstPast(FirstLine(n), n)}, {500, 100}}, n, 0, 0, 9,
                     0, 972, 233});
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(Allowance, RasConstructedTest, ::testing::ValuesIn(AllowanceCases()), CaseName);

// Seeded random scenes of each kind, checked one sample count at a time in
// both rules through both interfaces. Under the sanitizers a test checks the
// first kScenes / kSanitizedShare scenes of its seed, in a few seconds on a
// loaded machine; the optimised build's gate (graphics_bench.exact_scenes)
// checks all kScenes. The fuzz target graphics_ras_exact_fuzz runs the same
// comparison for longer.
#ifndef QUARN_RAS_EXACT_SANITIZED
#define QUARN_RAS_EXACT_SANITIZED 0
#endif
constexpr int kScenes = 240;
constexpr int kSanitizedShare = 8;
constexpr int kScenesHere = QUARN_RAS_EXACT_SANITIZED ? kScenes / kSanitizedShare : kScenes;

class EngineSource {
 public:
  explicit EngineSource(std::uint64_t seed) : m_engine(seed) {}
  std::uint32_t Bits() { return static_cast<std::uint32_t>(m_engine()); }

 private:
  std::mt19937_64 m_engine;
};

struct KindCase {
  rasexact::Kind kind;
  int samples;
};
void PrintTo(const KindCase& c, std::ostream* out) { *out << rasexact::KindName(c.kind) << ", " << c.samples; }

class RasRandomSceneTest : public ::testing::TestWithParam<KindCase> {
 protected:
  void SetUp() override { LInit(); }
};

TEST_P(RasRandomSceneTest, EveryModeAgreesWithThePointSamples) {
  const KindCase& c = GetParam();
  // The same scenes at every sample count.
  EngineSource source(0x5eed0000u + static_cast<std::uint64_t>(c.kind));
  int checked = 0;
  for (int i = 0; i < kScenesHere; ++i) {
    const Scene scene = rasexact::MakeScene(source, c.kind);
    if (!rasexact::Checkable(scene)) continue;
    ++checked;
    const std::string diff = rasexact::CheckScene(scene, c.samples);
    ASSERT_EQ(diff, "") << "scene " << i << ": " << rasexact::Describe(scene);
  }
  // The kinds give scenes the reference holds exactly, nearly always.
  EXPECT_GE(checked, kScenesHere * 9 / 10);
}

// The kind's name in letters only (near, far, nearlevel, onsamplelines,
// transformed, beyondaside, tall, underaline) and the sample count: tall_32.
std::string KindCaseName(const ::testing::TestParamInfo<KindCase>& param) {
  std::string name;
  for (const char ch : std::string(rasexact::KindName(param.param.kind))) {
    if (std::isalpha(static_cast<unsigned char>(ch)) != 0) name += ch;
  }
  return name + "_" + std::to_string(param.param.samples);
}
std::vector<KindCase> KindCases() {
  std::vector<KindCase> cases;
  for (int kind = 0; kind < static_cast<int>(rasexact::Kind::kCount); ++kind) {
    for (int samples = 4; samples <= 32; samples *= 2) cases.push_back({static_cast<rasexact::Kind>(kind), samples});
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(Kinds, RasRandomSceneTest, ::testing::ValuesIn(KindCases()), KindCaseName);

// Polygons wholly beyond one side of the clip (left, right, above, below),
// near it or far, their vertices often on or a hair (up to 2.5e-7) from a
// sample line of the clip's first rows or its side, draw nothing in any mode
// through either interface: the free functions with the whole picture or a
// part of it as the clip, the object into the whole picture.
TEST(RasBeyondSideTest, PolygonsBeyondASideDrawNothing) {
  LInit();
  constexpr int kPolygons = 400;
  EngineSource source(0xbe40d000u);
  rasexact::Draw<EngineSource> d(source, kWidth, kHeight);
  rasexact::Interfaces draw;
  for (int i = 0; i < kPolygons; ++i) {
    Scene scene;
    scene.kind = "wholly beyond a side";
    if (d.Chance(2)) scene.clip = d.Part();
    const LRect& clip = scene.clip;
    // How far beyond: from nothing (the right and bottom sides count as
    // beyond) or a hair to 40 pixels, or 1e4 to 1e15.
    const auto distance = [&d]() {
      const double far = std::fabs(d.Far());
      return d.Chance(3) ? far : (d.Chance(2) ? d.Between(0, 2.5e-7) : d.Near(0, 40));
    };
    // Strictly less than `side`, by about `by`.
    const auto lessThan = [](int side, double by) {
      const float v = static_cast<float>(side - by);
      return v < static_cast<float>(side) ? v : std::nextafter(static_cast<float>(side), -INFINITY);
    };
    const auto hairFrom = [&d](int from) { return d.Hair(from + d.TopSampleLine()); };
    const int side = i % 4;
    std::vector<LVec2f> polygon;
    const int n = 3 + d.Below(4);
    for (int v = 0; v < n; ++v) {
      const float x = d.Chance(4) ? d.Far() : d.NearX();
      const float y = d.Chance(3) ? d.NearY() : hairFrom(clip.y1);
      switch (side) {
        case 0: polygon.emplace_back(lessThan(clip.x1, distance()), y); break;
        case 1: polygon.emplace_back(static_cast<float>(clip.x2 + distance()), y); break;
        case 2: polygon.emplace_back(x, lessThan(clip.y1, distance())); break;
        default: polygon.emplace_back(x, static_cast<float>(clip.y2 + distance())); break;
      }
    }
    scene.polygons = {polygon};
    const bool whole = clip.x1 == 0 && clip.y1 == 0 && clip.x2 == kWidth && clip.y2 == kHeight;
    const auto drawn = [](const std::vector<LArgb>& picture) {
      return std::count_if(picture.begin(), picture.end(), [](LArgb pixel) { return pixel != rasexact::kBlack; });
    };
    for (const rastest::ModeCase& mode : rastest::kAllModes) {
      EXPECT_EQ(drawn(draw.DrawWithFunctions(scene, mode)), 0)
          << "mode " << mode.mode << ", free functions: " << rasexact::Describe(scene);
      if (whole) {
        const std::vector<LArgb> object = draw.DrawWithObject(scene, mode.mode);
        ASSERT_FALSE(object.empty()) << "mode " << mode.mode << ", LRasEdgeFlag drew outside the buffer";
        EXPECT_EQ(drawn(object), 0) << "mode " << mode.mode << ", LRasEdgeFlag: " << rasexact::Describe(scene);
      }
    }
    if (HasFailure()) return;
  }
}

}  // namespace
