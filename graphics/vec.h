// Single-precision vectors of the graphics library.
#pragma once

struct LVec2f {
  float x;
  float y;

  LVec2f() = default;  // leaves both unset
  LVec2f(float vx, float vy) : x(vx), y(vy) {}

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
  LVec3f(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
};
