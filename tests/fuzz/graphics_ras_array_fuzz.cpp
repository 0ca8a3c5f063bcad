// Random polygons (any float bit pattern), transforms, clips and colours fed
// to the free-function rasterizer and, for the whole-picture clip, to
// LRasEdgeFlag beside it: both must give the same pixels wherever they colour
// pixels alike. With clips of their own, nothing may be written outside the
// rectangle that spans them, and the context must come out of every input
// empty, with clean cells, able to draw a square exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/init.h"
#include "graphics/ras_array.h"
#include "graphics/rasedgeflag.h"
#include "graphics/rect.h"
#include "graphics/render_buffer.h"
#include "tests/fuzz/graphics_ras_fuzz_input.h"

namespace {

constexpr int kCanaryByte = 0xC3;
constexpr LArgb kCanary = 0xC3C3C3C3u;
constexpr int kMargin = 2;
// The checks walk whole pictures after every input; guiding the fuzzer by
// their comparisons would only slow it down.
#define NO_GUIDANCE __attribute__((no_sanitize("coverage")))

constexpr unsigned kModes[8] = {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x13, 0x14};

using rasfuzz::Input;
using rasfuzz::ReadPolygon;

// Pixels inside a frame of canaries, over storage kept from run to run; rows
// top-down or bottom-up in memory.
struct Picture {
  NO_GUIDANCE Picture(std::vector<LArgb>& storage, int w, int h, bool bottomUp)
      : width(w), height(h), pitch(w + 2 * kMargin), memory(storage) {
    const std::size_t pixels = static_cast<std::size_t>(pitch) * (h + 2 * kMargin);
    if (memory.size() < pixels) memory.resize(pixels);
    std::memset(memory.data(), kCanaryByte, pixels * sizeof(LArgb));
    stride = (bottomUp ? -pitch : pitch) * static_cast<int>(sizeof(LArgb));
    row0 = &memory[Index(0, bottomUp ? h - 1 : 0)];
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) At(x, y) = Initial(x, y);
    }
  }
  static LArgb Initial(int x, int y) { return static_cast<LArgb>(0x40000000u + x * 0x10305u + y * 0x70001u); }
  std::size_t Index(int x, int memRow) const {
    return static_cast<std::size_t>(memRow + kMargin) * pitch + static_cast<std::size_t>(x + kMargin);
  }
  NO_GUIDANCE LArgb& At(int x, int y) {
    auto* row = reinterpret_cast<std::uint8_t*>(row0) + static_cast<std::ptrdiff_t>(y) * stride;
    return reinterpret_cast<LArgb*>(row)[x];
  }
  NO_GUIDANCE bool CanariesIntact() const {
    for (int r = -kMargin; r < height + kMargin; ++r) {
      for (int x = -kMargin; x < width + kMargin; ++x) {
        const bool inside = r >= 0 && r < height && x >= 0 && x < width;
        if (!inside && memory[Index(x, r)] != kCanary) return false;
      }
    }
    return true;
  }
  int width;
  int height;
  int pitch;
  int stride = 0;
  std::vector<LArgb>& memory;
  LArgb* row0 = nullptr;
};

bool CellsClean(const LRasArrayContext& ctx) {
  static const std::vector<std::uint8_t> zeros(sizeof ctx.m_cells, 0);
  return std::memcmp(ctx.m_cells, zeros.data(), sizeof ctx.m_cells) == 0 &&
         std::memcmp(ctx.m_rowEdges, zeros.data(), sizeof ctx.m_rowEdges) == 0 && ctx.m_activeEdges == nullptr &&
         ctx.m_bottom == 0;
}

