// Which samples an edge covers, and what colour a pixel takes from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/native/graphics_ras_canvas.h"
#include "graphics/init.h"
#include "graphics/rasedgeflag.h"

namespace {

using rastest::Add;
using rastest::Box;
using rastest::Canvas;
using rastest::kAllModes;
using rastest::LerpChannels;
using rastest::ModeCase;
using rastest::ModeName;

constexpr LArgb kBlack = 0xFF000000u;
constexpr LArgb kWhite = 0xFFFFFFFFu;

class RasModeTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  void SetUp() override { LInit(); }
};

// A pixel-aligned square covers exactly its pixels, in either orientation.
TEST_P(RasModeTest, AlignedSquareCoversExactlyItsPixels) {
  for (const bool reverse : {false, true}) {
    Canvas canvas(32, 32, 0xFF202020u);
    LRasEdgeFlag ras;
    ras.Attach(canvas.Buffer());
    ras.SetMode(GetParam().mode);
    Add(ras, Box(10, 10, 20, 20, reverse));
    ras.Render(0xFF3366CCu);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
        ASSERT_EQ(canvas.At(x, y), inside ? 0xFF3366CCu : 0xFF202020u) << x << "," << y;
      }
    }
    EXPECT_TRUE(canvas.MarginsIntact());
  }
}

// Samples covered in a pixel whose left edge is crossed by a vertical polygon
// edge at fraction/64 of the pixel: those whose offset lies strictly right of it.
struct EdgeFraction {
  int fraction;      // in 1/64 pixel
  int covered[4];    // for 4, 8, 16 and 32 samples
};
const EdgeFraction kEdgeFractions[] = {
    {0, {4, 8, 16, 32}},   // the pixel's own left edge: everything
    {7, {4, 7, 14, 28}},   // 8-sample offset 6 and 16-sample offsets 2, 6 fall left
    {32, {2, 4, 8, 16}},   // half a pixel: half of every table
    {45, {1, 2, 5, 9}},
    {60, {0, 0, 1, 2}},
    // Where the 8-sample table parts from an even grid (4, 12, ... 60 would
    // give 7, 5 and 1 here) and the others show their outermost offsets.
    {5, {4, 8, 15, 29}},
    {25, {2, 4, 10, 19}},
    {59, {0, 0, 1, 2}},
};

int SampleIndex(int samples) { return samples == 4 ? 0 : samples == 8 ? 1 : samples == 16 ? 2 : 3; }

TEST_P(RasModeTest, VerticalEdgeCoversTheSamplesRightOfIt) {
  const ModeCase mode = GetParam();
  for (const EdgeFraction& e : kEdgeFractions) {
    Canvas canvas(32, 16, kBlack);
    LRasEdgeFlag ras;
    ras.Attach(canvas.Buffer());
    ras.SetMode(mode.mode);
    Add(ras, Box(12.0f + e.fraction / 64.0f, 2, 30, 12));
    ras.Render(kWhite);
    const int n = e.covered[SampleIndex(mode.samples)];
    const LArgb expected =
        LerpChannels(kWhite, kBlack, static_cast<unsigned>(n), static_cast<unsigned>(mode.samples));
    for (int y = 2; y < 12; ++y) {
      ASSERT_EQ(canvas.At(12, y), expected) << "fraction " << e.fraction << " row " << y;
      ASSERT_EQ(canvas.At(11, y), kBlack);
      ASSERT_EQ(canvas.At(13, y), kWhite);
    }
  }
}

