// Conversion of one polygon edge into the rasterizer's edge records, shared by the rasterizer
// object and the free-function interface over raw pixels so that both give the same pixels.
#pragma once

#include <cmath>
#include <cstdint>

#include "graphics/rasedgeflag.h"
#include "graphics/rect.h"
#include "graphics/vec.h"

namespace lras {

constexpr int kFixShift = 18;  // x is 14.18 fixed point
constexpr double kFixOne = 262144.0;

// Sub-scanline numbers are held to this range so that coordinates far outside
// any buffer (or not numbers at all) still convert without overflow; the
// clip bounds lie well inside it.
constexpr int kSubLimit = 1 << 30;

// The first sub-scanline whose sample line lies at or below y: a vertex exactly
// on a sample line gives that line to the edge running below it.
template <int N>
int SubScanline(double y) {
  const double t = (y + 0.5 / N - 0.0000001) * N;
  if (!(t > -kSubLimit)) return -kSubLimit;  // NaN lands here too
  if (t > kSubLimit) return kSubLimit;
  return static_cast<int>(t);
}

inline std::uint8_t Outcode(const LVec2f& v, const LRect& rt) {
  std::uint8_t code = 0;
  if (v.x < static_cast<float>(rt.x1)) {
    code = 1;
  } else if (v.x >= static_cast<float>(rt.x2)) {
    code = 2;
  }
  if (v.y < static_cast<float>(rt.y1)) {
    code |= 4;
  } else if (v.y >= static_cast<float>(rt.y2)) {
    code |= 8;
  }
  return code;
}

inline bool IsNaN(const LVec2f& v) { return std::isnan(v.x) || std::isnan(v.y); }

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Turns the edge p -> q (with their outcodes against rt) into edge records over the
// sub-scanlines it crosses inside rt's rows; the parts beyond a side of rt run along that side.
// newEdge() hands out a record or null when the pool cannot grow; false then.
template <int N, class NewEdge>
bool ConvertEdge(const LVec2f& p, const LVec2f& q, std::uint8_t cp, std::uint8_t cq,
                 const LRect& rt, NewEdge&& newEdge) {
  if ((cp & cq & 4) != 0 || (cp & cq & 8) != 0) return true;  // wholly above or below
  const int kp = SubScanline<N>(p.y);
  const int kq = SubScanline<N>(q.y);
  if (kp == kq) return true;  // crosses no sample line

  const int first = kp < kq ? kp : kq;
  const int end = kp < kq ? kq : kp;
  const std::int32_t winding = kp < kq ? -1 : 1;
  const int top = rt.y1 * N;
  const int bottom = rt.y2 * N;
  const std::int32_t left = rt.x1 * (1 << kFixShift);
  const std::int32_t right = rt.x2 * (1 << kFixShift);
  const float slope = (q.x - p.x) / (q.y - p.y);

  // One piece over the sub-scanlines [s, e), held to the clip's rows.
  const auto piece = [&](int s, int e, bool sloped, std::int32_t x) {
    if (s < top) s = top;
    if (e > bottom) e = bottom;
    if (s >= e) return true;
    LEdge* edge = newEdge();
    if (edge == nullptr) return false;
    std::int32_t dx = 0;
    if (sloped) {
      // s is inside the clip's rows, so its sample line is exact in a float.
      const float sampleY = static_cast<float>(s) / N + 0.5f / N;
      const float at = p.x + (sampleY - p.y) * slope;
      x = LRound(at * kFixOne);
      dx = LRound(slope * kFixOne / N);
    }
    edge->y0 = s;
    edge->y1 = e;
    edge->x = x;
    edge->dx = dx;
    edge->winding = winding;
    edge->next = nullptr;
    return true;
  };

  const unsigned sideP = cp & 3u;
  const unsigned sideQ = cq & 3u;
  if (sideP == 0 && sideQ == 0) return piece(first, end, true, 0);
  if (sideP == sideQ) return piece(first, end, false, sideP == 1 ? left : right);

  // The edge crosses a side of the clip: the parts beyond it run along that
  // side as vertical edges. The cuts are held inside the edge's span and in
  // order, so the pieces cover each sub-scanline of the edge exactly once
  // even where rounding puts a crossing slightly off.
  const bool crossesLeft = ((sideP | sideQ) & 1u) != 0;
  const bool crossesRight = ((sideP | sideQ) & 2u) != 0;
  // The sub-scanline where the edge reaches a side; a slope that underflowed
  // to zero makes the edge as good as vertical there.
  const auto cut = [&](int side) {
    return slope != 0 ? SubScanline<N>(p.y + (side - static_cast<double>(p.x)) / slope) : first;
  };
  const int cutLeft = crossesLeft ? cut(rt.x1) : 0;
  const int cutRight = crossesRight ? cut(rt.x2) : 0;
  if (slope > 0) {
    // Going down, x grows: left part, inside part, right part.
    const int a = crossesLeft ? Clamp(cutLeft, first, end) : first;
    const int b = crossesRight ? Clamp(cutRight, a, end) : end;
    return piece(first, a, false, left) && piece(a, b, true, 0) && piece(b, end, false, right);
  }
  const int a = crossesRight ? Clamp(cutRight, first, end) : first;
  const int b = crossesLeft ? Clamp(cutLeft, a, end) : end;
  return piece(first, a, false, right) && piece(a, b, true, 0) && piece(b, end, false, left);
}

}  // namespace lras
