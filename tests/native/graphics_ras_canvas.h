// A render buffer over a window of a larger pixel array whose surrounding
// pixels act as canaries, plus the small geometry the rasterizer tests share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/color.h"
#include "graphics/rasedgeflag.h"
#include "graphics/render_buffer.h"
#include "graphics/vec.h"

namespace rastest {

constexpr LArgb kCanary = 0x5A5A5A5Au;

// The view is width x height pixels at (margin, margin) of the array. With
// bottomUp the rows run upward in memory (negative stride), like a DIB.
class Canvas {
 public:
  Canvas(int width, int height, LArgb background, bool bottomUp = false, int margin = 4)
      : m_width(width),
        m_height(height),
        m_margin(margin),
        m_pitch(width + 2 * margin),
        m_bottomUp(bottomUp),
        m_memory(static_cast<std::size_t>(m_pitch) * (height + 2 * margin), kCanary) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) At(x, y) = background;
    }
    const int strideBytes = m_pitch * static_cast<int>(sizeof(LArgb));
    LArgb* first = &m_memory[static_cast<std::size_t>(margin) * m_pitch + margin];
    m_buffer.Attach(first, width, height, bottomUp ? -strideBytes : strideBytes);
  }

  LRenderBuffer* Buffer() { return &m_buffer; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // Pixel (x, y) of the view, y = 0 being the buffer's row 0.
  LArgb& At(int x, int y) { return m_memory[Index(x, y)]; }
  LArgb At(int x, int y) const { return m_memory[Index(x, y)]; }

  // True when no pixel outside the view was written.
  bool MarginsIntact() const {
    for (int y = -m_margin; y < m_height + m_margin; ++y) {
      for (int x = -m_margin; x < m_width + m_margin; ++x) {
        const bool inside = x >= 0 && x < m_width && y >= 0 && y < m_height;
        if (!inside && m_memory[Index(x, y)] != kCanary) return false;
      }
    }
    return true;
  }

  // The view's pixels, row by row.
  std::vector<LArgb> Pixels() const {
    std::vector<LArgb> out;
    out.reserve(static_cast<std::size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) out.push_back(At(x, y));
    }
    return out;
  }

  int CountNot(LArgb value) const {
    int n = 0;
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) n += At(x, y) != value ? 1 : 0;
    }
    return n;
  }

 private:
  std::size_t Index(int x, int y) const {
    const int memRow = m_bottomUp ? (m_height - 1 - y) : y;
    return static_cast<std::size_t>(memRow + m_margin) * m_pitch + (x + m_margin);
  }

  int m_width;
  int m_height;
  int m_margin;
  int m_pitch;
  bool m_bottomUp;
  std::vector<LArgb> m_memory;
  LRenderBuffer m_buffer;
};

// Clockwise on screen (y down) when !reverse.
inline std::vector<LVec2f> Box(float x1, float y1, float x2, float y2, bool reverse = false) {
  std::vector<LVec2f> v{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  if (reverse) return {v[3], v[2], v[1], v[0]};
  return v;
}

inline void Add(LRasEdgeFlag& ras, const std::vector<LVec2f>& polygon, const LAffine* transform = nullptr) {
  ras.AddPolygon(polygon.data(), static_cast<int>(polygon.size()), transform);
}

// The polygon rendered on its own into the canvas in the mode.
inline void Fill(Canvas& canvas, unsigned mode, const std::vector<LVec2f>& polygon, LArgb colour) {
  LRasEdgeFlag ras;
  ras.Attach(canvas.Buffer());
  ras.SetMode(mode);
  Add(ras, polygon);
  ras.Render(colour);
}

// The four sample counts under both rules.
struct ModeCase {
  unsigned mode;
  int samples;
  bool nonZero;
};
inline const ModeCase kAllModes[] = {
    {0x01, 4, false},  {0x02, 8, false},  {0x03, 16, false}, {0x04, 32, false},
    {0x11, 4, true},   {0x12, 8, true},   {0x13, 16, true},  {0x14, 32, true},
};
// A mode case's name in the tests' names: EvenOdd4 to NonZero32.
inline std::string ModeName(const ::testing::TestParamInfo<ModeCase>& info) {
  return std::string(info.param.nonZero ? "NonZero" : "EvenOdd") + std::to_string(info.param.samples);
}
inline void PrintTo(const ModeCase& c, std::ostream* os) { *os << (c.nonZero ? "NonZero" : "EvenOdd") << c.samples; }

// floor((c * k + d * (n - k)) / n) in every channel, alpha included.
inline LArgb LerpChannels(LArgb c, LArgb d, unsigned k, unsigned n) {
  LArgb out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned cc = (c >> shift) & 0xFFu;
    const unsigned dd = (d >> shift) & 0xFFu;
    out |= static_cast<LArgb>((cc * k + dd * (n - k)) / n) << shift;
  }
  return out;
}

}  // namespace rastest