// The right edge of a polygon is the mirror case: the samples left of it.
TEST_P(RasModeTest, RightEdgeCoversTheSamplesLeftOfIt) {
  const ModeCase mode = GetParam();
  for (const EdgeFraction& e : kEdgeFractions) {
    Canvas canvas(32, 16, kBlack);
    LRasEdgeFlag ras;
    ras.Attach(canvas.Buffer());
    ras.SetMode(mode.mode);
    Add(ras, Box(2, 2, 12.0f + e.fraction / 64.0f, 12));
    ras.Render(kWhite);
    const int n = mode.samples - e.covered[SampleIndex(mode.samples)];
    const LArgb expected =
        LerpChannels(kWhite, kBlack, static_cast<unsigned>(n), static_cast<unsigned>(mode.samples));
    for (int y = 2; y < 12; ++y) ASSERT_EQ(canvas.At(12, y), expected) << "fraction " << e.fraction;
  }
}

// The sample of sub-scanline j sits at off[j] / 64 of the pixel's width, in
// this order. A slanted edge crosses every sub-scanline at another place, so
// the covered count of its pixels depends on which offset belongs to which
// sub-scanline: the picture pins the order of each table, not just its set.
const std::vector<int> kOffsets4{40, 8, 56, 24};
const std::vector<int> kOffsets8{44, 6, 24, 50, 14, 40, 58, 20};
const std::vector<int> kOffsets16{6, 34, 18, 62, 46, 10, 26, 58, 42, 14, 30, 50, 2, 38, 22, 54};
const std::vector<int> kOffsets32{57, 27, 13, 47, 1,  35, 21, 55, 9,  43, 29, 63, 17, 51, 37, 7,
                                  25, 59, 45, 15, 33, 3,  53, 23, 41, 11, 61, 31, 49, 19, 5,  39};

const std::vector<int>& Offsets(int samples) {
  return samples == 4 ? kOffsets4 : samples == 8 ? kOffsets8 : samples == 16 ? kOffsets16 : kOffsets32;
}

// Trapezoids over rows 1 to 6 whose left and right sides lean: steeply, and
// so shallow that a side moves half a pixel or more from one sample line to
// the next, where exchanging the offsets of two neighbouring sub-scanlines
// moves a sample across it in many pixels.
struct Trapezoid {
  const char* name;
  float leftTop, leftBottom, rightTop, rightBottom;
};
const Trapezoid kTrapezoids[] = {
    {"steep sides leaning apart", 3.37f, 9.13f, 22.59f, 15.77f},
    {"shallow left side", 1.31f, 49.73f, 58.61f, 62.87f},
    {"shallow right side", 2.11f, 2.93f, 61.29f, 12.87f},
};

TEST_P(RasModeTest, SlantedEdgesCoverTheSamplesOfTheirOffsets) {
  const ModeCase mode = GetParam();
  const std::vector<int>& off = Offsets(mode.samples);
  constexpr double kTop = 1, kBottom = 7;
  for (const Trapezoid& t : kTrapezoids) {
    const auto along = [](double y, double top, double bottom) {
      return top + (y - kTop) * (bottom - top) / (kBottom - kTop);
    };
    Canvas canvas(64, 9, kBlack);
    LRasEdgeFlag ras;
    ras.Attach(canvas.Buffer());
    ras.SetMode(mode.mode);
    Add(ras, {{t.leftTop, 1}, {t.rightTop, 1}, {t.rightBottom, 7}, {t.leftBottom, 7}});
    ras.Render(kWhite);

    int partial = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) {
        unsigned covered = 0;
        bool onAnEdge = false;
        for (int j = 0; j < mode.samples; ++j) {
          const double sy = y + (j + 0.5) / mode.samples;
          if (sy < kTop || sy >= kBottom) continue;
          const double sx = x + off[static_cast<std::size_t>(j)] / 64.0;
          const double left = along(sy, t.leftTop, t.leftBottom);
          const double right = along(sy, t.rightTop, t.rightBottom);
          // A sample within rounding of an edge may fall either way.
          onAnEdge = onAnEdge || std::fabs(sx - left) < 0.001 || std::fabs(sx - right) < 0.001;
          if (sx > left && sx < right) ++covered;
        }
        if (onAnEdge) continue;
        if (covered > 0 && covered < static_cast<unsigned>(mode.samples)) ++partial;
        ASSERT_EQ(canvas.At(x, y), LerpChannels(kWhite, kBlack, covered, static_cast<unsigned>(mode.samples)))
            << t.name << " at " << x << "," << y;
      }
    }
    EXPECT_GE(partial, 10) << t.name;
  }
}

