// Included first into every source of a faulty core of the gate's own checks:
// the library's rasterizer built with two sample offsets swapped (the build
// writes that offset table), renamed with the prefix QUARN_FAULTY_PREFIX so
// that it lives beside the real one: MakeOurs becomes FaultyOffsetsMakeOurs
// for the prefix FaultyOffsets.
#pragma once

#define QUARN_FAULTY_JOIN2(a, b) a##b
#define QUARN_FAULTY_JOIN(a, b) QUARN_FAULTY_JOIN2(a, b)

#define LRasEdgeFlag QUARN_FAULTY_JOIN(QUARN_FAULTY_PREFIX, RasEdgeFlag)
#define LEdge QUARN_FAULTY_JOIN(QUARN_FAULTY_PREFIX, Edge)
#define LAffine QUARN_FAULTY_JOIN(QUARN_FAULTY_PREFIX, Affine)
#define lras QUARN_FAULTY_JOIN(QUARN_FAULTY_PREFIX, _lras)
#define ScenePainter QUARN_FAULTY_JOIN(QUARN_FAULTY_PREFIX, ScenePainter)
#define MakeOurs QUARN_FAULTY_JOIN(QUARN_FAULTY_PREFIX, MakeOurs)
