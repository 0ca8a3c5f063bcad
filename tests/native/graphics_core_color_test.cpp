// Pixel blends, rounding, rectangles, vectors and HSL conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "graphics/color.h"
#include "graphics/rect.h"
#include "graphics/vec.h"

namespace {

// A colour as eight hex digits, for the names of the cases.
std::string HexName(LArgb c) {
  // Eight digits and the closing zero fill the nine bytes exactly. The zero padding of the format
  // keeps the width fixed, so a transparent white reads 00FFFFFF and the alpha digits are not lost
  // from a case's name.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(c));
  return text;
}

// The two inputs are a pixel already in the picture and the colour laid over it. PrintTo sits in
// the same namespace as the struct so that gtest finds it by argument lookup and prints a failing
// case as hex rather than as raw bytes.
struct BlendCase {
  LArgb dst;
  LArgb colour;
  LArgb expected;
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << HexName(c.colour) << " over " << HexName(c.dst); }

class BlendOverTest : public ::testing::TestWithParam<BlendCase> {};

// Runs once per table row. The prefix Known becomes part of the suite's name, which keeps these
// cases apart from the plain TEST below that uses the same suite name.
TEST_P(BlendOverTest, GivesTheKnownPixel) {
  const BlendCase c = GetParam();
  EXPECT_EQ(LBlendOver(c.dst, c.colour), c.expected) << std::hex << c.dst << " " << c.colour;
}

// The fourth case traced, with alpha 64 over a pixel of alpha 128: red goes from 32 by floor(223 *
// 64 / 256) = 55 to 87 (0x57), and alpha becomes 64 + 128 - floor((64 * 128 + 255) / 256) = 192 -
// 32 = 160 (0xA0).
INSTANTIATE_TEST_SUITE_P(
    Known, BlendOverTest,
    ::testing::Values(BlendCase{0xFF000000u, 0x80FFFFFFu, 0xFF7F7F7Fu},  // lightening step 127
                      BlendCase{0xFFFFFFFFu, 0x80000000u, 0xFF7F7F7Fu},  // darkening step 128
                      BlendCase{0x00000000u, 0x80FF0000u, 0x807F0000u},
                      BlendCase{0x80204060u, 0x40FFFFFFu, 0xA0576F87u},
                      BlendCase{0x12345678u, 0xFF00FF00u, 0xFF00FF00u},    // opaque: the colour
                      BlendCase{0x12345678u, 0x00FFFFFFu, 0x12345678u}),   // transparent: the pixel
    [](const auto& testInfo) {
      // Gives names such as 80FFFFFF_over_FF000000. Test names must be unique within the suite, so
      // two rows may not share both colour and pixel.
      return HexName(testInfo.param.colour) + "_over_" + HexName(testInfo.param.dst);
    });

// Per channel: d + floor((c - d) * a / 256); alpha a + dA - floor((a * dA + 255) / 256).
LArgb ReferenceOver(LArgb d, LArgb c, int a) {
  LArgb out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int dc = static_cast<int>(d >> shift & 0xFF);
    const int cc = static_cast<int>(c >> shift & 0xFF);
    // The floor is taken on a double because integer division rounds toward zero. Going from 255
    // to 0 at alpha 128 the step is -127.5: floor gives -128 and the result 127, while integer
    // division would give -127 and 128.
    const int v = dc + static_cast<int>(std::floor((cc - dc) * a / 256.0));
    out |= static_cast<LArgb>(v) << shift;
  }
  const int da = static_cast<int>(d >> 24);
  // Nothing here is negative, so integer division already is the floor. An opaque pixel stays
  // opaque: with da = 255 the quotient equals a, leaving 255. With da = 0 the quotient is 0 and
  // the result is a.
  return out | static_cast<LArgb>(a + da - (a * da + 255) / 256) << 24;
}

TEST(BlendOverTest, PackedChannelsMatchThePerChannelFormula) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 200000; ++i) {
    const LArgb d = rng();
    LArgb c = rng();
    // The range is 1 to 254 because the formula does not hold for an opaque colour: at 255 it
    // would take a channel from 0 to floor(255 * 255 / 256) = 254, whereas LBlendOver must return
    // the colour itself. Both ends are covered by the table above.
    const int a = 1 + static_cast<int>(rng() % 254);
    c = (c & 0x00FFFFFFu) | static_cast<LArgb>(a) << 24;
    ASSERT_EQ(LBlendOver(d, c), ReferenceOver(d, c, a)) << std::hex << d << " " << c;
  }
}

// The two fixed cases set the colour's own alpha against the coverage: alpha 0 with coverage 255
// still replaces the pixel, and alpha 255 with coverage 0 still leaves it. The random colours keep
// random alpha bytes, which ReferenceOver ignores, so an LBlendCover that used them would fail.
TEST(BlendCoverTest, UsesCoverageInPlaceOfTheColoursAlpha) {
  EXPECT_EQ(LBlendCover(0x11223344u, 0x00ABCDEFu, 255),
            0x00ABCDEFu);  // whole colour, alpha included
  EXPECT_EQ(LBlendCover(0x11223344u, 0xFFABCDEFu, 0), 0x11223344u);
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const LArgb d = rng();
    const LArgb c = rng();
    const std::uint32_t k = 1 + rng() % 254;
    ASSERT_EQ(LBlendCover(d, c, k), ReferenceOver(d, c, static_cast<int>(k)));
  }
}

