// The C entry point of the tiny-skia wrapper (src/lib.rs). Pixels are
// premultiplied RGBA bytes, width * 4 to a row.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// Path verbs: move and line take x, y; cubic x1, y1, x2, y2, x, y; close
// nothing; circle cx, cy, r.
enum : std::uint8_t { QTS_MOVE = 0, QTS_LINE = 1, QTS_CUBIC = 2, QTS_CLOSE = 3, QTS_CIRCLE = 4 };
enum : std::uint32_t { QTS_EVEN_ODD = 1, QTS_ANTI_ALIAS = 2 };

// Fills the path, or strokes it (round caps, bevel joins) when stroke_width > 0.
// 0 when drawn, 1 when there was nothing to draw, -1 for unusable arguments.
int qts_draw_path(std::uint8_t* data, std::uint32_t width, std::uint32_t height, const std::uint8_t* verbs,
                  std::size_t verb_count, const float* coords, std::size_t coord_count, std::uint32_t argb,
                  std::uint32_t flags, float stroke_width);
// Stores the colour into the rectangle, without blending.
int qts_copy_rect(std::uint8_t* data, std::uint32_t width, std::uint32_t height, float x, float y, float w, float h,
                  std::uint32_t argb);
int qts_clear(std::uint8_t* data, std::uint32_t width, std::uint32_t height, std::uint32_t argb);
}
