// The render steps that every mode of LRasEdgeFlag shares: sorting the pool
// into rows, plotting each row's samples into the cells, and the colour rules
// that the span walks apply. Only the rasterizer's own sources include this.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "graphics/color.h"
#include "graphics/init.h"
#include "graphics/rasedgeflag.h"
#include "graphics/render_buffer.h"

namespace lras {

constexpr int Log2(int n) { return n <= 1 ? 0 : 1 + Log2(n / 2); }

// Horizontal offset of the sample of sub-scanline j within its pixel, in 1/64
// pixel. The same tables serve both fill rules.
template <int N>
struct SampleOffsets;
template <>
struct SampleOffsets<4> {
  static constexpr int kOff[4] = {40, 8, 56, 24};
};
template <>
struct SampleOffsets<8> {
  static constexpr int kOff[8] = {44, 6, 24, 50, 14, 40, 58, 20};
};
template <>
struct SampleOffsets<16> {
  static constexpr int kOff[16] = {6, 34, 18, 62, 46, 10, 26, 58, 42, 14, 30, 50, 2, 38, 22, 54};
};
template <>
struct SampleOffsets<32> {
  static constexpr int kOff[32] = {57, 27, 13, 47, 1,  35, 21, 55, 9,  43, 29, 63, 17, 51, 37, 7,
                                   25, 59, 45, 15, 33, 3,  53, 23, 41, 11, 61, 31, 49, 19, 5,  39};
};

// The column whose sample j is the first lying strictly right of x (14.18):
// x is carried as an unsigned word so that far-off edges wrap instead of
// overflowing, and the shift is arithmetic.
template <int N>
inline int Column(std::uint32_t x, int j) {
  const std::uint32_t bias = 262144u - static_cast<std::uint32_t>(SampleOffsets<N>::kOff[j]) * 4096u;
  return static_cast<std::int32_t>(x + bias) >> 18;
}

inline int ClampColumn(int q, int lo, int hi) { return q < lo ? lo : (q > hi ? hi : q); }

// Marks samples j0 <= j < j1 at x, x + dx, ... and widens [minx, maxx] by the
// columns of the first and the last of them. Samples in between lie at most one
// column outside those two (the offsets are not in order), so when both are
// clear of the allowed range [lo, hi] by a column, no sample needs clamping.
template <int N, class Mark>
inline void MarkSamples(std::uint32_t x, std::uint32_t dx, int j0, int j1, int lo, int hi, int& minx,
                        int& maxx, Mark& mark) {
  if (j0 >= j1) return;
  const std::int64_t lastX = static_cast<std::int64_t>(static_cast<std::int32_t>(x)) +
                             static_cast<std::int64_t>(static_cast<std::int32_t>(dx)) * (j1 - 1 - j0);
  if (lastX >= INT32_MIN && lastX <= INT32_MAX) {
    const int qa = Column<N>(x, j0);
    const int qb = Column<N>(static_cast<std::uint32_t>(lastX), j1 - 1);
    const int qmin = std::min(qa, qb);
    const int qmax = std::max(qa, qb);
    if (qmin > lo && qmax < hi) {
      for (int j = j0; j < j1; ++j, x += dx) mark(Column<N>(x, j), j);
      if (qmin < minx) minx = qmin;
      if (qmax > maxx) maxx = qmax;
      return;
    }
  }
  // Rounding of dx over a long edge, or an edge far outside the clip, can put
  // samples past the clip's sides: they count at the side itself, which gives
  // every pixel of the clip the same coverage. A dx so large that the
  // positions wrap keeps them out of order, so every column is looked at.
  for (int j = j0; j < j1; ++j, x += dx) {
    const int q = ClampColumn(Column<N>(x, j), lo, hi);
    mark(q, j);
    if (q < minx) minx = q;
    if (q > maxx) maxx = q;
  }
}

// Even-odd marking: flip the sample's bit in the column's mask.
template <class Cell>
struct EvenOddMark {
  Cell* cells;
  void Begin(const LEdge*) {}
  void operator()(int q, int j) { cells[q] = static_cast<Cell>(cells[q] ^ (Cell{1} << j)); }
};

// Non-zero cells: a flag word, then winding counters of 8 bits, four per word.
// Four samples use the layout of eight.
template <int N>
struct NonZeroLayout {
  static constexpr int kCounterWords = N < 8 ? 2 : N / 4;
  static constexpr int kUsedWords = N / 4;
  static constexpr int kWords = 1 + kCounterWords;
};

template <int N>
struct NonZeroMark {
  std::uint32_t* cells;
  std::uint8_t winding;
  void Begin(const LEdge* e) { winding = static_cast<std::uint8_t>(e->winding); }
  void operator()(int q, int j) {
    std::uint32_t* cell = cells + q * NonZeroLayout<N>::kWords;
    cell[0] = 1;
    std::uint8_t* counters = reinterpret_cast<std::uint8_t*>(cell + 1);
    counters[j] = static_cast<std::uint8_t>(counters[j] + winding);
  }
};

// Lerp by k of N = 1 << S: every channel, alpha included, becomes
// floor((c * k + d * (N - k)) / N), two channels per multiply.
template <int S>
class LerpColour {
 public:
  static constexpr std::uint32_t kN = 1u << S;

