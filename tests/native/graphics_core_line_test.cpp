// One-pixel aliased lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/native/graphics_core_support.h"
#include "tests/param_name.h"
#include "graphics/line.h"

namespace {

using graphics_test::Canvas;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Differs from the zero ground used by the tests that list changed pixels, so each pixel drawn
// there is seen.
constexpr LArgb kInk = 0xFF00FF00u;

// The pixel list is compared in order, so a new case must list its pixels row by row from the top,
// and by column within a row.
struct LineCase {
  const char* name;
  float x1, y1, x2, y2;
  std::vector<std::string> pixels;  // "x,y" in row order
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class DrawLineTest : public ::testing::TestWithParam<LineCase> {};

// The picture has columns 0 to 15 and rows 0 to 11, so a coordinate of 16 or 12 in the table is
// the first one outside.
TEST_P(DrawLineTest, ColoursTheKnownPixels) {
  const LineCase& c = GetParam();
  Canvas canvas(16, 12, 0);
  LAuxLine line(&canvas.Buffer());
  line.DrawLine(c.x1, c.y1, c.x2, c.y2, kInk);
  EXPECT_THAT(canvas.Changed(0), ElementsAreArray(c.pixels)) << c.name;
  EXPECT_EQ(canvas.BrokenGuards(), 0);
}

// The steep case moves a quarter column per row, taken at row centres: x is 1.5 in row 0, reaches
// 2.0 in row 2 and 3.0 in row 6, which gives columns 1, 1, 2, 2, 2, 2, 3, 3. The end at y = 8.5 is
// excluded, so row 8 stays empty. The shallow case is the same line with x and y exchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLineTest,
    ::testing::Values(
        LineCase{"vertical, far end excluded", 10, 5, 10, 9, {"10,5", "10,6", "10,7", "10,8"}},
        LineCase{"vertical, ends ordered", 2, 3, 2, 1, {"2,1", "2,2"}},
        LineCase{"horizontal, ends ordered", 3, 7, 0, 7, {"0,7", "1,7", "2,7"}},
        LineCase{"same point", 4.2f, 4.2f, 4.2f, 4.2f, {}},
        LineCase{"vertical above the clip", 5, -9, 5, -1, {}},
        LineCase{"vertical at the clip's right edge", 16, 0, 16, 5, {}},
        LineCase{"horizontal at the clip's bottom edge", 0, 12, 5, 12, {}},
        LineCase{"vertical clipped to the rows", 0, -100, 0, 2, {"0,0", "0,1"}},
        LineCase{"vertical clipped at the bottom row", 3, 9, 3, 40, {"3,9", "3,10", "3,11"}},
        LineCase{"horizontal clipped to the columns",
                 -50,
                 11,
                 200,
                 11,
                 {"0,11", "1,11", "2,11", "3,11", "4,11", "5,11", "6,11", "7,11", "8,11", "9,11",
                  "10,11", "11,11", "12,11", "13,11", "14,11", "15,11"}},
        LineCase{"diagonal", 0.5f, 0.5f, 4.5f, 4.5f, {"0,0", "1,1", "2,2", "3,3"}},
        LineCase{"steep",
                 1.5f,
                 0.5f,
                 3.5f,
                 8.5f,
                 {"1,0", "1,1", "2,2", "2,3", "2,4", "2,5", "3,6", "3,7"}},
        LineCase{"shallow",
                 0.5f,
                 1.5f,
                 8.5f,
                 3.5f,
                 {"0,1", "1,1", "2,2", "3,2", "4,2", "5,2", "6,3", "7,3"}},
        LineCase{"both ends left of the clip", -5, 0, -1, 10, {}},
        LineCase{"both ends below the clip", 0, 13, 10, 20, {}}),
    [](const auto& testInfo) { return ParamName(testInfo.param.name); });

TEST(DrawLineTest, StoresTheColourWordUnchanged) {
  Canvas canvas(4, 4, 0xFF123456u);
  // The ink has alpha 0, which a blend would turn into no change at all, so finding the word in
  // the picture shows that the line is stored and not blended.
  LAuxLine(&canvas.Buffer()).DrawLine(0, 1, 4, 1, 0x00FFFFFFu);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.At(x, 1), 0x00FFFFFFu);
}

