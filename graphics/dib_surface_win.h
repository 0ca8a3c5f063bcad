// A drawing surface that owns its DIB section: the memory device context from
// LCreateDIB, the bitmap selected into it and the object it displaced, with a
// render buffer over the pixels (row 0 the top of the picture).
#pragma once

#include <windows.h>

#include <optional>

#include "base/unique_gdi.h"
#include "graphics/render_buffer.h"

class LDibSurface {
 public:
  LDibSurface() = default;
  ~LDibSurface() { Reset(); }
  LDibSurface(const LDibSurface&) = delete;
  LDibSurface& operator=(const LDibSurface&) = delete;

  // Replaces the surface with one of width x height pixels. False, and the
  // surface empty, when it cannot be made (a size outside 1..4096, or GDI
  // refusing the context or the bitmap).
  bool Create(int width, int height);
  // Puts the displaced object back, then deletes the bitmap and the context.
  void Reset();

  bool Valid() const { return m_dc.Valid(); }
  HDC Dc() const { return m_dc.Get(); }
  HBITMAP Bitmap() const { return m_bitmap.Get(); }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // Null while the surface is empty.
  LRenderBuffer* Buffer() { return m_buffer ? &*m_buffer : nullptr; }

 private:
  UniqueMemoryDc m_dc;
  UniqueBitmap m_bitmap;
  HGDIOBJ m_previous = nullptr;
  int m_width = 0;
  int m_height = 0;
  std::optional<LRenderBuffer> m_buffer;
};
