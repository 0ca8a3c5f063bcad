// Single-precision vectors of the graphics library.
#pragma once

struct LVec2f {
  float x;
  float y;

  LVec2f() = default;  // leaves both unset
  constexpr LVec2f(float vx, float vy) : x(vx), y(vy) {}

  LVec2f operator-() const { return LVec2f(-x, -y); }
  LVec2f operator+(const LVec2f& o) const { return LVec2f(x + o.x, y + o.y); }
  LVec2f operator-(const LVec2f& o) const { return LVec2f(x - o.x, y - o.y); }
  LVec2f operator*(float f) const { return LVec2f(x * f, y * f); }
  float Dot(const LVec2f& o) const { return x * o.x + y * o.y; }
};

// Also carries HSL triples: x = hue, y = saturation, z = lightness.
struct LVec3f {
  float x;
  float y;
  float z;

  LVec3f() = default;
  constexpr LVec3f(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
};

// Named vectors for geometry code: compile-time constants, one definition for
// the whole program.
inline constexpr LVec2f LVEC2_ZERO(0.0f, 0.0f);
inline constexpr LVec2f LVEC2_UNIT_X(1.0f, 0.0f);
inline constexpr LVec2f LVEC2_UNIT_Y(0.0f, 1.0f);
inline constexpr LVec2f LVEC2_NEG_X(-1.0f, 0.0f);
inline constexpr LVec2f LVEC2_NEG_Y(0.0f, -1.0f);
inline constexpr LVec2f LVEC2_ONE(1.0f, 1.0f);

inline constexpr LVec3f LVEC3_ZERO(0.0f, 0.0f, 0.0f);
inline constexpr LVec3f LVEC3_UNIT_X(1.0f, 0.0f, 0.0f);
inline constexpr LVec3f LVEC3_UNIT_Y(0.0f, 1.0f, 0.0f);
inline constexpr LVec3f LVEC3_UNIT_Z(0.0f, 0.0f, 1.0f);
inline constexpr LVec3f LVEC3_NEG_X(-1.0f, 0.0f, 0.0f);
inline constexpr LVec3f LVEC3_NEG_Y(0.0f, -1.0f, 0.0f);
inline constexpr LVec3f LVEC3_NEG_Z(0.0f, 0.0f, -1.0f);
inline constexpr LVec3f LVEC3_ONE(1.0f, 1.0f, 1.0f);