TEST(DrawLineTest, FollowsTheClipRectangleOfABottomUpBuffer) {
  // The last argument selects the bottom-up layout. With the rows taken the wrong way round, the
  // diagonal would fall on (x, 7 - x), and no such pixel has equal coordinates in a picture eight
  // rows high.
  Canvas canvas(8, 8, 0, true);
  LAuxLine line(&canvas.Buffer());
  line.DrawLine(-10, -10, 20, 20, kInk);
  const std::vector<std::string> changed = canvas.Changed(0);
  ASSERT_FALSE(changed.empty());
  for (const std::string& p : changed) {
    // The two halves can be compared as text because both are plain decimal numbers without
    // padding.
    const auto comma = p.find(',');
    EXPECT_EQ(p.substr(0, comma), p.substr(comma + 1)) << "off the diagonal: " << p;
  }
  EXPECT_EQ(canvas.At(0, 0), kInk);
  EXPECT_EQ(canvas.At(6, 6), kInk);
  EXPECT_EQ(canvas.BrokenGuards(), 0);
}

// A renderer unbound from the picture it drew on, and one bound to a buffer
// that refused its memory, leave every pixel as it was.
TEST(DrawLineTest, UnboundRendererDrawsNothing) {
  Canvas canvas(16, 12, 0);
  LAuxLine line(&canvas.Buffer());
  line.DrawLine(0, 0, 10, 10, kInk);
  // This control shows that the same call does draw while bound. Without it, the empty pictures
  // below would prove little.
  ASSERT_THAT(canvas.Changed(0), ::testing::Not(IsEmpty()));  // bound, it draws
  Canvas after(16, 12, 0);
  line.Attach(&after.Buffer());
  // Unbinding comes after a successful bind to a second, untouched canvas, so a renderer that kept
  // its old target would leave marks there.
  line.Attach(nullptr);
  line.DrawLine(0, 0, 10, 10, kInk);
  EXPECT_THAT(after.Changed(0), IsEmpty());

  std::vector<LArgb> memory(16 * 12, 0);
  LRenderBuffer refused;
  // A width of 0 is refused with -1. The memory behind it is real and large enough for the line,
  // so a renderer that drew regardless would change it and fail the comparison.
  ASSERT_EQ(refused.Attach(memory.data(), 0, 12, 16 * 4), -1);
  LAuxLine(&refused).DrawLine(0, 0, 10, 10, kInk);
  EXPECT_EQ(memory, std::vector<LArgb>(16 * 12, 0));
  EXPECT_EQ(after.BrokenGuards(), 0);
}

// Far-away, non-finite and random ends never write outside the picture.
TEST(DrawLineTest, WildCoordinatesStayInsideThePicture) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float big = std::numeric_limits<float>::max();
  // Past 2^31 a float no longer fits a 32-bit integer, the difference of the two largest values
  // overflows to infinity, and infinity minus infinity is not a number. The list makes each of
  // these arise inside the line's arithmetic.
  const float wild[] = {0,     5,      -1,  19.5f, 1e6f, -1e6f, 3e9f, -3e9f,
                        1e20f, -1e20f, big, -big,  inf,  -inf,  nan};
  Canvas canvas(20, 15, 0);
  LAuxLine line(&canvas.Buffer());
  for (float a : wild) {
    for (float b : wild) {
      // The five calls put the wild values at the far end, at the near end, in both x, in both y,
      // and on a line whose x equals its y at each end.
      line.DrawLine(a, b, 7, 7, kInk);
      line.DrawLine(7, 7, a, b, kInk);
      line.DrawLine(a, 3, b, 12, kInk);
      line.DrawLine(2, a, 17, b, kInk);
      line.DrawLine(a, a, b, b, kInk);
    }
  }
  // The coordinates reach well past the 20 by 15 picture on each side, so many lines cross its
  // border. The order in which the four arguments are drawn from the generator is up to the
  // compiler, so no exact pixels may be expected here, only intact guards.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> coord(-40.0f, 60.0f);
  for (int i = 0; i < 20000; ++i)
    line.DrawLine(coord(rng), coord(rng), coord(rng), coord(rng), kInk);
  EXPECT_EQ(canvas.BrokenGuards(), 0);
}

TEST(DrawLineTest, NonFiniteEndsDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Canvas canvas(8, 8, 0);
  LAuxLine line(&canvas.Buffer());
  line.DrawLine(nan, 1, 5, 1, kInk);
  // An infinite end cancels the line as a whole, unlike a far but finite one, which is cut at the
  // picture's edge: the table's vertical line from row 9 to 40 draws rows 9 to 11.
  line.DrawLine(1, 1, 1, std::numeric_limits<float>::infinity(), kInk);
  EXPECT_THAT(canvas.Changed(0), IsEmpty());
}

}  // namespace

