// The edge-flag rasterizer's core, second half: the render steps that every
// mode of both interfaces shares. The pool is sorted into rows, each row's
// samples are plotted into the cells, and the span walks colour the pixels by
// the mode's colour rule. Templated over the edge store (ras_core_edges.h)
// and over where a row's pixels lie. Only the rasterizer's own sources include this.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/color.h"
#include "graphics/fixed_point.h"
#include "graphics/init.h"
#include "graphics/ras_sample_offsets.h"
#include "graphics/rasedgeflag.h"
#include "graphics/render_buffer.h"

namespace lras {

constexpr int Log2(int n) { return n <= 1 ? 0 : 1 + Log2(n / 2); }

// The column whose sample j is the first lying strictly right of x (14.18):
// one pixel less the sample's offset added, and the whole pixels taken. x is
// carried as an unsigned word, so that the steps of an edge that runs far
// outside the clip wrap instead of overflowing; every x the plot step marks
// at lies within the clip's columns or a pixel of them, where the sum stays
// within the format's range and the arithmetic shift takes its pixels.
template <int N>
struct ColumnBias {
  static_assert(LFixed::kOne % kOffsetUnits == 0, "a sample offset is a whole number of fixed-point steps");
  static constexpr std::array<std::uint32_t, N> Make() {
    constexpr std::uint32_t kOne = LFixed::kOne;
    constexpr std::uint32_t kOffsetStep = kOne / kOffsetUnits;
    std::array<std::uint32_t, N> bias{};
    for (int j = 0; j < N; ++j) bias[j] = kOne - static_cast<std::uint32_t>(SampleOffsets<N>::kOff[j]) * kOffsetStep;
    return bias;
  }
  static constexpr std::array<std::uint32_t, N> kBias = Make();
};

// The clip's columns, a pixel beyond its right side and the bias fit the format.
static_assert(LRenderBuffer::kMaxSize + 2 <= LFixed::kRange, "the widest clip does not fit 14.18 fixed point");

template <int N>
inline int Column(std::uint32_t x, int j) {
  return static_cast<std::int32_t>(x + ColumnBias<N>::kBias[j]) >> LFixed::kShift;
}

inline int ClampColumn(int q, int lo, int hi) { return q < lo ? lo : (q > hi ? hi : q); }

#if defined(__SSE2__)
// The columns of one edge's samples j0 <= j < j1 in a row, as their distance
// from a base column, one byte per sample: sample j in byte j % 16 of vector
// j / 16. An edge's samples in a row mostly lie in two or three neighbouring
// columns, so the marks are made column by column with a mask of samples,
// the same few steps for every edge whatever its number of samples; a loop
// over the samples would guess its length wrong for most edges.
template <int N>
class SampleColumns {
 public:
  static constexpr int kVectors = N > 16 ? 2 : 1;

  // x is the position of sample 0 (not necessarily marked), dx the step per sample.
  SampleColumns(std::uint32_t x, std::uint32_t dx, int base, int j0, int j1) {
    // Positions relative to the base column's left side; (0, dx, 2 dx, 3 dx)
    // from shifted copies of dx, as the vector unit has no 32-bit multiply.
    const __m128i d = _mm_set1_epi32(static_cast<std::int32_t>(dx));
    const __m128i ramp = _mm_add_epi32(_mm_add_epi32(_mm_slli_si128(d, 4), _mm_slli_si128(d, 8)), _mm_slli_si128(d, 12));
    const __m128i step = _mm_slli_epi32(d, 2);
    __m128i pos = _mm_add_epi32(
        _mm_set1_epi32(static_cast<std::int32_t>(x - (static_cast<std::uint32_t>(base) << LFixed::kShift))), ramp);
    __m128i col[N / 4];
    for (int g = 0; g < N / 4; ++g) {
      const __m128i bias = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ColumnBias<N>::kBias.data() + 4 * g));
      col[g] = _mm_srai_epi32(_mm_add_epi32(pos, bias), LFixed::kShift);
      pos = _mm_add_epi32(pos, step);
    }
    // Down to bytes; a sample beyond the window saturates and stays beyond it.
    for (int v = 0; v < kVectors; ++v) {
      const __m128i* c = col + 4 * v;
      __m128i words;
      __m128i words2;
      if constexpr (N == 4) {
        words = _mm_packs_epi32(c[0], c[0]);
        words2 = words;
      } else if constexpr (N == 8) {
        words = _mm_packs_epi32(c[0], c[1]);
        words2 = words;
      } else {
        words = _mm_packs_epi32(c[0], c[1]);
        words2 = _mm_packs_epi32(c[2], c[3]);
      }
      // Samples not to be marked are moved out of the window.
      const __m128i index = _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                         _mm_set1_epi8(static_cast<char>(16 * v)));
      const __m128i wanted = _mm_and_si128(_mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>(j0 - 1))),
                                           _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(j1))));
      m_rel[v] = _mm_or_si128(_mm_packs_epi16(words, words2), _mm_andnot_si128(wanted, _mm_set1_epi8(0x7F)));
    }
  }

  // Bit j set where sample j lies in column base + k.
  std::uint32_t Bits(int k) const {
    const __m128i key = _mm_set1_epi8(static_cast<char>(k));
    std::uint32_t bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(m_rel[0], key)));
    if constexpr (kVectors == 2) {
      bits |= static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(m_rel[1], key))) << 16;
    }
    if constexpr (N < 32) bits &= (1u << N) - 1;
    return bits;
  }
  // Byte j % 16 all ones where sample j of vector v lies in column base + k.
  __m128i Lanes(int v, int k) const { return _mm_cmpeq_epi8(m_rel[v], _mm_set1_epi8(static_cast<char>(k))); }

 private:
  __m128i m_rel[kVectors];
};
#endif

