// The mode word, the pool's life cycle, degenerate input, transforms and shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/native/graphics_ras_canvas.h"
#include "graphics/init.h"
#include "graphics/memory.h"
#include "graphics/rasedgeflag.h"
#include "graphics/shapes.h"

namespace {

using rastest::Add;
using rastest::Box;
using rastest::Canvas;
using rastest::LerpChannels;

constexpr LArgb kBack = 0xFF000000u;
constexpr LArgb kInk = 0xFFFFFFFFu;

class RasStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LInit();
    ras.Attach(canvas.Buffer());
  }
  Canvas canvas{32, 32, kBack};
  LRasEdgeFlag ras;
};

// Identifies the mode in force by what it draws: a left edge at 42/64 of a
// pixel covers 1, 3, 5 or 11 samples for 4, 8, 16 or 32 samples, and a square
// added twice disappears under even-odd only.
struct Observed {
  int samples;  // 0 when nothing was drawn
  bool nonZero;
};
Observed Observe(LRasEdgeFlag& ras) {
  Canvas edge(32, 8, kBack);
  ras.Attach(edge.Buffer());
  Add(ras, Box(12.0f + 42.0f / 64, 0, 30, 8));
  ras.Render(kInk);
  Observed seen{0, false};
  for (const int n : {4, 8, 16, 32}) {
    const unsigned covered = n == 4 ? 1 : n == 8 ? 3 : n == 16 ? 5 : 11;
    if (edge.At(20, 4) == kInk && edge.At(12, 4) == LerpChannels(kInk, kBack, covered, static_cast<unsigned>(n))) {
      seen.samples = n;
    }
  }
  Canvas twice(8, 8, kBack);
  ras.Attach(twice.Buffer());
  Add(ras, Box(2, 2, 6, 6));
  Add(ras, Box(2, 2, 6, 6));
  ras.Render(kInk);
  seen.nonZero = twice.At(4, 4) == kInk;
  return seen;
}

TEST_F(RasStateTest, ModeWordSelectsRuleAndSampleCount) {
  struct Case {
    unsigned mode;
    int samples;
    bool nonZero;
  };
  const Case cases[] = {
      {0x01, 4, false}, {0x02, 8, false}, {0x03, 16, false}, {0x04, 32, false},
      {0x11, 4, true},  {0x12, 8, true},  {0x13, 16, true},  {0x14, 32, true},
      // Bits 8 and up are kept but not looked at.
      {0x102, 8, false}, {0xFF13, 16, true},
  };
  for (const Case& c : cases) {
    LRasEdgeFlag fresh;
    fresh.SetMode(c.mode);
    const Observed seen = Observe(fresh);
    EXPECT_EQ(seen.samples, c.samples) << std::hex << c.mode;
    EXPECT_EQ(seen.nonZero, c.nonZero) << std::hex << c.mode;
  }
}

TEST_F(RasStateTest, NewRasterizerUsesEightSampleEvenOdd) {
  LRasEdgeFlag fresh;
  const Observed seen = Observe(fresh);
  EXPECT_EQ(seen.samples, 8);
  EXPECT_FALSE(seen.nonZero);
}

// Values outside the table keep the old mode.
TEST_F(RasStateTest, RejectedModesKeepTheOldOne) {
  for (const unsigned bad : {0x06u, 0x0Fu, 0x20u, 0x25u, 0xF1u}) {
    LRasEdgeFlag fresh;
    fresh.SetMode(0x13);
    fresh.SetMode(bad);
    const Observed seen = Observe(fresh);
    EXPECT_EQ(seen.samples, 16) << std::hex << bad;
    EXPECT_TRUE(seen.nonZero) << std::hex << bad;
  }
}

TEST_F(RasStateTest, ModesWithoutSampleCountDrawNothing) {
  for (const unsigned none : {0x00u, 0x05u, 0x10u, 0x15u}) {
    ras.SetMode(none);
    Add(ras, Box(4, 4, 20, 20));
    ras.Render(kInk);
    EXPECT_EQ(canvas.CountNot(kBack), 0) << std::hex << none;
  }
}

// Setting a mode, even the same one or a rejected one, discards what was added.
TEST_F(RasStateTest, SetModeDiscardsAddedPolygons) {
  for (const unsigned next : {0x03u, 0x02u, 0x06u}) {
    Canvas local(32, 32, kBack);
    ras.Attach(local.Buffer());
    ras.SetMode(0x02);
    Add(ras, Box(2, 2, 10, 10));
    ras.SetMode(next);
    Add(ras, Box(20, 20, 24, 24));
    ras.Render(kInk);
    EXPECT_EQ(local.At(5, 5), kBack) << std::hex << next;
    EXPECT_EQ(local.At(22, 22), kInk) << std::hex << next;
    EXPECT_EQ(local.CountNot(kBack), 16);
  }
}