  explicit LerpColour(LArgb colour) {
    for (std::uint32_t k = 0; k <= kN; ++k) {
      m_rb[k] = (colour & 0x00FF00FFu) * k;
      m_ag[k] = ((colour >> 8) & 0x00FF00FFu) * k;
    }
  }
  LArgb operator()(LArgb d, std::uint32_t k) const {
    const std::uint32_t rest = kN - k;
    const std::uint32_t rb = ((m_rb[k] + (d & 0x00FF00FFu) * rest) >> S) & 0x00FF00FFu;
    const std::uint32_t ag = ((m_ag[k] + ((d >> 8) & 0x00FF00FFu) * rest) >> S) & 0x00FF00FFu;
    return rb | ag << 8;
  }

 private:
  std::uint32_t m_rb[kN + 1];
  std::uint32_t m_ag[kN + 1];
};

// The colour blended over runs of pixels by its own alpha a (1-254), giving
// exactly the pixels of LBlendOver: dX + floor((cX - dX) a / 256) equals
// floor((dX (256 - a) + cX a) / 256), and the alpha formula
// a + dA - floor((a dA + 255) / 256) equals floor((dA (256 - a) + 256 a) / 256).
// Each 16-bit lane stays below 65536, so two channels share a multiply.
class BlendRun {
 public:
  explicit BlendRun(LArgb colour)
      : m_keep(256u - (colour >> 24)),
        m_rb((colour & 0x00FF00FFu) * (colour >> 24)),
        m_ag(((colour >> 8) & 0xFFu) * (colour >> 24) | (colour >> 24) << 24) {}

  void operator()(LArgb* p, int count) const {
    const std::uint32_t keep = m_keep;
    const std::uint32_t krb = m_rb;
    const std::uint32_t kag = m_ag;
    for (int i = 0; i < count; ++i) {
      const std::uint32_t d = p[i];
      const std::uint32_t rb = (((d & 0x00FF00FFu) * keep + krb) >> 8) & 0x00FF00FFu;
      const std::uint32_t ag = ((((d >> 8) & 0x00FF00FFu) * keep + kag) >> 8) & 0x00FF00FFu;
      p[i] = rb | ag << 8;
    }
  }

 private:
  std::uint32_t m_keep;
  std::uint32_t m_rb;
  std::uint32_t m_ag;
};

// Number of set bits of a coverage mask, through the library's tables.
template <int N>
inline std::uint32_t MaskCount(std::uint32_t mask) {
  if (N <= 8) return g_popcount8[mask];
  if (N == 16) return g_popcount16[mask];
  return static_cast<std::uint32_t>(g_popcount16[mask & 0xFFFFu]) + g_popcount16[mask >> 16];
}

// Colour rules. Full() draws a run of fully covered pixels, Partial() one pixel
// whose covered samples are the set bits of a mask of N bits.

// Full coverage stores the colour, alpha byte included; partial coverage lerps by n of N.
template <int S>
class StoreLerpPainter {
 public:
  explicit StoreLerpPainter(LArgb colour) : m_colour(colour), m_lerp(colour) {}
  void Full(LArgb* p, int count) const { std::fill(p, p + count, m_colour); }
  void Partial(LArgb& p, std::uint32_t mask) const { p = m_lerp(p, MaskCount<1 << S>(mask)); }

 private:
  LArgb m_colour;
  LerpColour<S> m_lerp;
};

// Full coverage blends by the colour's alpha a; partial coverage lerps by
// ((n + 1) a) >> 8 of N.
template <int S>
class BlendLerpPainter {
 public:
  explicit BlendLerpPainter(LArgb colour) : m_alpha(colour >> 24), m_blend(colour), m_lerp(colour) {}
  void Full(LArgb* p, int count) const { m_blend(p, count); }
  void Partial(LArgb& p, std::uint32_t mask) const {
    p = m_lerp(p, ((MaskCount<1 << S>(mask) + 1) * m_alpha) >> 8);
  }

 private:
  std::uint32_t m_alpha;
  BlendRun m_blend;
  LerpColour<S> m_lerp;
};

// Sixteen samples only. Full coverage blends by the colour's alpha a; partial
// coverage blends by floor(t a / 255) with t the mask's coverage byte (16 n - 1).
class BlendCoverPainter {
 public:
  explicit BlendCoverPainter(LArgb colour) : m_colour(colour), m_alpha(colour >> 24), m_blend(colour) {}
  void Full(LArgb* p, int count) const { m_blend(p, count); }
  void Partial(LArgb& p, std::uint32_t mask) const {
    p = LBlendCover(p, m_colour, g_alpha16[mask] * m_alpha / 255);
  }

