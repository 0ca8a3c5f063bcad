/*
 * Polygons given as vertex arrays become clipped edges in an LRasArrayContext, and a later render
 * turns the gathered edges into pixels in the caller's memory. The adds fill the context's edge
 * pool and widen its bounds, so several polygons can share one render. The render hands pool, row
 * lists and cells to the core, then empties the pool but keeps its blocks for the next picture. An
 * add and its render must use the same N, since edges are stored in rows of 1/N pixel.
 */
#include "graphics/ras_array.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "graphics/fatal.h"
#include "graphics/memory.h"
#include "graphics/ras_core_edges.h"
#include "graphics/ras_core_render.h"
#include "graphics/rect.h"

namespace {
// Keeps the byte size of a vertex array within an int.
constexpr int kMaxVertices = INT_MAX / static_cast<int>(sizeof(LVec2f));

// The context's edge store as the rasterizer's core sees it (ras_core_edges.h).
class ArrayEdges {
 public:
  // The store has no state of its own, so an add and a render can each build one over the same
  // context.
  explicit ArrayEdges(LRasArrayContext* ctx) : m_ctx(ctx) {}

  LEdge* NewEdge() { return LRasArrayNewEdge(m_ctx); }
  lras::PoolMark Mark() const { return {m_ctx->m_curBlock, m_ctx->m_nextEdge, m_ctx->m_blockEnd}; }
  void Rewind(const lras::PoolMark& mark) {
    m_ctx->m_curBlock = mark.block;
    m_ctx->m_nextEdge = mark.next;
    m_ctx->m_blockEnd = mark.end;
  }
  LVec2f* Vertices() { return m_ctx->m_vertices; }
  template <class Visit>
  void ForEachEdge(Visit visit) {
    // Blocks before the current one count as full, and the current one ends at m_nextEdge. Blocks
    // past it may hold edges of an earlier render and are not visited. The m_blockCount test
    // covers a context without blocks, where m_curBlock is 0 too.
    for (int b = 0; b < m_ctx->m_blockCount && b <= m_ctx->m_curBlock; ++b) {
      LEdge* e = m_ctx->m_blocks[b];
      LEdge* const end = b == m_ctx->m_curBlock ? m_ctx->m_nextEdge : e + LRasArrayContext::kBlockEdges;
      for (; e != end; ++e) visit(e);
    }
  }
  LEdge** RowEdges() { return m_ctx->m_rowEdges; }
  std::uint32_t* Cells() { return m_ctx->m_cells; }

 private:
  LRasArrayContext* m_ctx;
};

// A legal range is not empty and starts at 0 or later, so y2 is at least 1. AddVertexArray relies
// on this when it reads an m_bottom of 0 as "nothing added yet".
bool ClipIsLegal(int lo, int hi) { return lo >= 0 && lo < hi && hi <= LRasArrayContext::kMaxSize; }

template <int N>
void AddVertexArray(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices, int count,
                    const LAffine* transform) {
  L_ASSERT(ClipIsLegal(x1, x2) && ClipIsLegal(y1, y2));
  if (vertices == nullptr || count < 3) return;
  L_ASSERT(count <= kMaxVertices);
  // Reserved even without a transform, because the core also uses the scratch to drop vertices
  // that are not numbers. A failure drops the polygon before the bounds change.
  if (!LRasArrayReserve(ctx, count)) return;
  // The bounds become the union of the clips: columns 10 to 50 and then 30 to 80 give 10 to 80.
  // The first add after a reset must overwrite left and right, which still hold the previous
  // picture's values.
  if (ctx->m_bottom == 0) {
    ctx->m_left = x1;
    ctx->m_right = x2;
  } else {
    if (x1 < ctx->m_left) ctx->m_left = x1;
    if (x2 > ctx->m_right) ctx->m_right = x2;
  }
  if (y2 > ctx->m_bottom) ctx->m_bottom = y2;
  ArrayEdges edges(ctx);
  lras::AddPolygon<N>(edges, vertices, count, transform, LRect{x1, y1, x2, y2});
}

// The core's render steps over the caller's pixels, within the columns and
// rows the adds' clips covered, then the pool emptied.
template <int N, bool NonZero, class Mark, class Painter>
void Render(LRasArrayContext* ctx, LArgb* pixels, int stride, Mark mark, const Painter& painter) {
  // The stride counts bytes, not pixels. No width or height is passed, so the caller's pixels must
  // cover the bounds of all clips added.
  auto* const base = reinterpret_cast<std::uint8_t*>(pixels);
  const auto rows = [base, stride](int r) {
    return reinterpret_cast<LArgb*>(base + static_cast<std::ptrdiff_t>(r) * stride);
  };
  const auto plot = [ctx, mark](LEdge*& active, int r, int& minx, int& maxx) {
    lras::PlotRow<N>(ctx->m_rowEdges, active, r, ctx->m_left, ctx->m_right, minx, maxx, mark);
  };
  ArrayEdges edges(ctx);
  lras::Render<N, NonZero>(edges, ctx->m_bottom, ctx->m_right, ctx->m_activeEdges, rows, plot, painter);
  // Must follow the core's render, which still reads the edges and m_bottom.
  LRasArrayReset(ctx);
}

// Even-odd: an opaque colour is stored, a translucent one blended.
template <int N>
void RenderEO(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour) {
  constexpr int S = lras::Log2(N);
  using Cell = typename lras::EvenOddCell<N>::Type;
  const lras::EvenOddMark<Cell> mark{reinterpret_cast<Cell*>(ctx->m_cells)};
  // Alpha 254 or less blends. Even alpha 0 goes through Render, so the pool is emptied in that
  // case too.
  if ((colour >> 24) == 255) {
    Render<N, false>(ctx, pixels, stride, mark, lras::StoreLerpPainter<S>(colour));
  } else {
    Render<N, false>(ctx, pixels, stride, mark, lras::BlendLerpPainter<S>(colour));
  }
}

// Non-zero: the colour is stored whatever its alpha.
template <int N>
void RenderNZ(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour) {
  Render<N, true>(ctx, pixels, stride, lras::NonZeroMark<N>{ctx->m_cells, 0},
                  lras::StoreLerpPainter<lras::Log2(N)>(colour));
}
}  // namespace

