// A minimal PNG writer: 8-bit RGBA, no filtering, stored (uncompressed)
// deflate blocks. Enough to look at a rendered picture.
#pragma once

#include <string>

#include "graphics/color.h"

// Writes width x height pixels, top row first, rows `pitch` pixels apart, as
// straight-alpha RGBA. Returns false with a reason when the file cannot be written.
bool WritePng(const std::string& path, const LArgb* pixels, int width, int height, int pitch, std::string& error);
