// The render buffer, its fills and blits, and the library's initialisation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/native/graphics_core_support.h"
#include "graphics/init.h"
#include "graphics/render_buffer.h"

namespace {

using graphics_test::Canvas;
using graphics_test::ChildResult;
using graphics_test::RunInChild;

// Checks the library's start-up tables and then every drawing call of LRenderBuffer by comparing
// single pixels. Most tests draw on a Canvas, whose frame of guard pixels reveals writes outside
// the picture, and read the result back through At, Changed and BrokenGuards. Fills are repeated
// with g_cpuMMX set to 0 and 1; that flag is global, so each such test saves it and puts it back.
// Blended results are compared with LBlendOver and LBlendCover, so these tests fix which formula
// applies and with what alpha, not the arithmetic inside it. Illegal arguments end the process and
// are therefore tried in a child.
TEST(LInitTest, ProbesOnceAndBuildsTheCoverageTables) {
  EXPECT_EQ(LInit(), 1);
  EXPECT_EQ(g_libInitDone, 1u);
  EXPECT_EQ(g_cpuMMX, CpuHasMMX());
  EXPECT_EQ(g_cpuSSE2, CpuHasSSE2());
  EXPECT_EQ(g_cpuSSE41, CpuHasSSE41());
#if defined(__x86_64__)
  EXPECT_EQ(g_cpuMMX, 1u);  // every x86-64 processor has MMX, SSE and SSE2 and an FPU
  EXPECT_EQ(g_cpuSSE, 1u);
  EXPECT_EQ(g_cpuSSE2, 1u);
  EXPECT_EQ(g_cpuFPU, 1u);
#endif
  EXPECT_EQ(g_popcount16[0xFFFF], 16);
  EXPECT_EQ(g_popcount16[0x8001], 2);
  EXPECT_EQ(g_alpha16[0xFFFF], 255);
  EXPECT_EQ(g_alpha16[0], 0);
  EXPECT_EQ(g_alpha16[1], 15);
  EXPECT_EQ(g_alpha16[0x7FFF], 239);
  for (unsigned i = 0; i < 65536; i += 97) {
    const int bits = __builtin_popcount(i);
    ASSERT_EQ(g_popcount16[i], bits) << i;
    ASSERT_EQ(g_alpha16[i], bits == 0 ? 0 : (bits == 16 ? 255 : bits * 16 - 1)) << i;
  }
  for (unsigned i = 0; i < 256; ++i) ASSERT_EQ(g_popcount8[i], __builtin_popcount(i)) << i;

  // A second call changes nothing, even after the flags were altered.
  const std::uint32_t mmx = g_cpuMMX;
  g_cpuMMX = 7;
  EXPECT_EQ(LInit(), 1);
  EXPECT_EQ(g_cpuMMX, 7u);
  g_cpuMMX = mmx;
}

TEST(RenderBufferTest, AttachAcceptsSizesUpTo4096) {
  std::vector<LArgb> memory(4096u * 4096u);
  LRenderBuffer b;
  EXPECT_EQ(b.Attach(memory.data(), 4096, 4096, 4 * 4096), 0);
  EXPECT_EQ(b.Row(4095), memory.data() + 4095u * 4096u);
  // Attaching also resets the clip to the whole buffer; x2 and y2 are exclusive, hence 4096 and
  // not 4095.
  LRect clip;
  b.GetClip(clip);
  EXPECT_EQ(clip.x2, 4096);
  EXPECT_EQ(clip.y2, 4096);

  // Each entry breaks one condition only: a side above 4096, a side of zero or less, or null
  // memory with a valid size.
  const struct {
    void* memory;
    int w, h;
  } refused[] = {{memory.data(), 4097, 1}, {memory.data(), 1, 4097}, {memory.data(), 0, 5},
                 {memory.data(), 5, 0},    {memory.data(), -1, 5},   {nullptr, 5, 5}};
  for (const auto& r : refused) {
    // A refused Attach must leave the earlier attachment in force, so callers have to look at the
    // result to know which memory they draw on.
    EXPECT_EQ(b.Attach(r.memory, r.w, r.h, 4 * 4096), -1) << r.w << "x" << r.h;
    EXPECT_EQ(b.GetWidth(), 4096);  // unchanged
    EXPECT_EQ(b.GetData(), memory.data());
  }
}

TEST(RenderBufferTest, NegativeStrideMakesRowZeroTheHighestRow) {
  std::vector<LArgb> memory(7 * 5);
  LRenderBuffer b;
  ASSERT_EQ(b.Attach(memory.data(), 7, 5, -4 * 7), 0);
  // The caller passes the lowest address for both directions. With stride -28 bytes, row 0 starts
  // 4 rows of 7 pixels in, at pixel 28, and row 4 lands on the address passed.
  EXPECT_EQ(b.Row(0), memory.data() + 7 * 4);
  EXPECT_EQ(b.Row(4), memory.data());
  EXPECT_EQ(b.GetStride(), -28);
  ASSERT_EQ(b.Attach(memory.data(), 7, 5, 4 * 7), 0);
  EXPECT_EQ(b.Row(0), memory.data());
  EXPECT_EQ(b.Row(4), memory.data() + 28);
}

TEST(RenderBufferTest, UnattachedBufferIgnoresEveryOperation) {
  LRenderBuffer b;
  LRenderBuffer other;
  b.Clear(1);
  b.FillRect(LRect(5, 5, 1, 1), 1);  // not even the rectangle check runs
  b.BlendRect(LRect(0, 0, 1, 1), 0x80FFFFFFu);
  b.FillClip(1);
  b.BlendClip(0x80FFFFFFu);
  b.FillChecker(LRect(0, 0, 1, 1), 1, 2);
  // The -1 origin would be fatal on an attached buffer; here the call has to return before that
  // check.
  b.BlendFrom(LRect(0, 0, 1, 1), other, -1, 0, 128);
  b.CopyOpaqueFrom(LRect(0, 0, 1, 1), other, 0, 0);
  b.BlendAlphaFrom(LRect(0, 0, 1, 1), other, 0, 0, 128);
  EXPECT_EQ(b.GetData(), nullptr);
}

// A linear clear writes exactly the buffer's pixels, whichever fill path runs.
TEST(RenderBufferTest, LinearClearWritesExactlyItsPixels) {
  for (const std::uint32_t mmx : {0u, 1u}) {
    for (const int width : {1, 2, 3, 4, 5, 7, 8, 9, 17}) {
      const std::uint32_t saved = g_cpuMMX;
      g_cpuMMX = mmx;
      // One guard pixel on each side of the row catches a fill that rounds an odd width up to a
      // pair of pixels.
      std::vector<LArgb> memory(static_cast<std::size_t>(width) + 2, Canvas::kGuard);
      LRenderBuffer b;
      // The stride equals the row's own size, so there are no gaps that a linear clear could
      // overwrite.
      ASSERT_EQ(b.Attach(memory.data() + 1, width, 1, 4 * width), 0);
      b.SetLinear(1);
      b.Clear(0x11223344u);
      g_cpuMMX = saved;
      EXPECT_EQ(memory.front(), Canvas::kGuard);
      EXPECT_EQ(memory.back(), Canvas::kGuard) << "width " << width << " mmx " << mmx;
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(memory[static_cast<std::size_t>(x) + 1], 0x11223344u);
    }
  }
}

TEST(RenderBufferTest, RowClearLeavesTheGapsBetweenRows) {
  // SetLinear is not called here, so the clear has to go row by row; both flag values and both row
  // directions must respect the gaps.
  for (const std::uint32_t mmx : {0u, 1u}) {
    for (const bool bottomUp : {false, true}) {
      const std::uint32_t saved = g_cpuMMX;
      g_cpuMMX = mmx;
      Canvas c(6, 4, 0, bottomUp);  // rows 8 pixels apart, guards between them
      c->Clear(0xFF00FF00u);
      g_cpuMMX = saved;
      EXPECT_EQ(c.BrokenGuards(), 0);
      EXPECT_TRUE(c.Changed(0xFF00FF00u).empty());
    }
  }
}

TEST(RenderBufferTest, FastAndPlainFillsWriteTheSamePixels) {
  for (int width = 1; width <= 11; ++width) {
    std::vector<LArgb> pictures[2];
    for (const std::uint32_t mmx : {0u, 1u}) {
      const std::uint32_t saved = g_cpuMMX;
      g_cpuMMX = mmx;
      Canvas c(12, 3, 0xAAAAAAAAu);
      // The fill starts at column 1 and covers columns 1 to `width`; width 11 ends exactly at the
      // picture's right edge.
      c->FillRect(LRect(1, 0, 1 + width, 3), 0x01020304u);
      g_cpuMMX = saved;
      EXPECT_EQ(c.BrokenGuards(), 0);
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 12; ++x) pictures[mmx].push_back(c.At(x, y));
      }
    }
    EXPECT_EQ(pictures[0], pictures[1]) << "width " << width;
    // Two equally wrong pictures would also match, so the pixel before the fill and the last one
    // inside it are checked against fixed colours.
    EXPECT_EQ(pictures[1][0], 0xAAAAAAAAu);
    EXPECT_EQ(pictures[1][static_cast<std::size_t>(width)], 0x01020304u);
  }
}

