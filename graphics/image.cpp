#include "graphics/image.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr LArgb kOpaque = 0xFF000000u;

// The part of the rectangle at (x, y), width x height, that lies inside the buffer's clip;
// empty when x2 <= x1 or y2 <= y1.
struct Span {
  std::int64_t x1, y1, x2, y2;
  bool Empty() const { return x2 <= x1 || y2 <= y1; }
};

Span ClipToBuffer(const LRenderBuffer& buffer, int x, int y, std::int64_t width, std::int64_t height) {
  LRect clip;
  buffer.GetClip(clip);
  return Span{std::max<std::int64_t>(x, clip.x1), std::max<std::int64_t>(y, clip.y1),
              std::min<std::int64_t>(std::int64_t{x} + width, clip.x2),
              std::min<std::int64_t>(std::int64_t{y} + height, clip.y2)};
}

// Index of the image pixel (u, v), v counted from the image's top row.
std::int64_t SourceIndex(std::int64_t u, std::int64_t v, int sw, int sh, bool bottomUp) {
  return u + std::int64_t{sw} * (bottomUp ? sh - 1 - v : v);
}
}  // namespace

void LAuxPix::DrawMask(int x, int y, int w, int h, const LArgb* source, int sx, int sy, int sw,
                       int sh, LArgb colour) {
  Place(x, y, w, h, source, sx, sy, sw, sh, true, Op::kMask, colour);
}

void LAuxPix::DrawImage(int x, int y, int w, int h, const LArgb* source, int sx, int sy, int sw,
                        int sh) {
  Place(x, y, w, h, source, sx, sy, sw, sh, true, Op::kImage, 0);
}

void LAuxPix::DrawImageTopDown(int x, int y, int w, int h, const LArgb* source, int sx, int sy,
                               int sw, int sh) {
  Place(x, y, w, h, source, sx, sy, sw, sh, false, Op::kImage, 0);
}

void LAuxPix::Place(int x, int y, int w, int h, const LArgb* source, int sx, int sy, int sw, int sh,
                    bool bottomUp, Op op, LArgb colour) {
  if (m_buffer == nullptr || m_buffer->GetData() == nullptr || source == nullptr) return;
  if (sw <= 0 || sh <= 0 || sx < 0 || sy < 0) return;
  // Never read past the image: the drawn size is also held to what the image
  // holds from the source origin on.
  const std::int64_t width = std::min<std::int64_t>({w, sw, std::int64_t{sw} - sx});
  const std::int64_t height = std::min<std::int64_t>({h, sh, std::int64_t{sh} - sy});
  const Span span = ClipToBuffer(*m_buffer, x, y, width, height);
  if (span.Empty()) return;
  const std::int64_t x1 = span.x1, y1 = span.y1, x2 = span.x2, y2 = span.y2;

  const std::int64_t u0 = sx + (x1 - x);
  for (std::int64_t Y = y1; Y < y2; ++Y) {
    const LArgb* in = source + SourceIndex(u0, sy + (Y - y), sw, sh, bottomUp);
    LArgb* out = m_buffer->Row(static_cast<int>(Y)) + x1;
    for (std::int64_t X = x1; X < x2; ++X, ++in, ++out) {
      *out = op == Op::kMask ? LBlendCover(*out, colour, *in >> 24) : LBlendOver(*out, *in);
    }
  }
}

void LAuxPix::Zoom(int factor, int x, int y, int w, int h, int sx, int sy, const LArgb* source,
                   int sw, int sh) {
  if (m_buffer == nullptr || m_buffer->GetData() == nullptr || source == nullptr) return;
  if (sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sx >= sw || sy >= sh) return;
  const std::int64_t f = factor < 1 ? 1 : factor;
  // The drawn size ends with the image's last pixel.
  const std::int64_t width = std::min<std::int64_t>(w, (std::int64_t{sw} - sx) * f);
  const std::int64_t height = std::min<std::int64_t>(h, (std::int64_t{sh} - sy) * f);
  const Span span = ClipToBuffer(*m_buffer, x, y, width, height);
  if (span.Empty()) return;
  const std::int64_t x1 = span.x1, y1 = span.y1, x2 = span.x2, y2 = span.y2;

  // Destination pixel (X, Y) shows image pixel (sx + (X - x) / f, sy + (Y - y) / f).
  const std::int64_t firstColumn = sx + (x1 - x) / f;
  const std::int64_t firstPhase = (x1 - x) % f;
  std::int64_t v = sy + (y1 - y) / f;
  std::int64_t rowPhase = (y1 - y) % f;
  for (std::int64_t Y = y1; Y < y2; ++Y) {
    const LArgb* in = source + SourceIndex(firstColumn, v, sw, sh, true);
    LArgb* out = m_buffer->Row(static_cast<int>(Y)) + x1;
    std::int64_t phase = firstPhase;
    for (std::int64_t X = x1; X < x2; ++X, ++out) {
      *out = *in;
      if (++phase == f) {
        phase = 0;
        ++in;
      }
    }
    if (++rowPhase == f) {
      rowPhase = 0;
      ++v;
    }
  }
}

void LAuxPix::DrawFrame(int x1, int y1, int x2, int y2, int flags, LArgb colour) {
  if (m_buffer == nullptr || m_buffer->GetData() == nullptr) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  LRect clip;
  m_buffer->GetClip(clip);
  LRect c;
  clip.Clamp(c, x1, y1, x2, y2);
  const int step = (flags & 2) != 0 ? 2 : 1;
  const bool invert = (flags & 1) != 0;

  // Edges on the clip's exclusive right or bottom border leave their pixels out.
  auto put = [&](std::int64_t px, std::int64_t py) {
    if (px < clip.x1 || px >= clip.x2 || py < clip.y1 || py >= clip.y2) return;
    LArgb& pixel = m_buffer->Row(static_cast<int>(py))[px];
    pixel = invert ? ~pixel | kOpaque : colour;
  };

  const bool top = y1 == c.y1 && c.y1 < c.y2 && y1 >= 0;
  if (top) {
    for (std::int64_t px = c.x1; px < c.x2; px += step) put(px, y1);
  }
  if (y2 == c.y2 && c.y1 < c.y2 && y2 >= 0) {
    for (std::int64_t px = c.x1; px <= c.x2; px += step) put(px, y2);
  }
  // The top-left corner belongs to the top edge; visiting it again would undo
  // an inversion.
  if (x1 == c.x1 && c.x1 < c.x2 && x1 >= 0) {
    for (std::int64_t py = c.y1; py < c.y2; py += step) {
      if (!(top && py == y1)) put(x1, py);
    }
  }
  if (x2 == c.x2 && c.x1 < c.x2) {
    for (std::int64_t py = c.y1; py < c.y2; py += step) put(x2, py);
  }
}