TEST_F(RasStateTest, RenderEmptiesThePool) {
  Add(ras, Box(4, 4, 8, 8));
  ras.Render(kInk);
  Canvas second(32, 32, kBack);
  ras.Attach(second.Buffer());
  ras.Render(kInk);
  EXPECT_EQ(second.CountNot(kBack), 0);
}

TEST_F(RasStateTest, WithoutBufferNothingIsAddedAndRenderOnlyEmpties) {
  LRasEdgeFlag unattached;
  Add(unattached, Box(4, 4, 8, 8));  // no buffer: not added
  unattached.Attach(canvas.Buffer());
  unattached.Render(kInk);
  EXPECT_EQ(canvas.CountNot(kBack), 0);

  Add(ras, Box(4, 4, 8, 8));
  ras.Attach(nullptr);
  ras.Render(kInk);  // empties the pool only
  ras.Attach(canvas.Buffer());
  ras.Render(kInk);
  EXPECT_EQ(canvas.CountNot(kBack), 0);
}

TEST_F(RasStateTest, ConstructedOnABufferDrawsIntoIt) {
  LRasEdgeFlag bound(canvas.Buffer());
  Add(bound, Box(4, 4, 8, 8));
  bound.Render(kInk);
  EXPECT_EQ(canvas.CountNot(kBack), 16);
}

// Too few vertices, no vertices, and polygons without area draw nothing.
TEST_F(RasStateTest, DegeneratePolygonsDrawNothing) {
  const std::vector<LVec2f> three{{4, 4}, {20, 6}, {9, 25}};
  for (int mode : {0x02, 0x12, 0x04}) {
    ras.SetMode(static_cast<unsigned>(mode));
    ras.AddPolygon(nullptr, 3, nullptr);
    ras.AddPolygon(three.data(), 0, nullptr);
    ras.AddPolygon(three.data(), 1, nullptr);
    ras.AddPolygon(three.data(), 2, nullptr);
    ras.AddPolygon(three.data(), -5, nullptr);
    Add(ras, std::vector<LVec2f>(4, LVec2f(10.5f, 10.5f)));             // one point
    Add(ras, {{2, 2}, {10, 10}, {20, 20}, {6, 6}});                     // a line, there and back
    Add(ras, {{2, 10.1f}, {30, 10.1f}, {30, 10.105f}, {2, 10.105f}});   // between two sample lines
    Add(ras, {{2, 12}, {30, 12}, {16, 12}});                            // flat
    ras.Render(kInk);
    EXPECT_EQ(canvas.CountNot(kBack), 0) << std::hex << mode;
  }
}

// A vertex count beyond what the scratch buffers can ever hold is refused
// before any vertex is read, and the rasterizer carries on normally.
TEST_F(RasStateTest, OversizedVertexCountIsDropped) {
  const std::vector<LVec2f> three{{4, 4}, {20, 6}, {9, 25}};
  const LAffine identity{1, 0, 0, 1, 0, 0};
  ras.AddPolygon(three.data(), std::numeric_limits<int>::max(), nullptr);
  ras.AddPolygon(three.data(), std::numeric_limits<int>::max(), &identity);
  ras.Render(kInk);
  EXPECT_EQ(canvas.CountNot(kBack), 0);
  Add(ras, Box(4, 4, 8, 8), &identity);
  ras.Render(kInk);
  EXPECT_EQ(canvas.CountNot(kBack), 16);
}

// An edge ending exactly on a row boundary marks nothing in the row below.
TEST_F(RasStateTest, EdgeEndingOnRowBoundaryLeavesNextRowAlone) {
  for (int mode : {0x01, 0x02, 0x13, 0x14}) {
    Canvas local(16, 16, kBack);
    ras.Attach(local.Buffer());
    ras.SetMode(static_cast<unsigned>(mode));
    Add(ras, {{3.3f, 2}, {12.7f, 5}, {7.1f, 9}});
    ras.Render(kInk);
    for (int x = 0; x < 16; ++x) ASSERT_EQ(local.At(x, 9), kBack) << mode;
    EXPECT_NE(local.At(7, 8), kBack);
  }
}

