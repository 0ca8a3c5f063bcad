// The rasterizer fuzzers' reading of their input: bytes, little-endian words,
// coordinates and polygons, with zeros once the input runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/rasedgeflag.h"
#include "graphics/vec.h"

namespace rasfuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_pos >= m_size; }
  std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  std::uint32_t Word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return w;
  }
  // Mostly coordinates near the buffer, in steps of 1/256; sometimes any bit
  // pattern at all (NaN, infinities, huge and tiny values).
  float Coordinate() {
    const std::uint8_t kind = Byte();
    if (kind < 0xC0) return (static_cast<float>(kind) - 32.0f) + static_cast<float>(Byte()) / 256.0f;
    const std::uint32_t bits = Word();
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// Up to 23 vertices.
inline std::vector<LVec2f> ReadPolygon(Input& in) {
  const int n = in.Byte() % 24;
  std::vector<LVec2f> v;
  for (int i = 0; i < n; ++i) {
    const float x = in.Coordinate();
    const float y = in.Coordinate();
    v.emplace_back(x, y);
  }
  return v;
}

// A transform: six coordinates, the first four (the linear part) scaled by 1/16.
inline LAffine ReadTransform(Input& in) {
  LAffine m{};
  m.m0 = in.Coordinate() / 16;
  m.m1 = in.Coordinate() / 16;
  m.m2 = in.Coordinate() / 16;
  m.m3 = in.Coordinate() / 16;
  m.m4 = in.Coordinate();
  m.m5 = in.Coordinate();
  return m;
}

}  // namespace rasfuzz
