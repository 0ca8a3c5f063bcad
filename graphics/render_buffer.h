// The drawing surface of the library: a non-owning view of 32-bit LArgb pixels
// with a row table, a clip rectangle and a signed stride.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/color.h"
#include "graphics/rect.h"

class LRenderBuffer {
 public:
  static constexpr int kMaxSize = 4096;  // largest width and height

  LRenderBuffer();
  ~LRenderBuffer();
  LRenderBuffer(const LRenderBuffer&) = delete;
  LRenderBuffer& operator=(const LRenderBuffer&) = delete;

  // 0 on success; -1 (buffer unchanged) for null memory or a width or height
  // that is 0 or above 4096. Row 0 is the first row in the order the stride's
  // sign sets: with a negative stride it lies at the highest address.
  int Attach(void* memory, int width, int height, int stride);
  void ResetClip();
  void SetLinear(int flag) { m_linear = flag; }

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetStride() const { return m_stride; }
  LArgb* GetData() const { return m_lpdata; }
  // Row y, 0 <= y < height; not range-checked.
  LArgb* Row(int y) const { return m_rows[y]; }
  void GetClip(LRect& out) const { out = m_clip; }

  void Clear(LArgb colour);

  void FillRect(const LRect& rect, LArgb colour);
  void BlendRect(const LRect& rect, LArgb colour);
  void FillClip(LArgb colour);
  void BlendClip(LArgb colour);
  // Pixels whose x + y is even get colour2, odd ones colour1.
  void FillChecker(const LRect& rect, LArgb colour1, LArgb colour2);
  // Colour channels move toward the source by `alpha`; the destination keeps its alpha byte.
  void BlendFrom(const LRect& rect, const LRenderBuffer& source, int bx, int by,
                 std::uint8_t alpha);
  // Source pixels copied with their alpha byte forced to 0xFF.
  void CopyOpaqueFrom(const LRect& rect, const LRenderBuffer& source, int bx, int by);
  // Source pixels blended by their own alpha, scaled by `alpha`.
  void BlendAlphaFrom(const LRect& rect, const LRenderBuffer& source, int bx, int by,
                      std::uint8_t alpha);

 private:
  // The part of `rect` inside the clip, after the legality check; false when empty.
  bool ClipRect(const LRect& rect, LRect& out) const;
  // The clipped destination and matching source corner of a blit; false when nothing is copied.
  bool ClipBlit(const LRect& rect, const LRenderBuffer& source, int bx, int by, LRect& dst, int& sx,
                int& sy) const;
  LArgb* PixelAt(int x, int y) const { return m_rows[y] + x; }

  LArgb* m_lpdata;
  std::size_t m_size;  // height * |stride| bytes
  int m_width;
  int m_height;
  int m_stride;
  int m_linear;
  LRect m_clip;
  LArgb* m_rows[kMaxSize];
};

// Span kernels shared by the buffer's operations. Pointers are first pixels,
// strides are signed byte distances between rows; a zero width or height does nothing.
namespace lspan {
// Writes `colour` into every pixel; uses non-temporal stores once LInit has found the CPU able.
void FillRows(LArgb* first, int width, int height, std::ptrdiff_t stride, LArgb colour);
// Writes `colour` into `count` consecutive pixels.
void FillLinear(LArgb* first, std::size_t count, LArgb colour);
}  // namespace lspan
