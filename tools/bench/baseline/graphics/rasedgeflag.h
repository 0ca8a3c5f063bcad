// Anti-aliased polygon filling by the scanline edge-flag method.
//
// Every pixel row is split into N sub-scanlines (N = 4, 8, 16 or 32) with one
// sample per pixel on each. Polygons are added as closed vertex lists, clipped
// to the buffer's clip rectangle and stored as sub-scanline edges; Render then
// fills everything added since the last render in one colour, as one shape,
// under the even-odd or the non-zero rule.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/color.h"
#include "graphics/rect.h"
#include "graphics/render_buffer.h"
#include "graphics/vec.h"

// One edge of the pool, covering the sub-scanlines y0 <= k < y1 (numbered from
// the top of the picture: pixel row r holds r * N to r * N + N - 1).
struct LEdge {
  std::int32_t y0;
  std::int32_t y1;
  std::int32_t x;        // 14.18 fixed point, on the sample line of sub-scanline y0
  std::int32_t dx;       // 14.18 fixed point, per further sub-scanline
  std::int32_t winding;  // +1 running up the picture, -1 running down; read by the non-zero rule
  LEdge* next;           // row list or active list while rendering
};

// (x, y) maps to (m0 x + m2 y + m4, m1 x + m3 y + m5).
struct LAffine {
  float m0;
  float m1;
  float m2;
  float m3;
  float m4;
  float m5;
};

// The object carries its coverage cells and row lists itself (about 190 KB),
// so that rendering never allocates; edges come from blocks that are kept
// and reused once allocated.
class LRasEdgeFlag {
 public:
  // Mode word: bits 0-3 the sample-count code, bit 4 the non-zero rule.
  static constexpr unsigned kModeSamples4 = 0x01;
  static constexpr unsigned kModeSamples8 = 0x02;
  static constexpr unsigned kModeSamples16 = 0x03;
  static constexpr unsigned kModeSamples32 = 0x04;
  static constexpr unsigned kModeNonZero = 0x10;

  // Every column of the widest buffer, one past it for samples just right of
  // the last column, and the span walk's stop cell three past the last mark.
  static constexpr int kCellColumns = LRenderBuffer::kMaxSize + 5;
  static constexpr int kBlockEdges = 8192;   // edges per pool block
  static constexpr int kMaxBlocks = 1024;    // so at most 8,388,608 edges per render

  LRasEdgeFlag();
  explicit LRasEdgeFlag(LRenderBuffer* buffer);
  ~LRasEdgeFlag();
  LRasEdgeFlag(const LRasEdgeFlag&) = delete;
  LRasEdgeFlag& operator=(const LRasEdgeFlag&) = delete;

  // Binds the buffer; the pool, the mode and the cells stay as they are. The
  // buffer and its clip must not change between the first AddPolygon and the
  // Render that draws it.
  void Attach(LRenderBuffer* buffer);
  // Takes `mode` when bits 0-3 are at most 5 and bits 4-7 are 0 or 1, otherwise
  // keeps the old one. Either way the polygons added so far are discarded.
  void SetMode(unsigned mode);
  // Adds one closed polygon of n vertices, optionally transformed. Nothing is
  // added without a buffer, for a null array or for fewer than three vertices.
  void AddPolygon(const LVec2f* vertices, int n, const LAffine* transform);
  // Adds the polygon that an LEllipse, LRingSector or LStroker currently holds.
  template <class Shape>
  void AddShape(Shape& shape, const LAffine* transform) {
    int num_verts = 0;
    const LVec2f* vertices = shape.GetVertices(num_verts);
    AddPolygon(vertices, num_verts, transform);
  }
  // Fills everything added since the last render (or mode change) in one
  // colour, then empties the pool. Without a buffer it only empties the pool.
  void Render(LArgb colour);

 private:
  struct MemFreeDeleter {
    void operator()(void* pointer) const;
  };
  template <class T>
  using MemPtr = std::unique_ptr<T, MemFreeDeleter>;

  // Where the next edge comes from; saved and restored to drop a polygon whole.
  struct PoolMark {
    int block;
    LEdge* next;
    LEdge* end;
  };

  // Cells are 32-bit words; the widest kind (non-zero, 32 samples) takes nine
  // words per column: a flag word and eight words of four winding counters.
  static constexpr int kCellWordsMax = 9;

  void AddPolygonEO4(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonEO8(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonEO16(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonEO32(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonNZ4(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonNZ8(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonNZ16(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonNZ32(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonNone(const LVec2f* vertices, int n, const LAffine* transform);
  template <int N>
  void AddPolygonN(const LVec2f* vertices, int n, const LAffine* transform);
  template <int N>
  bool AddEdge(const LVec2f& p, const LVec2f& q, std::uint8_t cp, std::uint8_t cq, const LRect& rt);

  void RenderEO4(LArgb colour);
  void RenderEO8(LArgb colour);
  void RenderEO16(LArgb colour);
  void RenderEO32(LArgb colour);
  void RenderNZ4(LArgb colour);
  void RenderNZ8(LArgb colour);
  void RenderNZ16(LArgb colour);
  void RenderNZ32(LArgb colour);
  void RenderNone(LArgb colour);

  void PlotEO4(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx);
  void PlotEO8(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx);
  void PlotEO16(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx);
  void PlotEO32(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx);
  void PlotNZ4(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx);
  void PlotNZ8(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx);
  void PlotNZ16(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx);
  void PlotNZ32(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx);

  // The render steps every mode shares: sort the pool into rows, then for each
  // row plot its samples and walk its cells. Defined in rasedgeflag_sweep.h.
  using PlotFn = void (LRasEdgeFlag::*)(LEdge*&, int, int&, int&);
  template <int N, class Walk>
  void Sweep(PlotFn plot, Walk walk);
  template <int N, class Mark>
  void PlotRow(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx, Mark mark);
  template <int N, class Painter>
  void RenderEvenOdd(PlotFn plot, const Painter& painter);
  template <int N, class Painter>
  void RenderNonZero(PlotFn plot, const Painter& painter);

  // Returns the next free edge, or null when the pool cannot grow.
  LEdge* NewEdge();
  void ResetEdges();
  // Grows the vertex and outcode buffers to n vertices; false when they cannot be had.
  bool ReserveVertices(int n);
  void FreeBuffers();
  PoolMark MarkPool() const { return PoolMark{m_curBlock, m_nextEdge, m_blockEnd}; }
  void RewindPool(const PoolMark& mark);

  LRenderBuffer* m_buffer;
  unsigned m_mode;
  // Column range the plot step may mark, from the clip at render time.
  int m_markMin;
  int m_markMax;
  alignas(64) std::uint32_t m_cells[kCellColumns * kCellWordsMax];
  LEdge* m_rowEdges[LRenderBuffer::kMaxSize];

  int m_blockCount;
  int m_curBlock;
  MemPtr<LEdge> m_blocks[kMaxBlocks];
  LEdge* m_nextEdge;
  LEdge* m_blockEnd;

  int m_vertexCap;
  MemPtr<LVec2f> m_vertices;
  MemPtr<std::uint8_t> m_outcodes;
};