namespace {

// Slanted lines that leave a small buffer, drawn there and drawn unclipped into
// a larger buffer in which the small one is a window: the window's pixels must
// be the same. Ends lie on 1/16 pixel, so the shift into the larger buffer is
// exact, and they are kept off the rounding ties of the column and row centres.
struct ClipWindow {
  // The offsets must exceed the distance by which the lines leave the window, at present under 12
  // columns and 10 rows. The big picture is 24 + 80 = 104 by 18 + 64 = 82, and a line added with a
  // longer overhang would be clipped there too and no longer serve as reference.
  static constexpr int kOffX = 40;
  static constexpr int kOffY = 32;
  static constexpr int kW = 24;
  static constexpr int kH = 18;
  static constexpr int kBigW = kW + 2 * kOffX;
  static constexpr int kBigH = kH + 2 * kOffY;
};

struct ClipLine {
  const char* name;
  float x1, y1, x2, y2;  // in the small buffer's coordinates
};
void PrintTo(const ClipLine& c, std::ostream* os) { *os << c.name; }

// Every coordinate is an odd number of sixteenths, so no end falls on a pixel edge or a pixel
// centre. Keep to this when adding a line.
const ClipLine kClipLines[] = {
    {"shallow through both sides", -7.3125f, 3.1875f, 30.6875f, 13.5625f},
    {"shallow through top and right", 4.1875f, -5.4375f, 35.8125f, 9.0625f},
    {"shallow through bottom and left", -9.0625f, 22.3125f, 15.6875f, 11.1875f},
    {"shallow, both ends above and below", 3.0625f, -3.3125f, 21.9375f, 20.8125f},
    {"shallow rising through the bottom", 6.4375f, 25.6875f, 31.3125f, 10.0625f},
    {"shallow falling out through the bottom", -3.3125f, 6.1875f, 33.6875f, 21.4375f},
    {"shallow rising out through the top", -2.1875f, 12.3125f, 29.5625f, -4.9375f},
    {"steep through top and bottom", 8.1875f, -6.3125f, 15.0625f, 24.4375f},
    {"steep through the left side", -3.3125f, 2.1875f, 5.6875f, 26.9375f},
    {"steep through the right side", 20.6875f, -4.0625f, 27.3125f, 13.8125f},
    {"steep, both ends beyond the sides", -2.1875f, -9.3125f, 26.0625f, 27.1875f},
};

class ClippedLineTest : public ::testing::TestWithParam<ClipLine> {};

// A clipped line has to enter the window at the position the full line has there. Restarting it
// from a rounded point on the border would change the slope or shift some steps by a pixel, and
// the two lists would differ.
TEST_P(ClippedLineTest, MatchesTheUnclippedLineInsideTheBuffer) {
  const ClipLine& l = GetParam();
  Canvas small(ClipWindow::kW, ClipWindow::kH, 0);
  LAuxLine(&small.Buffer()).DrawLine(l.x1, l.y1, l.x2, l.y2, kInk);
  Canvas big(ClipWindow::kBigW, ClipWindow::kBigH, 0);
  LAuxLine(&big.Buffer())
      .DrawLine(l.x1 + ClipWindow::kOffX, l.y1 + ClipWindow::kOffY, l.x2 + ClipWindow::kOffX,
                l.y2 + ClipWindow::kOffY, kInk);
  std::vector<std::string> expected;
  for (int y = 0; y < ClipWindow::kH; ++y) {
    for (int x = 0; x < ClipWindow::kW; ++x) {
      // The big picture starts at zero, so any other value marks the line. Walking row by row
      // gives the same order as Changed, which the ordered comparison below relies on.
      if (big.At(x + ClipWindow::kOffX, y + ClipWindow::kOffY) != 0) {
        expected.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    }
  }
  // Without this, a line that misses the window would pass by comparing two empty lists.
  ASSERT_GT(expected.size(), 3u) << l.name;  // the line does cross the window
  EXPECT_THAT(small.Changed(0), ElementsAreArray(expected)) << l.name;
  EXPECT_EQ(small.BrokenGuards(), 0);
}

// The names hold spaces and commas, which gtest does not accept in a test name, so they go through
// ParamName. They must still differ from each other afterwards.
INSTANTIATE_TEST_SUITE_P(Lines, ClippedLineTest, ::testing::ValuesIn(kClipLines),
                         [](const auto& testInfo) { return ParamName(testInfo.param.name); });

}  // namespace
