// Even-odd rendering: a sample is covered when an odd number of edges cross
// its sub-scanline to its left.
#include "graphics/rasedgeflag_sweep.h"

template <int N, class Painter>
void LRasEdgeFlag::RenderEvenOdd(PlotFn plot, const Painter& painter) {
  using Cell = typename lras::EvenOddCell<N>::Type;
  // Byte cells are read through an unsigned char type, which may alias the words.
  Cell* const cells = reinterpret_cast<Cell*>(m_cells);
  Sweep<N>(plot, [cells, &painter](LArgb* row, int minx, int maxx, int x2) {
    lras::WalkEvenOdd<N>(cells, row, minx, maxx, x2, painter);
  });
}

void LRasEdgeFlag::PlotEO4(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  auto* cells = reinterpret_cast<std::uint8_t*>(m_cells);
  PlotRow<4>(activeEdges, r, s_minx, s_maxx, lras::EvenOddMark<std::uint8_t>{cells});
}

void LRasEdgeFlag::PlotEO8(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  auto* cells = reinterpret_cast<std::uint8_t*>(m_cells);
  PlotRow<8>(activeEdges, r, s_minx, s_maxx, lras::EvenOddMark<std::uint8_t>{cells});
}

void LRasEdgeFlag::PlotEO16(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  PlotRow<16>(activeEdges, r, s_minx, s_maxx, lras::EvenOddMark<std::uint32_t>{m_cells});
}

void LRasEdgeFlag::PlotEO32(LEdge*& activeEdges, int r, int& s_minx, int& s_maxx) {
  PlotRow<32>(activeEdges, r, s_minx, s_maxx, lras::EvenOddMark<std::uint32_t>{m_cells});
}

// Four and thirty-two samples store the colour whatever its alpha.
void LRasEdgeFlag::RenderEO4(LArgb colour) {
  RenderEvenOdd<4>(&LRasEdgeFlag::PlotEO4, lras::StoreLerpPainter<2>(colour));
}

void LRasEdgeFlag::RenderEO8(LArgb colour) {
  if ((colour >> 24) == 255) {
    RenderEvenOdd<8>(&LRasEdgeFlag::PlotEO8, lras::StoreLerpPainter<3>(colour));
  } else {
    RenderEvenOdd<8>(&LRasEdgeFlag::PlotEO8, lras::BlendLerpPainter<3>(colour));
  }
}

void LRasEdgeFlag::RenderEO16(LArgb colour) {
  if ((colour >> 24) == 255) {
    RenderEvenOdd<16>(&LRasEdgeFlag::PlotEO16, lras::StoreLerpPainter<4>(colour));
  } else {
    RenderEvenOdd<16>(&LRasEdgeFlag::PlotEO16, lras::BlendCoverPainter(colour));
  }
}

void LRasEdgeFlag::RenderEO32(LArgb colour) {
  RenderEvenOdd<32>(&LRasEdgeFlag::PlotEO32, lras::StoreLerpPainter<5>(colour));
}
