// Clipping at the buffer's sides, polygons far outside it, and coordinates
// that are not usable numbers: nothing outside the buffer is ever written.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "tests/native/graphics_ras_canvas.h"
#include "graphics/init.h"
#include "graphics/rasedgeflag.h"
#include "graphics/render_buffer.h"

namespace {

using rastest::Add;
using rastest::Box;
using rastest::Canvas;
using rastest::kAllModes;
using rastest::ModeCase;
using rastest::ModeName;

constexpr LArgb kBack = 0xFF181818u;
constexpr LArgb kInk = 0xFFF0A030u;

class RasClipTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  void SetUp() override { LInit(); }

  // Renders one polygon into the canvas.
  void Draw(Canvas& canvas, const std::vector<LVec2f>& polygon) {
    rastest::Fill(canvas, GetParam().mode, polygon, kInk);
    EXPECT_TRUE(canvas.MarginsIntact());
  }
};

// Polygons that cross the sides of a 32 x 32 window at (16, 16) of a 64 x 64
// picture. Their slopes are powers of two and their coordinates multiples of
// 1/8, so moving them by 16 pixels changes no arithmetic.
struct ClipShape {
  const char* name;
  std::vector<LVec2f> polygon;
};
const ClipShape kClipShapes[] = {
    {"PokesLeft", {{4, 20}, {30, 33}, {4, 46}}},
    {"PokesRight", {{60, 20}, {34, 33}, {60, 46}}},
    {"PokesTop", {{20, 4}, {33, 30}, {46, 4}}},
    {"PokesBottom", {{20, 60}, {33, 34}, {46, 60}}},
    {"DiamondOverAllCorners", {{32, 2}, {62, 32}, {32, 62}, {2, 32}}},
    {"SliverAcrossTheWidth", {{2, 30}, {62, 31.875f}, {62, 33.375f}, {2, 31.5f}}},
    {"TiltedSquareAtTopLeft", {{16.5f, 4.25f}, {30.25f, 18}, {16.5f, 31.75f}, {2.75f, 18}}},
    {"BarThroughTopAndBottom", {{20.3f, 2}, {27.7f, 2}, {27.7f, 62}, {20.3f, 62}}},
    {"SteepSlopeThroughBothSides", {{2, 20}, {58, 27}, {58, 40}, {2, 40}}},
};

// What a polygon draws inside a smaller buffer equals what it draws there in a
// larger one, and nothing around the smaller buffer changes.
TEST_P(RasClipTest, ClippedPixelsEqualUnclippedOnes) {
  constexpr int kSize = 64;
  constexpr int kOrigin = 16;
  constexpr int kView = 32;
  for (const ClipShape& shape : kClipShapes) {
    Canvas whole(kSize, kSize, kBack);
    Draw(whole, shape.polygon);

    std::vector<LArgb> memory(static_cast<std::size_t>(kSize) * kSize, kBack);
    LRenderBuffer view;
    ASSERT_EQ(view.Attach(&memory[kOrigin * kSize + kOrigin], kView, kView, kSize * 4), 0);
    std::vector<LVec2f> moved;
    for (const LVec2f& v : shape.polygon) moved.emplace_back(v.x - kOrigin, v.y - kOrigin);
    LRasEdgeFlag ras;
    ras.Attach(&view);
    ras.SetMode(GetParam().mode);
    Add(ras, moved);
    ras.Render(kInk);

    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const bool inView = x >= kOrigin && x < kOrigin + kView && y >= kOrigin && y < kOrigin + kView;
        ASSERT_EQ(memory[static_cast<std::size_t>(y) * kSize + x], inView ? whole.At(x, y) : kBack)
            << shape.name << " at " << x << "," << y;
      }
    }
  }
}

// Polygons wholly outside draw nothing, whatever their distance.
TEST_P(RasClipTest, PolygonsOutsideDrawNothing) {
  const std::vector<std::vector<LVec2f>> outside{
      Box(-100, 5, -10, 20),       Box(50, 5, 100, 20),          Box(5, -50, 30, -1),
      Box(5, 31, 30, 60),          Box(-1e30f, -1e30f, -1e29f, 1e30f),
      Box(1e6f, -1e6f, 2e6f, 1e6f), Box(-1e6f, 1e20f, 1e6f, 2e20f), Box(0, 30, 40, 30.01f),
  };
  for (const auto& polygon : outside) {
    Canvas canvas(40, 30, kBack);
    Draw(canvas, polygon);
    EXPECT_EQ(canvas.CountNot(kBack), 0) << polygon[0].x << "," << polygon[0].y;
  }
}

