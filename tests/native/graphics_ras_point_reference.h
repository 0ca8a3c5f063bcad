// An exact point-sampling reference for the edge-flag rasterizer, written apart
// from its code: per pixel, how many of its N sample points lie inside the
// polygons under the fill rule, every comparison made in integer arithmetic on
// the exact values of the vertices.
//
// From the rasterizer's definition it takes only where the samples lie and
// which sample lines an edge covers:
// - the sample of sub-scanline j of a pixel row lies at x = column + off[j] / 64,
//   y = row + (j + 0.5) / N;
// - an edge covers the sample lines from sub-scanline k(upper end) to, not
//   including, k(lower end), with k(y) the integer part of
//   (y + 1/(2N) - 0.0000001) * N: a vertex on a sample line gives it to the edge
//   below, and so does one that lies up to 1e-7 below it;
// - an edge counts for a sample when its line crosses the sample's line
//   strictly left of the sample (even-odd: an odd number of such edges covers
//   the sample; non-zero: a non-zero sum of their windings);
// - an edge with both ends left of the clip (x < x1) runs along its left
//   side, one with both ends at or right of its right side (x >= x2) along
//   that side, over the sample lines it covers: a polygon beyond a side of
//   the clip covers nothing inside it.
// Where any other edge crosses a sample line is exact. Every line an edge
// covers is crossed within the edge: a line that k gives to an edge although
// it lies just above the edge's upper end is crossed at that end, not where
// the edge's line, extended up, would cross it. A sample within
// Tolerance(lines) of a crossing may fall either way.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/rect.h"
#include "graphics/vec.h"

