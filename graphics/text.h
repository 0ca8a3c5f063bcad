// Short ASCII texts in a fixed-pitch bitmap font: 6 pixels per character, 12 per line.
#pragma once

#include <cstdint>

#include "graphics/color.h"

class LRenderBuffer;

// The 1-bit font, characters 32 to 127: 9 rows of 7 bits per word, row r in
// bits 7r..7r+6, bit k of a row the pixel at x + k.
extern const std::uint64_t g_font1bit[96];
// The anti-aliased font, characters 31 to 127: each entry points at 9 rows of
// 8 coverage bytes. Null until the font has been loaded; nothing is drawn
// with the anti-aliased font before that.
extern const std::uint8_t* const* g_fontAAGlyphs;

class LAuxSmText {
 public:
  explicit LAuxSmText(LRenderBuffer* buffer) : m_mode(1), m_lprbuf(buffer) {}
  // Without a buffer; loads the anti-aliased font the first time.
  LAuxSmText();
  ~LAuxSmText() = default;

  // 1 = 1-bit font, 0 = anti-aliased font.
  void SetMode(int mode) { m_mode = mode; }
  void SetBuffer(LRenderBuffer* buffer) { m_lprbuf = buffer; }

  // (x, y) is the top-left pixel of the first glyph cell. Without a buffer the
  // process ends through FatalError.
  void Printf(int x, int y, LArgb colour, const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 5, 6)))
#endif
      ;
  void Print1Bit(int x, int y, LArgb colour, const char* text);
  // Inverts red, green and blue instead of applying a colour; without a buffer it does nothing.
  void PrintfInvert(int x, int y, const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 4, 5)))
#endif
      ;
  void Print1BitXor(int x, int y, const char* text);

 private:
  void PrintAA(int x, int y, LArgb colour, const char* text);
  void PrintAAInvert(int x, int y, const char* text);

  int m_mode;
  LRenderBuffer* m_lprbuf;
};
