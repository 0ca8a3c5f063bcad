// The handle labels' glyph strips; only their alpha bytes are read, as coverage.
#pragma once

#include "graphics/color.h"

// 8 x 18, bottom-up: "L" in the upper nine rows, "H" in the lower nine.
inline constexpr int EQ_LETTER_STRIP_WIDTH = 8;
inline constexpr int EQ_LETTER_STRIP_HEIGHT = 18;
// 91 x 15, bottom-up: digit d in the 8 x 9 cell whose top-left is (9d + 1, 1).
inline constexpr int EQ_DIGIT_STRIP_WIDTH = 91;
inline constexpr int EQ_DIGIT_STRIP_HEIGHT = 15;
inline constexpr int EQ_GLYPH_CELL_WIDTH = 8;
inline constexpr int EQ_GLYPH_CELL_HEIGHT = 9;

const LArgb* EqLetterStrip();
const LArgb* EqDigitStrip();
