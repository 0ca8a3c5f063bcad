// Masks, images, zoom and frames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/native/graphics_core_support.h"
#include "graphics/image.h"

namespace {

using graphics_test::Canvas;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An opaque Image has this same value at its pixel (0, 0), so drawing that pixel on this ground
// does not count as a change.
constexpr LArgb kBack = 0xFF000000u;

// A bottom-up image whose pixel (u, v) (v from the top) names its own place.
struct Image {
  // The row goes into the green byte and the column into the blue one, so a wrong pixel tells
  // where it was read from. Names stay unique while both sides are at most 256.
  int w, h;
  std::vector<LArgb> pixels;
  Image(int width, int height, LArgb alpha = 0xFF000000u)
      : w(width), h(height), pixels(static_cast<std::size_t>(width * height)) {
    for (int v = 0; v < h; ++v) {
      for (int u = 0; u < w; ++u) At(u, v) = alpha | static_cast<LArgb>(v << 8 | u);
    }
  }
  // Storage begins with the bottom row. In a 5 by 4 image, (2, 1) is at index 2 + 5 * (4 - 1 - 1)
  // = 12. Coordinates are not checked.
  LArgb& At(int u, int v) { return pixels[static_cast<std::size_t>(u + w * (h - 1 - v))]; }
  // Computes the name instead of reading the pixel, so it still gives the initial value after a
  // test has changed the pixel through At.
  LArgb Named(int u, int v, LArgb alpha = 0xFF000000u) const {
    return alpha | static_cast<LArgb>(v << 8 | u);
  }
};

TEST(DrawMaskTest, ClipsAtTheTopLeftAndTakesTheMatchingSourcePixels) {
  Image mask(10, 10, 0xFF000000u);
  Canvas c(100, 100, kBack);
  LAuxPix pix(&c.Buffer());
  // The mask starts three columns left of the picture and two rows above it, so (6, 7) is the last
  // pixel covered, while (7, 0) and (0, 8) are the first ones beyond it.
  pix.DrawMask(-3, -2, 10, 10, mask.pixels.data(), 0, 0, 10, 10, 0xFF00FF00u);
  EXPECT_EQ(c.Changed(kBack).size(), 7u * 8u);  // columns 3-9, rows 2-9 of the mask
  EXPECT_EQ(c.At(6, 7), 0xFF00FF00u);
  EXPECT_EQ(c.At(7, 0), kBack);
  EXPECT_EQ(c.At(0, 8), kBack);
}

TEST(DrawMaskTest, MaskAlphaIsTheCoverageOfTheColour) {
  // The mask pixels differ in their colour bytes too, which must have no influence. The ink has
  // alpha 0, so taking its own alpha as the coverage would draw nothing at all.
  Image mask(3, 1);
  mask.At(0, 0) = 0x00FFFFFFu;
  mask.At(1, 0) = 0xFF000000u;
  mask.At(2, 0) = 0x80000000u;
  Canvas c(3, 1, 0x80102030u);
  LAuxPix(&c.Buffer()).DrawMask(0, 0, 3, 1, mask.pixels.data(), 0, 0, 3, 1, 0x00C0C0C0u);
  EXPECT_EQ(c.At(0, 0), 0x80102030u);  // alpha 0: unchanged
  EXPECT_EQ(c.At(1, 0), 0x00C0C0C0u);  // alpha 255: the colour exactly, alpha byte included
  EXPECT_EQ(c.At(2, 0), LBlendCover(0x80102030u, 0x00C0C0C0u, 0x80));
}

TEST(DrawMaskTest, DrawsNoMoreThanTheImageHolds) {
  Image mask(4, 3);
  Canvas c(20, 20, kBack);
  LAuxPix pix(&c.Buffer());
  pix.DrawMask(0, 0, 15, 15, mask.pixels.data(), 0, 0, 4, 3, 0xFFFFFFFFu);
  EXPECT_EQ(c.Changed(kBack).size(), 12u);
  // A source origin near the image's edge: only what lies inside the image.
  Canvas d(20, 20, kBack);
  // Source (3, 2) is the last column and last row of the 4 by 3 mask, so one pixel is left of the
  // 4 by 3 asked for.
  LAuxPix(&d.Buffer()).DrawMask(0, 0, 4, 3, mask.pixels.data(), 3, 2, 4, 3, 0xFFFFFFFFu);
  EXPECT_THAT(d.Changed(kBack), ElementsAre("0,0"));
}

TEST(DrawImageTest, BottomUpAndTopDownSourcesGiveTheSamePicture) {
  Image img(5, 4, 0x00000000u);
  for (int v = 0; v < 4; ++v) {
    for (int u = 0; u < 5; ++u) img.At(u, v) |= 0xFF000000u;
  }
  img.At(2, 1) = 0x80FFFFFFu;  // one translucent pixel
  // Reading through At from v = 0 downward yields the same picture with its top row first, the
  // order DrawImageTopDown expects.
  std::vector<LArgb> topDown;
  for (int v = 0; v < 4; ++v) {
    for (int u = 0; u < 5; ++u) topDown.push_back(img.At(u, v));
  }
  Canvas a(8, 8, 0xFF404040u), b(8, 8, 0xFF404040u);
  LAuxPix(&a.Buffer()).DrawImage(2, 3, 3, 2, img.pixels.data(), 1, 1, 5, 4);
  LAuxPix(&b.Buffer()).DrawImageTopDown(2, 3, 3, 2, topDown.data(), 1, 1, 5, 4);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
  }
  // Target (2, 3) shows source (1, 1), so target (4, 4) shows (3, 2), and the translucent source
  // pixel (2, 1) lands on (3, 3), where it is blended with the ground.
  EXPECT_EQ(a.At(2, 3), img.Named(1, 1));
  EXPECT_EQ(a.At(4, 4), img.Named(3, 2));
  EXPECT_EQ(a.At(3, 3), LBlendOver(0xFF404040u, 0x80FFFFFFu));
  EXPECT_EQ(a.Changed(0xFF404040u).size(), 6u);
}

