// Pixel words, their blends, rounding and RGB/HSL conversion.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/vec.h"

// 0xAARRGGBB, straight (not premultiplied); in memory B, G, R, A like a 32-bit DIB.
using LArgb = std::uint32_t;

// `colour` over `dst` by the colour's own alpha.
inline LArgb LBlendOver(LArgb dst, LArgb colour) {
  const std::uint32_t a = colour >> 24;
  if (a == 255) return colour;
  if (a == 0) return dst;
  // Red and blue share one word, green has its own; the wrap-around of the
  // unsigned differences and the logical shift give floor((c - d) * a / 256)
  // in every channel.
  const std::uint32_t drb = dst & 0x00FF00FFu;
  const std::uint32_t rb = ((((colour & 0x00FF00FFu) - drb) * a >> 8) + drb) & 0x00FF00FFu;
  const std::uint32_t dg = (dst >> 8) & 0xFFu;
  const std::uint32_t g = (((((colour >> 8) & 0xFFu) - dg) * a >> 8) + dg) << 8 & 0x0000FF00u;
  const std::uint32_t da = dst >> 24;
  const std::uint32_t alpha = (a + da - ((a * da + 255) >> 8)) & 0xFFu;
  return alpha << 24 | rb | g;
}

// `colour` over `dst` by a coverage 0-255 given apart from the colour: the
// colour's own alpha takes no part, except that full coverage returns it whole.
inline LArgb LBlendCover(LArgb dst, LArgb colour, std::uint32_t coverage) {
  if (coverage >= 255) return colour;
  if (coverage == 0) return dst;
  return LBlendOver(dst, (colour & 0x00FFFFFFu) | coverage << 24);
}

// Round to nearest, ties to even, for |x| below 2^31. Larger or non-finite
// values give the low 32 bits of the sum, which is defined but meaningless.
inline std::int32_t LRound(double x) {
  const double biased = x + 6755399441055744.0;  // 1.5 * 2^52
  std::uint64_t bits = 0;
  std::memcpy(&bits, &biased, sizeof bits);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

// Hue, saturation and lightness (each 0-1) of a colour; its alpha is ignored.
void LRgbToHsl(LVec3f& out, LArgb colour);
// Writes the red, green and blue bytes of `out` from an HSL triple; the alpha
// byte of `out` keeps its value.
void LHslToRgb(LArgb& out, float h, float s, float l);