// The columns a window of marks covers: wherever an edge's first and last
// samples in a row fall at most two columns apart, all its samples there lie
// within these, from one left of the two to one right of them. A window may
// reach two columns past the clip's right side, into the cells kept beyond it
// for the walk's stop mark; it marks nothing there.
constexpr int kWindowColumns = 5;

// Marks samples j0 <= j < j1 at x + j dx (x is sample 0's position in the row)
// and widens [minx, maxx] by the columns of the first and the last of them.
// Samples in between lie at most one column outside those two (the offsets
// are not in order), so when both are clear of the allowed range [lo, hi] by
// a column, no sample needs clamping.
template <int N, class Mark>
inline void MarkSamples(std::uint32_t x, std::uint32_t dx, int j0, int j1, int lo, int hi, int& minx,
                        int& maxx, Mark& mark) {
  const std::uint32_t first = x + dx * static_cast<std::uint32_t>(j0);
  const std::int64_t lastX = static_cast<std::int64_t>(static_cast<std::int32_t>(first)) +
                             static_cast<std::int64_t>(static_cast<std::int32_t>(dx)) * (j1 - 1 - j0);
  if (lastX >= INT32_MIN && lastX <= INT32_MAX) {
    const int qa = Column<N>(first, j0);
    const int qb = Column<N>(static_cast<std::uint32_t>(lastX), j1 - 1);
    // Either end may be the left one; worked out without a branch, which
    // would guess wrong half the time.
    const int qmin = qa + ((qb - qa) & ((qb - qa) >> 31));
    const int qmax = qb - ((qb - qa) & ((qb - qa) >> 31));
    if (qmin > lo && qmax < hi) {
#if defined(__SSE2__)
      if (qmax - qmin <= kWindowColumns - 3) {
        mark.Window(qmin - 1, SampleColumns<N>(x, dx, qmin - 1, j0, j1));
      } else
#endif
      {
        std::uint32_t at = first;
        for (int j = j0; j < j1; ++j, at += dx) mark(Column<N>(at, j), j);
      }
      minx = std::min(minx, qmin);
      maxx = std::max(maxx, qmax);
      return;
    }
  }
  // Rounding of dx over a long edge, or an edge far outside the clip, can put
  // samples past the clip's sides: they count at the side itself, which gives
  // every pixel of the clip the same coverage. A dx so large that the
  // positions wrap keeps them out of order, so every column is looked at.
  std::uint32_t at = first;
  for (int j = j0; j < j1; ++j, at += dx) {
    const int q = ClampColumn(Column<N>(at, j), lo, hi);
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
#if defined(__SSE2__)
  template <int N>
  void Window(int base, const SampleColumns<N>& columns) {
    for (int k = 0; k < kWindowColumns; ++k) cells[base + k] = static_cast<Cell>(cells[base + k] ^ columns.Bits(k));
  }
#endif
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
#if defined(__SSE2__)
  // The winding added to the counters of every sample of the window's column,
  // sixteen counters at a time.
  void Window(int base, const SampleColumns<N>& columns) {
    const __m128i winding16 = _mm_set1_epi8(static_cast<char>(winding));
    for (int k = 0; k < kWindowColumns; ++k) {
      std::uint32_t* cell = cells + (base + k) * NonZeroLayout<N>::kWords;
      cell[0] |= columns.Bits(k) != 0 ? 1u : 0u;
      for (int v = 0; v < SampleColumns<N>::kVectors; ++v) {
        auto* const counters = reinterpret_cast<__m128i*>(cell + 1 + 4 * v);
        const __m128i add = _mm_and_si128(columns.Lanes(v, k), winding16);
        if constexpr (N == 4) {
          std::int32_t word;
          std::memcpy(&word, counters, sizeof word);
          word = _mm_cvtsi128_si32(_mm_add_epi8(_mm_cvtsi32_si128(word), add));
          std::memcpy(counters, &word, sizeof word);
        } else if constexpr (N == 8) {
          _mm_storel_epi64(counters, _mm_add_epi8(_mm_loadl_epi64(counters), add));
        } else {
          _mm_storeu_si128(counters, _mm_add_epi8(_mm_loadu_si128(counters), add));
        }
      }
    }
  }
#endif
};

// How a pixel takes the colour, channel by channel (blue, green, red, alpha):
// d becomes floor((d keep + add) / 256). Every colour rule of the modes is of
// this form, exactly:
// - a lerp by k of N, floor((c k + d (N - k)) / N), with w = k 256 / N:
//   keep = 256 - w and add = c w in every channel;
// - LBlendOver by an alpha a (0-254): dX + floor((cX - dX) a / 256) equals
//   floor((dX (256 - a) + cX a) / 256), and its alpha a + dA - floor((a dA + 255) / 256)
//   equals floor((dA (256 - a) + 256 a) / 256): keep = 256 - a, add = c a in
//   blue, green and red and 256 a in alpha.
// Every sum stays below 65536, so two channels share a 32-bit multiply and
// eight share a 16-bit-lane vector multiply.
class PixelWeights {
 public:
  PixelWeights() = default;
  static PixelWeights Lerp(LArgb c, std::uint32_t w) { return PixelWeights(c, w, ((c >> 24) & 0xFFu) * w); }
  static PixelWeights Blend(LArgb c, std::uint32_t a) { return PixelWeights(c, a, 256u * a); }

  LArgb operator()(LArgb d) const {
    const std::uint32_t rb = (((d & 0x00FF00FFu) * m_keep + m_rb) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = ((((d >> 8) & 0x00FF00FFu) * m_keep + m_ag) >> 8) & 0x00FF00FFu;
    return rb | ag << 8;
  }
  std::uint32_t Keep() const { return m_keep; }
  // The add of blue, green, red and alpha in the order of a pixel's bytes.
  std::uint32_t Add(int channel) const {
    const std::uint32_t word = channel % 2 == 0 ? m_rb : m_ag;
    return channel < 2 ? word & 0xFFFFu : word >> 16;
  }

 private:
  PixelWeights(LArgb c, std::uint32_t w, std::uint32_t alphaAdd)
      : m_keep(256u - w), m_rb((c & 0x00FF00FFu) * w), m_ag(((c >> 8) & 0xFFu) * w | alphaAdd << 16) {}

  std::uint32_t m_keep = 256;
  std::uint32_t m_rb = 0;  // red and blue adds, one 16-bit lane each
  std::uint32_t m_ag = 0;  // alpha and green adds
};

// The same weights over runs of pixels, eight channels at a time in 16-bit lanes.
class BlendRun {
 public:
  explicit BlendRun(const PixelWeights& w)
      : m_weights(w)
#if defined(__SSE2__)
        ,
        m_keep(_mm_set1_epi16(static_cast<short>(w.Keep()))),
        m_add(_mm_set_epi16(static_cast<short>(w.Add(3)), static_cast<short>(w.Add(2)),
                            static_cast<short>(w.Add(1)), static_cast<short>(w.Add(0)),
                            static_cast<short>(w.Add(3)), static_cast<short>(w.Add(2)),
                            static_cast<short>(w.Add(1)), static_cast<short>(w.Add(0))))
#endif
  {
  }

  void operator()(LArgb* p, int count) const {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
      __m128i* const at = reinterpret_cast<__m128i*>(p + i);
      const __m128i d = _mm_loadu_si128(at);
      const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), m_keep), m_add), 8);
      const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), m_keep), m_add), 8);
      _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) p[i] = m_weights(p[i]);
  }

 private:
  PixelWeights m_weights;
