#include "graphics/text.h"

#include <cstdarg>
#include <cstdio>

#include "graphics/fatal.h"
#include "graphics/font_aa.h"
#include "graphics/render_buffer.h"

const std::uint8_t* const* g_fontAAGlyphs = nullptr;

namespace {
constexpr int kAdvance = 6;      // pixels per character
constexpr int kLineHeight = 12;  // pixels per line
constexpr int kGlyphRows = 9;
constexpr int kGlyphBits = 7;  // columns of a 1-bit glyph row
constexpr int kAAColumns = 6;  // coverage bytes of an anti-aliased row that are drawn
constexpr int kAARowBytes = 8;
constexpr std::size_t kTextSize = 1032;
constexpr int kFirst1Bit = 32;
constexpr int kFirstAA = 31;
constexpr int kLastChar = 127;
constexpr LArgb kInvertMask = 0x00FFFFFFu;

// Walks a text with the printers' layout: NUL ends it, a space moves the pen,
// a line feed returns it to the first column of the next line, and any other
// byte is handed to `glyph` at the pen and moves it on. The pen is 64-bit so
// that no text can push it past the range of int.
template <class GlyphFn>
void Layout(int x, int y, const char* text, GlyphFn glyph) {
  std::int64_t penX = x;
  std::int64_t penY = y;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto ch = static_cast<unsigned char>(*p);
    if (ch == '\n') {
      penX = x;
      penY += kLineHeight;
      continue;
    }
    if (ch != ' ') glyph(ch, penX, penY);
    penX += kAdvance;
  }
}

bool Fits1Bit(std::int64_t x, std::int64_t y, const LRect& clip) {
  return x >= clip.x1 && x + kAdvance <= clip.x2 && y >= clip.y1 && y + kGlyphRows <= clip.y2;
}

// Strictly inside: one pixel stricter at the right and bottom edges.
bool FitsAA(std::int64_t x, std::int64_t y, const LRect& clip) {
  return x >= clip.x1 && x + kAdvance < clip.x2 && y >= clip.y1 && y + kGlyphRows < clip.y2;
}

// Calls pixelFn(pixel) for every set bit of a 1-bit glyph that lies inside the clip.
template <class PixelFn>
void Draw1Bit(const LRenderBuffer& buffer, unsigned char ch, std::int64_t x, std::int64_t y,
              PixelFn pixelFn) {
  // Bytes 1-31 other than the line feed and 128-255 have no glyph; the pen still moves.
  if (ch < kFirst1Bit || ch > kLastChar) return;
  LRect clip;
  buffer.GetClip(clip);
  if (!Fits1Bit(x, y, clip)) return;
  std::uint64_t bits = g_font1bit[ch - kFirst1Bit];
  for (int r = 0; r < kGlyphRows; ++r, bits >>= kGlyphBits) {
    LArgb* row = buffer.Row(static_cast<int>(y) + r) + x;
    for (int k = 0; k < kGlyphBits; ++k) {
      // The seventh column can reach past the clip's right edge.
      if ((bits >> k & 1u) != 0 && x + k < clip.x2) pixelFn(row[k]);
    }
  }
}

// Calls pixelFn(pixel, coverage) for the 6 x 9 cells of an anti-aliased glyph.
template <class PixelFn>
void DrawAA(const LRenderBuffer& buffer, unsigned char ch, std::int64_t x, std::int64_t y,
            PixelFn pixelFn) {
  if (g_fontAAGlyphs == nullptr || ch < kFirstAA || ch > kLastChar) return;
  const std::uint8_t* glyph = g_fontAAGlyphs[ch - kFirstAA];
  if (glyph == nullptr) return;
  LRect clip;
  buffer.GetClip(clip);
  if (!FitsAA(x, y, clip)) return;
  for (int r = 0; r < kGlyphRows; ++r, glyph += kAARowBytes) {
    LArgb* row = buffer.Row(static_cast<int>(y) + r) + x;
    for (int k = 0; k < kAAColumns; ++k) pixelFn(row[k], glyph[k]);
  }
}
}  // namespace

LAuxSmText::LAuxSmText() : m_mode(1), m_lprbuf(nullptr) { LoadFontAA(); }

void LAuxSmText::Printf(int x, int y, LArgb colour, const char* format, ...) {
  if (format == nullptr) return;
  // The condition's spelling is the text of the log line.
  // clang-format off
  L_ASSERT(m_lprbuf!=NULL);
  // clang-format on
  char text[kTextSize];
  va_list args;
  va_start(args, format);
  // Longer texts are cut at the buffer.
  if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
  va_end(args);
  if (m_mode != 0) {
    Print1Bit(x, y, colour, text);
  } else {
    PrintAA(x, y, colour, text);
  }
}

void LAuxSmText::Print1Bit(int x, int y, LArgb colour, const char* text) {
  if (m_lprbuf == nullptr || m_lprbuf->GetData() == nullptr || text == nullptr) return;
  const bool opaque = (colour >> 24) == 255;
  Layout(x, y, text, [&](unsigned char ch, std::int64_t px, std::int64_t py) {
    Draw1Bit(*m_lprbuf, ch, px, py,
             [&](LArgb& pixel) { pixel = opaque ? colour : LBlendOver(pixel, colour); });
  });
}

void LAuxSmText::PrintfInvert(int x, int y, const char* format, ...) {
  if (m_lprbuf == nullptr || format == nullptr) return;
  char text[kTextSize];
  va_list args;
  va_start(args, format);
  if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
  va_end(args);
  if (m_mode != 0) {
    Print1BitXor(x, y, text);
  } else {
    PrintAAInvert(x, y, text);
  }
}

void LAuxSmText::Print1BitXor(int x, int y, const char* text) {
  if (m_lprbuf == nullptr || m_lprbuf->GetData() == nullptr || text == nullptr) return;
  Layout(x, y, text, [&](unsigned char ch, std::int64_t px, std::int64_t py) {
    Draw1Bit(*m_lprbuf, ch, px, py, [](LArgb& pixel) { pixel ^= kInvertMask; });
  });
}

void LAuxSmText::PrintAA(int x, int y, LArgb colour, const char* text) {
  if (m_lprbuf->GetData() == nullptr) return;
  const std::uint32_t a = colour >> 24;
  Layout(x, y, text, [&](unsigned char ch, std::int64_t px, std::int64_t py) {
    DrawAA(*m_lprbuf, ch, px, py, [&](LArgb& pixel, std::uint8_t coverage) {
      const std::uint32_t c =
          a == 255 ? coverage : static_cast<std::uint32_t>(coverage / 255.0 * a / 255.0 * 255.0);
      pixel = LBlendCover(pixel, colour, c);
    });
  });
}

void LAuxSmText::PrintAAInvert(int x, int y, const char* text) {
  if (m_lprbuf->GetData() == nullptr) return;
  Layout(x, y, text, [&](unsigned char ch, std::int64_t px, std::int64_t py) {
    DrawAA(*m_lprbuf, ch, px, py, [](LArgb& pixel, std::uint8_t coverage) {
      pixel = LBlendCover(pixel, pixel ^ kInvertMask, coverage);
    });
  });
}