TEST_F(RasStateTest, TransformMapsVertices) {
  struct Case {
    LAffine m;
    std::vector<LVec2f> polygon;
  };
  // Scale by 10 and move by (10, 10); and a quarter turn about the origin
  // followed by a move, so (x, y) becomes (30 - y, x).
  const Case cases[] = {
      {{10, 0, 0, 10, 10, 10}, Box(0, 0, 1, 1)},
      {{0, 1, -1, 0, 30, 0}, Box(10, 10, 20, 20)},
  };
  for (const Case& c : cases) {
    Canvas local(32, 32, kBack);
    ras.Attach(local.Buffer());
    ras.SetMode(0x02);
    Add(ras, c.polygon, &c.m);
    ras.Render(kInk);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
        ASSERT_EQ(local.At(x, y), inside ? kInk : kBack) << x << "," << y;
      }
    }
  }
}

// The caller's vertices are read, never written, when a transform is given.
TEST_F(RasStateTest, TransformLeavesTheCallersVerticesAlone) {
  const std::vector<LVec2f> polygon = Box(1, 1, 2, 2);
  const LAffine m{5, 0, 0, 5, 0, 0};
  Add(ras, polygon, &m);
  ras.Render(kInk);
  EXPECT_EQ(polygon[2].x, 2.0f);
  EXPECT_EQ(polygon[2].y, 2.0f);
  EXPECT_EQ(canvas.CountNot(kBack), 25);
}

// More than one block of edges: a second block is allocated once and then
// reused for every later render, and all edges are drawn.
TEST_F(RasStateTest, PoolGrowsByBlocksAndReusesThem) {
  Canvas wide(1000, 32, kBack);
  ras.Attach(wide.Buffer());
  ras.SetMode(0x02);
  // 4200 tiny squares of 2 vertical edges each: 8400 edges.
  const auto addSquares = [&] {
    for (int i = 0; i < 4200; ++i) {
      const float x = static_cast<float>(i % 500) * 2;
      const float y = static_cast<float>(i / 500) * 3;
      Add(ras, Box(x, y, x + 1, y + 1));
    }
  };
  Add(ras, Box(0, 0, 1, 1));  // sizes the vertex scratch
  ras.Render(kInk);
  const std::uint32_t before = MemTotal();
  addSquares();
  const std::uint32_t grown = MemTotal();
  EXPECT_EQ(grown - before, LRasEdgeFlag::kBlockEdges * sizeof(LEdge) + 16);
  ras.Render(kInk);
  EXPECT_EQ(wide.CountNot(kBack), 4200);

  addSquares();
  ras.Render(0xFF808080u);
  EXPECT_EQ(MemTotal(), grown);
  EXPECT_EQ(wide.CountNot(kBack), 4200);
  EXPECT_EQ(wide.CountNot(0xFF808080u), 1000 * 32 - 4200);
}

// The transform's scratch buffer grows to the largest polygon and stays.
TEST_F(RasStateTest, VertexScratchGrowsOnlyWhenNeeded) {
  const LAffine identity{1, 0, 0, 1, 0, 0};
  std::vector<LVec2f> many;
  for (int i = 0; i < 100; ++i) many.emplace_back(static_cast<float>(i % 10), static_cast<float>(i / 10));
  Add(ras, many, &identity);
  const std::uint32_t after = MemTotal();
  Add(ras, many, &identity);
  Add(ras, Box(1, 1, 3, 3), &identity);
  EXPECT_EQ(MemTotal(), after);
  ras.Render(kInk);
}

// Shapes hand their current polygon to the rasterizer.
TEST_F(RasStateTest, ShapesAreFilled) {
  Canvas local(64, 64, kBack);
  ras.Attach(local.Buffer());
  ras.SetMode(0x03);

  LRingSector sector;  // the arc straight above (32, 32), between radius 10 and 20
  sector.Init(32, 32, 10, 10, 20, 20, 60, 0, 1, 0);
  ras.AddShape(sector, nullptr);
  ras.Render(kInk);
  EXPECT_EQ(local.At(32, 17), kInk);
  EXPECT_EQ(local.At(32, 32), kBack);
  EXPECT_EQ(local.At(32, 47), kBack);

  const LVec2f line[3] = {{4, 56}, {30, 56}, {60, 56}};
  LStroker stroker;
  stroker.SetWidth(4);
  stroker.Stroke(line, 3);
  ras.AddShape(stroker, nullptr);
  ras.Render(kInk);
  EXPECT_EQ(local.At(20, 55), kInk);
  EXPECT_EQ(local.At(20, 56), kInk);
  EXPECT_EQ(local.At(20, 52), kBack);

  LEllipse dot;
  dot.Init(10, 10, 4, 2, 1, 0);
  const LAffine shift{1, 0, 0, 1, 0, 20};  // moved down to (10, 30)
  ras.AddShape(dot, &shift);
  ras.Render(kInk);
  EXPECT_EQ(local.At(10, 30), kInk);
  EXPECT_EQ(local.At(10, 10), kBack);
}

}  // namespace
