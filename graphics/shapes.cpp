#include "graphics/shapes.h"

#include <cmath>
#include <limits>

#include "graphics/color.h"
#include "graphics/memory.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kPiShort = 3.1415926;  // the value the cap step counts and ellipse angles use
constexpr double kFlatness = 0.125;     // largest distance, in pixels, from polygon to curve
constexpr std::uint64_t kVertexBytes = sizeof(LVec2f);

// Angle between successive vertices of a curve of mean radius r drawn at `scale`.
float FlatnessAngle(float r, float scale) {
  return static_cast<float>(2.0 * std::acos(r / (r + kFlatness / scale)));
}

float MeanRadius(float rx, float ry) { return (std::fabs(rx) + std::fabs(ry)) / 2.0f; }

// A rounded step count; a quotient that is not finite (a flat or unusable
// curve) counts as none.
std::int32_t RoundSteps(double steps) { return std::isfinite(steps) ? LRound(steps) : 0; }
}  // namespace

LVertexBuffer::~LVertexBuffer() { MemFree(m_data); }

LVec2f* LVertexBuffer::Reserve(std::uint64_t bytes) {
  if (bytes <= m_capacity) return m_data;
  MemFree(m_data);
  m_data = nullptr;
  m_capacity = 0;
  if (bytes > std::numeric_limits<std::size_t>::max()) return nullptr;
  m_data = static_cast<LVec2f*>(MemAlloc(static_cast<std::size_t>(bytes)));
  if (m_data != nullptr) m_capacity = bytes;
  return m_data;
}

void LEllipse::Init(float cx, float cy, float rx, float ry, float scale, std::uint32_t steps) {
  m_cx = cx;
  m_cy = cy;
  m_rx = rx;
  m_ry = ry;
  m_scale = scale;
  if (steps != 0) {
    m_steps = steps;
  } else {
    const float theta = FlatnessAngle(MeanRadius(rx, ry), scale);
    m_steps = static_cast<std::uint32_t>(RoundSteps(2.0 * kPi / theta));
  }
  m_rx *= scale;
  m_ry *= scale;
}

