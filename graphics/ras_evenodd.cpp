// Even-odd rendering: a sample is covered when an odd number of edges cross
// its sub-scanline to its left.
#include "graphics/rasedgeflag_edges.h"

// The plot, the template argument N and the painter have to agree on the sample count in each
// mode; nothing in the signatures of the Plot methods ties them together.
void LRasEdgeFlag::PlotEO4(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  // m_cells is declared as 32-bit words. The 4 and 8 sample plots mark it through a byte view, the
  // 16 and 32 sample plots as whole words.
  auto* cells = reinterpret_cast<std::uint8_t*>(m_cells);
  lras::PlotRow<4>(m_rowEdges, activeEdges, r, m_markMin, m_markMax, s_minx, s_maxx, lras::EvenOddMark<std::uint8_t>{cells});
}

void LRasEdgeFlag::PlotEO8(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  auto* cells = reinterpret_cast<std::uint8_t*>(m_cells);
  lras::PlotRow<8>(m_rowEdges, activeEdges, r, m_markMin, m_markMax, s_minx, s_maxx, lras::EvenOddMark<std::uint8_t>{cells});
}

void LRasEdgeFlag::PlotEO16(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  lras::PlotRow<16>(m_rowEdges, activeEdges, r, m_markMin, m_markMax, s_minx, s_maxx, lras::EvenOddMark<std::uint32_t>{m_cells});
}

void LRasEdgeFlag::PlotEO32(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  lras::PlotRow<32>(m_rowEdges, activeEdges, r, m_markMin, m_markMax, s_minx, s_maxx, lras::EvenOddMark<std::uint32_t>{m_cells});
}

// Four and thirty-two samples store the colour whatever its alpha.
void LRasEdgeFlag::RenderEO4(LArgb colour) {
  // The painter's argument is the base-2 logarithm of the sample count: 2 for 4, 3 for 8, 4 for
  // 16, 5 for 32. The false selects the even-odd rule in RenderPool.
  RenderPool<4, false>(&LRasEdgeFlag::PlotEO4, lras::StoreLerpPainter<2>(colour));
}

void LRasEdgeFlag::RenderEO8(LArgb colour) {
  if ((colour >> 24) == 255) {
    RenderPool<8, false>(&LRasEdgeFlag::PlotEO8, lras::StoreLerpPainter<3>(colour));
  } else {
    RenderPool<8, false>(&LRasEdgeFlag::PlotEO8, lras::BlendLerpPainter<3>(colour));
  }
}

void LRasEdgeFlag::RenderEO16(LArgb colour) {
  if ((colour >> 24) == 255) {
    RenderPool<16, false>(&LRasEdgeFlag::PlotEO16, lras::StoreLerpPainter<4>(colour));
  } else {
    // RenderNZ16 uses BlendLerpPainter<4> for its translucent case, so the two rules do not share
    // a painter here.
    RenderPool<16, false>(&LRasEdgeFlag::PlotEO16, lras::BlendCoverPainter(colour));
  }
}

void LRasEdgeFlag::RenderEO32(LArgb colour) {
  RenderPool<32, false>(&LRasEdgeFlag::PlotEO32, lras::StoreLerpPainter<5>(colour));
}
