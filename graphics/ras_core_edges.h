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
#include <initializer_list>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/fixed_point.h"
#include "graphics/rasedgeflag.h"
#include "graphics/rect.h"
#include "graphics/render_buffer.h"
#include "graphics/vec.h"

namespace lras {

// Sub-scanline numbers are held to this range so that coordinates far outside
// any buffer (or not numbers at all) still convert without overflow; the
// clip bounds lie well inside it.
constexpr int kSubLimit = 1 << 30;

// The sample line of a sub-scanline lies half of one below the sub-scanline's top.
template <int N>
constexpr double kHalfLine = 0.5 / N;
// A sample line up to this far above a y still counts as below it, so that a
// vertex put on a sample line by arithmetic that rounded it up a hair gives
// the line to the edge below, as one exactly on it does. The edge crosses
// such a line where it starts, at that vertex (ConvertEdge). A float lies
// within the allowance below a sample line only in the picture's top row:
// from y = 1 on, floats are farther apart than that.
constexpr double kLineAllowance = 0.0000001;

// The first sub-scanline whose sample line lies at or below y: a vertex exactly
// on a sample line gives that line to the edge running below it.
template <int N>
int SubScanline(double y) {
  double t = (y + kHalfLine<N> - kLineAllowance) * N;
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
  const __m128d half = _mm_set1_pd(kHalfLine<N>);
  const __m128d allowance = _mm_set1_pd(kLineAllowance);
  const __m128d scale = _mm_set1_pd(N);
  const __m128d low = _mm_set1_pd(-kSubLimit);
  const __m128d high = _mm_set1_pd(kSubLimit);
  for (; i + 2 <= count; i += 2) {
    const __m128 xy = _mm_loadu_ps(&v[i].x);  // x0 y0 x1 y1
    const __m128d y = _mm_cvtps_pd(_mm_shuffle_ps(xy, xy, _MM_SHUFFLE(3, 1, 3, 1)));
    __m128d t = _mm_mul_pd(_mm_sub_pd(_mm_add_pd(y, half), allowance), scale);
    t = _mm_min_pd(_mm_max_pd(t, low), high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(k + i), _mm_cvttpd_epi32(t));
  }
#endif
  for (; i < count; ++i) k[i] = SubScanline<N>(v[i].y);
}

// The clip rectangle in the forms the conversion compares with: its sides as
// floats (for vertices and crossings), in 14.18 fixed point (for the vertical
// pieces along them) and its rows in sub-scanlines.
template <int N>
struct ClipBox {
  float x1, x2;
  std::int32_t left, right;
  int top, bottom;
  static_assert(LRenderBuffer::kMaxSize * N < kSubLimit, "the clip's sub-scanlines lie inside the held range");
  explicit ClipBox(const LRect& r)
      : x1(static_cast<float>(r.x1)),
        x2(static_cast<float>(r.x2)),
        left(r.x1 * LFixed::kOne),
        right(r.x2 * LFixed::kOne),
        top(r.y1 * N),
        bottom(r.y2 * N) {}
  // 1 left of the clip, else 2 right of it, else 0: for a vertex and for where
  // an edge crosses a sample line alike. What lies on a side counts on one
  // side or the other; a vertical piece along it runs where the edge does.
  static constexpr unsigned kLeft = 1;
  static constexpr unsigned kRight = 2;
  template <class Coordinate>
  unsigned Side(Coordinate x) const {
    return x < x1 ? kLeft : (x >= x2 ? kRight : 0u);
  }
  // The x of a vertical piece along a side, in 14.18 fixed point.
  std::int32_t Along(unsigned side) const { return side == kLeft ? left : right; }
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

// An edge's line in single precision from its first end, while both ends lie
// within LRasEdgeFlag::kNearLimit of the origin. Where it crosses a sample
// line inside the clip's columns, at most 20480 pixels across from that end,
// its x carries about five roundings of that distance and one of itself, and
// its slope three, which a piece's step carries across the clip's width:
// together less than 1/128 pixel (at most 1/256 measured). Each rounding
// moves one way as the sample line moves down, and so does the x.
class NearLine {
 public:
  NearLine(const LVec2f& p, const LVec2f& q) : m_p(p), m_slope((q.x - p.x) / (q.y - p.y)) {}
  float Slope() const { return m_slope; }
  // x where the line crosses the sample line at y.
  double X(float y) const {
    const float x = m_p.x + (y - m_p.y) * m_slope;
    return x;
  }