const LVec2f* LEllipse::GetVertices(int& num_verts) {
  num_verts = 0;
  // The count must also fit the int that reports it.
  if (m_steps == 0 || m_steps > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
    return nullptr;
  LVec2f* v = m_vertices.Reserve(std::uint64_t{m_steps} * kVertexBytes);
  if (v == nullptr) return nullptr;
  for (std::uint32_t i = 0; i < m_steps; ++i) {
    const float a = static_cast<float>(2.0 * i * kPiShort / m_steps);
    v[i] = LVec2f(m_cx + std::cos(a) * m_rx, m_cy + std::sin(a) * m_ry);
  }
  num_verts = static_cast<int>(m_steps);
  return v;
}

void LRingSector::Init(float cx, float cy, float rx1, float ry1, float rx2, float ry2,
                       float sweepDegrees, float rotationDegrees, float scale,
                       std::uint32_t steps) {
  m_cx = cx;
  m_cy = cy;
  m_rx1 = rx1;
  m_ry1 = ry1;
  m_rx2 = rx2;
  m_ry2 = ry2;
  m_scale = scale;
  m_rotation = static_cast<float>(rotationDegrees * kPi / 180.0);
  m_sweep = static_cast<float>(sweepDegrees * kPi / 180.0);
  if (steps != 0) {
    m_c1 = m_c2 = steps;
  } else {
    // Every arc gets at least 4 steps, however small its sweep.
    auto arcSteps = [this](float rx, float ry) {
      const std::int32_t n = RoundSteps(m_sweep / FlatnessAngle(MeanRadius(rx, ry), m_scale));
      return static_cast<std::uint32_t>(n < 4 ? 4 : n);
    };
    m_c1 = arcSteps(rx1, ry1);
    m_c2 = arcSteps(rx2, ry2);
  }
  m_rx1 *= scale;
  m_ry1 *= scale;
  m_rx2 *= scale;
  m_ry2 *= scale;
}

const LVec2f* LRingSector::GetVertices(int& num_verts) {
  num_verts = 0;
  if (m_c1 == 0 || m_c2 == 0) return nullptr;
  const std::uint64_t count = std::uint64_t{m_c1} + m_c2 + 2;
  if (count > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return nullptr;
  LVec2f* v = m_vertices.Reserve((std::uint64_t{m_c1} + m_c2) * kVertexBytes + 32);
  if (v == nullptr) return nullptr;

  const float start = static_cast<float>(m_rotation + kPi / 2.0 - m_sweep / 2.0);
  auto angle = [this, start](std::uint32_t k, std::uint32_t n) {
    return static_cast<float>(start + static_cast<double>(k) * m_sweep / n);
  };
  LVec2f* out = v;
  for (std::uint32_t k = 0; k <= m_c1; ++k) {
    const float a = angle(k, m_c1);
    *out++ = LVec2f(m_cx - std::cos(a) * m_rx1, m_cy - std::sin(a) * m_ry1);
  }
  for (std::uint32_t k = m_c2 + 1; k-- > 0;) {
    const float a = angle(k, m_c2);
    *out++ = LVec2f(m_cx - std::cos(a) * m_rx2, m_cy - std::sin(a) * m_ry2);
  }
  num_verts = static_cast<int>(count);
  return v;
}

void LStroker::SetWidth(float w) {
  if (w >= 0.0f && w < 1024.0f) m_width = w;
}

void LStroker::Stroke(const LVec2f* points, int n) {
  if (points == nullptr || n == 0) return;
  m_count = 0;
  if (n < 3) return;  // the caps come with the first join of each side

  // A point repeating the one before it makes a segment with no length and so
  // no direction: it is left out, or the outline would be built from 0 / 0.
  LVec2f* const p = m_points.Reserve(static_cast<std::uint64_t>(n) * kVertexBytes);
  if (p == nullptr) return;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (kept > 0) {
      const LVec2f d = points[i] - p[kept - 1];
      if (d.Dot(d) == 0.0f) continue;
    }
    p[kept++] = points[i];
  }
  n = kept;
  if (n < 3) return;

  const float w = m_width;
  const float h = w / 2.0f;
  const float c = FlatnessAngle(w, 1.0f);
  const int steps = static_cast<int>(kPiShort / c);  // width 0 gives 0: no caps
  const float stepAngle = 180.0f / static_cast<float>(steps);

  const std::uint64_t slots = static_cast<std::uint64_t>(n) + 1;
  LVec2f* normal = m_normals.Reserve(slots * kVertexBytes);
  LVec2f* dir = m_directions.Reserve(slots * kVertexBytes);
  LVec2f* out = m_outline.Reserve(16 * static_cast<std::uint64_t>(steps) +
                                  32 * static_cast<std::uint64_t>(n));
  if (normal == nullptr || dir == nullptr || out == nullptr) return;

  for (int i = 0; i < n - 1; ++i) {
    const LVec2f d = p[i + 1] - p[i];
    dir[i] = d * (1.0f / std::sqrt(d.Dot(d)));
    normal[i] = LVec2f(dir[i].y, -dir[i].x);
  }

  int count = 0;
  auto emit = [&out, &count](const LVec2f& v) { out[count++] = v; };
  auto cap = [&](const LVec2f& centre, LVec2f r) {
    for (int s = 0; s < steps; ++s) {
      LRotate(r, stepAngle);
      emit(centre + r);
    }
  };
  // The point where the offset lines of two segments meet, or the first line's
  // end when they are parallel.
  auto meet = [&emit](const LVec2f& a1, const LVec2f& a2, const LVec2f& b1, const LVec2f& b2) {
    float x = 0, y = 0;
    if (LIntersectLines(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, x, y) != 0) {
      emit(LVec2f(x, y));
    } else {
      emit(a2);
    }
  };

  // Right side, forward.
  for (int i = 0; i <= n - 3; ++i) {
    const int v = i + 1;
    if (i == 0) cap(p[0], normal[0] * h);
    const LVec2f here = p[v] - normal[i] * h;
    const LVec2f next = p[v] - normal[i + 1] * h;
    if (dir[i].Dot(dir[i + 1]) < 0.0f) {  // a turn sharper than 90 degrees
      emit(here);
      emit(next);
    } else if (normal[i].Dot(dir[i + 1]) <= 0.0f) {  // inner side, or straight on
      meet(p[i] - normal[i] * h, here, next, p[i + 2] - normal[i + 1] * h);
    } else {  // outer side: bevel
      emit(here);
      emit(next);
    }
  }
  // Left side, backward.
  for (int i = n - 2; i >= 1; --i) {
    const int v = i;
    if (i == n - 2) cap(p[n - 1], -normal[i] * h);
    const LVec2f here = p[v] + normal[i] * h;
    const LVec2f prev = p[v] + normal[i - 1] * h;
    if (dir[i].Dot(dir[i - 1]) < 0.0f || normal[i].Dot(dir[i - 1]) >= 0.0f) {
      emit(here);  // sharp turn, or outer side (or straight on): bevel
      emit(prev);
    } else {  // inner side
      meet(p[i + 1] + normal[i] * h, here, prev, p[i - 1] + normal[i - 1] * h);
    }
  }
  m_count = count;
}

const LVec2f* LStroker::GetVertices(int& num_verts) {
  num_verts = m_count;
  return m_count > 0 ? m_outline.Data() : nullptr;
}

void LRotate(LVec2f& v, float degrees) {
  const double r = degrees * kPi / 180.0;
  const float s = static_cast<float>(std::sin(r));
  const float c = static_cast<float>(std::cos(r));
  v = LVec2f(v.x * c + v.y * s, -v.x * s + v.y * c);
}

int LIntersectLines(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    float& outX, float& outY) {
  const float den = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
  if (std::fabs(den) < 1e-30f) return 0;
  const float t = ((y1 - y3) * (x4 - x3) - (x1 - x3) * (y4 - y3)) / den;
  outX = x1 + (x2 - x1) * t;
  outY = y1 + (y2 - y1) * t;
  return 1;
}
