#include "graphics/ras_array.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "graphics/fatal.h"
#include "graphics/memory.h"
#include "graphics/rasedgeflag_sweep.h"
#include "graphics/rect.h"

namespace {
constexpr int kFixShift = 18;  // x is 14.18 fixed point
constexpr double kFixOne = 262144.0;
constexpr int kSubLimit = 1 << 30;
constexpr int kMaxVertices = INT_MAX / static_cast<int>(sizeof(LVec2f));

// The pool and edge conversion follow LRasEdgeFlag rule for rule (see
// rasedgeflag.cpp); only the clip's source, the pool's home and the
// bookkeeping of the clip's extent differ.

template <int N>
int SubScanline(double y) {
  const double t = (y + 0.5 / N - 0.0000001) * N;
  if (!(t > -kSubLimit)) return -kSubLimit;
  if (t > kSubLimit) return kSubLimit;
  return static_cast<int>(t);
}

std::uint8_t Outcode(const LVec2f& v, const LRect& rt) {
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

bool IsNaN(const LVec2f& v) { return std::isnan(v.x) || std::isnan(v.y); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

struct PoolMark {
  int block;
  LEdge* next;
  LEdge* end;
};

template <int N>
bool AddEdge(LRasArrayContext* ctx, const LVec2f& p, const LVec2f& q, std::uint8_t cp, std::uint8_t cq,
             const LRect& rt) {
  if ((cp & cq & 4) != 0 || (cp & cq & 8) != 0) return true;  // wholly above or below
  const int kp = SubScanline<N>(p.y);
  const int kq = SubScanline<N>(q.y);
  if (kp == kq) return true;

  const int first = kp < kq ? kp : kq;
  const int end = kp < kq ? kq : kp;
  const std::int32_t winding = kp < kq ? -1 : 1;
  const int top = rt.y1 * N;
  const int bottom = rt.y2 * N;
  const std::int32_t left = rt.x1 * (1 << kFixShift);
  const std::int32_t right = rt.x2 * (1 << kFixShift);
  const float slope = (q.x - p.x) / (q.y - p.y);

  const auto piece = [&](int s, int e, bool sloped, std::int32_t x) {
    if (s < top) s = top;
    if (e > bottom) e = bottom;
    if (s >= e) return true;
    LEdge* edge = LRasArrayNewEdge(ctx);
    if (edge == nullptr) return false;
    std::int32_t dx = 0;
    if (sloped) {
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

  const bool crossesLeft = ((sideP | sideQ) & 1u) != 0;
  const bool crossesRight = ((sideP | sideQ) & 2u) != 0;
  const auto cut = [&](int side) {
    return slope != 0 ? SubScanline<N>(p.y + (side - static_cast<double>(p.x)) / slope) : first;
  };
  const int cutLeft = crossesLeft ? cut(rt.x1) : 0;
  const int cutRight = crossesRight ? cut(rt.x2) : 0;
  if (slope > 0) {
    const int a = crossesLeft ? Clamp(cutLeft, first, end) : first;
    const int b = crossesRight ? Clamp(cutRight, a, end) : end;
    return piece(first, a, false, left) && piece(a, b, true, 0) && piece(b, end, false, right);
  }
  const int a = crossesRight ? Clamp(cutRight, first, end) : first;
  const int b = crossesLeft ? Clamp(cutLeft, a, end) : end;
  return piece(first, a, false, right) && piece(a, b, true, 0) && piece(b, end, false, left);
}

bool ClipIsLegal(int lo, int hi) { return lo >= 0 && lo < hi && hi <= LRasArrayContext::kMaxSize; }

template <int N>
void AddVertexArray(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices, int count,
                    const LAffine* transform) {
  L_ASSERT(ClipIsLegal(x1, x2) && ClipIsLegal(y1, y2));
  if (vertices == nullptr || count < 3) return;
  L_ASSERT(count <= kMaxVertices);
  if (!LRasArrayReserve(ctx, count)) return;
  if (ctx->m_bottom == 0) {
    ctx->m_left = x1;
    ctx->m_right = x2;
  } else {
    if (x1 < ctx->m_left) ctx->m_left = x1;
    if (x2 > ctx->m_right) ctx->m_right = x2;
  }
  if (y2 > ctx->m_bottom) ctx->m_bottom = y2;

  const LRect rt{x1, y1, x2, y2};
  const LVec2f* p = vertices;
  if (transform != nullptr) {
    const LAffine m = *transform;
    LVec2f* out = ctx->m_vertices;
    for (int i = 0; i < count; ++i) {
      const float x = vertices[i].x;
      const float y = vertices[i].y;
      out[i] = LVec2f(m.m0 * x + m.m2 * y + m.m4, m.m1 * x + m.m3 * y + m.m5);
    }
    p = out;
  }
  // A vertex that is not a number is left out and the polygon closes over the
  // vertices that remain, as in LRasEdgeFlag.
  int kept = 0;
  while (kept < count && !IsNaN(p[kept])) ++kept;
  if (kept < count) {
    LVec2f* out = ctx->m_vertices;
    for (int i = 0; i < kept; ++i) out[i] = p[i];
    for (int i = kept + 1; i < count; ++i) {
      if (!IsNaN(p[i])) out[kept++] = p[i];
    }
    p = out;
    count = kept;
    if (count < 3) return;
  }

  std::uint8_t* codes = ctx->m_outcodes;
  for (int i = 0; i < count; ++i) codes[i] = Outcode(p[i], rt);

  // A polygon goes in whole or not at all, as in LRasEdgeFlag.
  const PoolMark mark{ctx->m_curBlock, ctx->m_nextEdge, ctx->m_blockEnd};
  for (int i = 0; i < count; ++i) {
    const int j = i + 1 == count ? 0 : i + 1;
    if (!AddEdge<N>(ctx, p[i], p[j], codes[i], codes[j], rt)) {
      ctx->m_curBlock = mark.block;
      ctx->m_nextEdge = mark.next;
      ctx->m_blockEnd = mark.end;
      return;
    }
  }
}

// One row's plot step, as LRasEdgeFlag::PlotRow: edges continuing from
// earlier rows, then the row's own edges, which join the active list unless
// they also end in this row.
template <int N, class Mark>
void PlotRow(LRasArrayContext* ctx, int r, int& s_minx, int& s_maxx, Mark mark) {
  constexpr int S = lras::Log2(N);
  constexpr int kLastSample = N - 1;
  const int lo = ctx->m_left;
  const int hi = ctx->m_right;

  LEdge** link = &ctx->m_activeEdges;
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

  LEdge* e = ctx->m_rowEdges[r];
  ctx->m_rowEdges[r] = nullptr;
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

// Sorts the pool into rows, then plots and walks each row from the first
// edge's to the last edge's (at most m_bottom - 1), and empties the pool.
template <int N, class Mark, class Walk>
void Sweep(LRasArrayContext* ctx, LArgb* pixels, int stride, Mark mark, Walk walk) {
  constexpr int S = lras::Log2(N);
  if (ctx->m_blockCount > 0 && ctx->m_bottom > 0) {
    int firstRow = INT_MAX;
    int lastRow = -1;
    for (int b = 0; b <= ctx->m_curBlock; ++b) {
      LEdge* e = ctx->m_blocks[b];
      LEdge* const end = b == ctx->m_curBlock ? ctx->m_nextEdge : e + LRasArrayContext::kBlockEdges;
      for (; e != end; ++e) {
        const int row = e->y0 >> S;
        if (row < 0 || row >= ctx->m_bottom) continue;  // not made by the add functions
        e->next = ctx->m_rowEdges[row];
        ctx->m_rowEdges[row] = e;
        if (row < firstRow) firstRow = row;
        const int endRow = e->y1 >> S;
        if (endRow > lastRow) lastRow = endRow;
      }
    }
    if (lastRow > ctx->m_bottom - 1) lastRow = ctx->m_bottom - 1;
    ctx->m_activeEdges = nullptr;

    auto* const base = reinterpret_cast<std::uint8_t*>(pixels);
    for (int r = firstRow; r <= lastRow; ++r) {
      int minx = INT_MAX;
      int maxx = INT_MIN;
      PlotRow<N>(ctx, r, minx, maxx, mark);
      if (minx > maxx) continue;
      walk(reinterpret_cast<LArgb*>(base + static_cast<std::ptrdiff_t>(r) * stride), minx, maxx, ctx->m_right);
    }
    ctx->m_activeEdges = nullptr;
  }
  LRasArrayReset(ctx);
}

template <int N, class Painter>
void RenderEvenOdd(LRasArrayContext* ctx, LArgb* pixels, int stride, const Painter& painter) {
  using Cell = typename lras::EvenOddCell<N>::Type;
  // Byte cells are read through an unsigned char type, which may alias the words.
  Cell* const cells = reinterpret_cast<Cell*>(ctx->m_cells);
  Sweep<N>(ctx, pixels, stride, lras::EvenOddMark<Cell>{cells},
           [cells, &painter](LArgb* row, int minx, int maxx, int x2) {
             lras::WalkEvenOdd<N>(cells, row, minx, maxx, x2, painter);
           });
}

// Even-odd: an opaque colour is stored, a translucent one blended.
template <int N>
void RenderEO(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour) {
  constexpr int S = lras::Log2(N);
  if ((colour >> 24) == 255) {
    RenderEvenOdd<N>(ctx, pixels, stride, lras::StoreLerpPainter<S>(colour));
  } else {
    RenderEvenOdd<N>(ctx, pixels, stride, lras::BlendLerpPainter<S>(colour));
  }
}

// Non-zero: the colour is stored whatever its alpha.
template <int N>
void RenderNZ(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour) {
  constexpr int S = lras::Log2(N);
  const lras::StoreLerpPainter<S> painter(colour);
  std::uint32_t* const cells = ctx->m_cells;
  Sweep<N>(ctx, pixels, stride, lras::NonZeroMark<N>{cells, 0},
           [cells, &painter](LArgb* row, int minx, int maxx, int x2) {
             lras::WalkNonZero<N>(cells, row, minx, maxx, x2, painter);
           });
}
}  // namespace

bool LRasArrayReserve(LRasArrayContext* ctx, int n) {
  if (n <= ctx->m_vertexCap) return true;
  MemFree(ctx->m_vertices);
  MemFree(ctx->m_outcodes);
  ctx->m_vertexCap = 0;
  ctx->m_vertices = static_cast<LVec2f*>(MemAlloc(static_cast<std::size_t>(n) * sizeof(LVec2f)));
  ctx->m_outcodes = static_cast<std::uint8_t*>(MemAlloc(static_cast<std::size_t>(n) + 2));
  if (ctx->m_vertices == nullptr || ctx->m_outcodes == nullptr) {
    MemFree(ctx->m_vertices);
    MemFree(ctx->m_outcodes);
    ctx->m_vertices = nullptr;
    ctx->m_outcodes = nullptr;
    return false;
  }
  ctx->m_vertexCap = n;
  return true;
}

LEdge* LRasArrayNewEdge(LRasArrayContext* ctx) {
  if (ctx->m_nextEdge == ctx->m_blockEnd) {
    const int target = ctx->m_blockCount == 0 ? 0 : ctx->m_curBlock + 1;
    if (target >= ctx->m_blockCount) {
      // More edges than this in one render are a caller's error, as a clip
      // outside the pixel range is.
      L_ASSERT(target < LRasArrayContext::kMaxBlocks);
      auto* block = static_cast<LEdge*>(MemAlloc(sizeof(LEdge) * LRasArrayContext::kBlockEdges));
      if (block == nullptr) return nullptr;
      ctx->m_blocks[target] = block;
      ctx->m_blockCount = target + 1;
    }
    ctx->m_curBlock = target;
    ctx->m_nextEdge = ctx->m_blocks[target];
    ctx->m_blockEnd = ctx->m_nextEdge + LRasArrayContext::kBlockEdges;
  }
  return ctx->m_nextEdge++;
}

void LRasArrayReset(LRasArrayContext* ctx) {
  ctx->m_bottom = 0;
  if (ctx->m_blockCount == 0) return;
  ctx->m_curBlock = 0;
  ctx->m_nextEdge = ctx->m_blocks[0];
  ctx->m_blockEnd = ctx->m_nextEdge + LRasArrayContext::kBlockEdges;
}

void LRasArrayFree(LRasArrayContext* ctx) {
  for (int i = 0; i < ctx->m_blockCount; ++i) {
    MemFree(ctx->m_blocks[i]);
    ctx->m_blocks[i] = nullptr;
  }
  ctx->m_blockCount = 0;
  ctx->m_curBlock = 0;
  ctx->m_nextEdge = nullptr;
  ctx->m_blockEnd = nullptr;
  MemFree(ctx->m_vertices);
  MemFree(ctx->m_outcodes);
  ctx->m_vertices = nullptr;
  ctx->m_outcodes = nullptr;
  ctx->m_vertexCap = 0;
  ctx->m_bottom = 0;
}

#define L_RAS_ARRAY_ADD(name, n)                                                                    \
  void name(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices, int count, \
            const LAffine* transform) {                                                             \
    AddVertexArray<n>(ctx, x1, y1, x2, y2, vertices, count, transform);                             \
  }
L_RAS_ARRAY_ADD(LRasAddVertexArrayEO4, 4)
L_RAS_ARRAY_ADD(LRasAddVertexArrayEO8, 8)
L_RAS_ARRAY_ADD(LRasAddVertexArrayEO16, 16)
L_RAS_ARRAY_ADD(LRasAddVertexArrayEO32, 32)
L_RAS_ARRAY_ADD(LRasAddVertexArrayNZ4, 4)
L_RAS_ARRAY_ADD(LRasAddVertexArrayNZ8, 8)
L_RAS_ARRAY_ADD(LRasAddVertexArrayNZ16, 16)
L_RAS_ARRAY_ADD(LRasAddVertexArrayNZ32, 32)
#undef L_RAS_ARRAY_ADD

void LRasRenderArrayEO4(LRasArrayContext* ctx, LArgb* p, int stride, LArgb c) { RenderEO<4>(ctx, p, stride, c); }
void LRasRenderArrayEO8(LRasArrayContext* ctx, LArgb* p, int stride, LArgb c) { RenderEO<8>(ctx, p, stride, c); }
void LRasRenderArrayEO16(LRasArrayContext* ctx, LArgb* p, int stride, LArgb c) { RenderEO<16>(ctx, p, stride, c); }
void LRasRenderArrayEO32(LRasArrayContext* ctx, LArgb* p, int stride, LArgb c) { RenderEO<32>(ctx, p, stride, c); }
void LRasRenderArrayNZ4(LRasArrayContext* ctx, LArgb* p, int stride, LArgb c) { RenderNZ<4>(ctx, p, stride, c); }
void LRasRenderArrayNZ8(LRasArrayContext* ctx, LArgb* p, int stride, LArgb c) { RenderNZ<8>(ctx, p, stride, c); }
void LRasRenderArrayNZ16(LRasArrayContext* ctx, LArgb* p, int stride, LArgb c) { RenderNZ<16>(ctx, p, stride, c); }
void LRasRenderArrayNZ32(LRasArrayContext* ctx, LArgb* p, int stride, LArgb c) { RenderNZ<32>(ctx, p, stride, c); }

const LRasArrayFuncs g_rasArrayFuncs = {
    {LRasAddVertexArrayEO4, LRasAddVertexArrayEO8, LRasAddVertexArrayEO16, LRasAddVertexArrayEO32,
     LRasAddVertexArrayNZ4, LRasAddVertexArrayNZ8, LRasAddVertexArrayNZ16, LRasAddVertexArrayNZ32},
    {LRasRenderArrayEO4, LRasRenderArrayEO8, LRasRenderArrayEO16, LRasRenderArrayEO32, LRasRenderArrayNZ4,
     LRasRenderArrayNZ8, LRasRenderArrayNZ16, LRasRenderArrayNZ32},
};
