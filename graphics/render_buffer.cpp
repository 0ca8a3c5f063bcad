/*
 * Treats memory supplied by the caller as a picture of rows and fills, blends and copies
 * rectangles in it. Attach builds the row table and opens the clip to the full picture. Most
 * drawing then goes through ClipRect or ClipBlit, which cut the request to the clip, before the
 * pixel loops run; Clear alone ignores the clip. Solid fills end in lspan, where g_cpuMMX chooses
 * between paired stores and a plain loop. The memory is never freed here, and without it the
 * drawing methods return at once.
 */
#include "graphics/render_buffer.h"

#include <algorithm>
#include <cstring>

#include "graphics/fatal.h"
#include "graphics/init.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#define QUARN_STREAM_STORES 1
#endif

namespace {
constexpr std::size_t kPixelBytes = sizeof(LArgb);

std::uint8_t* Bytes(LArgb* p) { return reinterpret_cast<std::uint8_t*>(p); }
LArgb* Pixels(std::uint8_t* p) { return reinterpret_cast<LArgb*>(p); }

// The fast fills write 8 bytes (two pixels) per store, bypassing the cache;
// every x86-64 processor has the SSE2 non-temporal store. Elsewhere the same
// stores go through memcpy, so both paths write the same pixels.
void StorePair(LArgb* p, std::uint64_t pair) {
#ifdef QUARN_STREAM_STORES
  _mm_stream_si64(reinterpret_cast<long long*>(p), static_cast<long long>(pair));
#else
  // memcpy because p is only sure to be aligned for one pixel, not for an 8-byte integer.
  std::memcpy(p, &pair, sizeof pair);
#endif
}

void StoreOne(LArgb* p, LArgb colour) {
#ifdef QUARN_STREAM_STORES
  _mm_stream_si32(reinterpret_cast<int*>(p), static_cast<int>(colour));
#else
  *p = colour;
#endif
}

// Streaming stores are weakly ordered. The fence makes them visible before any later store, such
// as a flag telling another thread that the picture is ready. One call after the last row is
// enough for a whole fill.
void EndStores() {
#ifdef QUARN_STREAM_STORES
  _mm_sfence();
#endif
}

// Both halves are equal, so byte order does not matter: 0xFF102030 becomes 0xFF102030FF102030.
std::uint64_t Pair(LArgb colour) { return static_cast<std::uint64_t>(colour) << 32 | colour; }

// 4 pixels per step, then a tail of 2 and/or 1.
void StreamRun(LArgb* p, std::size_t count, std::uint64_t pair, LArgb colour) {
  // A run of 7 takes one step of 4, then a pair, then a single pixel.
  for (; count >= 4; count -= 4, p += 4) {
    StorePair(p, pair);
    StorePair(p + 2, pair);
  }
  if (count >= 2) {
    StorePair(p, pair);
    p += 2;
    count -= 2;
  }
  if (count == 1) StoreOne(p, colour);
}

std::size_t AbsStride(int stride) {
  // Widened before negating, since the lowest int has no positive counterpart in 32 bits.
  return static_cast<std::size_t>(stride < 0 ? -static_cast<std::int64_t>(stride) : stride);
}

// Visits the pixel pairs of two equally sized rectangles row by row.
template <class PixelOp>
void ForEachPixel(const LRenderBuffer& dst, const LRect& d, const LRenderBuffer& src, int sx,
                  int sy, PixelOp op) {
  // Only d carries a size. The caller must have cut it to fit both buffers, as ClipBlit does; no
  // bounds are tested here.
  const int w = d.x2 - d.x1;
  for (int y = d.y1; y < d.y2; ++y) {
    LArgb* out = dst.Row(y) + d.x1;
    const LArgb* in = src.Row(sy + (y - d.y1)) + sx;
    for (int i = 0; i < w; ++i) out[i] = op(out[i], in[i]);
  }
}

// Colour channels toward the source by k; the destination keeps its alpha byte.
LArgb LerpKeepAlpha(LArgb d, LArgb s, std::uint32_t k) {
  return (LBlendCover(d, s, k) & 0x00FFFFFFu) | (d & 0xFF000000u);
}
}  // namespace

namespace lspan {
// The stride is in bytes and may be negative, hence the byte pointer that steps from row to row.
void FillRows(LArgb* first, int width, int height, std::ptrdiff_t stride, LArgb colour) {
  if (width <= 0 || height <= 0) return;
  std::uint8_t* row = Bytes(first);
  if (g_cpuMMX != 0 && width >= 4) {
    const std::uint64_t pair = Pair(colour);
    for (int y = 0; y < height; ++y, row += stride)
      StreamRun(Pixels(row), static_cast<std::size_t>(width), pair, colour);
    EndStores();
    return;
  }
  for (int y = 0; y < height; ++y, row += stride) {
    LArgb* p = Pixels(row);
    for (int x = 0; x < width; ++x) p[x] = colour;
  }
}

// For pixels that lie in one unbroken run, with no step between rows.
void FillLinear(LArgb* first, std::size_t count, LArgb colour) {
  if (count == 0) return;
  if (g_cpuMMX != 0) {
    StreamRun(first, count, Pair(colour), colour);
    EndStores();
    return;
  }
  for (std::size_t i = 0; i < count; ++i) first[i] = colour;
}
}  // namespace lspan

