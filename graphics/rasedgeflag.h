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
  static constexpr unsigned kSamplesMask = 0x0F;
  static constexpr unsigned kRuleMask = 0xF0;
  // A mode's place among the eight that draw, in the order of the mode word:
  // even-odd before non-zero, and within a rule the sample-count codes 1 to 4
  // (4, 8, 16, 32 samples); -1 for a mode with no sample count. The object's
  // routines and the free functions' table (ras_array.h) follow it.
  static constexpr int kModeCount = 8;
  static constexpr int ModeIndex(unsigned mode) {
    const unsigned code = mode & kSamplesMask;
    if (code < kModeSamples4 || code > kModeSamples32) return -1;
    return ((mode & kRuleMask) != 0 ? kModeCount / 2 : 0) + static_cast<int>(code - kModeSamples4);
  }

  // The rasterizer's sizes, which the free functions' context (ras_array.h)
  // takes from here. Cells: every column of the widest buffer, one past it for
  // samples just right of the last column, and the columns the span walk's
  // stop mark takes past the last mark; cells are 32-bit words, as many per
  // column as the widest kind of cell has (non-zero, 32 samples: a flag word
  // and eight words of four winding counters). The rasterizer's core ties both
  // to what its marks and walks reach (ras_core_render.h).
  static constexpr int kCellColumns = LRenderBuffer::kMaxSize + 5;
  static constexpr int kCellWords = 9;
  static constexpr int kBlockEdges = 8192;   // edges per pool block
  static constexpr int kMaxBlocks = 1024;    // so at most 8,388,608 edges per render
  // Edges whose ends all lie within this distance of the origin (on both
  // axes) are converted in single precision, which places their first sample
  // line in the clip within 1/128 pixel there; the others from products of
  // their ends in double precision, so that a vertex of any magnitude is drawn
  // where it lies. Down an edge, x then moves by its step rounded to 14.18
  // fixed point, up to 2^-19 pixel off per sample line.
  static constexpr float kNearLimit = 16384.0f;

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
  // Vertices may lie at any distance: an infinite coordinate counts as the
  // largest float, and a vertex that is not a number is left out.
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

  // The object's edge store as the rasterizer's core sees it (ras_core_edges.h);
  // defined in rasedgeflag_edges.h.
  class Edges;

  void AddPolygonEO4(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonEO8(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonEO16(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonEO32(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonNZ4(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonNZ8(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonNZ16(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonNZ32(const LVec2f* vertices, int n, const LAffine* transform);
  void AddPolygonNone(const LVec2f* vertices, int n, const LAffine* transform);
  // The add and render routines of the modes, in the order of ModeIndex.
  struct ModeRoutines {
    void (LRasEdgeFlag::*add)(const LVec2f*, int, const LAffine*);
    void (LRasEdgeFlag::*render)(LArgb);
  };
  static const ModeRoutines kModeRoutines[kModeCount];
  template <int N>
  void AddPolygonN(const LVec2f* vertices, int n, const LAffine* transform);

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

  // The render steps of the core (ras_core_render.h) over the buffer's clip,
  // with the mode's rule, plot step and colour rule; in rasedgeflag_edges.h.
  using PlotFn = void (LRasEdgeFlag::*)(LEdge*&, int, int&, int&);
  template <int N, bool NonZero, class Painter>
  void RenderPool(PlotFn plot, const Painter& painter);

  // Returns the next free edge, or null when the pool cannot grow.
  LEdge* NewEdge();
  void ResetEdges();
  // Grows the vertex buffer to n vertices; false when it cannot be had.
  bool ReserveVertices(int n);
  void FreeBuffers();

  LRenderBuffer* m_buffer;
  unsigned m_mode;
  // Column range the plot step may mark, from the clip at render time.
  int m_markMin;
  int m_markMax;
  alignas(64) std::uint32_t m_cells[kCellColumns * kCellWords];
  LEdge* m_rowEdges[LRenderBuffer::kMaxSize];

  int m_blockCount;
  int m_curBlock;
  MemPtr<LEdge> m_blocks[kMaxBlocks];
  LEdge* m_nextEdge;
  LEdge* m_blockEnd;

  int m_vertexCap;
  MemPtr<LVec2f> m_vertices;
};
