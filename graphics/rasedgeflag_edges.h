// LRasEdgeFlag's edge store as the rasterizer's core sees it (the blocks the
// object owns, its vertex scratch, row lists and cells), and the core's render
// steps over the object's buffer. Only the object's own sources include this.
#pragma once

#include <cstdint>

#include "graphics/ras_core_edges.h"
#include "graphics/ras_core_render.h"
#include "graphics/rasedgeflag.h"
#include "graphics/render_buffer.h"

class LRasEdgeFlag::Edges {
 public:
  explicit Edges(LRasEdgeFlag& ras) : m_ras(ras) {}

  LEdge* NewEdge() { return m_ras.NewEdge(); }
  lras::PoolMark Mark() const { return {m_ras.m_curBlock, m_ras.m_nextEdge, m_ras.m_blockEnd}; }
  void Rewind(const lras::PoolMark& mark) {
    m_ras.m_curBlock = mark.block;
    m_ras.m_nextEdge = mark.next;
    m_ras.m_blockEnd = mark.end;
  }
  LVec2f* Vertices() { return m_ras.m_vertices.get(); }
  template <class Visit>
  void ForEachEdge(Visit visit) {
    for (int b = 0; b < m_ras.m_blockCount && b <= m_ras.m_curBlock; ++b) {
      LEdge* e = m_ras.m_blocks[b].get();
      LEdge* const end = b == m_ras.m_curBlock ? m_ras.m_nextEdge : e + kBlockEdges;
      for (; e != end; ++e) visit(e);
    }
  }
  LEdge** RowEdges() { return m_ras.m_rowEdges; }
  std::uint32_t* Cells() { return m_ras.m_cells; }

 private:
  LRasEdgeFlag& m_ras;
};

template <int N, bool NonZero, class Painter>
void LRasEdgeFlag::RenderPool(PlotFn plot, const Painter& painter) {
  LRect rt;
  m_buffer->GetClip(rt);
  m_markMin = rt.x1;
  m_markMax = rt.x2;
  Edges edges(*this);
  LEdge* activeEdges = nullptr;
  lras::Render<N, NonZero>(
      edges, rt.y2, rt.x2, activeEdges, [this](int r) { return m_buffer->Row(r); },
      [this, plot](LEdge*& active, int r, int& minx, int& maxx) { (this->*plot)(active, r, minx, maxx); }, painter);
}