#if defined(__SSE2__)
  __m128i m_keep;
  __m128i m_add;
#endif
};

// Number of set bits of a coverage mask, through the library's byte table,
// which stays in the nearest cache.
template <int N>
inline std::uint32_t MaskCount(std::uint32_t mask) {
  std::uint32_t n = g_popcount8[mask & 0xFFu];
  if constexpr (N >= 16) n += g_popcount8[(mask >> 8) & 0xFFu];
  if constexpr (N == 32) n += g_popcount8[(mask >> 16) & 0xFFu] + g_popcount8[mask >> 24];
  return n;
}

// A colour rule: how a pixel with n of N samples covered takes the colour,
// one set of weights per n (with none covered the pixel stays as it is). Full()
// draws a run of fully covered pixels, either storing the colour or blending
// it; Partial() one pixel whose covered samples are the set bits of a mask;
// Four() four neighbouring pixels at once, whatever their coverage.
template <int N>
class CountPainter {
 public:
  void Full(LArgb* p, int count) const {
    if (m_stores) {
      std::fill(p, p + count, m_colour);
    } else {
      m_run(p, count);
    }
  }
  void Partial(LArgb& p, std::uint32_t mask) const { p = m_weights[MaskCount<N>(mask)](p); }
  void Four(LArgb* p, std::uint32_t m0, std::uint32_t m1, std::uint32_t m2, std::uint32_t m3) const {
#if defined(__SSE2__)
    const auto lanes = [this](std::uint32_t mask) {
      return _mm_load_si128(reinterpret_cast<const __m128i*>(m_lanes[MaskCount<N>(mask)]));
    };
    const __m128i e0 = lanes(m0);
    const __m128i e1 = lanes(m1);
    const __m128i e2 = lanes(m2);
    const __m128i e3 = lanes(m3);
    const __m128i zero = _mm_setzero_si128();
    __m128i* const at = reinterpret_cast<__m128i*>(p);
    const __m128i d = _mm_loadu_si128(at);
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi64(e0, e1)),
                      _mm_unpackhi_epi64(e0, e1)),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpacklo_epi64(e2, e3)),
                      _mm_unpackhi_epi64(e2, e3)),
        8);
    _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
