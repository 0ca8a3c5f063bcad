// Binds a small renderer (lines, images) to a render buffer it does not own.
#pragma once

#include "graphics/render_buffer.h"

class LAuxBase {
 public:
  LAuxBase() : m_width(0), m_height(0), m_stride(0), m_buffer(nullptr) {}
  explicit LAuxBase(LRenderBuffer* buffer) : LAuxBase() { Attach(buffer); }
  ~LAuxBase() = default;

  void Attach(LRenderBuffer* buffer) {
    if (buffer == nullptr) {
      *this = LAuxBase();
      return;
    }
    m_width = buffer->GetWidth();
    m_height = buffer->GetHeight();
    m_stride = buffer->GetStride();
    m_buffer = buffer;
  }

 protected:
  int m_width;
  int m_height;
  int m_stride;
  LRenderBuffer* m_buffer;
};