TEST(ZoomTest, EachSourcePixelFillsFactorSquaredPixels) {
  Image img(2, 2);
  for (const int factor : {3, 0, -5}) {
    // Factors below 1 count as 1. The requested 100 by 100 area exceeds both the picture and the
    // enlarged image, so the image sets the limit: at factor 3 it covers columns 1 to 6, and
    // column 4 shows source column (4 - 1) / 3 = 1.
    const int f = factor < 1 ? 1 : factor;
    Canvas c(10, 10, kBack);
    LAuxPix(&c.Buffer()).Zoom(factor, 1, 1, 100, 100, 0, 0, img.pixels.data(), 2, 2);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= 1 && x < 1 + 2 * f && y >= 1 && y < 1 + 2 * f;
        ASSERT_EQ(c.At(x, y), inside ? img.Named((x - 1) / f, (y - 1) / f) : kBack)
            << factor << " " << x << "," << y;
      }
    }
  }
}

TEST(ZoomTest, ClippedStartKeepsThePhase) {
  Image img(4, 4);
  Canvas c(6, 6, kBack);
  // The four hidden columns are one whole source pixel and a third of the next. Column 0 therefore
  // shows the second third of source column 1, and column 2 begins source column 2. Starting a
  // fresh block at the clip edge would shift the pattern.
  LAuxPix(&c.Buffer()).Zoom(3, -4, -2, 12, 12, 0, 0, img.pixels.data(), 4, 4);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x)
      ASSERT_EQ(c.At(x, y), img.Named((x + 4) / 3, (y + 2) / 3)) << x << "," << y;
  }
  Canvas d(6, 6, kBack);
  LAuxPix(&d.Buffer()).Zoom(2, 0, 0, 6, 6, 1, 2, img.pixels.data(), 4, 4);  // from source (1, 2)
  EXPECT_EQ(d.At(0, 0), img.Named(1, 2));
  // Column 5 lies in the third block and row 3 in the second, giving source (1 + 5 / 2, 2 + 3 / 2)
  // = (3, 3).
  EXPECT_EQ(d.At(5, 3), img.Named(3, 3));
  EXPECT_EQ(d.At(0, 4), kBack);  // the image ends after two source rows
}

std::vector<std::string> FramePixels(int x1, int y1, int x2, int y2, int flags, int w = 12,
                                     int h = 10) {
  // A fresh canvas for each call keeps frames from mixing. The guard check uses EXPECT because the
  // ASSERT macros return without a value and cannot be used in a function that returns one.
  Canvas c(w, h, kBack);
  LAuxPix(&c.Buffer()).DrawFrame(x1, y1, x2, y2, flags, 0xFFFFFFFFu);
  EXPECT_EQ(c.BrokenGuards(), 0);
  return c.Changed(kBack);
}

TEST(DrawFrameTest, DrawsTheBorderWithBothCornersIncluded) {
  EXPECT_THAT(FramePixels(1, 1, 3, 3, 0),
              ElementsAre("1,1", "2,1", "3,1", "1,2", "3,2", "1,3", "2,3", "3,3"));
  EXPECT_EQ(FramePixels(3, 3, 1, 1, 0), FramePixels(1, 1, 3, 3, 0));
  EXPECT_EQ(FramePixels(3, 1, 1, 3, 0), FramePixels(1, 1, 3, 3, 0));
  // Flag 2 draws a dotted border: every second pixel is kept, so (0, 1) and (4, 1) on the sides
  // are missing.
  EXPECT_THAT(FramePixels(0, 0, 4, 2, 2), ElementsAre("0,0", "2,0", "4,0", "0,2", "2,2", "4,2"));
}

