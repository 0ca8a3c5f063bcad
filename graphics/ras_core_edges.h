// The edge-flag rasterizer's core, first half: polygons into clipped sub-scanline
// edges. One core serves the rasterizer object (LRasEdgeFlag) and the free
// functions over raw pixels (ras_array.h), so that both give the same pixels;
// it is templated over where the edges are kept. An edge store gives:
//   LEdge* NewEdge()              the next free record; null when the pool cannot grow
//   PoolMark Mark() const         where the pool stands, and
//   void Rewind(const PoolMark&)  to take back a polygon that did not fit whole
//   LVec2f* Vertices()            scratch for the polygon transformed or without the
//                                 vertices that are not numbers, reserved for its vertices
//   void ForEachEdge(Visit)       every edge of the pool, in pool order
//   LEdge** RowEdges()            one list per pixel row, all null between renders
//   std::uint32_t* Cells()        the coverage cells, all zero between renders
// The object keeps its edges in blocks it owns, the free functions in the
// caller's LRasArrayContext. Only the rasterizer's own sources include this.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  double t = (y + 0.5 / N - 0.0000001) * N;
  t = t > -kSubLimit ? t : -kSubLimit;  // NaN lands here too
  t = t < kSubLimit ? t : kSubLimit;
  return static_cast<int>(t);
}

// SubScanline of the y of `count` vertices into k, two vertices at a time
// where the vector unit is there: the same arithmetic in double precision,
// and the same limits (a maximum with -2^30 first, which takes a coordinate
// that is not a number to -2^30).
template <int N>
inline void SubScanlines(const LVec2f* v, int count, int* k) {
  int i = 0;
#if defined(__SSE2__)
  const __m128d half = _mm_set1_pd(0.5 / N);
  const __m128d nudge = _mm_set1_pd(0.0000001);
  const __m128d scale = _mm_set1_pd(N);
  const __m128d low = _mm_set1_pd(-kSubLimit);
  const __m128d high = _mm_set1_pd(kSubLimit);
  for (; i + 2 <= count; i += 2) {
    const __m128 xy = _mm_loadu_ps(&v[i].x);  // x0 y0 x1 y1
    const __m128d y = _mm_cvtps_pd(_mm_shuffle_ps(xy, xy, _MM_SHUFFLE(3, 1, 3, 1)));
    __m128d t = _mm_mul_pd(_mm_sub_pd(_mm_add_pd(y, half), nudge), scale);
    t = _mm_min_pd(_mm_max_pd(t, low), high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(k + i), _mm_cvttpd_epi32(t));
  }
#endif
  for (; i < count; ++i) k[i] = SubScanline<N>(v[i].y);
}

// The clip rectangle in the forms the conversion compares with: its sides as
// floats (for vertices), in 14.18 fixed point (for the vertical pieces along
// them) and its rows in sub-scanlines.
template <int N>
struct ClipBox {
  const LRect& rt;
  float x1, x2;
  std::int32_t left, right;
  int top, bottom;
  explicit ClipBox(const LRect& r)
      : rt(r),
        x1(static_cast<float>(r.x1)),
        x2(static_cast<float>(r.x2)),
        left(r.x1 * (1 << kFixShift)),
        right(r.x2 * (1 << kFixShift)),
        top(r.y1 * N),
        bottom(r.y2 * N) {}
  // 1 left of the clip, else 2 right of it, else 0.
  unsigned Side(float x) const { return x < x1 ? 1u : (x >= x2 ? 2u : 0u); }
  // Whether an edge between the sub-scanlines ka and kb crosses a sample line
  // inside the clip's rows.
  bool CrossesRows(int ka, int kb) const {
    return ka != kb && (ka < kb ? kb > top && ka < bottom : ka > top && kb < bottom);
  }
};

inline bool IsNaN(const LVec2f& v) { return std::isnan(v.x) || std::isnan(v.y); }

