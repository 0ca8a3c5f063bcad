/*
 * Collects polygons as clipped sub-scanline edges and hands them to the render routine that the
 * mode word selects. AddPolygon picks a sample count, AddPolygonN transforms and classifies the
 * vertices against the buffer's current clip, and AddEdge converts each side into records drawn
 * from a block pool. Render consumes the pool and then rewinds it, so blocks are reused from one
 * picture to the next. The mode has to be set before the polygons are added, because SetMode
 * discards the pool and edge positions are counted in sub-scanlines of the chosen sample count.
 */
#include "graphics/rasedgeflag.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "graphics/memory.h"
#include "graphics/ras_edge_convert.h"
#include "graphics/render_buffer.h"

namespace {
using lras::IsNaN;
using lras::Outcode;

constexpr unsigned kRuleMask = 0xF0;
constexpr unsigned kSamplesMask = 0x0F;
// Codes 0 and 5 pass SetMode but have no case in the switches below, so they add and draw nothing.
constexpr unsigned kLastSamplesCode = 5;
}  // namespace

void LRasEdgeFlag::MemFreeDeleter::operator()(void* pointer) const { MemFree(pointer); }

LRasEdgeFlag::LRasEdgeFlag()
    : m_buffer(nullptr),
      m_mode(kModeSamples8),
      m_markMin(0),
      m_markMax(0),
      m_cells(),
      m_rowEdges(),
      m_blockCount(0),
      m_curBlock(0),
      m_nextEdge(nullptr),
      m_blockEnd(nullptr),
      m_vertexCap(0) {
  m_blocks[0].reset(static_cast<LEdge*>(MemAlloc(sizeof(LEdge) * kBlockEdges)));
  // If this first allocation fails the count stays 0, and NewEdge tries again when the first edge
  // is needed.
  if (m_blocks[0] != nullptr) m_blockCount = 1;
  ResetEdges();
}

LRasEdgeFlag::LRasEdgeFlag(LRenderBuffer* buffer) : LRasEdgeFlag() { Attach(buffer); }

LRasEdgeFlag::~LRasEdgeFlag() { FreeBuffers(); }

void LRasEdgeFlag::Attach(LRenderBuffer* buffer) { m_buffer = buffer; }

void LRasEdgeFlag::SetMode(unsigned mode) {
  // For example, 0x13 is accepted as non-zero with 16 samples, while 0x23 is refused because its
  // rule bits, 0x20, exceed 0x10.
  if ((mode & kSamplesMask) <= kLastSamplesCode && (mode & kRuleMask) <= kModeNonZero) m_mode = mode;
  ResetEdges();
}

void LRasEdgeFlag::AddPolygon(const LVec2f* vertices, int n, const LAffine* transform) {
  if (m_buffer == nullptr) return;
  const bool nonZero = (m_mode & kRuleMask) != 0;
  switch (m_mode & kSamplesMask) {
    case kModeSamples4:
      nonZero ? AddPolygonNZ4(vertices, n, transform) : AddPolygonEO4(vertices, n, transform);
      break;
    case kModeSamples8:
      nonZero ? AddPolygonNZ8(vertices, n, transform) : AddPolygonEO8(vertices, n, transform);
      break;
    case kModeSamples16:
      nonZero ? AddPolygonNZ16(vertices, n, transform) : AddPolygonEO16(vertices, n, transform);
      break;
    case kModeSamples32:
      nonZero ? AddPolygonNZ32(vertices, n, transform) : AddPolygonEO32(vertices, n, transform);
      break;
    default:
      AddPolygonNone(vertices, n, transform);
      break;
  }
}

