/*
 * Collects polygons as edges in a pool of fixed-size blocks and fills them as one shape, choosing
 * the add and render routines from a table by mode. An add sizes the vertex scratch, reads the
 * clip and hands both to the lras core, which draws edges from NewEdge through the Edges adapter.
 * Render runs the mode's plot and painter over the pool, then rewinds it. SetMode rewinds it too,
 * so the mode has to be set before the first polygon of a shape.
 */
#include "graphics/rasedgeflag.h"

#include <cstddef>
#include <limits>

#include "graphics/memory.h"
#include "graphics/rasedgeflag_edges.h"
#include "graphics/render_buffer.h"

namespace {
// The sample-count codes a mode word may have; 0 and 5 draw nothing.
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
  // If this allocation fails the object is still usable: m_blockCount stays 0 and NewEdge tries
  // block 0 again on the first edge.
  m_blocks[0].reset(static_cast<LEdge*>(MemAlloc(sizeof(LEdge) * kBlockEdges)));
  if (m_blocks[0] != nullptr) m_blockCount = 1;
  ResetEdges();
}

LRasEdgeFlag::LRasEdgeFlag(LRenderBuffer* buffer) : LRasEdgeFlag() { Attach(buffer); }

LRasEdgeFlag::~LRasEdgeFlag() { FreeBuffers(); }

void LRasEdgeFlag::Attach(LRenderBuffer* buffer) { m_buffer = buffer; }

void LRasEdgeFlag::SetMode(unsigned mode) {
  if ((mode & kSamplesMask) <= kLastSamplesCode && (mode & kRuleMask) <= kModeNonZero) m_mode = mode;
  ResetEdges();
}

// Rows must stay in ModeIndex order. Mode 0x13 gives 4 + (3 - 1) = 6, the non-zero routines for 16
// samples.
const LRasEdgeFlag::ModeRoutines LRasEdgeFlag::kModeRoutines[kModeCount] = {
    {&LRasEdgeFlag::AddPolygonEO4, &LRasEdgeFlag::RenderEO4},   {&LRasEdgeFlag::AddPolygonEO8, &LRasEdgeFlag::RenderEO8},
    {&LRasEdgeFlag::AddPolygonEO16, &LRasEdgeFlag::RenderEO16}, {&LRasEdgeFlag::AddPolygonEO32, &LRasEdgeFlag::RenderEO32},
    {&LRasEdgeFlag::AddPolygonNZ4, &LRasEdgeFlag::RenderNZ4},   {&LRasEdgeFlag::AddPolygonNZ8, &LRasEdgeFlag::RenderNZ8},
    {&LRasEdgeFlag::AddPolygonNZ16, &LRasEdgeFlag::RenderNZ16}, {&LRasEdgeFlag::AddPolygonNZ32, &LRasEdgeFlag::RenderNZ32},
};

void LRasEdgeFlag::AddPolygon(const LVec2f* vertices, int n, const LAffine* transform) {
  if (m_buffer == nullptr) return;
  const int mode = ModeIndex(m_mode);
  if (mode < 0) {
    AddPolygonNone(vertices, n, transform);
  } else {
    (this->*kModeRoutines[mode].add)(vertices, n, transform);
  }
}

void LRasEdgeFlag::Render(LArgb colour) {
  if (m_buffer != nullptr) {
    const int mode = ModeIndex(m_mode);
    if (mode < 0) {
      RenderNone(colour);
    } else {
      (this->*kModeRoutines[mode].render)(colour);
    }
  }
  // Outside the buffer test, so edges of a shape that was not drawn cannot join the next one.
  ResetEdges();
}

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
  // Must precede the core call: Edges::Vertices hands out a bare pointer with no capacity.
  if (!ReserveVertices(n)) return;
  LRect rt;
  m_buffer->GetClip(rt);
  Edges edges(*this);
  lras::AddPolygon<N>(edges, vertices, n, transform, rt);
}

LEdge* LRasEdgeFlag::NewEdge() {
  // Equal both when the current block is full and when no block exists, as both pointers are then
  // null.
  if (m_nextEdge == m_blockEnd) {
    const int target = m_blockCount == 0 ? 0 : m_curBlock + 1;
    // A block left from an earlier shape is reused as it is; only a target past m_blockCount
    // allocates. On failure no counter or pointer has changed, so a later call retries the same
    // block.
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
  // With no blocks both pointers become null, which sends the next NewEdge down its allocating
  // path.
  m_nextEdge = m_blockCount > 0 ? m_blocks[0].get() : nullptr;
  m_blockEnd = m_blockCount > 0 ? m_nextEdge + kBlockEdges : nullptr;
}

bool LRasEdgeFlag::ReserveVertices(int n) {
  if (n <= m_vertexCap) return true;
  // The scratch keeps nothing between polygons, so the old buffer is freed first instead of being
  // copied. Zeroing the capacity keeps it truthful if a step below fails.
  m_vertices.reset();
  m_vertexCap = 0;
  // Computed in 64 bits so that the product can be compared with size_t where that is only 32 bits
  // wide.
  const std::uint64_t vertexBytes = static_cast<std::uint64_t>(n) * sizeof(LVec2f);
  if (vertexBytes > std::numeric_limits<std::size_t>::max()) return false;
  m_vertices.reset(static_cast<LVec2f*>(MemAlloc(static_cast<std::size_t>(vertexBytes))));
  if (m_vertices == nullptr) return false;
  m_vertexCap = n;
  return true;
}

void LRasEdgeFlag::FreeBuffers() {
  for (int i = 0; i < m_blockCount; ++i) m_blocks[i].reset();
  m_blockCount = 0;
  m_vertices.reset();
  m_vertexCap = 0;
  // Has to follow the zeroing of m_blockCount; otherwise m_nextEdge would point into a freed
  // block.
  ResetEdges();
}
