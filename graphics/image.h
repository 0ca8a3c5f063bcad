// Pixel images into a render buffer: alpha masks, ARGB images, integer zoom and
// rectangle frames, all clipped against the buffer's clip rectangle.
#pragma once

#include "graphics/aux_base.h"

// Source images are rows of sw pixels, sh rows; (sx, sy) counts from the
// image's top-left. Bottom-up images keep their top row last in memory.
class LAuxPix : public LAuxBase {
 public:
  LAuxPix() = default;
  explicit LAuxPix(LRenderBuffer* buffer) : LAuxBase(buffer) {}

  // The mask's alpha is the coverage of `colour`; bottom-up source.
  void DrawMask(int x, int y, int w, int h, const LArgb* source, int sx, int sy, int sw, int sh,
                LArgb colour);
  // Source pixels blended by their own alpha; bottom-up source.
  void DrawImage(int x, int y, int w, int h, const LArgb* source, int sx, int sy, int sw, int sh);
  // The same for a top-down source.
  void DrawImageTopDown(int x, int y, int w, int h, const LArgb* source, int sx, int sy, int sw,
                        int sh);
  // Each source pixel copied into factor x factor destination pixels; bottom-up source.
  void Zoom(int factor, int x, int y, int w, int h, int sx, int sy, const LArgb* source, int sw,
            int sh);
  // The border of (x1, y1)-(x2, y2), both corners included. Flags bit 0 inverts
  // the pixels (alpha forced to 0xFF) instead of colouring them; bit 1 draws
  // every second pixel.
  void DrawFrame(int x1, int y1, int x2, int y2, int flags, LArgb colour);

 private:
  enum class Op { kMask, kImage };
  void Place(int x, int y, int w, int h, const LArgb* source, int sx, int sy, int sw, int sh,
             bool bottomUp, Op op, LArgb colour);
};
