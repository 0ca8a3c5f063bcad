#include "graphics/dib_surface_win.h"

#include "graphics/dib_win.h"

bool LDibSurface::Create(int width, int height) {
  Reset();
  if (width < 1 || height < 1 || width > LRenderBuffer::kMaxSize || height > LRenderBuffer::kMaxSize) return false;

  void* bits = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  HDC dc = LCreateDIB(nullptr, width, height, &bits, &bitmap, &previous);
  m_dc = dc;
  m_bitmap = bitmap;
  // A failed selection leaves nothing to put back.
  m_previous = previous == HGDI_ERROR ? nullptr : previous;
  if (dc == nullptr || bitmap == nullptr || bits == nullptr || m_previous == nullptr) {
    Reset();
    return false;
  }

  m_buffer.emplace();
  // Bottom-up rows: a negative stride makes row 0 the top of the picture.
  if (m_buffer->Attach(bits, width, height, -4 * width) != 0) {
    Reset();
    return false;
  }
  m_buffer->SetLinear(1);
  m_width = width;
  m_height = height;
  return true;
}

void LDibSurface::Reset() {
  m_buffer.reset();
  if (m_dc != nullptr && m_previous != nullptr) SelectObject(m_dc, m_previous);
  if (m_bitmap != nullptr) DeleteObject(m_bitmap);
  if (m_dc != nullptr) DeleteDC(m_dc);
  m_dc = nullptr;
  m_bitmap = nullptr;
  m_previous = nullptr;
  m_width = 0;
  m_height = 0;
}