// Sub-scanline j of a row has its sample line at (j + 0.5) / N; a line exactly
// on an edge's upper end belongs to that edge.
TEST_P(RasModeTest, HorizontalEdgeCoversTheSampleLinesBelowIt) {
  const ModeCase mode = GetParam();
  const float half = 0.5f / static_cast<float>(mode.samples);
  struct TopCase {
    float top;
    int lines;
  };
  const TopCase cases[] = {
      {10.0f, mode.samples},                  // the row's upper border
      {10.0f + half, mode.samples},           // exactly on the first sample line
      {10.0f + half + 0.001f, mode.samples - 1},
      {10.5f, mode.samples / 2},
      {11.0f - half, 1},                      // exactly on the last sample line
      {11.0f - half + 0.001f, 0},
  };
  for (const TopCase& c : cases) {
    Canvas canvas(16, 16, kBlack);
    LRasEdgeFlag ras;
    ras.Attach(canvas.Buffer());
    ras.SetMode(mode.mode);
    Add(ras, Box(2, c.top, 14, 14));
    ras.Render(kWhite);
    const LArgb expected =
        LerpChannels(kWhite, kBlack, static_cast<unsigned>(c.lines), static_cast<unsigned>(mode.samples));
    for (int x = 2; x < 14; ++x) ASSERT_EQ(canvas.At(x, 10), expected) << "top " << c.top;
    EXPECT_EQ(canvas.At(5, 9), kBlack);
    EXPECT_EQ(canvas.At(5, 11), kWhite);
  }
}

// Pixels wholly inside a polygon are fully covered, pixels wholly outside are
// untouched, and the covered samples add up to the polygon's area.
TEST_P(RasModeTest, TriangleCoverageMatchesItsGeometry) {
  const ModeCase mode = GetParam();
  const std::vector<LVec2f> tri{{5.3f, 7.1f}, {60.7f, 20.2f}, {22.9f, 58.6f}};
  Canvas canvas(64, 64, kBlack);
  LRasEdgeFlag ras;
  ras.Attach(canvas.Buffer());
  ras.SetMode(mode.mode);
  Add(ras, tri);
  ras.Render(kWhite);

  // Signed distance-like side test against each edge; the triangle is clockwise on screen.
  const auto side = [&](int i, float x, float y) {
    const LVec2f& a = tri[i];
    const LVec2f& b = tri[(i + 1) % 3];
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
  };
  double covered = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const float cx[4] = {float(x), float(x + 1), float(x), float(x + 1)};
      const float cy[4] = {float(y), float(y), float(y + 1), float(y + 1)};
      bool allInside = true;
      bool outsideOneEdge = false;
      for (int e = 0; e < 3; ++e) {
        int in = 0;
        for (int k = 0; k < 4; ++k) in += side(e, cx[k], cy[k]) > 0 ? 1 : 0;
        allInside = allInside && in == 4;
        outsideOneEdge = outsideOneEdge || in == 0;
      }
      const LArgb p = canvas.At(x, y);
      if (allInside) {
        ASSERT_EQ(p, kWhite) << x << "," << y;
      }
      if (outsideOneEdge) {
        ASSERT_EQ(p, kBlack) << x << "," << y;
      }
      const unsigned level = p & 0xFFu;
      covered += std::round(level * mode.samples / 255.0) / mode.samples;
    }
  }
  const double area = std::fabs((tri[1].x - tri[0].x) * (tri[2].y - tri[0].y) -
                                (tri[2].x - tri[0].x) * (tri[1].y - tri[0].y)) / 2;
  EXPECT_NEAR(covered, area, area * 0.01);
}

