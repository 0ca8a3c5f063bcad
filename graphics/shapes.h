// Shapes as closed polygons for the edge-flag rasterizer. Each generator keeps
// its vertex buffer between calls and grows it only when a call needs more.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/vec.h"

// A vertex buffer from MemAlloc that only grows; freed with its owner.
class LVertexBuffer {
 public:
  LVertexBuffer() = default;
  ~LVertexBuffer();
  LVertexBuffer(const LVertexBuffer&) = delete;
  LVertexBuffer& operator=(const LVertexBuffer&) = delete;

  // Room for at least `bytes` bytes; null (and nothing held) when it cannot be had.
  LVec2f* Reserve(std::uint64_t bytes);
  LVec2f* Data() const { return m_data; }

 private:
  LVec2f* m_data = nullptr;
  std::uint64_t m_capacity = 0;  // bytes
};

class LEllipse {
 public:
  LEllipse() = default;

  // `steps` = 0 takes the step count from the flatness rule (at most about 1/8
  // pixel from the curve at `scale`); the radii are scaled, the centre is not.
  void Init(float cx, float cy, float rx, float ry, float scale, std::uint32_t steps);
  // The polygon, or null with a count of 0. Valid until the next call or destruction.
  const LVec2f* GetVertices(int& num_verts);

 private:
  float m_cx = 0, m_cy = 0, m_rx = 0, m_ry = 0, m_scale = 0;
  std::uint32_t m_steps = 0;
  LVertexBuffer m_vertices;
};

// The band between two elliptic arcs over a sweep angle; rotation 0 centres the
// sector straight above the centre, positive rotation turns it clockwise on screen.
class LRingSector {
 public:
  LRingSector() = default;

  void Init(float cx, float cy, float rx1, float ry1, float rx2, float ry2, float sweepDegrees,
            float rotationDegrees, float scale, std::uint32_t steps);
  const LVec2f* GetVertices(int& num_verts);

 private:
  float m_cx = 0, m_cy = 0, m_rx1 = 0, m_ry1 = 0, m_rx2 = 0, m_ry2 = 0;
  float m_rotation = 0, m_sweep = 0, m_scale = 0;  // radians
  std::uint32_t m_c1 = 0, m_c2 = 0;
  LVertexBuffer m_vertices;
};

// The outline of a polyline of a given width, with round caps, bevelled outer
// and mitred inner corners. The outline is left open; the rasterizer closes it.
class LStroker {
 public:
  LStroker() = default;

  // Taken only when 0 <= w < 1024.
  void SetWidth(float w);
  // Outlines points[0..n-1]; a point equal to the one before it is skipped, and
  // fewer than three points left give an empty outline.
  void Stroke(const LVec2f* points, int n);
  const LVec2f* GetVertices(int& num_verts);

 private:
  float m_width = 1.0f;
  int m_count = 0;
  LVertexBuffer m_outline;
  LVertexBuffer m_points;  // the polyline without repeated points
  LVertexBuffer m_normals;
  LVertexBuffer m_directions;
};

// Rotates v in place; with y growing downward a positive angle turns it
// counter-clockwise on screen.
void LRotate(LVec2f& v, float degrees);
// 1 with the intersection of the lines (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4);
// 0 for parallel lines, leaving the outputs untouched.
int LIntersectLines(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    float& outX, float& outY);