 private:
  LVec2f m_p;
  float m_slope;
};

// a + b as the double nearest it, s, and what rounding left out, e: s + e is
// exact (Knuth's two-sum, with round-to-nearest and no overflow).
inline void TwoSum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bPart = s - a;
  e = (a - (s - bPart)) + (b - bPart);
}

// a + b + c + d to within a rounding of the sum itself, however the terms
// cancel: they are added into an expansion of non-overlapping parts whose sum
// is exact, and the parts then added from the smallest.
inline double SumOfFour(double a, double b, double c, double d) {
  double parts[4];
  int count = 0;
  for (const double term : {a, b, c, d}) {
    double carry = term;
    for (int i = 0; i < count; ++i) {
      double sum;
      TwoSum(carry, parts[i], sum, parts[i]);
      carry = sum;
    }
    parts[count++] = carry;
  }
  double sum = 0;
  for (int i = 0; i < count; ++i) sum += parts[i];
  return sum;
}

// An edge's line for ends of any magnitude; an infinite coordinate counts as
// the largest float. Worked out from either end, a far end's rounding would
// carry into the x of every sample line near the buffer. In the product form
// x = (px qy - py qx + y qx - y px) / (qy - py) each product of two floats is
// exact in a double, and so is their sum up to its own rounding (SumOfFour),
// so x is right to a few units of its last place wherever it lies, also when
// the ends lie far apart and a hair apart in y, where the products are many
// orders of magnitude larger than what is left of their sum.
class FarLine {
 public:
  FarLine(const LVec2f& p, const LVec2f& q)
      : m_px(Finite(p.x)), m_py(Finite(p.y)), m_qx(Finite(q.x)), m_qy(Finite(q.y)) {}
  double Slope() const { return (m_qx - m_px) / (m_qy - m_py); }
  double X(float y) const { return SumOfFour(m_px * m_qy, -(m_py * m_qx), y * m_qx, -(y * m_px)) / (m_qy - m_py); }

 private:
  static double Finite(float v) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    return v < -kLargest ? -kLargest : (v > kLargest ? kLargest : v);
  }
  double m_px, m_py, m_qx, m_qy;
};

// Writes the record of one piece of an edge: the sample lines [s, e), x on
// the first of them and dx per further line.
template <class NewEdge>
[[gnu::always_inline]] inline bool AddPiece(NewEdge& newEdge, int s, int e, std::int32_t x, std::int32_t dx,
                                            std::int32_t winding) {
  LEdge* edge = newEdge();
  if (edge == nullptr) return false;
  edge->y0 = s;
  edge->y1 = e;
  edge->x = x;
  edge->dx = dx;
  edge->winding = winding;
  return true;
}

// The piece over the sample lines [s, e) inside the clip's columns, whose
// first line the edge crosses at xs. Over two lines or more, dx is below the
// clip's width; a piece of one line has no use for it, and its slope may be
// anything up to infinite: held to the format's range, as all that is
// converted into it.
template <int N, class Slope, class NewEdge>
[[gnu::always_inline]] inline bool AddInside(NewEdge& newEdge, int s, int e, double xs, Slope slope,
                                             std::int32_t winding) {
  constexpr double kHeld = LFixed::kRange - 1;
  const double step = slope * (1.0 / N);
  const std::int32_t dx = LFixed::FromPixels(step < -kHeld ? -kHeld : (step > kHeld ? kHeld : step));
  return AddPiece(newEdge, s, e, LFixed::FromPixels(xs), dx, winding);
}

// The y of sample line s; s is inside the clip's rows, so it is exact in a float.
template <int N>
[[gnu::always_inline]] inline float LineY(int s) {
  return static_cast<float>(s) / N + static_cast<float>(kHalfLine<N>);
}

// x where the edge's line crosses sample line s.
template <int N, class Line>
[[gnu::always_inline]] inline double CrossingAt(const Line& line, int s) {
  return line.X(LineY<N>(s));
}