// Polygons far larger than the buffer cover exactly what lies inside it.
TEST_P(RasClipTest, HugePolygonsCoverTheirPartOfTheBuffer) {
  for (const float big : {64.0f, 1e6f, 1e30f, FLT_MAX}) {
    Canvas all(40, 30, kBack);
    Draw(all, Box(-big, -big, big, big));
    EXPECT_EQ(all.CountNot(kInk), 0) << big;
    Canvas band(40, 30, kBack);
    Draw(band, Box(-big, 10, big, 20));
    for (int y = 0; y < 30; ++y) {
      const LArgb expected = y >= 10 && y < 20 ? kInk : kBack;
      for (int x = 0; x < 40; ++x) ASSERT_EQ(band.At(x, y), expected) << big << " at " << x << "," << y;
    }
  }
}

// A vertex ten million pixels to the left: inside the buffer the triangle is,
// within far less than a sample, the rectangle x < 20, 5 <= y < 25.
TEST_P(RasClipTest, FarVertexStillClipsCorrectly) {
  Canvas canvas(40, 30, kBack);
  Draw(canvas, {{-1e7f, 15}, {20, 5}, {20, 25}});
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x < 20 && y >= 5 && y < 25;
      ASSERT_EQ(canvas.At(x, y), inside ? kInk : kBack) << x << "," << y;
    }
  }
}

// An edge that crosses the left side and ends exactly on a sample line just
// inside it: rounding puts the crossing a hair below the end vertex, and the
// part left of the side must still stop at the edge's own last sample line.
// Were it to cover one line more, that line would be left unbalanced and the
// row's walk would carry a stray sample from the polygon to the next shape.
TEST_P(RasClipTest, CrossingAtAnEndVertexCoversNoExtraLine) {
  for (const float endY : {13.625f, 14.8125f, 15.40625f, 15.703125f}) {  // sample lines for 4, 8, 16, 32
    Canvas canvas(32, 32, kBack);
    LRasEdgeFlag ras;
    ras.Attach(canvas.Buffer());
    ras.SetMode(GetParam().mode);
    Add(ras, {{-1.69503498f, 2.25711298f}, {0, endY}, {8, 20}, {8, 0.5f}});
    Add(ras, Box(20, 10, 24, 20));
    ras.Render(kInk);
    for (int y = 0; y < 32; ++y) {
      for (int x = 9; x < 20; ++x) ASSERT_EQ(canvas.At(x, y), kBack) << endY << " at " << x << "," << y;
    }
  }
}

// The widest buffer: marks on its right side land in the cells past column 4095.
TEST_P(RasClipTest, WidestBufferClipsAtItsRightSide) {
  Canvas full(LRenderBuffer::kMaxSize, 3, kBack);
  Draw(full, Box(-10, 0, 5000, 3));
  EXPECT_EQ(full.CountNot(kInk), 0);
  Canvas wedge(LRenderBuffer::kMaxSize, 3, kBack);
  Draw(wedge, {{4000, 0}, {4200, 3}, {4000, 3}});
  EXPECT_EQ(wedge.At(4095, 2), kInk);
  EXPECT_EQ(wedge.At(4095, 0), kBack);
  EXPECT_EQ(wedge.At(3999, 1), kBack);
}

// The walk stops at the clip's right side even where it colours four pixels
// at once: in pixel memory that ends with the buffer's last pixel (past it,
// the sanitizer's guard), a shape whose left edge lies in each of the last
// four columns of the last row and which reaches past the right side covers
// those columns and reads and writes nothing beyond them.
TEST_P(RasClipTest, NothingPastTheRightSideIsTouched) {
  constexpr int kW = 24;
  constexpr int kH = 6;
  for (const float left : {kW - 4.4f, kW - 3.7f, kW - 3.1f, kW - 2.6f, kW - 1.2f}) {
    std::vector<LArgb> memory(static_cast<std::size_t>(kW) * kH, kBack);
    LRenderBuffer buffer;
    ASSERT_EQ(buffer.Attach(memory.data(), kW, kH, kW * 4), 0);
    LRasEdgeFlag ras;
    ras.Attach(&buffer);
    ras.SetMode(GetParam().mode);
    Add(ras, {{left, kH - 1.0f}, {kW + 30.0f, kH - 1.0f}, {kW + 30.0f, kH}, {left + 0.3f, kH}});
    ras.Render(kInk);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const LArgb p = memory[static_cast<std::size_t>(y) * kW + x];
        const bool covered = y == kH - 1 && x >= std::ceil(left + 0.3f);
        const bool touched = y == kH - 1 && x >= static_cast<int>(left);
        if (covered) {
          EXPECT_EQ(p, kInk) << left << " at " << x;
        }
        if (!touched) {
          EXPECT_EQ(p, kBack) << left << " at " << x << "," << y;
        }
      }
    }
  }
}