INSTANTIATE_TEST_SUITE_P(AllModes, RasModeTest, ::testing::ValuesIn(kAllModes), ModeName);

// Colour rules of the modes, on a pixel with a known number of covered samples
// (a left edge at fraction/64, see kEdgeFractions) and on a fully covered one.
enum class PartialRule { kLerp, kCover, kUnchanged };  // lerp by k of n, LBlendCover by k, nothing
enum class FullRule { kStored, kOver, kUnchanged };    // the colour, LBlendOver, nothing

struct ColourCase {
  const char* name;
  unsigned mode;
  LArgb colour;
  int fraction;
  PartialRule partial;
  unsigned k;
  unsigned n;
  FullRule full;
};

using PR = PartialRule;
using FR = FullRule;
const ColourCase kColourCases[] = {
    // Eight samples, opaque: 4 of 8 is the mean of colour and pixel.
    {"EO8OpaqueHalf", 0x02, 0xFFFF8040u, 32, PR::kLerp, 4, 8, FR::kStored},
    // Eight samples, alpha 0x80: 3 of 8 lerps by ((3 + 1) * 128) >> 8 = 2 of 8.
    {"EO8TranslucentThreeOfEight", 0x02, 0x80FF8040u, 42, PR::kLerp, 2, 8, FR::kOver},
    // Alpha 10, the panel's band fill: 7 of 8 gives (8 * 10) >> 8 = 0, the pixel stays.
    {"EO8FaintEdgeKeepsPixel", 0x02, 0x0AFFFFFFu, 7, PR::kUnchanged, 0, 0, FR::kOver},
    {"EO8AlphaZeroDrawsNothing", 0x02, 0x00FFFFFFu, 32, PR::kUnchanged, 0, 0, FR::kUnchanged},
    // Sixteen samples, alpha 0x80: 1 of 16 blends by floor(15 * 128 / 255) = 7 ...
    {"EO16TranslucentOneOfSixteen", 0x03, 0x80FF8040u, 60, PR::kCover, 7, 0, FR::kOver},
    // ... and 5 of 16 by floor(79 * 128 / 255) = 39.
    {"EO16TranslucentFiveOfSixteen", 0x03, 0x80FF8040u, 45, PR::kCover, 39, 0, FR::kOver},
    {"EO16OpaqueFiveOfSixteen", 0x03, 0xFF10E070u, 45, PR::kLerp, 5, 16, FR::kStored},
    {"EO16AlphaZeroDrawsNothing", 0x03, 0x00FFFFFFu, 45, PR::kUnchanged, 0, 0, FR::kUnchanged},
    // Four and thirty-two samples ignore alpha: the alpha byte is mixed like a colour.
    {"EO4IgnoresAlpha", 0x01, 0x7F000000u, 32, PR::kLerp, 2, 4, FR::kStored},
    {"EO32IgnoresAlpha", 0x04, 0x7F000000u, 45, PR::kLerp, 9, 32, FR::kStored},
    {"EO32AlphaZeroIsStored", 0x04, 0x00FFFFFFu, 32, PR::kLerp, 16, 32, FR::kStored},
    // Non-zero: 3 of 4 gives floor((3 c + d) / 4).
    {"NZ4ThreeOfFour", 0x11, 0xFFFF8040u, 10, PR::kLerp, 3, 4, FR::kStored},
    {"NZ8IgnoresAlpha", 0x12, 0x7F000000u, 45, PR::kLerp, 2, 8, FR::kStored},
    // Non-zero sixteen treats alpha like even-odd eight: 5 of 16 lerps by
    // ((5 + 1) * a) >> 8, which is 2 for a = 0x7F and 3 for a = 0x80.
    {"NZ16Translucent", 0x13, 0x7F000000u, 45, PR::kLerp, 2, 16, FR::kOver},
    {"NZ16TranslucentHalf", 0x13, 0x80FF8040u, 45, PR::kLerp, 3, 16, FR::kOver},
    {"NZ16AlphaZeroDrawsNothing", 0x13, 0x00FFFFFFu, 45, PR::kUnchanged, 0, 0, FR::kUnchanged},
    {"NZ32IgnoresAlpha", 0x14, 0x7F000000u, 60, PR::kLerp, 2, 32, FR::kStored},
};

