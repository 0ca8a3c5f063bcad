// The free-function rasterizer: the same pixels as LRasEdgeFlag for the same
// polygons in every mode, its own clip per polygon, raw pixels with a signed
// stride, its pool, and the preconditions it checks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/init.h"
#include "graphics/ras_array.h"
#include "graphics/rasedgeflag.h"
#include "tests/native/graphics_core_support.h"
#include "tests/native/graphics_ras_canvas.h"

namespace {

using graphics_test::ChildResult;
using graphics_test::RunInChild;
using rastest::Box;
using rastest::Canvas;
using rastest::kAllModes;
using rastest::LerpChannels;

constexpr int kW = 64;
constexpr int kH = 48;
constexpr double kPi = 3.141592653589793;

std::vector<LVec2f> Star(float cx, float cy, float r) {
  std::vector<LVec2f> v;
  for (int i = 0; i < 5; ++i) {
    const double a = -kPi / 2 + i * 4 * kPi / 5;
    v.emplace_back(static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)));
  }
  return v;
}

std::vector<LVec2f> Circle(float cx, float cy, float r, int n) {
  std::vector<LVec2f> v;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    v.emplace_back(static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)));
  }
  return v;
}

struct Shape {
  std::string name;
  std::vector<std::vector<LVec2f>> polygons;
  bool transformed;
};

std::vector<Shape> Shapes() {
  return {
      {"triangle", {{{3.3f, 2.7f}, {40.6f, 11.2f}, {17.9f, 41.4f}}}, false},
      {"integer square", {Box(10, 10, 20, 20)}, false},
      {"star", {Star(32, 24, 22)}, false},
      {"nested, same turn", {Box(4, 4, 44, 40), Box(14, 12, 30, 28)}, false},
      {"nested, opposite turns", {Box(4, 4, 44, 40), Box(14, 12, 30, 28, true)}, false},
      {"circle, transformed", {Circle(0, 0, 1, 40)}, true},
      {"past every side", {{{-20.5f, 20.25f}, {30.2f, -15.7f}, {90.4f, 25.1f}, {35.3f, 70.8f}}}, false},
      {"thin sliver", {{{1.1f, 1.2f}, {62.7f, 45.9f}, {62.9f, 46.3f}}}, false},
      {"under a pixel", {{{20.1f, 20.2f}, {20.8f, 20.4f}, {20.3f, 20.9f}}}, false},
      {"on sample lines", {{{5.0f, 5.0625f}, {50.0f, 5.0625f}, {27.5f, 40.5f}}}, false},
      {"a vertex not a number", {{{3.5f, 3.5f}, {40.2f, 6.1f}, {NAN, 9.0f}, {22.7f, 41.3f}}}, false},
      {"a vertex far away", {{{10, 10}, {1e9f, 1e9f}, {20, 40}}, {{60, 5}, {-3e30f, 2e20f}, {50, 44}}}, false},
  };
}

const LAffine kTransform{18.0f, 6.0f, -7.0f, 15.0f, 30.5f, 22.25f};

// A background with every channel varying, so blends show their arithmetic.
LArgb Background(int x, int y) {
  return 0xFF000000u | static_cast<LArgb>(x * 4) << 16 | static_cast<LArgb>(y * 5) << 8 |
         static_cast<LArgb>((x * y) & 0xFF);
}

void Paint(Canvas& c) {
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) c.At(x, y) = Background(x, y);
  }
}

void DrawWithClass(Canvas& c, unsigned mode, const Shape& shape, LArgb colour) {
  LRasEdgeFlag ras(c.Buffer());
  ras.SetMode(mode);
  for (const auto& p : shape.polygons) rastest::Add(ras, p, shape.transformed ? &kTransform : nullptr);
  ras.Render(colour);
}

class RasArrayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LInit(); }
  void TearDown() override { LRasArrayFree(m_ctx.get()); }

  void Add(int index, const std::vector<LVec2f>& p, int x1 = 0, int y1 = 0, int x2 = kW, int y2 = kH,
           const LAffine* transform = nullptr) {
    g_rasArrayFuncs.add[index](m_ctx.get(), x1, y1, x2, y2, p.data(), static_cast<int>(p.size()), transform);
  }
  void Render(int index, Canvas& c, LArgb colour) {
    g_rasArrayFuncs.render[index](m_ctx.get(), c.Buffer()->Row(0), c.Buffer()->GetStride(), colour);
  }
  void Draw(int index, Canvas& c, const Shape& shape, LArgb colour) {
    for (const auto& p : shape.polygons) Add(index, p, 0, 0, kW, kH, shape.transformed ? &kTransform : nullptr);
    Render(index, c, colour);
  }

  std::unique_ptr<LRasArrayContext> m_ctx = std::make_unique<LRasArrayContext>();
};

TEST_F(RasArrayTest, SamePixelsAsTheClassInEveryMode) {
  // Opaque colours are drawn alike by both in every mode; a translucent one
  // only where the class's mode colours pixels as the free functions do. The
  // free rasterizer draws both top-down and bottom-up memory.
  const LArgb colours[] = {0xFF30C0F0u, 0x80FF4020u, 0x20FFFFFFu};
  for (const Shape& shape : Shapes()) {
    for (int i = 0; i < 8; ++i) {
      const unsigned mode = kAllModes[i].mode;
      const bool sameColourRule = mode == 0x02 || mode == 0x11 || mode == 0x12 || mode == 0x14;
      for (const LArgb colour : colours) {
        if ((colour >> 24) != 255 && !sameColourRule) continue;
        Canvas expected(kW, kH, 0);
        Paint(expected);
        DrawWithClass(expected, mode, shape, colour);
        for (const bool bottomUp : {false, true}) {
          Canvas actual(kW, kH, 0, bottomUp);
          Paint(actual);
          Draw(i, actual, shape, colour);
          ASSERT_EQ(actual.Pixels(), expected.Pixels())
              << shape.name << ", mode " << std::hex << mode << ", colour " << colour << (bottomUp ? ", bottom-up" : "");
          ASSERT_TRUE(actual.MarginsIntact()) << shape.name;
        }
      }
    }
  }
}