// Whether some coordinate lies beyond LRasEdgeFlag::kNearLimit, is infinite
// or is not a number: the bits of a float's magnitude, read as an integer,
// order floats as their values do, and those beyond the limit's carry into
// bit 31 when the limit's distance to 2^31 is added. One pass over the bits,
// without a branch, for the common case of none.
inline bool AnyBeyondNear(const LVec2f* v, int n) {
  const float limitValue = LRasEdgeFlag::kNearLimit;
  std::uint32_t limit;
  std::memcpy(&limit, &limitValue, sizeof limit);
  const std::uint32_t bias = 0x7FFFFFFFu - limit;
  std::uint32_t carry = 0;
  for (int i = 0; i < n; ++i) {
    std::uint32_t x;
    std::uint32_t y;
    std::memcpy(&x, &v[i].x, sizeof x);
    std::memcpy(&y, &v[i].y, sizeof y);
    carry |= ((x & 0x7FFFFFFFu) + bias) | ((y & 0x7FFFFFFFu) + bias);
  }
  return (carry & 0x80000000u) != 0;
}

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// An edge's line in single precision from its first end, which keeps the x
// of a sample line and the crossing of a clip side within 1/100 pixel while
// both ends lie within LRasEdgeFlag::kNearLimit of the origin.
class NearLine {
 public:
  NearLine(const LVec2f& p, const LVec2f& q) : m_p(p), m_slope((q.x - p.x) / (q.y - p.y)) {}
  float Slope() const { return m_slope; }
  // x where the line crosses the sample line at y.
  double X(float y) const {
    const float x = m_p.x + (y - m_p.y) * m_slope;
    return x;
  }
  // y where the line crosses x = side; the line is not vertical.
  double Y(int side) const { return m_p.y + (side - static_cast<double>(m_p.x)) / m_slope; }

 private:
  LVec2f m_p;
  float m_slope;
};

// An edge's line for ends of any magnitude; an infinite coordinate counts as
// the largest float. Worked out from either end, a far end's rounding would
// carry into the x of every sample line near the buffer. In the product form
// x = (px qy - py qx + y qx - y px) / (qy - py) each product of two floats is
// exact in a double, and only the sum rounds: against quadruple precision,
// ten million random edges between far float ends came out within 1e-10
// pixel wherever x lay within 4096 pixels of the origin.
class FarLine {
 public:
  FarLine(const LVec2f& p, const LVec2f& q)
      : m_px(Finite(p.x)), m_py(Finite(p.y)), m_qx(Finite(q.x)), m_qy(Finite(q.y)) {}
  double Slope() const { return (m_qx - m_px) / (m_qy - m_py); }
  double X(float y) const { return (m_px * m_qy - m_py * m_qx + y * m_qx - y * m_px) / (m_qy - m_py); }
  double Y(int side) const { return (m_py * m_qx - m_px * m_qy + side * m_qy - side * m_py) / (m_qx - m_px); }

 private:
  static double Finite(float v) {
    constexpr double kLargest = 3.4028234663852886e38;  // FLT_MAX
    return v < -kLargest ? -kLargest : (v > kLargest ? kLargest : v);
  }
  double m_px, m_py, m_qx, m_qy;
};

// Turns the edge p -> q into edge records over the sub-scanlines it crosses
// inside the clip's rows; the parts beyond a side of the clip run along that
// side. kp and kq are the ends' sub-scanlines; the edge crosses at least one
// sample line inside the clip's rows. `line` is the edge's line, which gives
// the x of a sample line and the y of a crossing. newEdge() hands out a
// record or null when the pool cannot grow; false then.
template <int N, class Line, class NewEdge>
[[gnu::always_inline]] inline bool ConvertEdge(const LVec2f& p, const LVec2f& q, int kp, int kq,
                                               const ClipBox<N>& clip, Line line, NewEdge&& newEdge) {
  const LRect& rt = clip.rt;
  const int first = kp < kq ? kp : kq;
  const int end = kp < kq ? kq : kp;
  const std::int32_t winding = kp < kq ? -1 : 1;
  const int top = clip.top;
  const int bottom = clip.bottom;
  const std::int32_t left = clip.left;
  const std::int32_t right = clip.right;
  const auto slope = line.Slope();  // in the line's own precision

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
      x = LRound(line.X(sampleY) * kFixOne);
      dx = LRound(slope * kFixOne / N);
    }
    edge->y0 = s;
    edge->y1 = e;
    edge->x = x;
    edge->dx = dx;
    edge->winding = winding;
    return true;
  };

  const unsigned sideP = clip.Side(p.x);
  const unsigned sideQ = clip.Side(q.x);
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
  const auto cut = [&](int side) { return slope != 0 ? SubScanline<N>(line.Y(side)) : first; };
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

// Whether both ends of an edge lie where single precision converts it right.
inline bool IsNear(const LVec2f& p, const LVec2f& q) {
  constexpr float kLimit = LRasEdgeFlag::kNearLimit;
  return std::fabs(p.x) <= kLimit && std::fabs(p.y) <= kLimit && std::fabs(q.x) <= kLimit &&
         std::fabs(q.y) <= kLimit;
}

// Where the pool stands: a polygon that cannot be added whole is taken back to it.
struct PoolMark {
  int block;
  LEdge* next;
  LEdge* end;
};