bool LRasArrayReserve(LRasArrayContext* ctx, int n) {
  if (n <= ctx->m_vertexCap) return true;
  // The old contents are not copied: this is scratch, and a caller's vertices must not point into
  // it. With room for 100, a request for 60 changes nothing and one for 150 replaces both buffers.
  MemFree(ctx->m_vertices);
  MemFree(ctx->m_outcodes);
  // Cleared before allocating, so that after a failure the next call tries again instead of
  // trusting null buffers.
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
    // After a render that used three blocks, the reset pool fills block 0, then takes block 1 as
    // it stands; only a fourth block is allocated.
    const int target = ctx->m_blockCount == 0 ? 0 : ctx->m_curBlock + 1;
    if (target >= ctx->m_blockCount) {
      // More edges than this in one render are a caller's error, as a clip
      // outside the pixel range is.
      L_ASSERT(target < LRasArrayContext::kMaxBlocks);
      auto* block = static_cast<LEdge*>(MemAlloc(sizeof(LEdge) * LRasArrayContext::kBlockEdges));
      // The cursor has not moved yet, so a failed allocation leaves the pool as it was.
      if (block == nullptr) return nullptr;
      ctx->m_blocks[target] = block;
      ctx->m_blockCount = target + 1;
    }
    ctx->m_curBlock = target;
    ctx->m_nextEdge = ctx->m_blocks[target];
    ctx->m_blockEnd = ctx->m_nextEdge + LRasArrayContext::kBlockEdges;
  }
  // The record is uninitialised or holds an old edge; the caller must set its fields.
  return ctx->m_nextEdge++;
}

void LRasArrayReset(LRasArrayContext* ctx) {
  ctx->m_bottom = 0;
  // Without blocks there is no m_blocks[0] to point the cursor at.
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
  // Leaves the empty state that NewEdge and Reserve start from, so the context can be used again
  // or freed twice.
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
// The EO and NZ adds of one N do the same work; the fill rule is applied only by the render.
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

// Both lists run in the same order, so one index picks a matching pair: log2(N) - 2, plus 4 for
// non-zero. NZ8 is 3 - 2 + 4 = 5 in both.
const LRasArrayFuncs g_rasArrayFuncs = {
    {LRasAddVertexArrayEO4, LRasAddVertexArrayEO8, LRasAddVertexArrayEO16, LRasAddVertexArrayEO32,
     LRasAddVertexArrayNZ4, LRasAddVertexArrayNZ8, LRasAddVertexArrayNZ16, LRasAddVertexArrayNZ32},
    {LRasRenderArrayEO4, LRasRenderArrayEO8, LRasRenderArrayEO16, LRasRenderArrayEO32, LRasRenderArrayNZ4,
     LRasRenderArrayNZ8, LRasRenderArrayNZ16, LRasRenderArrayNZ32},
};
