#include "eqpanel/handle_glyphs.h"

#include <array>
#include <cstdint>

#include "graphics/text.h"

namespace {

constexpr LArgb kLetterAlpha = 240;
// Rows from the top, bit 7 leftmost.
constexpr std::uint8_t kLetterL[9] = {0x00, 0xF0, 0x60, 0x60, 0x60, 0x60, 0x60, 0x66, 0xFE};
constexpr std::uint8_t kLetterH[9] = {0xEE, 0x6C, 0x6C, 0x6C, 0x7C, 0x6C, 0x6C, 0xEE, 0x00};

// Coverage in steps of 17 (16 levels): the digit's own pixels full, pixels
// beside them a little, pixels only touching them diagonally less.
constexpr LArgb kCoverFull = 15 * 17;
constexpr LArgb kCoverSide = 4 * 17;
constexpr LArgb kCoverCorner = 2 * 17;

template <int W, int H>
struct Strip {
  std::array<LArgb, W * H> pixels{};
  // (x, y) counted from the top-left of the picture; rows are stored bottom-up.
  void Set(int x, int y, LArgb alpha) { pixels[static_cast<std::size_t>((H - 1 - y) * W + x)] = alpha << 24; }
};

Strip<EQ_LETTER_STRIP_WIDTH, EQ_LETTER_STRIP_HEIGHT> MakeLetters() {
  Strip<EQ_LETTER_STRIP_WIDTH, EQ_LETTER_STRIP_HEIGHT> strip;
  for (int r = 0; r < 9; ++r) {
    for (int x = 0; x < 8; ++x) {
      if (kLetterL[r] & (0x80 >> x)) strip.Set(x, r, kLetterAlpha);
      if (kLetterH[r] & (0x80 >> x)) strip.Set(x, 9 + r, kLetterAlpha);
    }
  }
  return strip;
}

// Digits drawn from the 5 x 7 bitmap font, softened at their edges.
Strip<EQ_DIGIT_STRIP_WIDTH, EQ_DIGIT_STRIP_HEIGHT> MakeDigits() {
  Strip<EQ_DIGIT_STRIP_WIDTH, EQ_DIGIT_STRIP_HEIGHT> strip;
  for (int d = 0; d < 10; ++d) {
    const std::uint64_t glyph = g_font1bit['0' + d - 32];
    auto set = [glyph](int gx, int gy) {
      return gx >= 0 && gx < 7 && gy >= 0 && gy < 9 && ((glyph >> (7 * gy + gx)) & 1u) != 0;
    };
    for (int cy = 0; cy < EQ_GLYPH_CELL_HEIGHT; ++cy) {
      for (int cx = 0; cx < EQ_GLYPH_CELL_WIDTH; ++cx) {
        const int gx = cx - 1, gy = cy - 1;  // the glyph sits one pixel in from the cell's corner
        LArgb cover = 0;
        if (set(gx, gy)) {
          cover = kCoverFull;
        } else if (set(gx - 1, gy) || set(gx + 1, gy) || set(gx, gy - 1) || set(gx, gy + 1)) {
          cover = kCoverSide;
        } else if (set(gx - 1, gy - 1) || set(gx + 1, gy - 1) || set(gx - 1, gy + 1) || set(gx + 1, gy + 1)) {
          cover = kCoverCorner;
        }
        strip.Set(9 * d + 1 + cx, 1 + cy, cover);
      }
    }
  }
  return strip;
}

}  // namespace

const LArgb* EqLetterStrip() {
  static const auto strip = MakeLetters();
  return strip.pixels.data();
}

const LArgb* EqDigitStrip() {
  static const auto strip = MakeDigits();
  return strip.pixels.data();
}
