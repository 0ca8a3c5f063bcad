// One-pixel-wide aliased lines, the colour word stored unchanged.
#pragma once

#include "graphics/aux_base.h"

class LAuxLine : public LAuxBase {
 public:
  LAuxLine() = default;
  explicit LAuxLine(LRenderBuffer* buffer) : LAuxBase(buffer) {}

  // The line from (x1, y1) towards (x2, y2), the far end excluded; only pixels
  // inside the buffer's clip rectangle are written.
  void DrawLine(float x1, float y1, float x2, float y2, LArgb colour);
};
