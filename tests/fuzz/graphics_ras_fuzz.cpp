// Random polygons (any float bit pattern: NaN, infinities, huge and tiny
// values), transforms, shapes, mode words, colours and buffer swaps fed to the
// edge-flag rasterizer. Nothing may be written outside the buffers, and the
// rasterizer must come out of every input clean enough to draw a square exactly.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/init.h"
#include "graphics/rasedgeflag.h"
#include "graphics/render_buffer.h"
#include "graphics/shapes.h"
#include "tests/fuzz/graphics_ras_fuzz_input.h"

namespace {

constexpr int kCanaryByte = 0xC3;
constexpr LArgb kCanary = 0xC3C3C3C3u;
constexpr int kBackByte = 0x40;
constexpr LArgb kBack = 0x40404040u;
constexpr int kMargin = 2;

using rasfuzz::Input;
using rasfuzz::ReadPolygon;

// A buffer view with canary pixels all around it, over storage kept from run
// to run. Canary and background repeat one byte, so that filling and checking
// go through memset and memcmp.
class Surface {
 public:
  Surface(std::vector<LArgb>& storage, int width, int height, bool bottomUp)
      : m_width(width), m_height(height), m_pitch(width + 2 * kMargin), m_memory(storage) {
    const std::size_t pixels = static_cast<std::size_t>(m_pitch) * (height + 2 * kMargin);
    if (m_memory.size() < pixels) m_memory.resize(pixels);
    std::memset(m_memory.data(), kCanaryByte, pixels * sizeof(LArgb));
    for (int y = 0; y < height; ++y) std::memset(&m_memory[Index(0, y)], kBackByte, width * sizeof(LArgb));
    const int stride = m_pitch * 4;
    // With a negative stride the buffer finds row 0 at the highest address itself.
    if (m_buffer.Attach(&m_memory[Index(0, 0)], width, height, bottomUp ? -stride : stride) != 0) std::abort();
  }
  LRenderBuffer* Buffer() { return &m_buffer; }
  void CheckCanaries() const {
    static const std::vector<LArgb> canaries(LRenderBuffer::kMaxSize + 2 * kMargin, kCanary);
    const std::size_t marginRow = static_cast<std::size_t>(m_pitch) * sizeof(LArgb);
    const std::size_t sideBytes = kMargin * sizeof(LArgb);
    for (int y = -kMargin; y < m_height + kMargin; ++y) {
      const bool outside = y < 0 || y >= m_height;
      const LArgb* row = &m_memory[Index(-kMargin, y)];
      if (outside) {
        if (std::memcmp(row, canaries.data(), marginRow) != 0) std::abort();
      } else if (std::memcmp(row, canaries.data(), sideBytes) != 0 ||
                 std::memcmp(row + kMargin + m_width, canaries.data(), sideBytes) != 0) {
        std::abort();
      }
    }
  }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y + kMargin) * m_pitch + static_cast<std::size_t>(x + kMargin);
  }
  int m_width;
  int m_height;
  int m_pitch;
  std::vector<LArgb>& m_memory;
  LRenderBuffer m_buffer;
};

