#include "graphics/rasedgeflag.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "graphics/memory.h"
#include "graphics/render_buffer.h"

namespace {
constexpr int kFixShift = 18;  // x is 14.18 fixed point
constexpr double kFixOne = 262144.0;

// Sub-scanline numbers are held to this range so that coordinates far outside
// any buffer (or not numbers at all) still convert without overflow; the
// clip bounds lie well inside it.
constexpr int kSubLimit = 1 << 30;

// The first sub-scanline whose sample line lies at or below y: a vertex exactly
// on a sample line gives that line to the edge running below it.
template <int N>
int SubScanline(double y) {
  const double t = (y + 0.5 / N - 0.0000001) * N;
  if (!(t > -kSubLimit)) return -kSubLimit;  // NaN lands here too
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

constexpr unsigned kRuleMask = 0xF0;
constexpr unsigned kSamplesMask = 0x0F;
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
  if ((cp & cq & 4) != 0 || (cp & cq & 8) != 0) return true;  // wholly above or below
  const int kp = SubScanline<N>(p.y);
  const int kq = SubScanline<N>(q.y);
  if (kp == kq) return true;  // crosses no sample line

  const int first = kp < kq ? kp : kq;
  const int end = kp < kq ? kq : kp;
  const std::int32_t winding = kp < kq ? -1 : 1;
  const int top = rt.y1 * N;
  const int bottom = rt.y2 * N;
  const std::int32_t left = rt.x1 * (1 << kFixShift);
  const std::int32_t right = rt.x2 * (1 << kFixShift);
  const float slope = (q.x - p.x) / (q.y - p.y);

  // One piece over the sub-scanlines [s, e), held to the clip's rows.
  const auto piece = [&](int s, int e, bool sloped, std::int32_t x) {
    if (s < top) s = top;
    if (e > bottom) e = bottom;
    if (s >= e) return true;
    LEdge* edge = NewEdge();
    if (edge == nullptr) return false;
    std::int32_t dx = 0;
    if (sloped) {
      // s is inside the clip's rows, so its sample line is exact in a float.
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

  // The edge crosses a side of the clip: the parts beyond it run along that
  // side as vertical edges. The cuts are held inside the edge's span and in
  // order, so the pieces cover each sub-scanline of the edge exactly once
  // even where rounding puts a crossing slightly off.
  const bool crossesLeft = ((sideP | sideQ) & 1u) != 0;
  const bool crossesRight = ((sideP | sideQ) & 2u) != 0;
  // The sub-scanline where the edge reaches a side; a slope that underflowed
  // to zero makes the edge as good as vertical there.
  const auto cut = [&](int side) {
    return slope != 0 ? SubScanline<N>(p.y + (side - static_cast<double>(p.x)) / slope) : first;
  };
  const int cutLeft = crossesLeft ? cut(rt.x1) : 0;
  const int cutRight = crossesRight ? cut(rt.x2) : 0;
  if (slope > 0) {
    // Going down, x grows: left part, inside part, right part.
    const int a = crossesLeft ? Clamp(cutLeft, first, end) : first;
    const int b = crossesRight ? Clamp(cutRight, a, end) : end;
    return piece(first, a, false, left) && piece(a, b, true, 0) && piece(b, end, false, right);
  }
  const int a = crossesRight ? Clamp(cutRight, first, end) : first;
  const int b = crossesLeft ? Clamp(cutLeft, a, end) : end;
  return piece(first, a, false, right) && piece(a, b, true, 0) && piece(b, end, false, left);
}

LEdge* LRasEdgeFlag::NewEdge() {
  if (m_nextEdge == m_blockEnd) {
    const int target = m_blockCount == 0 ? 0 : m_curBlock + 1;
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

void LRasEdgeFlag::RewindPool(const PoolMark& mark) {
  m_curBlock = mark.block;
  m_nextEdge = mark.next;
  m_blockEnd = mark.end;
}

bool LRasEdgeFlag::ReserveVertices(int n) {
  if (n <= m_vertexCap) return true;
  m_vertices.reset();
  m_outcodes.reset();
  m_vertexCap = 0;
  const std::uint64_t vertexBytes = static_cast<std::uint64_t>(n) * sizeof(LVec2f);
  const std::uint64_t codeBytes = static_cast<std::uint64_t>(n) + 4;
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
  ResetEdges();
}