TEST(RenderBufferTest, FillRectClipsAndStoresTheColourWhole) {
  Canvas c(5, 4, 0);
  // Clipping to 5 x 4 leaves columns 3 and 4 of rows 0 and 1, four pixels.
  c->FillRect(LRect(3, -2, 100, 2), 0x00FFFFFFu);  // transparent white is stored as it is
  EXPECT_THAT(c.Changed(0), ::testing::ElementsAre("3,0", "4,0", "3,1", "4,1"));
  EXPECT_EQ(c.At(3, 0), 0x00FFFFFFu);
  // The width of this rectangle, 4294967295, does not fit an int, so sizes may only be computed
  // after clipping.
  c->FillRect(LRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), 7);
  EXPECT_TRUE(c.Changed(7).empty());
  EXPECT_EQ(c.BrokenGuards(), 0);
}

TEST(RenderBufferTest, FillCheckerAlternatesByPixelParity) {
  const LArgb a = 0xA, b = 0xB;
  Canvas c(4, 3, 0);
  // The pattern is tied to buffer coordinates, not to the rectangle's corner: `a` goes where x + y
  // is odd, `b` where it is even. Neighbouring rectangles therefore join without a seam.
  c->FillChecker(LRect(1, 0, 3, 2), a, b);
  EXPECT_EQ(c.At(1, 0), a);
  EXPECT_EQ(c.At(2, 0), b);
  EXPECT_EQ(c.At(1, 1), b);
  EXPECT_EQ(c.At(2, 1), a);
  EXPECT_EQ(c.Changed(0).size(), 4u);
  c->FillChecker(LRect(0, 2, 3, 3), a, b);  // odd width: ends with the row's first colour
  EXPECT_EQ(c.At(0, 2), b);
  EXPECT_EQ(c.At(1, 2), a);
  EXPECT_EQ(c.At(2, 2), b);
}