// Coordinates that are not finite, or absurdly large or small, never write
// outside the buffer and leave the rasterizer clean for the next render.
TEST_P(RasClipTest, UnusableCoordinatesAreContained) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float bad[] = {nan, inf, -inf, FLT_MAX, -FLT_MAX, 1e30f, -1e30f, 1e-40f, 16777217.0f, -3e9f};
  const std::vector<LVec2f> base{{3.5f, 2.25f}, {30.75f, 9.5f}, {18.25f, 27.75f}, {6.0f, 20.5f}};

  Canvas canvas(32, 32, kBack);
  LRasEdgeFlag ras;
  ras.Attach(canvas.Buffer());
  ras.SetMode(GetParam().mode);
  for (const float value : bad) {
    for (std::size_t i = 0; i < base.size() * 2; ++i) {
      std::vector<LVec2f> polygon = base;
      float& slot = i % 2 == 0 ? polygon[i / 2].x : polygon[i / 2].y;
      slot = value;
      Add(ras, polygon);
      ras.Render(kInk);
      ASSERT_TRUE(canvas.MarginsIntact()) << value << " in slot " << i;
    }
    // Every coordinate unusable at once, and a transform that makes them so.
    Add(ras, std::vector<LVec2f>(5, LVec2f(value, -value)));
    const LAffine blowUp{value, 1, 1, value, value, -value};
    Add(ras, base, &blowUp);
    ras.Render(kInk);
    ASSERT_TRUE(canvas.MarginsIntact()) << value;
  }

  // No marks left behind: a clean square renders exactly.
  Canvas check(32, 32, kBack);
  ras.Attach(check.Buffer());
  Add(ras, Box(8, 8, 24, 24));
  ras.Render(kInk);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
      ASSERT_EQ(check.At(x, y), inside ? kInk : kBack) << x << "," << y;
    }
  }
}

// A vertex that is not a number is dropped: the polygon closes over the
// others and draws exactly what it draws without that vertex, wherever the
// vertex sits in the list and whether it comes in or out of the transform.
TEST_P(RasClipTest, NaNVerticesAreDropped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<LVec2f> pentagon{{16.25f, 3.5f}, {28.5f, 12.75f}, {23.5f, 27.25f}, {8.75f, 26.5f}, {4.5f, 12.25f}};
  // x' = x - y, y' = y, moved right: (inf, inf) becomes (NaN, inf).
  const LAffine shear{1, 0, -1, 1, 20, 0};
  const struct {
    const char* name;
    std::size_t at;
    LVec2f bad;
    const LAffine* transform;
  } cases[] = {
      {"x first", 0, {nan, 10}, nullptr},
      {"y in the middle", 2, {12, nan}, nullptr},
      {"both last", 5, {nan, nan}, nullptr},
      {"made by the transform", 3, {inf, inf}, &shear},
  };
  for (const auto& c : cases) {
    Canvas expected(32, 32, kBack);
    Canvas actual(32, 32, kBack);
    std::vector<LVec2f> withBad = pentagon;
    withBad.insert(withBad.begin() + static_cast<std::ptrdiff_t>(c.at), c.bad);
    for (Canvas* canvas : {&expected, &actual}) {
      LRasEdgeFlag ras;
      ras.Attach(canvas->Buffer());
      ras.SetMode(GetParam().mode);
      Add(ras, canvas == &actual ? withBad : pentagon, c.transform);
      ras.Render(kInk);
    }
    ASSERT_GT(expected.CountNot(kBack), 100) << c.name;
    EXPECT_EQ(actual.Pixels(), expected.Pixels()) << c.name;
  }
  // Fewer than three usable vertices draw nothing.
  Canvas canvas(32, 32, kBack);
  Draw(canvas, {{2, 2}, {nan, 30}, {30, 30}, {30, nan}});
  EXPECT_EQ(canvas.CountNot(kBack), 0);
}

// A bottom-up buffer (negative stride) is drawn through its row table: row 0
// is the top row of the picture, whatever the memory order.
TEST_P(RasClipTest, BottomUpBufferKeepsRowZeroOnTop) {
  Canvas canvas(16, 8, kBack, /*bottomUp=*/true);
  LRasEdgeFlag ras;
  ras.Attach(canvas.Buffer());
  ras.SetMode(GetParam().mode);
  Add(ras, Box(2, 1, 5, 3));
  ras.Render(kInk);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      ASSERT_EQ(canvas.At(x, y), inside ? kInk : kBack) << x << "," << y;
    }
  }
  EXPECT_TRUE(canvas.MarginsIntact());
}

INSTANTIATE_TEST_SUITE_P(AllModes, RasClipTest, ::testing::ValuesIn(kAllModes), ModeName);

}  // namespace