// Adds the edges of the closed polygon of n vertices through add(a, b, ka, kb),
// ka and kb the sub-scanlines of the ends; add returns false when the pool
// cannot grow. A polygon goes in whole or not at all: a pool that runs out
// part way would leave its sub-scanlines unbalanced and smear fill across the
// rows. The loop, `add` and the conversion are inlined into one another: a
// call per vertex or per converted edge, or the clip kept in memory instead
// of registers, costs the common case about a percent of a whole frame.
template <int N, class Edges, class Add>
[[gnu::always_inline]] inline void AddEdges(Edges& edges, const LVec2f* p, int n, Add add) {
  const PoolMark mark = edges.Mark();
  // The sub-scanlines are worked out a stretch of vertices at a time, in a
  // loop without branches that runs two vertices wide.
  constexpr int kStretch = 128;
  int ks[kStretch];
  const int firstK = SubScanline<N>(p[0].y);
  int kp = firstK;
  for (int from = 1; from < n; from += kStretch) {
    const int count = n - from < kStretch ? n - from : kStretch;
    SubScanlines<N>(p + from, count, ks);
    for (int i = 0; i < count; ++i) {
      const int v = from + i;
      if (!add(p[v - 1], p[v], kp, ks[i])) {
        edges.Rewind(mark);
        return;
      }
      kp = ks[i];
    }
  }
  if (!add(p[n - 1], p[0], kp, firstK)) edges.Rewind(mark);
}

// AddEdges for a polygon with a vertex beyond the near limit, each edge
// converted as its ends require. Out of line: such polygons are rare, and the
// common case's loop stays as small as it was.
template <int N, class Edges>
[[gnu::noinline, gnu::cold]] void AddFarPolygon(Edges& edges, const LVec2f* p, int n, const ClipBox<N>& box) {
  AddEdges<N>(edges, p, n, [&box, &edges](const LVec2f& a, const LVec2f& b, int ka, int kb) {
    if (!box.CrossesRows(ka, kb)) return true;
    const auto newEdge = [&edges] { return edges.NewEdge(); };
    if (IsNear(a, b)) return ConvertEdge<N>(a, b, ka, kb, box, NearLine(a, b), newEdge);
    return ConvertEdge<N>(a, b, ka, kb, box, FarLine(a, b), newEdge);
  });
}

// Adds one closed polygon of n >= 3 vertices, transformed when `transform` is
// not null, clipped to `clip`; the store's scratch holds n vertices.
template <int N, class Edges>
void AddPolygon(Edges& edges, const LVec2f* vertices, int n, const LAffine* transform, const LRect& clip) {
  const LVec2f* p = vertices;
  if (transform != nullptr) {
    const LAffine m = *transform;
    LVec2f* out = edges.Vertices();
    for (int i = 0; i < n; ++i) {
      const float x = vertices[i].x;
      const float y = vertices[i].y;
      out[i] = LVec2f(m.m0 * x + m.m2 * y + m.m4, m.m1 * x + m.m3 * y + m.m5);
    }
    p = out;
  }

  // Most polygons lie near, every edge converted in single precision. In one
  // that does not, a vertex that is not a number has no place in the picture
  // (it would land on some clip side and smear the fill from there): the
  // polygon closes over the vertices that remain.
  const bool allNear = !AnyBeyondNear(p, n);
  if (!allNear) {
    int kept = 0;
    while (kept < n && !IsNaN(p[kept])) ++kept;
    if (kept < n) {
      LVec2f* out = edges.Vertices();
      for (int i = 0; i < kept; ++i) out[i] = p[i];
      for (int i = kept + 1; i < n; ++i) {
        if (!IsNaN(p[i])) out[kept++] = p[i];
      }
      p = out;
      n = kept;
      if (n < 3) return;
    }
  }

  // Each vertex's sub-scanline is worked out once, for the two edges that
  // meet there. Most edges of a finely flattened curve cross no sample line,
  // or none inside the clip's rows: they are passed over on those two alone.
  const ClipBox<N> box(clip);
  if (!allNear) {
    AddFarPolygon<N>(edges, p, n, box);
    return;
  }
  const auto add = [&box, &edges](const LVec2f& a, const LVec2f& b, int ka, int kb) __attribute__((always_inline)) {
    return !box.CrossesRows(ka, kb) ||
           ConvertEdge<N>(a, b, ka, kb, box, NearLine(a, b), [&edges] { return edges.NewEdge(); });
  };
  AddEdges<N>(edges, p, n, add);
}

}  // namespace lras