namespace rasref {

// Where the samples lie within a pixel, in 1/64 pixel, for sub-scanlines 0 to N - 1.
inline const std::vector<int>& SampleOffsets(int samples) {
  static const std::vector<int> k4{40, 8, 56, 24};
  static const std::vector<int> k8{44, 6, 24, 50, 14, 40, 58, 20};
  static const std::vector<int> k16{6, 34, 18, 62, 46, 10, 26, 58, 42, 14, 30, 50, 2, 38, 22, 54};
  static const std::vector<int> k32{57, 27, 13, 47, 1,  35, 21, 55, 9,  43, 29, 63, 17, 51, 37, 7,
                                    25, 59, 45, 15, 33, 3,  53, 23, 41, 11, 61, 31, 49, 19, 5,  39};
  return samples == 4 ? k4 : samples == 8 ? k8 : samples == 16 ? k16 : k32;
}

// How close to where an edge crosses its line a sample may fall either way.
// The rasterizer works an edge's x out in single precision (or from exact
// products of far ends) on the first sample line of each piece it cuts the
// edge into inside the clip, within kTolerance, and from there steps down by
// the edge's step per sample line rounded to 14.18 fixed point, up to half
// its unit (2^-19 pixel) off per line: `lines` sample lines below the first
// line the edge covers inside the clip's rows, the x may be off by up to
// kTolerance + lines * kStepRounding.
constexpr double kTolerance = 1.0 / 128;
constexpr double kStepRounding = 1.0 / (1 << 19);
inline double Tolerance(long long lines) { return kTolerance + static_cast<double>(lines) * kStepRounding; }
// A crossing estimated farther than its tolerance and this from every sample
// needs no exact look.
constexpr long double kEstimateMargin = 1.0L / 128;

// Coordinates are integers in units of 2^-kFractionBits pixel, below 2^50
// pixels (about 1.1e15) in magnitude: 91 bits with their sign, so that a
// difference fits 128 bits and a product of two differences 256.
constexpr int kFractionBits = 40;
constexpr double kLargest = 1125899906842624.0;  // 2^50
__extension__ typedef __int128 Int;
__extension__ typedef unsigned __int128 UInt;

// Whether the reference holds v exactly.
inline bool Representable(float v) {
  const double scaled = std::ldexp(static_cast<double>(v), kFractionBits);
  return std::fabs(static_cast<double>(v)) < kLargest && scaled == std::floor(scaled);
}
inline bool Representable(const std::vector<std::vector<LVec2f>>& polygons) {
  for (const auto& p : polygons) {
    for (const LVec2f& v : p) {
      if (!Representable(v.x) || !Representable(v.y)) return false;
    }
  }
  return true;
}
// v, a multiple of 2^-kFractionBits below 2^51 in magnitude, as an Int.
inline Int ToInt(double v) { return static_cast<Int>(std::ldexp(v, kFractionBits)); }

// The sign of a * b - c * d, each factor below 2^127 in magnitude, from the
// 256-bit products of their magnitudes.
inline int CompareProducts(Int a, Int b, Int c, Int d) {
  const auto sign = [](Int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
  const int left = sign(a) * sign(b);
  const int right = sign(c) * sign(d);
  if (left != right) return left > right ? 1 : -1;
  if (left == 0) return 0;
  struct Wide {
    std::uint64_t limb[4];  // least significant first
  };
  const auto magnitude = [](Int v) { return static_cast<UInt>(v < 0 ? -v : v); };
  const auto multiply = [](UInt x, UInt y) {
    const auto lo = [](UInt v) { return static_cast<std::uint64_t>(v); };
    const auto hi = [](UInt v) { return static_cast<std::uint64_t>(v >> 64); };
    const UInt p00 = static_cast<UInt>(lo(x)) * lo(y);
    const UInt p01 = static_cast<UInt>(lo(x)) * hi(y);
    const UInt p10 = static_cast<UInt>(hi(x)) * lo(y);
    const UInt p11 = static_cast<UInt>(hi(x)) * hi(y);
    const UInt mid = static_cast<UInt>(hi(p00)) + lo(p01) + lo(p10);
    const UInt high = static_cast<UInt>(hi(mid)) + hi(p01) + hi(p10) + lo(p11);
    return Wide{{lo(p00), lo(mid), lo(high), hi(high) + hi(p11)}};
  };
  const Wide p = multiply(magnitude(a), magnitude(b));
  const Wide q = multiply(magnitude(c), magnitude(d));
  int order = 0;
  for (int i = 3; i >= 0 && order == 0; --i) {
    if (p.limb[i] != q.limb[i]) order = p.limb[i] > q.limb[i] ? 1 : -1;
  }
  return left > 0 ? order : -order;
}

// Sub-scanline of a y: the first sample line at or below y, by the rule above.
inline long long SubScanline(double y, int samples) {
  const double t = (y + 0.5 / samples - 0.0000001) * samples;
  return static_cast<long long>(std::trunc(t));
}

// One pixel: `covered` samples inside for certain, and `either` more that lie
// within kTolerance of a crossing.
struct PixelCount {
  int covered = 0;
  int either = 0;
};

// Both rules' counts of every pixel of a picture.
struct Reference {
  int width = 0;
  int height = 0;
  std::vector<PixelCount> evenOdd;  // row by row
  std::vector<PixelCount> nonZero;
  const PixelCount& At(int x, int y, bool nonZeroRule) const {
    return (nonZeroRule ? nonZero : evenOdd)[static_cast<std::size_t>(y) * width + x];
  }
};

// The sample counts of a width x height picture of the polygons (closed, each
// of at least three vertices, every coordinate Representable) at N samples,
// clipped to `clip`, inside the picture. Only the pixels inside the clip
// count; the edges beyond a side of it run along that side.
inline Reference PointSample(const std::vector<std::vector<LVec2f>>& polygons, int samples, int width, int height,
                             const LRect& clip) {
  enum class Beyond { kNone, kLeft, kRight };
  struct Edge {
    double xp, yp, xq, yq;
    double xUpper;         // the upper end's x
    Int ixp, iyp, dx, dy;  // exact: the first end, and the second end less the first
    Int upperX, upperY;    // exact: the upper end
    long long first, end;  // the sample lines it covers: first <= s < end
    int winding;
    Beyond beyond;
  };
  const auto beyondOf = [&clip](float x) {
    return x < static_cast<float>(clip.x1) ? Beyond::kLeft
                                          : (x >= static_cast<float>(clip.x2) ? Beyond::kRight : Beyond::kNone);
  };
  std::vector<Edge> edges;
  for (const auto& polygon : polygons) {
    for (std::size_t i = 0; i < polygon.size() && polygon.size() >= 3; ++i) {
      const LVec2f& p = polygon[i];
      const LVec2f& q = polygon[(i + 1) % polygon.size()];
      const long long kp = SubScanline(p.y, samples);
      const long long kq = SubScanline(q.y, samples);
      if (kp == kq) continue;
      Edge e;
      e.xp = p.x;
      e.yp = p.y;
      e.xq = q.x;
      e.yq = q.y;
      e.ixp = ToInt(p.x);
      e.iyp = ToInt(p.y);
      e.dx = ToInt(q.x) - e.ixp;
      e.dy = ToInt(q.y) - e.iyp;
      e.xUpper = kp < kq ? p.x : q.x;
      e.upperX = kp < kq ? e.ixp : e.ixp + e.dx;
      e.upperY = kp < kq ? e.iyp : e.iyp + e.dy;
      e.first = kp < kq ? kp : kq;
      e.end = kp < kq ? kq : kp;
      e.winding = kp < kq ? -1 : 1;
      e.beyond = beyondOf(p.x) == beyondOf(q.x) ? beyondOf(p.x) : Beyond::kNone;
      edges.push_back(e);
    }
  }

  const std::vector<int>& off = SampleOffsets(samples);
  const long long top = static_cast<long long>(clip.y1) * samples;
  Reference ref;
  ref.width = width;
  ref.height = height;
  ref.evenOdd.assign(static_cast<std::size_t>(width) * height, PixelCount{});
  ref.nonZero = ref.evenOdd;
  // Per column of one sample line: the windings of the crossings left of its
  // sample (as steps at the first column right of each), and whether a
  // crossing lies within the tolerance of it.
  std::vector<int> steps(static_cast<std::size_t>(width) + 1);
  std::vector<int> parity(static_cast<std::size_t>(width) + 1);
  std::vector<char> near(static_cast<std::size_t>(width));
  for (long long s = 0; s < static_cast<long long>(height) * samples; ++s) {
    const int row = static_cast<int>(s / samples);
    const int j = static_cast<int>(s % samples);
    const Int sy = ToInt((static_cast<double>(s) + 0.5) / samples);
    const auto sampleX = [&](int column) { return ToInt(column + off[static_cast<std::size_t>(j)] / 64.0); };
    std::fill(steps.begin(), steps.end(), 0);
    std::fill(parity.begin(), parity.end(), 0);
    std::fill(near.begin(), near.end(), 0);
    for (const Edge& e : edges) {
      if (s < e.first || s >= e.end) continue;
      if (e.beyond != Beyond::kNone) {
        // Every sample of the clip's columns lies right of its left side, none
        // right of its right side.
        const int from = e.beyond == Beyond::kLeft ? clip.x1 : clip.x2;
        if (from < width) {
          steps[static_cast<std::size_t>(from)] += e.winding;
          parity[static_cast<std::size_t>(from)] ^= 1;
        }
        continue;
      }
      const double lineTolerance = Tolerance(std::max(0LL, s - std::max(e.first, top)));
      const Int tolerance = ToInt(lineTolerance);
      // +1 when x lies right of where the edge crosses this line, -1 left, 0 on it.
      const bool aboveEnd = sy < e.upperY;
      const int turn = e.dy > 0 ? 1 : -1;
      const auto side = [&](Int x) {
        if (aboveEnd) return x > e.upperX ? 1 : (x < e.upperX ? -1 : 0);
        return turn * CompareProducts(x - e.ixp, e.dy, sy - e.iyp, e.dx);
      };
      const auto right = [&](int column) { return side(sampleX(column)) > 0; };
      // The first column whose sample lies right of the crossing. An estimate
      // in long double, right to well below kEstimateMargin for coordinates
      // the reference holds, settles it where no sample lies within the
      // tolerance and that margin; else it
      // is set right exactly, and the samples next to it are looked at.
      const long double y = (static_cast<long double>(s) + 0.5L) / samples;
      const long double xp = e.xp;
      const long double yp = e.yp;
      const long double cross = aboveEnd ? e.xUpper : xp + (y - yp) * ((e.xq - xp) / (e.yq - yp));
      const long double relative = cross - off[static_cast<std::size_t>(j)] / 64.0L;
      const long double whole = std::floor(relative);
      const long double sure = lineTolerance + kEstimateMargin;
      const bool clear = relative - whole >= sure && relative - whole <= 1 - sure;
      const long double guess = whole + 1;
      int c = guess < -1 ? -1 : (guess > width + 1 ? width + 1 : static_cast<int>(guess));
      if (!clear) {
        while (c > -1 && right(c - 1)) --c;
        while (c < width + 1 && !right(c)) ++c;
        for (int k = c - 1; k <= c; ++k) {
          if (k < 0 || k >= width) continue;
          const Int x = sampleX(k);
          const int lo = side(x - tolerance);
          const int hi = side(x + tolerance);
          if (lo != hi || lo == 0) near[static_cast<std::size_t>(k)] = 1;
        }
      }
      const int from = c < 0 ? 0 : c;
      if (from < width) {
        steps[static_cast<std::size_t>(from)] += e.winding;
        parity[static_cast<std::size_t>(from)] ^= 1;
      }
    }
    int winding = 0;
    int odd = 0;
    for (int column = 0; column < width; ++column) {
      winding += steps[static_cast<std::size_t>(column)];
      odd ^= parity[static_cast<std::size_t>(column)];
      const std::size_t at = static_cast<std::size_t>(row) * width + column;
      if (near[static_cast<std::size_t>(column)] != 0) {
        ++ref.evenOdd[at].either;
        ++ref.nonZero[at].either;
      } else {
        ref.evenOdd[at].covered += odd;
        ref.nonZero[at].covered += winding != 0 ? 1 : 0;
      }
    }
  }
  return ref;
}

}  // namespace rasref