void CheckSquare(LRasArrayContext* ctx) {
  static std::vector<LArgb> pixels(16 * 16);
  std::fill(pixels.begin(), pixels.end(), 0u);
  const LVec2f square[4] = {{4, 4}, {12, 4}, {12, 12}, {4, 12}};
  LRasAddVertexArrayEO8(ctx, 0, 0, 16, 16, square, 4, nullptr);
  LRasRenderArrayEO8(ctx, pixels.data(), 16 * 4, 0xFFFFFFFFu);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
      if (pixels[static_cast<std::size_t>(y) * 16 + x] != (inside ? 0xFFFFFFFFu : 0u)) std::abort();
    }
  }
}

// Outside the span of the clips the picture keeps its pixels; inside it,
// when asked, they are the class's.
NO_GUIDANCE void ComparePictures(Picture& mine, Picture& theirs, const LRect& span, bool same) {
  for (int y = 0; y < mine.height; ++y) {
    for (int x = 0; x < mine.width; ++x) {
      const bool spanned = x >= span.x1 && x < span.x2 && y >= span.y1 && y < span.y2;
      if (!spanned && mine.At(x, y) != Picture::Initial(x, y)) std::abort();
      if (same && mine.At(x, y) != theirs.At(x, y)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LInit();
  // One context and one class object for every input, as a program keeps them.
  struct Owner {
    std::unique_ptr<LRasArrayContext> ctx = std::make_unique<LRasArrayContext>();
    ~Owner() { LRasArrayFree(ctx.get()); }
  };
  static const Owner owner;
  LRasArrayContext* const ctx = owner.ctx.get();
  static LRasEdgeFlag ras;
  Input in(data, size);
  const std::uint8_t flags = in.Byte();
  const bool widest = (flags & 0xF8) == 0xF8;
  const int width = widest ? LRasArrayContext::kMaxSize : 1 + in.Byte() % 48;
  const int height = 1 + in.Byte() % (widest ? 4 : 48);
  const int index = in.Byte() % 8;
  const LArgb colour = in.Word();
  const bool ownClips = (flags & 2) != 0;

  static std::vector<LArgb> mineStorage;
  static std::vector<LArgb> theirStorage;
  Picture mine(mineStorage, width, height, (flags & 1) != 0);
  Picture theirs(theirStorage, width, height, false);
  static LRenderBuffer buffer;
  if (buffer.Attach(theirs.row0, width, height, theirs.stride) != 0) std::abort();
  ras.Attach(&buffer);
  ras.SetMode(kModes[index]);

  int left = width, top = height, right = 0, bottom = 0;  // the span of the clips used
  while (!in.Empty()) {
    int x1 = 0, y1 = 0, x2 = width, y2 = height;
    if (ownClips) {
      x1 = in.Byte() % width;
      x2 = x1 + 1 + in.Byte() % (width - x1);
      y1 = in.Byte() % height;
      y2 = y1 + 1 + in.Byte() % (height - y1);
    }
    LAffine m{};
    const bool transformed = (in.Byte() & 1) != 0;
    if (transformed) m = rasfuzz::ReadTransform(in);
    const std::vector<LVec2f> v = ReadPolygon(in);
    const LVec2f* vertices = v.empty() ? nullptr : v.data();
    const int count = static_cast<int>(v.size());
    g_rasArrayFuncs.add[index](ctx, x1, y1, x2, y2, vertices, count, transformed ? &m : nullptr);
    ras.AddPolygon(vertices, count, transformed ? &m : nullptr);
    if (vertices != nullptr && count >= 3) {
      left = std::min(left, x1);
      top = std::min(top, y1);
      right = std::max(right, x2);
      bottom = std::max(bottom, y2);
    }
  }
  g_rasArrayFuncs.render[index](ctx, mine.row0, mine.stride, colour);
  ras.Render(colour);
  if (!mine.CanariesIntact() || !CellsClean(*ctx)) std::abort();

  const unsigned mode = kModes[index];
  const bool alike = (colour >> 24) == 255 || mode == 0x02 || mode == 0x11 || mode == 0x12 || mode == 0x14;
  ComparePictures(mine, theirs, LRect(left, top, right, bottom), !ownClips && alike);
  CheckSquare(ctx);
  ras.Attach(nullptr);
  return 0;
}