// After any input the rasterizer must draw a clean square exactly.
void CheckClean(LRasEdgeFlag& ras) {
  static std::vector<LArgb> pixels(16 * 16);
  static LRenderBuffer buffer;
  if (buffer.GetData() == nullptr && buffer.Attach(pixels.data(), 16, 16, 16 * 4) != 0) std::abort();
  std::fill(pixels.begin(), pixels.end(), kBack);
  ras.Attach(&buffer);
  ras.SetMode(0x02);
  const LVec2f square[4] = {{4, 4}, {12, 4}, {12, 12}, {4, 12}};
  ras.AddPolygon(square, 4, nullptr);
  ras.Render(0xFFFFFFFFu);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
      if (pixels[static_cast<std::size_t>(y) * 16 + x] != (inside ? 0xFFFFFFFFu : kBack)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LInit();
  Input in(data, size);
  const std::uint8_t flags = in.Byte();
  // Now and then the widest buffer, so that the right side's cells are reached.
  const bool widest = (flags & 0xF8) == 0xF8;
  const int width = widest ? LRenderBuffer::kMaxSize : 1 + in.Byte() % 48;
  const int height = 1 + in.Byte() % (widest ? 4 : 48);
  static std::vector<LArgb> firstStorage;
  static std::vector<LArgb> secondStorage;
  Surface first(firstStorage, width, height, (flags & 1) != 0);
  Surface second(secondStorage, 1 + in.Byte() % 24, 1 + in.Byte() % 24, (flags & 2) != 0);

  // One rasterizer for every input, as a program keeps one: whatever an input
  // leaves behind must not disturb the next (CheckClean below makes sure).
  static LRasEdgeFlag ras;
  ras.Attach(first.Buffer());
  ras.SetMode(in.Byte());
  LEllipse ellipse;
  LRingSector sector;
  LStroker stroker;
  while (!in.Empty()) {
    switch (in.Byte() % 8) {
      case 0:
      case 1: {
        const std::vector<LVec2f> v = ReadPolygon(in);
        ras.AddPolygon(v.empty() ? nullptr : v.data(), static_cast<int>(v.size()), nullptr);
        break;
      }
      case 2: {
        const LAffine m = rasfuzz::ReadTransform(in);
        const std::vector<LVec2f> v = ReadPolygon(in);
        ras.AddPolygon(v.empty() ? nullptr : v.data(), static_cast<int>(v.size()), &m);
        break;
      }
      case 3:
        ras.Render(in.Word());
        first.CheckCanaries();
        second.CheckCanaries();
        break;
      case 4: {
        const std::uint32_t mode = in.Byte();
        ras.SetMode((flags & 4) != 0 ? mode | in.Word() << 8 : mode);
        break;
      }
      case 5:
        // Swapping buffers between adding and rendering breaks the calling
        // rule, but must still stay inside whichever buffer is attached.
        ras.Attach((in.Byte() & 1) != 0 ? second.Buffer() : first.Buffer());
        break;
      case 6: {
        const float cx = in.Coordinate();
        const float cy = in.Coordinate();
        const float r = static_cast<float>(in.Byte()) / 4;
        if ((in.Byte() & 1) != 0) {
          ellipse.Init(cx, cy, r, r / 2 + 0.5f, 1, 0);
          ras.AddShape(ellipse, nullptr);
        } else {
          sector.Init(cx, cy, r, r, r + 3, r + 3, static_cast<float>(in.Byte()), static_cast<float>(in.Byte()), 1, 0);
          ras.AddShape(sector, nullptr);
        }
        break;
      }
      default: {
        const std::vector<LVec2f> v = ReadPolygon(in);
        stroker.SetWidth(static_cast<float>(in.Byte()) / 16);
        stroker.Stroke(v.empty() ? nullptr : v.data(), static_cast<int>(v.size()));
        // A polyline of ordinary coordinates, repeated points included, gives
        // an outline of numbers. (An empty one keeps the last outline.)
        const bool ordinary = !v.empty() && std::all_of(v.begin(), v.end(), [](const LVec2f& p) {
          return std::fabs(p.x) < 4096.0f && std::fabs(p.y) < 4096.0f;
        });
        int count = 0;
        const LVec2f* outline = stroker.GetVertices(count);
        for (int i = 0; ordinary && i < count; ++i) {
          if (!std::isfinite(outline[i].x) || !std::isfinite(outline[i].y)) std::abort();
        }
        ras.AddShape(stroker, nullptr);
        break;
      }
    }
  }
  ras.Render(0x80FFFFFFu);
  first.CheckCanaries();
  second.CheckCanaries();
  CheckClean(ras);
  ras.Attach(nullptr);
  return 0;
}