// The pairs 2.5 and 3.5, and -1.5 and -2.5, tell ties to even from rounding half up or away from
// zero. The value 1e9 + 0.6 needs more digits than a float holds, so it fails if the argument is
// narrowed on the way.
TEST(LRoundTest, RoundsToNearestWithTiesToEven) {
  const struct {
    double x;
    std::int32_t expected;
  } cases[] = {{2.5, 2},
               {3.5, 4},
               {-1.5, -2},
               {-2.5, -2},
               {0.49999, 0},
               {-0.49999, 0},
               {1e9 + 0.6, 1000000001},
               {-7.5, -8},
               {2147483647.0, 2147483647},
               {-2147483648.0, -2147483647 - 1}};
  for (const auto& c : cases) EXPECT_EQ(LRound(c.x), c.expected) << c.x;
}

// Beyond 32 bits the result is the low word of the biased sum: values wrap
// modulo 2^32 rather than saturate, and the non-finite ones, whose low word is
// empty, give 0. All of it is defined arithmetic for the sanitizers.
TEST(LRoundTest, OutOfRangeValuesKeepTheLowWordOfTheSum) {
  // For example 4294967303.4 rounds to 2^32 + 7, whose low word is 7, and -2147483649 is one below
  // the 32-bit range and comes round to 2147483647.
  const struct {
    double x;
    std::int32_t expected;
  } cases[] = {{4294967296.0 + 7.4, 7},
               {2147483648.0, -2147483647 - 1},
               {-2147483649.0, 2147483647},
               {-4294967296.0 * 3 - 2.6, -3},
               {std::nan(""), 0},
               {INFINITY, 0},
               {-INFINITY, 0}};
  for (const auto& c : cases) EXPECT_EQ(LRound(c.x), c.expected) << c.x;
}

TEST(LRectTest, IntersectClampsIntoThisRectangle) {
  const LRect a(0, 0, 10, 10);
  const struct {
    LRect other;
    LRect expected;
  } cases[] = {
      {LRect(5, 5, 20, 20), LRect(5, 5, 10, 10)},
      {LRect(20, 20, 30, 30), LRect(10, 10, 10, 10)},  // legal and empty, on the near edge
      {LRect(-5, -5, -1, -1), LRect(0, 0, 0, 0)},
      {LRect(2, 3, 4, 5), LRect(2, 3, 4, 5)},
      {LRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), LRect(0, 0, 10, 10)},
  };
  for (const auto& c : cases) {
    // The start values of -1 appear in no expected rectangle, so a coordinate that Intersect left
    // unwritten would show up.
    LRect out(-1, -1, -1, -1);
    a.Intersect(c.other, out);
    EXPECT_EQ(out.x1, c.expected.x1);
    EXPECT_EQ(out.y1, c.expected.y1);
    EXPECT_EQ(out.x2, c.expected.x2);
    EXPECT_EQ(out.y2, c.expected.y2);
    EXPECT_TRUE(out.Legal());
  }
  LRect out;
  // Clamp does the same with loose coordinates: -3 is raised to 0, 12 is lowered to 10, and 5 and
  // 4 lie inside and pass through.
  a.Clamp(out, 5, -3, 12, 4);
  EXPECT_EQ(out.x1, 5);
  EXPECT_EQ(out.y1, 0);
  EXPECT_EQ(out.x2, 10);
  EXPECT_EQ(out.y2, 4);
}

TEST(LRectTest, SizeInflateAndLegality) {
  LRect r(0, 0, 100, 50);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  // Positive amounts push each edge outward, so left and top are subtracted and right and bottom
  // added: 0 - (-36) = 36 on the left, 100 + (-6) = 94 on the right. Negative amounts, as here,
  // shrink the rectangle.
  r.Inflate(-36, -16, -6, -20);
  EXPECT_EQ(r.x1, 36);
  EXPECT_EQ(r.y1, 16);
  EXPECT_EQ(r.x2, 94);
  EXPECT_EQ(r.y2, 30);
  EXPECT_TRUE(LRect(3, 3, 3, 3).Legal());
  EXPECT_FALSE(LRect(4, 3, 3, 3).Legal());
  EXPECT_FALSE(LRect(3, 4, 3, 3).Legal());
  // A local struct with the member names of a Windows rectangle shows that LRect can be built from
  // such a type by its members, without the platform header.
  struct WinRect {
    long left, top, right, bottom;
  } w{1, 2, 3, 4};
  const LRect fromWin(w);
  EXPECT_EQ(fromWin.x1, 1);
  EXPECT_EQ(fromWin.y2, 4);
}

