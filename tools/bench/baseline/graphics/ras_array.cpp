/*
 * Collects polygons as edges in a pool inside the caller's context, then renders them all in one
 * pass over the pixel rows. An add function transforms the vertices, drops those that are not
 * numbers and converts each side to an edge clipped to its rectangle. A render function sorts the
 * edges by first row, marks their crossings in the context's cells, has each row's cells walked
 * into pixels and leaves the pool empty. N is the number of sample lines per pixel row, and edge
 * heights are counted in those samples, so adds and the render that follows must use the same N.
 * The context has to be zeroed before its first use.
 */
#include "graphics/ras_array.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "graphics/fatal.h"
#include "graphics/memory.h"
#include "graphics/ras_edge_convert.h"
#include "graphics/rasedgeflag_sweep.h"
#include "graphics/rect.h"

namespace {
using lras::IsNaN;
using lras::Outcode;
// The largest count whose vertex array still has a byte size that fits an int.
constexpr int kMaxVertices = INT_MAX / static_cast<int>(sizeof(LVec2f));

// The edges are converted by the rasterizer object's own conversion; the pool
// follows LRasEdgeFlag rule for rule (see rasedgeflag.cpp): only the clip's
// source, the pool's home and the bookkeeping of the clip's extent differ.

struct PoolMark {
  int block;
  LEdge* next;
  LEdge* end;
};

template <int N>
bool AddEdge(LRasArrayContext* ctx, const LVec2f& p, const LVec2f& q, std::uint8_t cp, std::uint8_t cq,
             const LRect& rt) {
  // The edge's memory is asked for through the callback, which lets the shared conversion work
  // without knowing this pool.
  return lras::ConvertEdge<N>(p, q, cp, cq, rt, [ctx] { return LRasArrayNewEdge(ctx); });
}

// The range is half-open and must not be empty: 0 to 1 is the smallest at the left or top edge, 0
// to 0 is refused.
bool ClipIsLegal(int lo, int hi) { return lo >= 0 && lo < hi && hi <= LRasArrayContext::kMaxSize; }

template <int N>
void AddVertexArray(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices, int count,
                    const LAffine* transform) {
  L_ASSERT(ClipIsLegal(x1, x2) && ClipIsLegal(y1, y2));
  if (vertices == nullptr || count < 3) return;
  L_ASSERT(count <= kMaxVertices);
  // Reserving comes before the extent is touched, so a failed allocation leaves the context's
  // bounds as they were.
  if (!LRasArrayReserve(ctx, count)) return;
  // A bottom of 0 means nothing was added since the last reset, as a legal y2 is at least 1. The
  // first clip then sets the sides, and later ones only widen them: 10 to 50 followed by 30 to 80
  // gives 10 to 80.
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
  // The transformed points go to the context's own array, so the caller's vertices are never
  // written. The check for values that are not numbers comes afterwards, because the arithmetic
  // can itself produce them.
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
  // After a transform p already is m_vertices and the points close up in place, which works
  // because kept never passes i. With the second of four points bad, kept starts at 1, the third
  // point moves to 1 and the fourth to 2, leaving a count of 3.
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
  // Each vertex belongs to two sides, so its position against the clip is worked out once and used
  // for both.
  for (int i = 0; i < count; ++i) codes[i] = Outcode(p[i], rt);

  // A polygon goes in whole or not at all, as in LRasEdgeFlag.
  const PoolMark mark{ctx->m_curBlock, ctx->m_nextEdge, ctx->m_blockEnd};
  for (int i = 0; i < count; ++i) {
    // The last vertex is joined to the first, which closes the polygon without the caller
    // repeating a point.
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
  // A height splits into row and sample by shift and mask: with N 16, 37 is row 2, sample 5.
  constexpr int S = lras::Log2(N);
  constexpr int kLastSample = N - 1;
  const int lo = ctx->m_left;
  const int hi = ctx->m_right;

  // link is the address of the pointer that leads to the current edge, so an edge can be unlinked
  // without tracking its predecessor or treating the head apart. After the loop it stands at the
  // list's tail, ready for the new edges.
  LEdge** link = &ctx->m_activeEdges;
  while (LEdge* e = *link) {
    mark.Begin(e);
    // Stepping is done in unsigned arithmetic, which wraps where signed overflow would be
    // undefined.
    const auto x = static_cast<std::uint32_t>(e->x);
    const auto dx = static_cast<std::uint32_t>(e->dx);
    // The edge ends in this row: only the samples before its end are marked, none if it ends right
    // on the row's top, and it leaves the list.
    if ((e->y1 >> S) == r) {
      lras::MarkSamples<N>(x, dx, 0, e->y1 & kLastSample, lo, hi, s_minx, s_maxx, mark);
      *link = e->next;
    } else {
      lras::MarkSamples<N>(x, dx, 0, N, lo, hi, s_minx, s_maxx, mark);
      // x moves on by a full row of N steps, so the next row can start from sample 0.
      e->x = static_cast<std::int32_t>(x + dx * static_cast<std::uint32_t>(N));
      link = &e->next;
    }
  }

  LEdge* e = ctx->m_rowEdges[r];
  // Clearing the head as the list is taken leaves the row table empty for the next render.
  ctx->m_rowEdges[r] = nullptr;
  while (e != nullptr) {
    // Read now, because an edge that joins the active list has its next pointer overwritten when
    // another is appended or the list is ended.
    LEdge* const next = e->next;
    mark.Begin(e);
    const auto x = static_cast<std::uint32_t>(e->x);
    const auto dx = static_cast<std::uint32_t>(e->dx);
    const int j0 = e->y0 & kLastSample;
    if ((e->y1 >> S) == r) {
      lras::MarkSamples<N>(x, dx, j0, e->y1 & kLastSample, lo, hi, s_minx, s_maxx, mark);
    } else {
      lras::MarkSamples<N>(x, dx, j0, N, lo, hi, s_minx, s_maxx, mark);
      // The edge began at sample j0, so only N - j0 steps bring it to the top of the next row: 11
      // for j0 5 and N 16.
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
      // Blocks before the current one are full; the current one is filled only up to m_nextEdge.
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
    // An edge ending on the clip's lower border has its end in the row below: with bottom 10 and N
    // 16, 160 >> 4 is 10, a row without samples that must not be drawn. With no edges at all
    // firstRow stays INT_MAX and the loop never runs.
    if (lastRow > ctx->m_bottom - 1) lastRow = ctx->m_bottom - 1;
    ctx->m_activeEdges = nullptr;

    auto* const base = reinterpret_cast<std::uint8_t*>(pixels);
    for (int r = firstRow; r <= lastRow; ++r) {
      int minx = INT_MAX;
      int maxx = INT_MIN;
      PlotRow<N>(ctx, r, minx, maxx, mark);
      // No sample was marked in this row, so there is no range to walk.
      if (minx > maxx) continue;
      walk(reinterpret_cast<LArgb*>(base + static_cast<std::ptrdiff_t>(r) * stride), minx, maxx, ctx->m_right);
    }
    ctx->m_activeEdges = nullptr;
  }
  // The pool is emptied even when nothing was drawn, so old edges cannot reach the next picture.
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
  // The painter's type is settled once per render here, ahead of the sweep.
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

// Only grows, and drops the old contents when it does, so it must be called before vertices are
// written. The capacity is zeroed before allocating, so after a failure the next call tries again
// instead of trusting null arrays.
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

// Edges are linked by address, so the pool grows by adding blocks and never moves existing ones.
// Blocks kept from earlier renders are used again before a new one is allocated. Null means the
// allocation failed, and the pool is then unchanged.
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

// Only the positions go back to the start; the blocks stay allocated for the next picture. Without
// blocks there is no first edge to point at.
void LRasArrayReset(LRasArrayContext* ctx) {
  ctx->m_bottom = 0;
  if (ctx->m_blockCount == 0) return;
  ctx->m_curBlock = 0;
  ctx->m_nextEdge = ctx->m_blocks[0];
  ctx->m_blockEnd = ctx->m_nextEdge + LRasArrayContext::kBlockEdges;
}

// Besides freeing the memory this puts the pool and vertex fields back to their zero state, so the
// context can take polygons again and a second call finds no blocks to free.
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
// The EO and NZ variants of one sample count run the same code: the filling rule takes effect only
// in rendering.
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

// Both halves are in the same order, so one index picks a matching pair: 0 to 3 are even-odd with
// 4, 8, 16 and 32 samples, 4 to 7 non-zero with the same counts. Index 6 gives NZ16 in both.
const LRasArrayFuncs g_rasArrayFuncs = {
    {LRasAddVertexArrayEO4, LRasAddVertexArrayEO8, LRasAddVertexArrayEO16, LRasAddVertexArrayEO32,
     LRasAddVertexArrayNZ4, LRasAddVertexArrayNZ8, LRasAddVertexArrayNZ16, LRasAddVertexArrayNZ32},
    {LRasRenderArrayEO4, LRasRenderArrayEO8, LRasRenderArrayEO16, LRasRenderArrayEO32, LRasRenderArrayNZ4,
     LRasRenderArrayNZ8, LRasRenderArrayNZ16, LRasRenderArrayNZ32},
};