#else
    Partial(p[0], m0);
    Partial(p[1], m1);
    Partial(p[2], m2);
    Partial(p[3], m3);
#endif
  }

 protected:
  // Full coverage stores `colour` when `stores`, else blends by its alpha.
  CountPainter(LArgb colour, bool stores)
      : m_colour(colour), m_stores(stores), m_run(PixelWeights::Blend(colour, colour >> 24)) {}
  // The weights of n covered samples.
  void Set(std::uint32_t n, const PixelWeights& w) {
    m_weights[n] = w;
    for (int i = 0; i < 4; ++i) {
      m_lanes[n][i] = static_cast<std::uint16_t>(w.Keep());
      m_lanes[n][4 + i] = static_cast<std::uint16_t>(w.Add(i));
    }
  }

 private:
  LArgb m_colour;
  bool m_stores;
  BlendRun m_run;
  PixelWeights m_weights[N + 1];
  // Per n: keep four times, then the adds of blue, green, red and alpha.
  alignas(16) std::uint16_t m_lanes[N + 1][8];
};

// Full coverage stores the colour, alpha byte included; partial coverage lerps by n of N.
template <int S>
class StoreLerpPainter : public CountPainter<1 << S> {
 public:
  explicit StoreLerpPainter(LArgb colour) : CountPainter<1 << S>(colour, true) {
    for (std::uint32_t n = 0; n <= (1u << S); ++n) this->Set(n, PixelWeights::Lerp(colour, n << (8 - S)));
  }
};

