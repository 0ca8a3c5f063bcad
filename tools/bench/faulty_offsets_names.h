// Included first into every source of the gate's faulty core: the library's
// rasterizer built with two of its 16-sample offsets swapped (the build writes
// that offset table), renamed so that it lives beside the real one.
#pragma once

#define LRasEdgeFlag FaultyRasEdgeFlag
#define LEdge FaultyEdge
#define LAffine FaultyAffine
#define lras faulty_lras
#define ScenePainter FaultyScenePainter
#define MakeOurs FaultyOffsetsMakeOurs
