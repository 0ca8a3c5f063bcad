// The edge-flag rasterizer as free functions over a caller-kept context: each
// polygon comes with its own clip rectangle, and rendering draws into raw
// 32-bit pixel memory with a signed row stride, with or without a render
// buffer. The edges, sample positions, cells and span walks are those of
// LRasEdgeFlag, so the same polygon and clip give the same pixels wherever the
// two interfaces colour pixels alike.
//
// Colour: the even-odd renderers store an opaque colour and blend a
// translucent one (full pixels over the pixel as LBlendOver does, partial ones
// by ((n + 1) a) >> 8 of N); the non-zero renderers store the colour, alpha
// byte included, and lerp partial pixels by n of N.
#pragma once

#include <cstdint>

#include "graphics/color.h"
#include "graphics/rasedgeflag.h"
#include "graphics/vec.h"

// A render's state, kept by the caller. It starts as zero-filled storage (for
// example a value-initialised object) and has no constructor or destructor;
// LRasArrayFree gives back what it has allocated.
struct LRasArrayContext {
  static constexpr int kMaxSize = 4096;     // largest clip coordinate
  static constexpr int kCellColumns = kMaxSize + 5;
  static constexpr int kCellWords = 9;      // the widest cell: non-zero, 32 samples
  static constexpr int kMaxBlocks = 1024;
  static constexpr int kBlockEdges = 8192;  // 0x30000 bytes of edges per block

  // Coverage cells of the row being rendered; all zero between renders.
  alignas(64) std::uint32_t m_cells[kCellColumns * kCellWords];
  std::int32_t m_blockCount;
  std::int32_t m_curBlock;
  LEdge* m_blocks[kMaxBlocks];
  LEdge* m_nextEdge;
  LEdge* m_blockEnd;
  LEdge* m_rowEdges[kMaxSize];
  LEdge* m_activeEdges;
  std::int32_t m_vertexCap;
  LVec2f* m_vertices;
  std::uint8_t* m_outcodes;  // m_vertexCap + 2 bytes
  // The largest clip y2 of the adds since the pool was last emptied; 0 when
  // there were none. m_left and m_right, the smallest x1 and the largest x2
  // of those adds, keep the plot step and the walk inside the columns the
  // caller's pixel memory covers.
  std::int32_t m_bottom;
  std::int32_t m_left;
  std::int32_t m_right;
};

// Adds one closed polygon of `count` vertices, optionally transformed, clipped
// to x1 <= x < x2, y1 <= y < y2. A null array or fewer than three vertices
// add nothing. The clip must satisfy 0 <= x1 < x2 <= 4096 and likewise for y,
// and `count` must be below 2^28: otherwise the process ends through
// FatalError, as it does when one render would need more than 1,024 edge
// blocks. A polygon whose memory cannot be had is left out whole.
// The even-odd and non-zero add functions of one sample count are the same.
using LRasArrayAddFn = void (*)(LRasArrayContext* ctx, int x1, int y1, int x2, int y2,
                                const LVec2f* vertices, int count, const LAffine* transform);
// Fills everything added since the last render in one colour into the pixel
// memory, whose pixel (x, y) lies y * stride + 4x bytes from `pixels`, then
// empties the pool. Render with the sample count the polygons were added with.
using LRasArrayRenderFn = void (*)(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour);

void LRasAddVertexArrayEO4(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices,
                           int count, const LAffine* transform);
void LRasAddVertexArrayEO8(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices,
                           int count, const LAffine* transform);
void LRasAddVertexArrayEO16(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices,
                            int count, const LAffine* transform);
void LRasAddVertexArrayEO32(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices,
                            int count, const LAffine* transform);
void LRasAddVertexArrayNZ4(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices,
                           int count, const LAffine* transform);
void LRasAddVertexArrayNZ8(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices,
                           int count, const LAffine* transform);
void LRasAddVertexArrayNZ16(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices,
                            int count, const LAffine* transform);
void LRasAddVertexArrayNZ32(LRasArrayContext* ctx, int x1, int y1, int x2, int y2, const LVec2f* vertices,
                            int count, const LAffine* transform);

// The 16- and 32-sample renderers need LInit to have run.
void LRasRenderArrayEO4(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour);
void LRasRenderArrayEO8(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour);
void LRasRenderArrayEO16(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour);
void LRasRenderArrayEO32(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour);
void LRasRenderArrayNZ4(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour);
void LRasRenderArrayNZ8(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour);
void LRasRenderArrayNZ16(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour);
void LRasRenderArrayNZ32(LRasArrayContext* ctx, LArgb* pixels, int stride, LArgb colour);

// The sixteen entry points in the order of LRasEdgeFlag's mode word: even-odd
// before non-zero, and within a rule 4, 8, 16 and 32 samples.
struct LRasArrayFuncs {
  LRasArrayAddFn add[8];
  LRasArrayRenderFn render[8];
};
extern const LRasArrayFuncs g_rasArrayFuncs;

// Grows the vertex and outcode buffers to hold n vertices; false when the
// memory cannot be had (the buffers are then gone).
bool LRasArrayReserve(LRasArrayContext* ctx, int n);
// The next free edge of the pool, allocating a block when the pool needs one;
// null when the block's memory cannot be had.
LEdge* LRasArrayNewEdge(LRasArrayContext* ctx);
// Empties the pool and keeps its blocks.
void LRasArrayReset(LRasArrayContext* ctx);
// Gives back the blocks and vertex buffers; the context is empty storage again.
void LRasArrayFree(LRasArrayContext* ctx);