LRenderBuffer::LRenderBuffer()
    : m_lpdata(nullptr),
      m_size(0),
      m_width(0),
      m_height(0),
      m_stride(0),
      m_linear(0),
      m_clip(0, 0, 0, 0),
      m_rows() {}

LRenderBuffer::~LRenderBuffer() { m_lpdata = nullptr; }

int LRenderBuffer::Attach(void* memory, int width, int height, int stride) {
  // The unsigned casts turn negative sizes into huge ones, so one comparison rejects both ends. A
  // rejected call leaves the previous attachment and clip untouched.
  if (memory == nullptr || width == 0 || height == 0 || static_cast<unsigned>(width) > kMaxSize ||
      static_cast<unsigned>(height) > kMaxSize) {
    return -1;
  }
  m_lpdata = static_cast<LArgb*>(memory);
  m_width = width;
  m_height = height;
  m_stride = stride;
  // Counts any padding at the row ends, since it multiplies by the stride and not by the width.
  m_size = static_cast<std::size_t>(height) * AbsStride(stride);

  // Row 0 is the lowest address for a positive stride and the highest for a negative one.
  std::uint8_t* row = Bytes(m_lpdata);
  // With a stride of -400 and 3 rows, row 0 starts 800 bytes in, row 1 at 400 and row 2 at 0.
  if (stride < 0) row += AbsStride(stride) * static_cast<std::size_t>(height - 1);
  // Runs over the whole table, so rows left from a taller attachment become null.
  for (int y = 0; y < kMaxSize; ++y) {
    m_rows[y] = y < height ? Pixels(row) : nullptr;
    // The test keeps the pointer from being moved past the last row.
    if (y + 1 < height) row += stride;
  }
  ResetClip();
  return 0;
}

void LRenderBuffer::ResetClip() { m_clip.Set(0, 0, m_width, m_height); }

void LRenderBuffer::Clear(LArgb colour) {
  if (m_lpdata == nullptr) return;
  // The condition's spelling is the text of the log line.
  // clang-format off
  L_ASSERT((m_width>0) && (m_height>0));
  // clang-format on
  if (m_linear != 0) {
    // One run over m_size bytes, so padding between rows is painted as well.
    lspan::FillLinear(m_lpdata, m_size / kPixelBytes, colour);
  } else {
    // From the lowest address upward, whatever the rows' order.
    lspan::FillRows(m_lpdata, m_width, m_height, static_cast<std::ptrdiff_t>(AbsStride(m_stride)),
                    colour);
  }
}

bool LRenderBuffer::ClipRect(const LRect& rect, LRect& out) const {
  L_ASSERT(rect.Legal());
  m_clip.Intersect(rect, out);
  // A rectangle outside the clip collapses onto its edge: columns 120 to 150 against a clip of 0
  // to 100 become 100 to 100, which counts as empty.
  return out.x1 < out.x2 && out.y1 < out.y2;
}

bool LRenderBuffer::ClipBlit(const LRect& rect, const LRenderBuffer& source, int bx, int by,
                             LRect& dst, int& sx, int& sy) const {
  L_ASSERT(rect.Legal());
  // The condition's spelling is the text of the log line.
  // clang-format off
  L_ASSERT(bx>=0 && by>=0);
  // clang-format on
  m_clip.Intersect(rect, dst);
  if (dst.x1 >= dst.x2 || dst.y1 >= dst.y2 || source.m_lpdata == nullptr) return false;
  // Whatever the clip cut off the left or top must be skipped in the source too. With rect.x1 =
  // -10, a clip starting at 0 and bx = 5, reading starts at source column 15. The sum is 64-bit so
  // that extreme coordinates cannot overflow.
  const std::int64_t cornerX = std::int64_t{bx} + dst.x1 - rect.x1;
  const std::int64_t cornerY = std::int64_t{by} + dst.y1 - rect.y1;
  if (cornerX >= source.m_width || cornerY >= source.m_height) return false;
  sx = static_cast<int>(cornerX);
  sy = static_cast<int>(cornerY);
  // The source may end before the destination does. If it is 20 wide in that example, 5 columns
  // remain and dst.x2 is at most 5.
  dst.x2 = static_cast<int>(std::min<std::int64_t>(dst.x2, dst.x1 + (source.m_width - cornerX)));
  dst.y2 = static_cast<int>(std::min<std::int64_t>(dst.y2, dst.y1 + (source.m_height - cornerY)));
  return true;
}