// Full coverage blends by the colour's alpha a; partial coverage lerps by
// ((n + 1) a) >> 8 of N.
template <int S>
class BlendLerpPainter : public CountPainter<1 << S> {
 public:
  explicit BlendLerpPainter(LArgb colour) : CountPainter<1 << S>(colour, false) {
    const std::uint32_t a = colour >> 24;
    for (std::uint32_t n = 0; n < (1u << S); ++n) this->Set(n, PixelWeights::Lerp(colour, (((n + 1) * a) >> 8) << (8 - S)));
    this->Set(1u << S, PixelWeights::Blend(colour, a));
  }
};

// Sixteen samples only. Full coverage blends by the colour's alpha a; partial
// coverage by LBlendCover with the coverage floor(t a / 255), t the mask's
// coverage byte from g_alpha16 (16 n - 1), which stays below 255 for a below
// 255, so that LBlendOver's weights give it. The coverage byte depends on the
// number of covered samples alone.
class BlendCoverPainter : public CountPainter<16> {
 public:
  explicit BlendCoverPainter(LArgb colour) : CountPainter<16>(colour, false) {
    const std::uint32_t a = colour >> 24;
    for (std::uint32_t n = 0; n < 16; ++n) Set(n, PixelWeights::Blend(colour, g_alpha16[(1u << n) - 1] * a / 255));
    Set(16, PixelWeights::Blend(colour, a));
  }
};

// The span walks' stop cell lies this many columns right of the rightmost mark.
constexpr int kStopDistance = 3;

// The cells LRasEdgeFlag and the free functions' context keep: as many words
// per column as the widest cell takes; and every column that a row's marks
// (at most at the clip's right side), a window of marks and the walk's stop
// cell reach, with the sixteen bytes the search for a marked cell reads from
// the stop cell on, in the widest even-odd cells.
static_assert(LRasEdgeFlag::kCellWords == NonZeroLayout<32>::kWords, "the cells' words follow the widest cell");
static_assert(LRasEdgeFlag::kCellColumns > LRenderBuffer::kMaxSize + kStopDistance, "no room for the stop cell");
static_assert(LRasEdgeFlag::kCellColumns > LRenderBuffer::kMaxSize + kWindowColumns - 3, "no room for a window");
static_assert(LRasEdgeFlag::kCellColumns * LRasEdgeFlag::kCellWords >= LRenderBuffer::kMaxSize + kStopDistance + 4,
              "no room for the search's last read");

template <int N>
struct EvenOddCell {
  // Four and eight samples fit a byte; wider masks take a whole word.
  using Type = std::conditional_t<(N <= 8), std::uint8_t, std::uint32_t>;
  static constexpr std::uint32_t kFull = N == 32 ? 0xFFFFFFFFu : (1u << N) - 1;
};

// The first column from c on whose cell is not zero; a non-zero cell ahead
// (the stop cell) ends the search. Runs of empty cells are the walk's most
// frequent stretch, so it reads sixteen bytes of cells at a time; it may read
// up to fifteen bytes past the stop cell, which the cell area holds.
template <class Cell>
inline int NextMarked(const Cell* cells, int c) {
#if defined(__SSE2__)
  constexpr int kPerRead = 16 / static_cast<int>(sizeof(Cell));
  const __m128i zero = _mm_setzero_si128();
  for (;; c += kPerRead) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + c));
    const __m128i empty = sizeof(Cell) == 1 ? _mm_cmpeq_epi8(v, zero) : _mm_cmpeq_epi32(v, zero);
    const unsigned bytes = ~static_cast<unsigned>(_mm_movemask_epi8(empty)) & 0xFFFFu;
    if (bytes != 0) return c + __builtin_ctz(bytes) / static_cast<int>(sizeof(Cell));
  }
#else
  while (cells[c] == 0) ++c;
  return c;
#endif
}

// Asks for the cache line of a pixel that will be drawn soon.
inline void Prefetch(const LArgb* pixel) {
#if defined(__SSE2__)
  _mm_prefetch(reinterpret_cast<const char*>(pixel), _MM_HINT_T0);
#else
  (void)pixel;
#endif
}

// Asks for the cache lines of pixels [from, to), sixteen pixels a line.
inline void PrefetchRun(const LArgb* from, const LArgb* to) {
  for (; from < to; from += 16) Prefetch(from);
}

