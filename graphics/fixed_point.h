// 14.18 fixed point: a signed 32-bit word with 18 fraction bits, in which the
// rasterizers and the line renderer step along edges and lines.
#pragma once

#include <cstdint>

#include "graphics/color.h"

struct LFixed {
  static constexpr int kShift = 18;                                // fraction bits
  static constexpr std::int32_t kOne = std::int32_t{1} << kShift;  // one pixel
  // A word holds the pixels -kRange <= x < kRange: 8192. What is converted
  // into it must lie there; beyond, the conversion wraps.
  static constexpr int kRange = 1 << (31 - kShift);

  // The nearest fixed-point value of a number of pixels (ties to even).
  static std::int32_t FromPixels(double pixels) { return LRound(pixels * kOne); }
};
