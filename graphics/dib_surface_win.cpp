#include "graphics/dib_surface_win.h"

#include "graphics/dib_win.h"

bool LDibSurface::Create(int width, int height) {
  Reset();
  if (width < 1 || height < 1 || width > LRenderBuffer::kMaxSize || height > LRenderBuffer::kMaxSize) return false;

  void* bits = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  m_dc.Reset(LCreateDIB(nullptr, width, height, &bits, &bitmap, &previous));
  m_bitmap.Reset(bitmap);
  // A failed selection leaves nothing to put back.
  m_previous = previous == HGDI_ERROR ? nullptr : previous;
  if (!m_dc.Valid() || !m_bitmap.Valid() || bits == nullptr || m_previous == nullptr) {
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
  // The bitmap can only be deleted once no context has it selected.
  if (m_dc.Valid() && m_previous != nullptr) SelectObject(m_dc.Get(), m_previous);
  m_bitmap.Reset();
  m_dc.Reset();
  m_previous = nullptr;
  m_width = 0;
  m_height = 0;
}