TEST(RenderBufferTest, BlendRectFollowsTheColoursAlpha) {
  Canvas opaque(3, 3, 0xFF204060u), filled(3, 3, 0xFF204060u);
  opaque->BlendRect(LRect(0, 0, 2, 2), 0xFF112233u);
  filled->FillRect(LRect(0, 0, 2, 2), 0xFF112233u);
  // All nine pixels are compared, so the five outside the rectangle must match as well.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(opaque.At(i % 3, i / 3), filled.At(i % 3, i / 3));

  Canvas c(3, 3, 0xFF204060u);
  // Alpha 0 leaves the pixels alone, whereas FillRect would store this same colour as it is.
  c->BlendRect(LRect(0, 0, 3, 3), 0x00FFFFFFu);
  EXPECT_TRUE(c.Changed(0xFF204060u).empty());
  c->BlendClip(0x80FFFFFFu);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(c.At(i % 3, i / 3), LBlendOver(0xFF204060u, 0x80FFFFFFu));
  c->FillClip(5);
  EXPECT_TRUE(c.Changed(5).empty());
}

// Source pixels differ per position so that a shifted copy shows.
struct Source : Canvas {
  // Pixel (2,1) gets 16 + 2 = 0x12 in each colour byte, giving 0x80121212. The half alpha makes it
  // visible whether a blit keeps the source's alpha or forces it to 0xFF.
  Source() : Canvas(4, 3, 0) {
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x)
        Set(x, y, 0x80000000u | static_cast<LArgb>(y * 16 + x) * 0x010101u);
    }
  }
};

TEST(RenderBufferTest, BlitsTakeTheSourceCornerAndStopAtItsEdge) {
  Source src;
  Canvas dst(5, 5, 0xFF000000u);
  // Rectangle starts left of the clip: the corner moves with the clipped part.
  dst->CopyOpaqueFrom(LRect(-1, 1, 5, 5), src.Buffer(), 1, 0);
  // Dest (0,1) takes source (1 + 0 - (-1), 0) = (2, 0); only 2 columns and 3 rows remain in the
  // source.
  EXPECT_EQ(dst.At(0, 1), src.At(2, 0) | 0xFF000000u);
  // Column 1 + 1 + 1 = 3 and row 3 - 1 = 2: the last source pixel that is still copied.
  EXPECT_EQ(dst.At(1, 3), src.At(3, 2) | 0xFF000000u);
  EXPECT_THAT(dst.Changed(0xFF000000u).size(), 6u);
  EXPECT_EQ(dst.At(2, 1), 0xFF000000u);

  Canvas none(5, 5, 0xFF000000u);
  // A corner at or past the source's right edge draws nothing and is not an error, unlike a
  // negative one.
  none->CopyOpaqueFrom(LRect(0, 0, 5, 5), src.Buffer(), 4, 0);  // corner outside the source
  none->CopyOpaqueFrom(LRect(0, 0, 5, 5), LRenderBuffer(), 0, 0);
  EXPECT_TRUE(none.Changed(0xFF000000u).empty());
  EXPECT_EQ(none.BrokenGuards(), 0);
}

