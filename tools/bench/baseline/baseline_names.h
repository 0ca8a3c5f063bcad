// Included first into every source of the baseline library: the baseline
// rasterizer's names, and those of the painters compiled against it, are
// renamed so that they live beside the library's own in one program.
#pragma once

#define LRasEdgeFlag BaselineRasEdgeFlag
#define LEdge BaselineEdge
#define LAffine BaselineAffine
#define lras baseline_lras
#define LRasArrayContext BaselineRasArrayContext
#define LRasArrayAddFn BaselineRasArrayAddFn
#define LRasArrayRenderFn BaselineRasArrayRenderFn
#define LRasArrayFuncs BaselineRasArrayFuncs
#define g_rasArrayFuncs g_baselineRasArrayFuncs
#define LRasArrayReserve BaselineRasArrayReserve
#define LRasArrayNewEdge BaselineRasArrayNewEdge
#define LRasArrayReset BaselineRasArrayReset
#define LRasArrayFree BaselineRasArrayFree
#define LRasAddVertexArrayEO4 BaselineRasAddVertexArrayEO4
#define LRasAddVertexArrayEO8 BaselineRasAddVertexArrayEO8
#define LRasAddVertexArrayEO16 BaselineRasAddVertexArrayEO16
#define LRasAddVertexArrayEO32 BaselineRasAddVertexArrayEO32
#define LRasAddVertexArrayNZ4 BaselineRasAddVertexArrayNZ4
#define LRasAddVertexArrayNZ8 BaselineRasAddVertexArrayNZ8
#define LRasAddVertexArrayNZ16 BaselineRasAddVertexArrayNZ16
#define LRasAddVertexArrayNZ32 BaselineRasAddVertexArrayNZ32
#define LRasRenderArrayEO4 BaselineRasRenderArrayEO4
#define LRasRenderArrayEO8 BaselineRasRenderArrayEO8
#define LRasRenderArrayEO16 BaselineRasRenderArrayEO16
#define LRasRenderArrayEO32 BaselineRasRenderArrayEO32
#define LRasRenderArrayNZ4 BaselineRasRenderArrayNZ4
#define LRasRenderArrayNZ8 BaselineRasRenderArrayNZ8
#define LRasRenderArrayNZ16 BaselineRasRenderArrayNZ16
#define LRasRenderArrayNZ32 BaselineRasRenderArrayNZ32
#define EqPanelPainter BaselineEqPanelPainter
#define EqPlot BaselineEqPlot
#define ScenePainter BaselineScenePainter
#define MakeOurs BaselineMakeOurs