 private:
  LArgb m_colour;
  std::uint32_t m_alpha;
  BlendRun m_blend;
};

template <int N>
struct EvenOddCell {
  // Four and eight samples fit a byte; wider masks take a whole word.
  using Type = std::conditional_t<(N <= 8), std::uint8_t, std::uint32_t>;
  static constexpr std::uint32_t kFull = N == 32 ? 0xFFFFFFFFu : (1u << N) - 1;
};

// Walks one row's cells from column max(minx - 1, 0) to maxx + 1 and draws the
// pixels of the row whose running mask (the XOR of the cells so far) is not
// empty. Every cell it passes is cleared. Pixels at or past x2 are never drawn.
template <int N, class Painter>
void WalkEvenOdd(typename EvenOddCell<N>::Type* cells, LArgb* row, int minx, int maxx, int x2,
                 const Painter& paint) {
  using Cell = typename EvenOddCell<N>::Type;
  constexpr std::uint32_t kFull = EvenOddCell<N>::kFull;
  const int stop = maxx + 3;
  const int last = std::min(maxx, x2 - 1);
  cells[stop] = 1;  // ends every run of empty cells
  int c = minx > 0 ? minx - 1 : 0;
  std::uint32_t mask = cells[c];
  cells[c] = 0;
  while (c <= last) {
    if (mask == 0) {
      do ++c;
      while (cells[c] == 0);
      if (c > last) break;
      mask = cells[c];
      cells[c] = 0;
    } else if (mask == kFull) {
      const int start = c;
      do ++c;
      while (cells[c] == 0);
      paint.Full(row + start, std::min(c, last + 1) - start);
      if (c > last) break;
      mask ^= cells[c];
      cells[c] = 0;
    } else {
      paint.Partial(row[c], mask);
      ++c;
      mask ^= cells[c];
      cells[c] = 0;
    }
  }
  for (; c <= stop; ++c) cells[c] = Cell{0};
}

// Running state of the non-zero walk: the counters of the current column, each
// below 0x80, and a mask with a bit for every sample whose counter is non-zero.
template <int N>
class NonZeroRun {
 public:
  static constexpr int kWords = NonZeroLayout<N>::kWords;
  static constexpr int kUsed = NonZeroLayout<N>::kUsedWords;
  static constexpr std::uint32_t kFull = N == 32 ? 0xFFFFFFFFu : (1u << N) - 1;

  // Load and reload: the counters become the cell's; the cell is cleared.
  void Load(std::uint32_t* cell) {
    for (int i = 0; i < kUsed; ++i) m_counters[i] = cell[1 + i] & 0x7F7F7F7Fu;
    Clear(cell);
    Gather();
  }
  // Add: every counter plus the cell's, modulo 128; the cell is cleared.
  void Add(std::uint32_t* cell) {
    for (int i = 0; i < kUsed; ++i) {
      m_counters[i] = (m_counters[i] + (cell[1 + i] & 0x7F7F7F7Fu)) & 0x7F7F7F7Fu;
    }
    Clear(cell);
    Gather();
  }
  std::uint32_t Mask() const { return m_mask; }
  static void Clear(std::uint32_t* cell) {
    for (int i = 0; i < kWords; ++i) cell[i] = 0;
  }

 private:
  // Bit 7 of (w + 0x7F7F7F7F) is set in each byte whose 7-bit counter is non-zero.
  static std::uint32_t NonZeroBytes(std::uint32_t w) { return (w + 0x7F7F7F7Fu) & 0x80808080u; }

  void Gather() {
    std::uint32_t m = 0;
    for (int i = 0; i < kUsed; ++i) m |= NonZeroBytes(m_counters[i]) >> (7 - i);
    // Counter word i now fills bit i of every byte; fold into the low N bits.
    if (N == 4) {
      m = (m | m >> 7 | m >> 14 | m >> 21) & 0xFu;
    } else if (N == 8) {
      m = (m | m >> 6 | m >> 12 | m >> 18) & 0xFFu;
    } else if (N == 16) {
      m = (m | m >> 4) & 0x00FF00FFu;
      m = (m | m >> 8) & 0xFFFFu;
    }
    m_mask = m;
  }