TEST(RenderBufferTest, BlendFromMovesColourAndKeepsDestinationAlpha) {
  Source src;
  const LArgb base = 0x40102030u;
  // The ends are cases of their own: 0 leaves the destination and 255 stores the source pixel
  // whole, its alpha included. Between them only the colour is blended and the alpha stays 0x40.
  for (const int alpha : {0, 1, 128, 254, 255}) {
    Canvas dst(4, 3, base);
    dst->BlendFrom(LRect(0, 0, 4, 3), src.Buffer(), 0, 0, static_cast<std::uint8_t>(alpha));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        const LArgb s = src.At(x, y);
        LArgb expected = base;
        if (alpha == 255) expected = s;
        if (alpha > 0 && alpha < 255)
          expected = (LBlendCover(base, s, alpha) & 0x00FFFFFFu) | 0x40000000u;
        ASSERT_EQ(dst.At(x, y), expected) << alpha;
      }
    }
  }
}

TEST(RenderBufferTest, BlendAlphaFromUsesEachSourcePixelsAlpha) {
  Canvas src(4, 1, 0);
  src.Set(0, 0, 0xFF123456u);
  src.Set(1, 0, 0x00123456u);
  src.Set(2, 0, 0x80FFFFFFu);
  src.Set(3, 0, 0x01FFFFFFu);
  const LArgb base = 0x40000000u;

  Canvas full(4, 1, base);
  full->BlendAlphaFrom(LRect(0, 0, 4, 1), src.Buffer(), 0, 0, 255);
  // At 255 the pixel's own alpha counts unscaled. Scaling would give (255 * 255) >> 8 = 254, and
  // an opaque pixel would no longer be copied exactly.
  EXPECT_EQ(full.At(0, 0), 0xFF123456u);
  EXPECT_EQ(full.At(1, 0), base);
  EXPECT_EQ(full.At(2, 0), LBlendOver(base, 0x80FFFFFFu));

  Canvas half(4, 1, base);
  half->BlendAlphaFrom(LRect(0, 0, 4, 1), src.Buffer(), 0, 0, 128);
  // The two alphas combine as (255 * 128) >> 8 = 127, and for the half-transparent pixel as (128 *
  // 128) >> 8 = 64. On this path the destination keeps its alpha of 0x40.
  EXPECT_EQ(half.At(0, 0), (LBlendCover(base, 0xFF123456u, 127) & 0x00FFFFFFu) | 0x40000000u);
  EXPECT_EQ(half.At(1, 0), base);
  EXPECT_EQ(half.At(2, 0), (LBlendCover(base, 0x80FFFFFFu, 64) & 0x00FFFFFFu) | 0x40000000u);
  EXPECT_EQ(half.At(3, 0), base);  // (1 * 128) >> 8 = 0 leaves the pixel

  Canvas zero(4, 1, base);
  zero->BlendAlphaFrom(LRect(0, 0, 4, 1), src.Buffer(), 0, 0, 0);
  EXPECT_TRUE(zero.Changed(base).empty());
}

TEST(RenderBufferDeathTest, IllegalRectangleEndsTheProcess) {
  const ChildResult r = RunInChild([] {
    Canvas c(4, 4);
    // The left edge 3 lies beyond the right edge 2. Such a rectangle is a caller's error and
    // fatal, while one that is merely outside the clip is cut.
    c->FillRect(LRect(3, 0, 2, 4), 1);
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.log, "rect.Legal()\r\n");
  EXPECT_THAT(r.stderrText, ::testing::HasSubstr("render_buffer.cpp (line "));
}

TEST(RenderBufferDeathTest, NegativeBlitOriginEndsTheProcess) {
  // Each coordinate is negative once while the other is valid, so both halves of the condition are
  // exercised. The log must repeat that condition exactly as spelled in the assertion.
  for (const auto& origin : {std::make_pair(-1, 0), std::make_pair(0, -1)}) {
    const ChildResult r = RunInChild([origin] {
      Canvas c(4, 4), s(4, 4);
      c->BlendAlphaFrom(LRect(0, 0, 4, 4), s.Buffer(), origin.first, origin.second, 255);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.log, "bx>=0 && by>=0\r\n");
  }
}

}  // namespace