LArgb ExpectedPartial(const ColourCase& c, LArgb d) {
  switch (c.partial) {
    case PartialRule::kLerp:
      return LerpChannels(c.colour, d, c.k, c.n);
    case PartialRule::kCover:
      return LBlendCover(d, c.colour, c.k);
    case PartialRule::kUnchanged:
      break;
  }
  return d;
}

LArgb ExpectedFull(const ColourCase& c, LArgb d) {
  switch (c.full) {
    case FullRule::kStored:
      return c.colour;
    case FullRule::kOver:
      return LBlendOver(d, c.colour);
    case FullRule::kUnchanged:
      break;
  }
  return d;
}

class RasColourTest : public ::testing::TestWithParam<ColourCase> {
 protected:
  void SetUp() override { LInit(); }
};

// Every row gets its own background, so the rules are checked against many
// pixel values, alpha bytes included.
TEST_P(RasColourTest, PixelsFollowTheModesColourRule) {
  const ColourCase& c = GetParam();
  constexpr int kRows = 200;
  Canvas canvas(32, kRows, 0);
  std::mt19937 rng(1234);
  std::vector<LArgb> backgrounds(kRows);
  for (int y = 0; y < kRows; ++y) {
    backgrounds[y] = static_cast<LArgb>(rng());
    for (int x = 0; x < 32; ++x) canvas.At(x, y) = backgrounds[y];
  }
  LRasEdgeFlag ras;
  ras.Attach(canvas.Buffer());
  ras.SetMode(c.mode);
  Add(ras, Box(12.0f + c.fraction / 64.0f, 0, 30, kRows));
  ras.Render(c.colour);
  for (int y = 0; y < kRows; ++y) {
    const LArgb d = backgrounds[y];
    ASSERT_EQ(canvas.At(12, y), ExpectedPartial(c, d)) << std::hex << "pixel " << d;
    ASSERT_EQ(canvas.At(20, y), ExpectedFull(c, d)) << std::hex << "pixel " << d;
    ASSERT_EQ(canvas.At(11, y), d);
    ASSERT_EQ(canvas.At(30, y), d);
  }
}

std::string ColourCaseName(const ::testing::TestParamInfo<ColourCase>& info) { return info.param.name; }
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Rules, RasColourTest, ::testing::ValuesIn(kColourCases), ColourCaseName);

// Full coverage by a translucent colour equals LBlendOver exactly, for every
// alpha the blended modes see and a spread of pixel values.
TEST(RasBlend, FullCoverageEqualsBlendOverForEveryAlpha) {
  LInit();
  std::mt19937 rng(99);
  std::vector<LArgb> before(64 * 16);
  for (LArgb& p : before) p = static_cast<LArgb>(rng());
  for (const unsigned mode : {0x02u, 0x03u, 0x13u}) {
    for (unsigned a = 0; a < 255; ++a) {
      Canvas canvas(64, 16, 0);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) canvas.At(x, y) = before[static_cast<std::size_t>(y) * 64 + x];
      }
      const LArgb colour = a << 24 | 0x00C08040u;
      LRasEdgeFlag ras;
      ras.Attach(canvas.Buffer());
      ras.SetMode(mode);
      Add(ras, Box(0, 0, 64, 16));
      ras.Render(colour);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
          const LArgb d = before[static_cast<std::size_t>(y) * 64 + x];
          ASSERT_EQ(canvas.At(x, y), LBlendOver(d, colour)) << std::hex << "mode " << mode << " alpha " << a;
        }
      }
    }
  }
}

}  // namespace