TEST(LVec2fTest, Arithmetic) {
  // These values and their results are exact in binary floating point, so plain equality is right
  // here.
  const LVec2f a(1.0f, 2.0f);
  const LVec2f b(3.0f, -4.0f);
  const LVec2f n = -a;
  EXPECT_EQ(n.x, -1.0f);
  EXPECT_EQ(n.y, -2.0f);
  const LVec2f s = a + b;
  const LVec2f d = a - b;
  const LVec2f m = b * 0.5f;
  EXPECT_EQ(s.x, 4.0f);
  EXPECT_EQ(s.y, -2.0f);
  EXPECT_EQ(d.x, -2.0f);
  EXPECT_EQ(d.y, 6.0f);
  EXPECT_EQ(m.x, 1.5f);
  EXPECT_EQ(m.y, -2.0f);
  EXPECT_EQ(a.Dot(b), -5.0f);
}

// Hue, saturation and lightness run from 0 to 1, with hue as a fraction of the full circle: green
// lies at 1/3 and blue at 2/3.
struct HslCase {
  LArgb colour;
  float h, s, l;
};
void PrintTo(const HslCase& c, std::ostream* os) { *os << "colour " << HexName(c.colour); }

class HslTest : public ::testing::TestWithParam<HslCase> {};

TEST_P(HslTest, ConvertsRgbToHsl) {
  const HslCase c = GetParam();
  // No expected value is negative, so a component that the conversion failed to write is caught.
  LVec3f out(-1, -1, -1);
  LRgbToHsl(out, c.colour);
  EXPECT_NEAR(out.x, c.h, 1e-4) << std::hex << c.colour;
  EXPECT_NEAR(out.y, c.s, 1e-4);
  EXPECT_NEAR(out.z, c.l, 1e-4);
}

// For 0xC0E0C0 the largest channel is 224 and the smallest 192: lightness is 416 / 510 = 0.8157,
// and since that is above one half, saturation is 32 / (510 - 416) = 32 / 94.
INSTANTIATE_TEST_SUITE_P(Known, HslTest,
                         ::testing::Values(HslCase{0x4080FFu, 0.6108f, 1.0f, 0.6255f},
                                           HslCase{0x0000C8u, 0.6667f, 1.0f, 0.3922f},
                                           HslCase{0x808080u, 0.0f, 0.0f, 0.5020f},
                                           HslCase{0xFF000000u, 0.0f, 0.0f, 0.0f},  // alpha ignored
                                           HslCase{0x00FF00u, 1.0f / 3.0f, 1.0f, 0.5f},
                                           HslCase{0xC0E0C0u, 1.0f / 3.0f, 32.0f / 94.0f,
                                                   0.8157f}),
                         [](const auto& testInfo) { return "Colour" + HexName(testInfo.param.colour); });

// Red may be described by hue 0 or 1, and this conversion gives 1. The way back must therefore
// accept 1 as red, which the next test checks.
TEST(HslTest, RedWithEqualGreenAndBlueHasHueExactlyOne) {
  for (const LArgb c : {0xFF0000u, 0xC01010u, 0x804040u}) {
    LVec3f out(0, 0, 0);
    LRgbToHsl(out, c);
    EXPECT_EQ(out.x, 1.0f) << std::hex << c;
  }
}

TEST(HslTest, ConvertsHslToRgbKeepingAlpha) {
  const struct {
    float h, s, l;
    LArgb expected;
  } cases[] = {
      {1.0f, 1.0f, 0.5f, 0x77FF0000u},  // hue 1 is hue 0
      {0.0f, 1.0f, 0.5f, 0x77FF0000u},
      {1.0f / 3.0f, 1.0f, 0.5f, 0x7700FF00u},
      {2.0f / 3.0f, 1.0f, 0.25f, 0x7700007Fu},
      {0.5f, 0.0f, 0.5f, 0x777F7F7Fu},  // no saturation: grey
      {1.5f, 1.0f, 0.5f, 0x777F7F7Fu},  // hue above 1 keeps the grey
      {0.3f, 1.0f, 0.0f, 0x77000000u},
      {0.3f, 1.0f, 1.0f, 0x77FFFFFFu},
  };
  for (const auto& c : cases) {
    // The preset alpha 0x77 has to survive while the three colour bytes are replaced. Half
    // intensity comes out as 0x7F because 127.5 is cut, not rounded up.
    LArgb out = 0x77123456u;
    LHslToRgb(out, c.h, c.s, c.l);
    EXPECT_EQ(out, c.expected) << c.h << " " << c.s << " " << c.l;
  }
}

TEST(HslTest, RoundTripStaysWithinOneStep) {
  std::mt19937 rng(99);
  for (int i = 0; i < 5000; ++i) {
    const LArgb c = rng() & 0x00FFFFFFu;
    LVec3f hsl(0, 0, 0);
    LRgbToHsl(hsl, c);
    LArgb back = 0;
    LHslToRgb(back, hsl.x, hsl.y, hsl.z);
    // Cutting to whole bytes on the way back can lose one step per channel, hence the tolerance of
    // 1. Alpha is left out, since LRgbToHsl does not carry it.
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>(c >> shift & 0xFF);
      const int b = static_cast<int>(back >> shift & 0xFF);
      ASSERT_LE(std::abs(a - b), 1) << std::hex << c << " -> " << back;
    }
  }
}

}  // namespace