// ConvertEdge for an edge whose sample lines [lo, hi) do not all lie inside
// the clip's columns, or whose first line lies above its upper end (`upper`).
// Each line goes to the piece on whose side its own crossing lies: [lo, a)
// beyond the side the edge comes from, [a, b) inside, [b, hi) beyond the side
// it goes to. Going down the picture, x grows when the slope is positive:
// from the left side to the right one; otherwise from the right side to the
// left one (a slope that underflowed to zero leaves every crossing at the
// first end's x). The crossings move one way down the lines, so each piece's
// lines are one run, and where the runs meet is found by halving.
// A first line above the upper end is crossed at that end, which lies
// between where the edge's line, extended, crosses it and where the edge
// crosses the next line: the runs stay runs. Inside the clip it is a piece of
// its own: the next line's x is worked out from the edge's line, not stepped
// from that end.
// The clip, the line and newEdge come by value: taking their addresses
// would keep them in memory in the loop of the common case, which calls this.
template <int N, class Line, class NewEdge>
[[gnu::noinline]] bool ConvertAcross(int lo, int hi, const ClipBox<N> clip, const Line line, NewEdge newEdge,
                                     std::int32_t winding, const LVec2f upper) {
  const auto slope = line.Slope();
  const bool rightward = slope > 0;
  const unsigned fromSide = rightward ? ClipBox<N>::kLeft : ClipBox<N>::kRight;
  const unsigned toSide = rightward ? ClipBox<N>::kRight : ClipBox<N>::kLeft;
  const bool aboveEnd = LineY<N>(lo) < upper.y;
  const auto sideOf = [&](int s) {
    return s == lo && aboveEnd ? clip.Side(upper.x) : clip.Side(CrossingAt<N>(line, s));
  };
  const auto reachedInside = [&](int s) { return sideOf(s) != fromSide; };
  const auto passedInside = [&](int s) { return sideOf(s) == toSide; };
  // The first line of [from, hi) where holds(), which holds on every line below one where it does.
  const auto firstWhere = [hi](int from, auto holds) {
    for (int count = hi - from; count > 0;) {
      const int half = count / 2;
      if (holds(from + half)) {
        count = half;
      } else {
        from += half + 1;
        count -= half + 1;
      }
    }
    return from;
  };
  const int a = firstWhere(lo, reachedInside);
  const int b = firstWhere(a, passedInside);
  // The inside piece's lines from the first that its line crosses.
  int c = a;
  if (a < b && a == lo && aboveEnd) {
    const unsigned side = clip.Side(upper.x);
    if (!AddPiece(newEdge, lo, lo + 1, side == 0 ? LFixed::FromPixels(upper.x) : clip.Along(side), 0, winding)) {
      return false;
    }
    c = lo + 1;
  }
  return (a == lo || AddPiece(newEdge, lo, a, clip.Along(fromSide), 0, winding)) &&
         (c == b || AddInside<N>(newEdge, c, b, CrossingAt<N>(line, c), slope, winding)) &&
         (b == hi || AddPiece(newEdge, b, hi, clip.Along(toSide), 0, winding));
}

// Turns the edge p -> q into edge records over the sample lines it covers
// inside the clip's rows; where it lies beyond a side of the clip, it runs
// along that side. kp and kq are the ends' sub-scanlines; the edge crosses at
// least one sample line inside the clip's rows. `line` is the edge's line,
// which gives the x of a sample line. newEdge() hands out a record or null
// when the pool cannot grow; false then.
//
// An edge with both ends beyond one side runs along that side over all its
// lines. Any other edge gives each sample line to the piece on whose side the
// edge crosses it, so that every x converted into fixed point lies within the
// clip's columns, where the format holds it. Every line an edge owns is
// crossed within the edge. The sub-scanline of a y counts a sample line up to
// the allowance above it as below it, so an edge's first line may lie just
// above its upper end: that line is crossed at the upper end, not where the
// edge's line, extended up, would cross it, which for a nearly level edge may
// lie anywhere across the clip or far beyond it. The allowance decides which
// lines an edge owns, never where it lies.
template <int N, class Line, class NewEdge>
[[gnu::always_inline]] inline bool ConvertEdge(const LVec2f& p, const LVec2f& q, int kp, int kq,
                                               const ClipBox<N>& clip, Line line, NewEdge&& newEdge) {
  const int first = kp < kq ? kp : kq;
  const int end = kp < kq ? kq : kp;
  const std::int32_t winding = kp < kq ? -1 : 1;
  const LVec2f& upper = kp < kq ? p : q;
  const int lo = first > clip.top ? first : clip.top;
  const int hi = end < clip.bottom ? end : clip.bottom;
  const unsigned sideP = clip.Side(p.x);
  const unsigned sideQ = clip.Side(q.x);
  if (sideP == sideQ) {
    if (sideP != 0) return AddPiece(newEdge, lo, hi, clip.Along(sideP), 0, winding);
    // The first line, unless it lies above the upper end: that one goes the long way.
    const float ys = LineY<N>(lo);
    if (ys >= upper.y) {
      const double xs = line.X(ys);
      if (clip.Side(xs) == 0) return AddInside<N>(newEdge, lo, hi, xs, line.Slope(), winding);
    }
  }
  return ConvertAcross<N>(lo, hi, clip, line, newEdge, winding, upper);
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