void LRasEdgeFlag::Render(LArgb colour) {
  if (m_buffer != nullptr) {
    const bool nonZero = (m_mode & kRuleMask) != 0;
    switch (m_mode & kSamplesMask) {
      case kModeSamples4:
        nonZero ? RenderNZ4(colour) : RenderEO4(colour);
        break;
      case kModeSamples8:
        nonZero ? RenderNZ8(colour) : RenderEO8(colour);
        break;
      case kModeSamples16:
        nonZero ? RenderNZ16(colour) : RenderEO16(colour);
        break;
      case kModeSamples32:
        nonZero ? RenderNZ32(colour) : RenderEO32(colour);
        break;
      default:
        RenderNone(colour);
        break;
    }
  }
  ResetEdges();
}

// The EO and NZ variants are alike because each edge record carries its winding anyway; the fill
// rule matters only when rendering.
void LRasEdgeFlag::AddPolygonEO4(const LVec2f* v, int n, const LAffine* m) { AddPolygonN<4>(v, n, m); }
void LRasEdgeFlag::AddPolygonEO8(const LVec2f* v, int n, const LAffine* m) { AddPolygonN<8>(v, n, m); }
void LRasEdgeFlag::AddPolygonEO16(const LVec2f* v, int n, const LAffine* m) { AddPolygonN<16>(v, n, m); }
void LRasEdgeFlag::AddPolygonEO32(const LVec2f* v, int n, const LAffine* m) { AddPolygonN<32>(v, n, m); }
void LRasEdgeFlag::AddPolygonNZ4(const LVec2f* v, int n, const LAffine* m) { AddPolygonN<4>(v, n, m); }
void LRasEdgeFlag::AddPolygonNZ8(const LVec2f* v, int n, const LAffine* m) { AddPolygonN<8>(v, n, m); }
void LRasEdgeFlag::AddPolygonNZ16(const LVec2f* v, int n, const LAffine* m) { AddPolygonN<16>(v, n, m); }
void LRasEdgeFlag::AddPolygonNZ32(const LVec2f* v, int n, const LAffine* m) { AddPolygonN<32>(v, n, m); }
void LRasEdgeFlag::AddPolygonNone(const LVec2f*, int, const LAffine*) {}
void LRasEdgeFlag::RenderNone(LArgb) {}

template <int N>
void LRasEdgeFlag::AddPolygonN(const LVec2f* vertices, int n, const LAffine* transform) {
  if (vertices == nullptr || n < 3) return;
  // Needed even without a transform: the outcodes are always written, and dropping NaN vertices
  // uses the vertex buffer.
  if (!ReserveVertices(n)) return;

  LRect rt;
  m_buffer->GetClip(rt);

  const LVec2f* p = vertices;
  if (transform != nullptr) {
    const LAffine m = *transform;
    LVec2f* out = m_vertices.get();
    for (int i = 0; i < n; ++i) {
      const float x = vertices[i].x;
      const float y = vertices[i].y;
      out[i] = LVec2f(m.m0 * x + m.m2 * y + m.m4, m.m1 * x + m.m3 * y + m.m5);
    }
    p = out;
  }

  // A vertex that is not a number has no place in the picture (it would land
  // on some clip side and smear the fill from there): the polygon closes over
  // the vertices that remain.
  int kept = 0;
  while (kept < n && !IsNaN(p[kept])) ++kept;
  if (kept < n) {
    LVec2f* out = m_vertices.get();
    for (int i = 0; i < kept; ++i) out[i] = p[i];
    // Compacts without touching the caller's array. kept never passes i, so this also works in
    // place on transformed vertices. With n = 5 and a NaN at index 2, vertices 3 and 4 move to 2
    // and 3, and n becomes 4.
    for (int i = kept + 1; i < n; ++i) {
      if (!IsNaN(p[i])) out[kept++] = p[i];
    }
    p = out;
    n = kept;
    if (n < 3) return;
  }

  std::uint8_t* codes = m_outcodes.get();
  for (int i = 0; i < n; ++i) codes[i] = Outcode(p[i], rt);

  // A polygon goes in whole or not at all: a pool that runs out part way
  // would leave its sub-scanlines unbalanced and smear fill across the rows.
  const PoolMark mark = MarkPool();
  for (int i = 0; i < n; ++i) {
    // The last vertex joins back to the first, which closes the polygon.
    const int j = i + 1 == n ? 0 : i + 1;
    if (!AddEdge<N>(p[i], p[j], codes[i], codes[j], rt)) {
      RewindPool(mark);
      return;
    }
  }
}