  std::uint32_t m_counters[kUsed];
  std::uint32_t m_mask = 0;
};

// The non-zero walk: like the even-odd one, with running winding counters in
// place of the running mask. Only cells whose flag word is set are added.
template <int N, class Painter>
void WalkNonZero(std::uint32_t* cells, LArgb* row, int minx, int maxx, int x2, const Painter& paint) {
  constexpr int kWords = NonZeroRun<N>::kWords;
  constexpr std::uint32_t kFull = NonZeroRun<N>::kFull;
  const auto cell = [cells](int column) { return cells + column * kWords; };
  const int stop = maxx + 3;
  const int last = std::min(maxx, x2 - 1);
  cell(stop)[0] = 1;
  int c = minx > 0 ? minx - 1 : 0;
  NonZeroRun<N> run;
  run.Load(cell(c));
  while (c <= last) {
    const std::uint32_t mask = run.Mask();
    if (mask == 0) {
      do ++c;
      while (cell(c)[0] == 0);
      if (c > last) break;
      run.Load(cell(c));
    } else if (mask == kFull) {
      const int start = c;
      do ++c;
      while (cell(c)[0] == 0);
      paint.Full(row + start, std::min(c, last + 1) - start);
      if (c > last) break;
      run.Add(cell(c));
    } else {
      paint.Partial(row[c], mask);
      ++c;
      if (cell(c)[0] != 0) run.Add(cell(c));
    }
  }
  for (; c <= stop; ++c) NonZeroRun<N>::Clear(cell(c));
}

}  // namespace lras

// Sorts the pool into rows and sweeps the rows from the first edge's to the
// last edge's (at most the clip's last row), plotting and walking each row
// that has marks. The pool itself is emptied by Render.
template <int N, class Walk>
void LRasEdgeFlag::Sweep(PlotFn plot, Walk walk) {
  constexpr int S = lras::Log2(N);
  if (m_blockCount == 0) return;
  LRect rt;
  m_buffer->GetClip(rt);
  m_markMin = rt.x1;
  m_markMax = rt.x2;

  int firstRow = INT_MAX;
  int lastRow = -1;
  for (int b = 0; b <= m_curBlock; ++b) {
    LEdge* e = m_blocks[b].get();
    LEdge* const end = b == m_curBlock ? m_nextEdge : e + kBlockEdges;
    for (; e != end; ++e) {
      const int row = e->y0 >> S;
      // Rows the clip does not hold are never drawn (only a buffer swapped
      // between adding and rendering leaves such edges).
      if (row < 0 || row >= rt.y2) continue;
      e->next = m_rowEdges[row];
      m_rowEdges[row] = e;
      if (row < firstRow) firstRow = row;
      const int endRow = e->y1 >> S;
      if (endRow > lastRow) lastRow = endRow;
    }
  }
  if (lastRow > rt.y2 - 1) lastRow = rt.y2 - 1;

  LEdge* activeEdges = nullptr;
  for (int r = firstRow; r <= lastRow; ++r) {
    int minx = INT_MAX;
    int maxx = INT_MIN;
    (this->*plot)(activeEdges, r, minx, maxx);
    if (minx > maxx) continue;
    walk(m_buffer->Row(r), minx, maxx, rt.x2);
  }
}

// One row's plot step: edges continuing from earlier rows, then the row's own
// edges, which join the active list unless they also end in this row.
template <int N, class Mark>
void LRasEdgeFlag::PlotRow(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx, Mark mark) {
  constexpr int S = lras::Log2(N);
  constexpr int kLastSample = N - 1;
  const int lo = m_markMin;
  const int hi = m_markMax;

  LEdge** link = &activeEdges;
  while (LEdge* e = *link) {
    mark.Begin(e);
    const auto x = static_cast<std::uint32_t>(e->x);
    const auto dx = static_cast<std::uint32_t>(e->dx);
    if ((e->y1 >> S) == r) {
      lras::MarkSamples<N>(x, dx, 0, e->y1 & kLastSample, lo, hi, s_minx, s_maxx, mark);
      *link = e->next;
    } else {
      lras::MarkSamples<N>(x, dx, 0, N, lo, hi, s_minx, s_maxx, mark);
      e->x = static_cast<std::int32_t>(x + dx * static_cast<std::uint32_t>(N));
      link = &e->next;
    }
  }

  LEdge* e = m_rowEdges[r];
  m_rowEdges[r] = nullptr;
  while (e != nullptr) {
    LEdge* const next = e->next;
    mark.Begin(e);
    const auto x = static_cast<std::uint32_t>(e->x);
    const auto dx = static_cast<std::uint32_t>(e->dx);
    const int j0 = e->y0 & kLastSample;
    if ((e->y1 >> S) == r) {
      lras::MarkSamples<N>(x, dx, j0, e->y1 & kLastSample, lo, hi, s_minx, s_maxx, mark);
    } else {
      lras::MarkSamples<N>(x, dx, j0, N, lo, hi, s_minx, s_maxx, mark);
      e->x = static_cast<std::int32_t>(x + dx * static_cast<std::uint32_t>(N - j0));
      *link = e;
      link = &e->next;
    }
    e = next;
  }
  *link = nullptr;
}
