// Non-zero rendering: a sample is covered when the windings of the edges that
// cross its sub-scanline to its left do not sum to zero (modulo 128).
#include "graphics/rasedgeflag_sweep.h"

template <int N, class Painter>
void LRasEdgeFlag::RenderNonZero(PlotFn plot, const Painter& painter) {
  std::uint32_t* const cells = m_cells;
  Sweep<N>(plot, [cells, &painter](LArgb* row, int minx, int maxx, int x2) {
    lras::WalkNonZero<N>(cells, row, minx, maxx, x2, painter);
  });
}

void LRasEdgeFlag::PlotNZ4(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  PlotRow<4>(activeEdges, r, s_minx, s_maxx, lras::NonZeroMark<4>{m_cells, 0});
}

void LRasEdgeFlag::PlotNZ8(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  PlotRow<8>(activeEdges, r, s_minx, s_maxx, lras::NonZeroMark<8>{m_cells, 0});
}

void LRasEdgeFlag::PlotNZ16(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  PlotRow<16>(activeEdges, r, s_minx, s_maxx, lras::NonZeroMark<16>{m_cells, 0});
}

void LRasEdgeFlag::PlotNZ32(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  PlotRow<32>(activeEdges, r, s_minx, s_maxx, lras::NonZeroMark<32>{m_cells, 0});
}

// Only sixteen samples take the colour's alpha into account.
void LRasEdgeFlag::RenderNZ4(LArgb colour) {
  RenderNonZero<4>(&LRasEdgeFlag::PlotNZ4, lras::StoreLerpPainter<2>(colour));
}

void LRasEdgeFlag::RenderNZ8(LArgb colour) {
  RenderNonZero<8>(&LRasEdgeFlag::PlotNZ8, lras::StoreLerpPainter<3>(colour));
}

void LRasEdgeFlag::RenderNZ16(LArgb colour) {
  if ((colour >> 24) == 255) {
    RenderNonZero<16>(&LRasEdgeFlag::PlotNZ16, lras::StoreLerpPainter<4>(colour));
  } else {
    RenderNonZero<16>(&LRasEdgeFlag::PlotNZ16, lras::BlendLerpPainter<4>(colour));
  }
}

void LRasEdgeFlag::RenderNZ32(LArgb colour) {
  RenderNonZero<32>(&LRasEdgeFlag::PlotNZ32, lras::StoreLerpPainter<5>(colour));
}