template <int N>
bool LRasEdgeFlag::AddEdge(const LVec2f& p, const LVec2f& q, std::uint8_t cp, std::uint8_t cq,
                           const LRect& rt) {
  // One polygon side yields from zero to three records, as it may be split where it crosses the
  // left and right clip sides.
  return lras::ConvertEdge<N>(p, q, cp, cq, rt, [this] { return NewEdge(); });
}

LEdge* LRasEdgeFlag::NewEdge() {
  // Both pointers are null while the pool has no block, so this test covers the empty pool as well
  // as a full block.
  if (m_nextEdge == m_blockEnd) {
    const int target = m_blockCount == 0 ? 0 : m_curBlock + 1;
    // A block kept from an earlier render is reused before a new one is allocated. The position
    // moves only after success, so a failed call leaves the pool as it was.
    if (target >= m_blockCount) {
      if (target >= kMaxBlocks) return nullptr;
      m_blocks[target].reset(static_cast<LEdge*>(MemAlloc(sizeof(LEdge) * kBlockEdges)));
      if (m_blocks[target] == nullptr) return nullptr;
      m_blockCount = target + 1;
    }
    m_curBlock = target;
    m_nextEdge = m_blocks[target].get();
    m_blockEnd = m_nextEdge + kBlockEdges;
  }
  return m_nextEdge++;
}

void LRasEdgeFlag::ResetEdges() {
  m_curBlock = 0;
  m_nextEdge = m_blockCount > 0 ? m_blocks[0].get() : nullptr;
  m_blockEnd = m_blockCount > 0 ? m_nextEdge + kBlockEdges : nullptr;
}

// Blocks allocated since the mark stay counted in m_blockCount, so later edges can reuse them.
void LRasEdgeFlag::RewindPool(const PoolMark& mark) {
  m_curBlock = mark.block;
  m_nextEdge = mark.next;
  m_blockEnd = mark.end;
}

bool LRasEdgeFlag::ReserveVertices(int n) {
  if (n <= m_vertexCap) return true;
  // The old contents are not copied, since each polygon refills the buffers. Clearing the capacity
  // as well makes a later call allocate again if this one fails.
  m_vertices.reset();
  m_outcodes.reset();
  m_vertexCap = 0;
  const std::uint64_t vertexBytes = static_cast<std::uint64_t>(n) * sizeof(LVec2f);
  const std::uint64_t codeBytes = static_cast<std::uint64_t>(n) + 4;
  // The size is computed in 64 bits so that a 32-bit size_t refuses a huge count instead of
  // wrapping to a small allocation.
  if (vertexBytes > std::numeric_limits<std::size_t>::max()) return false;
  m_vertices.reset(static_cast<LVec2f*>(MemAlloc(static_cast<std::size_t>(vertexBytes))));
  m_outcodes.reset(static_cast<std::uint8_t*>(MemAlloc(static_cast<std::size_t>(codeBytes))));
  if (m_vertices == nullptr || m_outcodes == nullptr) {
    m_vertices.reset();
    m_outcodes.reset();
    return false;
  }
  m_vertexCap = n;
  return true;
}

void LRasEdgeFlag::FreeBuffers() {
  for (int i = 0; i < m_blockCount; ++i) m_blocks[i].reset();
  m_blockCount = 0;
  m_vertices.reset();
  m_outcodes.reset();
  m_vertexCap = 0;
  // Runs after the count is zeroed, so the edge pointers become null rather than pointing into
  // freed blocks.
  ResetEdges();
}
