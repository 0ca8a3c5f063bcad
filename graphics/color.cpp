/*
 * Converts packed colours to hue, saturation and lightness and back, with hue as a fraction of the
 * full circle. Both directions divide the circle into sextants, and the alpha byte takes no part
 * in either.
 */
#include "graphics/color.h"

namespace {
double Channel(LArgb colour, int shift) {
  return static_cast<double>((colour >> shift) & 0xFFu) / 255.0;
}

// Truncates a channel value in [0, 1] to a byte; values outside (from hues
// outside 0-1 or odd saturations) are held to the byte's range.
std::uint32_t ToByte(double v) {
  // Truncation makes 0.5 into 127, not 128. The limits are tested before the cast because
  // converting an out-of-range double to an integer is undefined.
  const double scaled = v * 255.0;
  if (!(scaled > 0.0)) return 0;  // also NaN
  if (scaled >= 255.0) return 255;
  return static_cast<std::uint32_t>(scaled);
}
}  // namespace

void LRgbToHsl(LVec3f& out, LArgb colour) {
  const double r = Channel(colour, 16);
  const double g = Channel(colour, 8);
  const double b = Channel(colour, 0);
  const double max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const double min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const double l = (max + min) / 2.0;
  const double delta = max - min;
  // Greys have no hue, and black and white would divide by zero below.
  if (l <= 0.0 || delta <= 0.0) {
    out = LVec3f(0.0f, 0.0f, static_cast<float>(l));
    return;
  }
  const double s = l <= 0.5 ? delta / (max + min) : delta / (2.0 - max - min);
  const double r2 = (max - r) / delta;
  const double g2 = (max - g) / delta;
  const double b2 = (max - b) / delta;
  double h = 0.0;
  // The largest channel picks a third of the circle and the smallest a half of that. Pure red
  // gives 5 + 1 = 6 and so hue 1, not 0.
  if (r == max) {
    h = g == min ? 5.0 + b2 : 1.0 - g2;
  } else if (g == max) {
    h = b == min ? 1.0 + r2 : 3.0 - b2;
  } else {
    h = r == min ? 3.0 + g2 : 5.0 - r2;
  }
  out = LVec3f(static_cast<float>(h / 6.0), static_cast<float>(s), static_cast<float>(l));
}

void LHslToRgb(LArgb& out, float h, float s, float l) {
  const double hd = h;
  const double sd = s;
  const double ld = l;
  const double v = ld <= 0.5 ? ld * (1.0 + sd) : ld + sd - ld * sd;
  double r = ld;
  double g = ld;
  double b = ld;
  // Hues outside [0, 1] (and NaN) keep the grey.
  if (v > 0.0 && hd >= 0.0 && hd <= 1.0) {
    const double m = 2.0 * ld - v;
    const double sv = (v - m) / v;
    // Hue 1 is the same red as hue 0; unwrapped it would give sextant 6 and stay grey.
    const double h6 = (hd == 1.0 ? 0.0 : hd) * 6.0;
    const int sextant = static_cast<int>(h6);
    const double fract = h6 - sextant;
    const double vsf = v * sv * fract;
    const double mid1 = m + vsf;
    const double mid2 = v - vsf;
    switch (sextant) {
      case 0:
        r = v;
        g = mid1;
        b = m;
        break;
      case 1:
        r = mid2;
        g = v;
        b = m;
        break;
      case 2:
        r = m;
        g = v;
        b = mid1;
        break;
      case 3:
        r = m;
        g = mid2;
        b = v;
        break;
      case 4:
        r = mid1;
        g = m;
        b = v;
        break;
      case 5:
        r = v;
        g = m;
        b = mid2;
        break;
      default:
        break;
    }
  }
  // The top byte of out is kept, so the caller must set out beforehand.
  out = (out & 0xFF000000u) | ToByte(r) << 16 | ToByte(g) << 8 | ToByte(b);
}