// Walks one row's cells from column max(minx - 1, 0) to maxx + 1 and draws the
// pixels of the row whose running mask (the XOR of the cells so far) is not
// empty. Every cell it passes is cleared. Pixels at or past x2 are never drawn.
template <int N, class Painter>
void WalkEvenOdd(typename EvenOddCell<N>::Type* cells, LArgb* row, const LArgb* ahead, int minx, int maxx,
                 int x2, const Painter& paint) {
  using Cell = typename EvenOddCell<N>::Type;
  constexpr std::uint32_t kFull = EvenOddCell<N>::kFull;
  const int stop = maxx + kStopDistance;
  const int last = std::min(maxx, x2 - 1);
  cells[stop] = 1;  // ends every run of empty cells
  int c = minx > 0 ? minx - 1 : 0;
  std::uint32_t mask = cells[c];
  cells[c] = 0;
  while (c <= last) {
    if (mask == 0) {
      c = NextMarked(cells, c + 1);
      if (c > last) break;
      mask = cells[c];
      cells[c] = 0;
    } else if (mask == kFull) {
      const int start = c;
      c = NextMarked(cells, c + 1);
      paint.Full(row + start, std::min(c, last + 1) - start);
      PrefetchRun(ahead + start, ahead + c);
      if (c > last) break;
      mask ^= cells[c];
      cells[c] = 0;
    } else if (c + 3 <= last) {
      // Four pixels at once, whatever their coverage: most partial pixels
      // come in runs along an edge.
      const std::uint32_t m1 = mask ^ cells[c + 1];
      const std::uint32_t m2 = m1 ^ cells[c + 2];
      const std::uint32_t m3 = m2 ^ cells[c + 3];
      cells[c + 1] = 0;
      cells[c + 2] = 0;
      cells[c + 3] = 0;
      Prefetch(ahead + c);
      paint.Four(row + c, mask, m1, m2, m3);
      c += 4;
      mask = m3 ^ cells[c];
      cells[c] = 0;
    } else {
      Prefetch(ahead + c);
      paint.Partial(row[c], mask);
      ++c;
      mask ^= cells[c];
      cells[c] = 0;
    }
  }
  // The walk ends at or right of column maxx (marks lie at or left of the
  // clip's right side x2), so what it has left unread, the stop cell among
  // it, lies in the four columns maxx to maxx + 3.
  for (int k = 0; k <= kStopDistance; ++k) cells[maxx + k] = Cell{0};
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
void WalkNonZero(std::uint32_t* cells, LArgb* row, const LArgb* ahead, int minx, int maxx, int x2,
                 const Painter& paint) {
  constexpr int kWords = NonZeroRun<N>::kWords;
  constexpr std::uint32_t kFull = NonZeroRun<N>::kFull;
  const auto cell = [cells](int column) { return cells + column * kWords; };
  const int stop = maxx + kStopDistance;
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
      PrefetchRun(ahead + start, ahead + c);
      if (c > last) break;
      run.Add(cell(c));
    } else {
      Prefetch(ahead + c);
      paint.Partial(row[c], mask);
      ++c;
      if (cell(c)[0] != 0) run.Add(cell(c));
    }
  }
  // As in the even-odd walk, what is left unread lies in columns maxx to maxx + 3.
  for (int k = 0; k <= kStopDistance; ++k) NonZeroRun<N>::Clear(cell(maxx + k));
}

// One row's plot step. The row's own edges join the front of the active list,
// every edge of the list marks its samples in the row, and those that end in
// the row leave it. Samples are marked within the columns [lo, hi]. An edge's
// x is the position of the row's first sample line, whether the edge reaches
// it or not (the sort puts it there), so all edges are plotted alike.
template <int N, class Mark>
void PlotRow(LEdge** rowEdges, LEdge*& activeEdges, int r, int lo, int hi, int& s_minx, int& s_maxx, Mark mark) {
  constexpr int S = Log2(N);
  // Kept in registers: the cells written may alias anything the caller holds.
  int minx = s_minx;
  int maxx = s_maxx;

  // A row list is circular and held by its last edge (see Sweep).
  if (LEdge* const last = rowEdges[r]) {
    rowEdges[r] = nullptr;
    LEdge* const first = last->next;
    last->next = activeEdges;
    activeEdges = first;
  }

  const int top = r << S;
  LEdge** link = &activeEdges;
  for (LEdge* e = activeEdges; e != nullptr;) {
    LEdge* const next = e->next;
    mark.Begin(e);
    const auto x = static_cast<std::uint32_t>(e->x);
    const auto dx = static_cast<std::uint32_t>(e->dx);
    MarkSamples<N>(x, dx, std::max(e->y0 - top, 0), std::min(e->y1 - top, N), lo, hi, minx, maxx, mark);
    e->x = static_cast<std::int32_t>(x + dx * static_cast<std::uint32_t>(N));
    // The list is relinked without a branch, which would guess wrong on every
    // edge that ends: each edge is linked in, and the link moves past it only
    // when it stays.
    *link = e;
    const bool stays = e->y1 > top + N;
    link = stays ? &e->next : link;
    e = next;
  }
  *link = nullptr;
  s_minx = minx;
  s_maxx = maxx;
}

