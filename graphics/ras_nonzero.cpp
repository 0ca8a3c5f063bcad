// Non-zero rendering: a sample is covered when the windings of the edges that
// cross its sub-scanline to its left do not sum to zero (modulo 128).
#include "graphics/rasedgeflag_edges.h"

void LRasEdgeFlag::PlotNZ4(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  lras::PlotRow<4>(m_rowEdges, activeEdges, r, m_markMin, m_markMax, s_minx, s_maxx, lras::NonZeroMark<4>{m_cells, 0});
}

void LRasEdgeFlag::PlotNZ8(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  lras::PlotRow<8>(m_rowEdges, activeEdges, r, m_markMin, m_markMax, s_minx, s_maxx, lras::NonZeroMark<8>{m_cells, 0});
}

void LRasEdgeFlag::PlotNZ16(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  lras::PlotRow<16>(m_rowEdges, activeEdges, r, m_markMin, m_markMax, s_minx, s_maxx, lras::NonZeroMark<16>{m_cells, 0});
}

void LRasEdgeFlag::PlotNZ32(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  lras::PlotRow<32>(m_rowEdges, activeEdges, r, m_markMin, m_markMax, s_minx, s_maxx, lras::NonZeroMark<32>{m_cells, 0});
}

// Only sixteen samples take the colour's alpha into account.
void LRasEdgeFlag::RenderNZ4(LArgb colour) {
  RenderPool<4, true>(&LRasEdgeFlag::PlotNZ4, lras::StoreLerpPainter<2>(colour));
}

void LRasEdgeFlag::RenderNZ8(LArgb colour) {
  RenderPool<8, true>(&LRasEdgeFlag::PlotNZ8, lras::StoreLerpPainter<3>(colour));
}

void LRasEdgeFlag::RenderNZ16(LArgb colour) {
  if ((colour >> 24) == 255) {
    RenderPool<16, true>(&LRasEdgeFlag::PlotNZ16, lras::StoreLerpPainter<4>(colour));
  } else {
    RenderPool<16, true>(&LRasEdgeFlag::PlotNZ16, lras::BlendLerpPainter<4>(colour));
  }
}

void LRasEdgeFlag::RenderNZ32(LArgb colour) {
  RenderPool<32, true>(&LRasEdgeFlag::PlotNZ32, lras::StoreLerpPainter<5>(colour));
}