TEST_F(RasArrayTest, TranslucentColoursFollowTheirRule) {
  // Each pixel's coverage n of N is read from the class drawing white on
  // black; the free functions must then colour it by the rule of their rule:
  // even-odd blends (full pixels as LBlendOver, partial ones by
  // ((n + 1) a) >> 8 of N), non-zero stores and lerps by n of N.
  const LArgb colour = 0x80FF4020u;
  const std::uint32_t a = colour >> 24;
  for (const Shape& shape : Shapes()) {
    for (int i = 0; i < 8; ++i) {
      const auto n = static_cast<unsigned>(kAllModes[i].samples);
      Canvas probe(kW, kH, 0xFF000000u);
      DrawWithClass(probe, kAllModes[i].mode, shape, 0xFFFFFFFFu);
      Canvas actual(kW, kH, 0);
      Paint(actual);
      Draw(i, actual, shape, colour);
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const unsigned k = ((probe.At(x, y) & 0xFFu) * n + 254) / 255;  // inverts floor(255 k / n)
          const LArgb d = Background(x, y);
          LArgb want = d;
          if (kAllModes[i].nonZero) {
            want = k == n ? colour : LerpChannels(colour, d, k, n);
          } else if (k == n) {
            want = LBlendOver(d, colour);
          } else if (k > 0) {
            want = LerpChannels(colour, d, ((k + 1) * a) >> 8, n);
          }
          ASSERT_EQ(actual.At(x, y), want) << shape.name << ", mode " << std::hex << kAllModes[i].mode << std::dec
                                           << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(RasArrayTest, HalfCoveredPixelAt32SamplesLerpsByEightWithAlpha128) {
  // x = 12.5 lies right of 16 of the 32 sample points of column 12.
  Canvas c(kW, kH, 0xFF000000u);
  Add(3, Box(12.5f, 0, 20, 10));
  Render(3, c, 0x80FFFFFFu);
  EXPECT_EQ(c.At(12, 5), LerpChannels(0x80FFFFFFu, 0xFF000000u, 8, 32));
  EXPECT_EQ(c.At(13, 5), LBlendOver(0xFF000000u, 0x80FFFFFFu));
}

TEST_F(RasArrayTest, EachPolygonKeepsItsOwnClip) {
  // Two polygons far larger than their clips, added with different clips and
  // rendered at once: each fills exactly its own rectangle, and the rows run
  // down to the larger y2.
  Canvas c(kW, kH, 0xFF000000u);
  for (const bool reversed : {false, true}) {
    for (int i = 0; i < 8; ++i) {
      Paint(c);
      Add(i, Box(-100, -100, 200, 200, reversed), 5, 3, 20, 15);
      Add(i, Box(-100, -100, 200, 200, reversed), 30, 10, 41, 40);
      EXPECT_EQ(m_ctx->m_bottom, 40);
      Render(i, c, 0xFFFFFFFFu);
      EXPECT_EQ(m_ctx->m_bottom, 0);
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const bool inside = (x >= 5 && x < 20 && y >= 3 && y < 15) || (x >= 30 && x < 41 && y >= 10 && y < 40);
          ASSERT_EQ(c.At(x, y), inside ? 0xFFFFFFFFu : Background(x, y)) << i << " at " << x << "," << y;
        }
      }
      ASSERT_TRUE(c.MarginsIntact());
    }
  }
}

TEST_F(RasArrayTest, SmallerClipGivesTheClassPixelsOfASmallerBuffer) {
  // The class clips to its buffer: a view of the top-left x2 x y2 pixels of
  // the same memory clips as the free functions' rectangle (0, 0, x2, y2).
  const int x2 = 41, y2 = 33;
  for (const Shape& shape : Shapes()) {
    for (int i = 0; i < 8; ++i) {
      Canvas expected(kW, kH, 0);
      Paint(expected);
      LRenderBuffer view;
      ASSERT_EQ(view.Attach(expected.Buffer()->Row(0), x2, y2, expected.Buffer()->GetStride()), 0);
      LRasEdgeFlag ras(&view);
      ras.SetMode(kAllModes[i].mode);
      for (const auto& p : shape.polygons) rastest::Add(ras, p, shape.transformed ? &kTransform : nullptr);
      ras.Render(0xFF30C0F0u);

      Canvas actual(kW, kH, 0);
      Paint(actual);
      for (const auto& p : shape.polygons) Add(i, p, 0, 0, x2, y2, shape.transformed ? &kTransform : nullptr);
      Render(i, actual, 0xFF30C0F0u);
      ASSERT_EQ(actual.Pixels(), expected.Pixels()) << shape.name << ", mode " << std::hex << kAllModes[i].mode;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          if (x >= x2 || y >= y2) {
            ASSERT_EQ(actual.At(x, y), Background(x, y)) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST_F(RasArrayTest, NothingToDraw) {
  Canvas c(kW, kH, 0xFF000000u);
  const std::vector<LVec2f> two{{1, 1}, {30, 30}};
  const std::vector<LVec2f> wayAbove = Box(5, -50, 30, -10);
  for (int i = 0; i < 8; ++i) {
    Add(i, two);
    g_rasArrayFuncs.add[i](m_ctx.get(), 0, 0, kW, kH, nullptr, 5, nullptr);
    EXPECT_EQ(m_ctx->m_bottom, 0) << "the pool stays empty";
    Add(i, wayAbove);
    Add(i, Box(-30, 5, -10, 30));  // left of the clip: only vertical edges on its side, which cancel
    Render(i, c, 0xFFFFFFFFu);
    // A render right after a render has nothing left to draw.
    Add(i, Box(2, 2, 8, 8));
    Render(i, c, 0xFFFFFFFFu);
    EXPECT_EQ(c.CountNot(0xFF000000u), 36);
    Render(i, c, 0xFF00FF00u);
    EXPECT_EQ(c.CountNot(0xFF000000u), 36);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) c.At(x, y) = 0xFF000000u;
    }
  }
}

TEST_F(RasArrayTest, ManyEdgesTakeMoreBlocksWhichAreKept) {
  // A zigzag of 20,000 vertices: well over one block of edges.
  std::vector<LVec2f> zigzag;
  for (int i = 0; i < 10000; ++i) {
    const float x = 2.0f + 60.0f * static_cast<float>(i) / 10000.0f;
    zigzag.emplace_back(x, 5.0f);
    zigzag.emplace_back(x + 0.003f, 40.0f);
  }
  zigzag.emplace_back(62.0f, 44.0f);
  zigzag.emplace_back(2.0f, 44.0f);
  const Shape shape{"zigzag", {zigzag}, false};
  Canvas expected(kW, kH, 0);
  Paint(expected);
  DrawWithClass(expected, 0x12, shape, 0xFF30C0F0u);
  for (int round = 0; round < 2; ++round) {
    Canvas actual(kW, kH, 0);
    Paint(actual);
    Draw(5, actual, shape, 0xFF30C0F0u);
    EXPECT_EQ(actual.Pixels(), expected.Pixels());
    EXPECT_EQ(m_ctx->m_blockCount, 3);
  }
  LEdge* const first = m_ctx->m_blocks[0];
  Add(5, zigzag);
  EXPECT_EQ(m_ctx->m_blocks[0], first);
  EXPECT_EQ(m_ctx->m_curBlock, 2);
  LRasArrayReset(m_ctx.get());
  EXPECT_EQ(m_ctx->m_nextEdge, first);
}

TEST(RasArrayPreconditionTest, BadArgumentsEndTheProcess) {
  const std::vector<LVec2f> tri{{1, 1}, {9, 1}, {5, 9}};
  struct Case {
    int x1, y1, x2, y2, count;
    const char* log;
  } cases[] = {
      {-1, 0, 10, 10, 3, "ClipIsLegal(x1, x2) && ClipIsLegal(y1, y2)"},
      {0, 0, 4097, 10, 3, "ClipIsLegal(x1, x2) && ClipIsLegal(y1, y2)"},
      {5, 0, 5, 10, 3, "ClipIsLegal(x1, x2) && ClipIsLegal(y1, y2)"},
      {0, -3, 10, 10, 3, "ClipIsLegal(x1, x2) && ClipIsLegal(y1, y2)"},
      {0, 0, 10, 4097, 3, "ClipIsLegal(x1, x2) && ClipIsLegal(y1, y2)"},
      {0, 20, 10, 10, 3, "ClipIsLegal(x1, x2) && ClipIsLegal(y1, y2)"},
      {0, 0, 10, 10, 1 << 28, "count <= kMaxVertices"},
  };
  for (const Case& k : cases) {
    const ChildResult r = RunInChild([&] {
      auto ctx = std::make_unique<LRasArrayContext>();
      LRasAddVertexArrayNZ8(ctx.get(), k.x1, k.y1, k.x2, k.y2, tri.data(), k.count, nullptr);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1) << k.log;
    EXPECT_EQ(r.log, std::string(k.log) + "\r\n");
  }
  // The largest legal clip and count pass the checks.
  const ChildResult ok = RunInChild([&] {
    auto ctx = std::make_unique<LRasArrayContext>();
    LRasAddVertexArrayNZ8(ctx.get(), 0, 0, 4096, 4096, tri.data(), 3, nullptr);
    LRasArrayFree(ctx.get());
  });
  EXPECT_EQ(ok.exitCode, 0);
}

TEST(RasArrayPreconditionTest, MoreThanTheLastBlockEndsTheProcess) {
  // A pool whose 1,024 blocks are all used up.
  const ChildResult r = RunInChild([] {
    auto ctx = std::make_unique<LRasArrayContext>();
    LEdge spare[1];
    ctx->m_blockCount = LRasArrayContext::kMaxBlocks;
    ctx->m_curBlock = LRasArrayContext::kMaxBlocks - 1;
    ctx->m_nextEdge = spare;
    ctx->m_blockEnd = spare;
    LRasArrayNewEdge(ctx.get());
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.log, "target < LRasArrayContext::kMaxBlocks\r\n");
}

}  // namespace