TEST(DrawFrameTest, EdgesOutsideTheClipAreLeftOut) {
  // Right and bottom edges on the clip's exclusive border are not written.
  EXPECT_THAT(FramePixels(8, 6, 12, 10, 0),
              ElementsAre("8,6", "9,6", "10,6", "11,6", "8,7", "8,8", "8,9"));
  // Edges are dropped, not moved to the clip's border. Here the top and left edges lie outside,
  // and only the right and bottom ones appear.
  EXPECT_THAT(FramePixels(-2, -2, 1, 1, 0), ElementsAre("1,0", "0,1", "1,1"));
  EXPECT_THAT(FramePixels(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0), IsEmpty());
  EXPECT_THAT(FramePixels(20, 20, 30, 30, 0), IsEmpty());
}

// A corner belongs to two edges, and inverting it twice would restore the old pixel. It would then
// be missing from the changed pixels and the comparison with the plain frame would fail. Masking
// the flags with 2 keeps the dotting but drops the inversion.
TEST(DrawFrameTest, InvertingModeInvertsEveryBorderPixelOnce) {
  for (const int flags : {1, 3}) {
    Canvas c(12, 10, 0x00123456u);
    LAuxPix(&c.Buffer()).DrawFrame(2, 1, 9, 7, flags, 0);
    const std::vector<std::string> border = FramePixels(2, 1, 9, 7, flags & 2);
    EXPECT_EQ(c.Changed(0x00123456u), border);
    for (const std::string& p : border) {
      // stoi stops at the comma, so the whole string gives x, and the part behind the comma gives
      // y.
      const int x = std::stoi(p), y = std::stoi(p.substr(p.find(',') + 1));
      EXPECT_EQ(c.At(x, y), 0xFFEDCBA9u) << p;  // ~pixel with alpha forced opaque
    }
  }
}

TEST(LAuxPixTest, UnboundOrSourcelessCallsDoNothing) {
  Image img(2, 2);
  // There is no picture to inspect for the unbound object, so these three calls only have to
  // return without touching memory.
  LAuxPix unbound;
  unbound.DrawMask(0, 0, 2, 2, img.pixels.data(), 0, 0, 2, 2, 1);
  unbound.Zoom(2, 0, 0, 2, 2, 0, 0, img.pixels.data(), 2, 2);
  unbound.DrawFrame(0, 0, 1, 1, 0, 1);
  Canvas c(4, 4, kBack);
  LAuxPix pix(&c.Buffer());
  pix.DrawImage(0, 0, 2, 2, nullptr, 0, 0, 2, 2);
  pix.Zoom(2, 0, 0, 2, 2, 0, 0, nullptr, 2, 2);
  EXPECT_THAT(c.Changed(kBack), IsEmpty());
}

TEST(LAuxPixTest, WildPlacementsStayInsideThePictureAndTheImage) {
  Image img(5, 5);
  // The extremes make a plain sum of position and size overflow, and the small values lie on or
  // next to the edges of the 7 by 6 picture and the 5 by 5 image. Each pair serves in turn as
  // position, size, source origin and zoom factor.
  const int wild[] = {INT_MIN, -100000, -6, -1, 0, 1, 3, 4, 5, 6, 100000, INT_MAX};
  Canvas c(7, 6, kBack);
  LAuxPix pix(&c.Buffer());
  for (const int a : wild) {
    for (const int b : wild) {
      pix.DrawMask(a, b, 5, 5, img.pixels.data(), 0, 0, 5, 5, 0xFFFFFFFFu);
      pix.DrawImage(1, 1, a, b, img.pixels.data(), 0, 0, 5, 5);
      pix.DrawImageTopDown(0, 0, 5, 5, img.pixels.data(), a, b, 5, 5);
      pix.Zoom(a, b, a, 50, 50, 0, 0, img.pixels.data(), 5, 5);
      pix.Zoom(3, 0, 0, a, b, 1, 1, img.pixels.data(), 5, 5);
      pix.Zoom(2, 0, 0, 9, 9, a, b, img.pixels.data(), 5, 5);
      pix.DrawFrame(a, b, b, a, a & 3, 0xFF00FF00u);
    }
  }
  EXPECT_EQ(c.BrokenGuards(), 0);  // and ASan sees no read outside the image
}

}  // namespace