// Sorts the pool into rows, then sweeps the rows from the first edge's to the
// last edge's (at most bottom - 1), plotting each row with
// plot(activeEdges, r, minx, maxx) and walking each row that has marks with
// walk(rows(r), rows(r + 1), minx, maxx). Edges in rows the target does not hold are never
// drawn (only a buffer swapped between adding and rendering leaves such edges).
// The store's pool is left as it is; emptying it is the caller's.
template <int N, class Edges, class Rows, class Plot, class Walk>
void Sweep(Edges& edges, int bottom, LEdge*& activeEdges, Rows rows, Plot plot, Walk walk) {
  constexpr int S = Log2(N);
  LEdge** const rowEdges = edges.RowEdges();
  int firstRow = INT_MAX;
  int lastRow = -1;
  edges.ForEachEdge([&](LEdge* e) {
    const int row = e->y0 >> S;
    if (row < 0 || row >= bottom) return;
    // From here on x is the position on the first sample line of the edge's
    // row (see PlotRow).
    e->x = static_cast<std::int32_t>(static_cast<std::uint32_t>(e->x) -
                                     static_cast<std::uint32_t>(e->dx) * static_cast<std::uint32_t>(e->y0 & (N - 1)));
    // Each row list is circular and held by its last edge, so that the plot
    // step puts it in front of the active list at once. The edge goes in after
    // the last; into an empty list as a list of its own (held then by itself).
    LEdge*& held = rowEdges[row];
    e->next = e;
    LEdge* const last = held != nullptr ? held : e;
    e->next = last->next;
    last->next = e;
    held = last;
    if (row < firstRow) firstRow = row;
    const int endRow = e->y1 >> S;
    if (endRow > lastRow) lastRow = endRow;
  });
  if (lastRow > bottom - 1) lastRow = bottom - 1;

  activeEdges = nullptr;
  for (int r = firstRow; r <= lastRow; ++r) {
    int minx = INT_MAX;
    int maxx = INT_MIN;
    plot(activeEdges, r, minx, maxx);
    if (minx > maxx) continue;
    // The next row's pixels: its edges lie near this row's, so the walk asks
    // for them ahead while it draws this row's (the same row for the last).
    walk(rows(r), rows(r < lastRow ? r + 1 : r), minx, maxx);
  }
  activeEdges = nullptr;
}

// Renders the pool under the rule into the target's rows, drawing no pixel at
// or right of column `right`.
template <int N, bool NonZero, class Edges, class Rows, class Plot, class Painter>
void Render(Edges& edges, int bottom, int right, LEdge*& activeEdges, Rows rows, Plot plot, const Painter& painter) {
  if constexpr (NonZero) {
    std::uint32_t* const cells = edges.Cells();
    Sweep<N>(edges, bottom, activeEdges, rows, plot, [cells, right, &painter](LArgb* row, const LArgb* ahead, int minx,
                                                                          int maxx) {
      WalkNonZero<N>(cells, row, ahead, minx, maxx, right, painter);
    });
  } else {
    using Cell = typename EvenOddCell<N>::Type;
    // Byte cells are read through an unsigned char type, which may alias the words.
    Cell* const cells = reinterpret_cast<Cell*>(edges.Cells());
    Sweep<N>(edges, bottom, activeEdges, rows, plot, [cells, right, &painter](LArgb* row, const LArgb* ahead, int minx,
                                                                          int maxx) {
      WalkEvenOdd<N>(cells, row, ahead, minx, maxx, right, painter);
    });
  }
}

}  // namespace lras