void LRenderBuffer::FillRect(const LRect& rect, LArgb colour) {
  if (m_lpdata == nullptr) return;
  LRect r;
  if (!ClipRect(rect, r)) return;
  // The signed stride is passed here, so rows follow picture order in memory of either direction.
  lspan::FillRows(PixelAt(r.x1, r.y1), r.x2 - r.x1, r.y2 - r.y1, m_stride, colour);
}

void LRenderBuffer::BlendRect(const LRect& rect, LArgb colour) {
  if (m_lpdata == nullptr) return;
  LRect r;
  if (!ClipRect(rect, r)) return;
  const std::uint32_t a = colour >> 24;
  if (a == 0) return;
  // Full alpha replaces the pixel outright, so the fast fill can do it.
  if (a == 255) {
    lspan::FillRows(PixelAt(r.x1, r.y1), r.x2 - r.x1, r.y2 - r.y1, m_stride, colour);
    return;
  }
  for (int y = r.y1; y < r.y2; ++y) {
    LArgb* p = PixelAt(r.x1, y);
    for (int x = r.x1; x < r.x2; ++x, ++p) *p = LBlendOver(*p, colour);
  }
}

// Intersecting the clip with itself changes nothing, so the ordinary rectangle path serves; an
// empty clip draws nothing.
void LRenderBuffer::FillClip(LArgb colour) { FillRect(m_clip, colour); }

void LRenderBuffer::BlendClip(LArgb colour) { BlendRect(m_clip, colour); }

void LRenderBuffer::FillChecker(const LRect& rect, LArgb colour1, LArgb colour2) {
  if (m_lpdata == nullptr) return;
  LRect r;
  if (!ClipRect(rect, r)) return;
  for (int y = r.y1; y < r.y2; ++y) {
    LArgb* p = PixelAt(r.x1, y);
    // The parity uses buffer coordinates, not the rectangle's corner, so neighbouring or clipped
    // rectangles continue one pattern. Pixel (0, 0) gets colour2.
    for (int x = r.x1; x < r.x2; ++x, ++p) *p = ((x + y) & 1) == 0 ? colour2 : colour1;
  }
}

void LRenderBuffer::BlendFrom(const LRect& rect, const LRenderBuffer& source, int bx, int by,
                              std::uint8_t alpha) {
  if (m_lpdata == nullptr) return;
  LRect d;
  int sx = 0, sy = 0;
  if (!ClipBlit(rect, source, bx, by, d, sx, sy) || alpha == 0) return;
  // A plain copy, which brings the source's alpha byte along; at the lower alphas the destination
  // keeps its own.
  if (alpha == 255) {
    ForEachPixel(*this, d, source, sx, sy, [](LArgb, LArgb s) { return s; });
  } else {
    ForEachPixel(*this, d, source, sx, sy,
                 [alpha](LArgb p, LArgb s) { return LerpKeepAlpha(p, s, alpha); });
  }
}

void LRenderBuffer::CopyOpaqueFrom(const LRect& rect, const LRenderBuffer& source, int bx, int by) {
  if (m_lpdata == nullptr) return;
  LRect d;
  int sx = 0, sy = 0;
  if (!ClipBlit(rect, source, bx, by, d, sx, sy)) return;
  // The source's alpha is ignored and every written pixel ends up with alpha 255.
  ForEachPixel(*this, d, source, sx, sy, [](LArgb, LArgb s) { return s | 0xFF000000u; });
}

void LRenderBuffer::BlendAlphaFrom(const LRect& rect, const LRenderBuffer& source, int bx, int by,
                                   std::uint8_t alpha) {
  if (m_lpdata == nullptr) return;
  LRect d;
  int sx = 0, sy = 0;
  if (!ClipBlit(rect, source, bx, by, d, sx, sy) || alpha == 0) return;
  // Handled apart because the shift below would lose a step: 255 * 255 >> 8 is 254, not 255.
  if (alpha == 255) {
    ForEachPixel(*this, d, source, sx, sy, [](LArgb p, LArgb s) { return LBlendOver(p, s); });
  } else {
    ForEachPixel(*this, d, source, sx, sy, [alpha](LArgb p, LArgb s) {
      // Source alpha 200 with alpha 128 gives 25600 >> 8 = 100. Products under 256, such as 10 *
      // 20, give 0 and leave the pixel as it was.
      const std::uint32_t k = ((s >> 24) * alpha) >> 8;
      return k == 0 ? p : LerpKeepAlpha(p, s, k);
    });
  }
}
