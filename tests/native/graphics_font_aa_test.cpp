// The anti-aliased font: its packed stream, its loading by the printer's
// default constructor, and glyphs drawn with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/codec.h"
#include "graphics/font_aa.h"
#include "graphics/text.h"
#include "tests/native/graphics_core_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using graphics_test::Canvas;
using graphics_test::ChildResult;
using graphics_test::RunInChild;

Bytes Unpacked() {
  CodecStatePtr codec(CodecCreate());
  Bytes font(kFontAABytes + 16, 0xEE);
  font.resize(CodecDecompress(codec.get(), font.data(), font.size(), g_fontAAPacked, g_fontAAPackedSize));
  return font;
}

TEST(FontAAStreamTest, UnpacksToNinetySevenCells) {
  const Bytes font = Unpacked();
  ASSERT_EQ(font.size(), kFontAABytes);
  for (std::size_t g = 0; g < kFontAAGlyphs; ++g) {
    for (std::size_t i = 0; i < kFontAAGlyphBytes; ++i) {
      const std::uint8_t v = font[g * kFontAAGlyphBytes + i];
      // Characters 31 and 32 are blank, and only six bytes of a row are drawn.
      if (g < 2 || i % kFontAARowBytes >= 6) {
        ASSERT_EQ(v, 0) << "glyph " << g << " byte " << i;
      }
    }
  }
  // Every printable glyph has ink, and the font is anti-aliased, not two-level.
  int partial = 0;
  for (std::size_t g = 2; g < kFontAAGlyphs; ++g) {
    int ink = 0;
    for (std::size_t i = 0; i < kFontAAGlyphBytes; ++i) {
      const std::uint8_t v = font[g * kFontAAGlyphBytes + i];
      ink += v;
      partial += v != 0 && v != 255;
    }
    EXPECT_GT(ink, 0) << "glyph " << g;
  }
  EXPECT_GT(partial, 200);
}

TEST(FontAAStreamTest, BuildToolPacksExactlyAsTheLibrary) {
  // The stream was packed by the build's own encoder; the library's must give
  // the same bytes for the same font, or one of the two has left the format.
  const Bytes font = Unpacked();
  CodecStatePtr codec(CodecCreate());
  Bytes again(CodecMaxCompressedSize(font.size()));
  again.resize(CodecCompress(codec.get(), again.data(), again.size(), font.data(), font.size()));
  EXPECT_EQ(again, Bytes(g_fontAAPacked, g_fontAAPacked + g_fontAAPackedSize));
  EXPECT_LT(g_fontAAPackedSize, kFontAABytes / 4);
}

TEST(FontAALoadTest, DefaultConstructorLoadsTheFontOnce) {
  const ChildResult r = RunInChild([] {
    if (g_fontAAGlyphs != nullptr) _exit(10);
    LAuxSmText first;
    const std::uint8_t* const* table = g_fontAAGlyphs;
    if (table == nullptr) _exit(11);
    const Bytes font = Unpacked();
    for (int i = 0; i < kFontAAGlyphs; ++i) {
      if (table[i] != table[0] + kFontAAGlyphBytes * i) _exit(12);
      if (!std::equal(table[i], table[i] + kFontAAGlyphBytes, font.begin() + kFontAAGlyphBytes * i)) _exit(13);
    }
    LAuxSmText second;
    if (g_fontAAGlyphs != table) _exit(14);
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 0);
}

TEST(FontAALoadTest, StreamShorterThanTheFontEndsTheProcess) {
  const ChildResult r = RunInChild([] {
    const Bytes small(kFontAABytes - 1, 0);
    CodecStatePtr codec(CodecCreate());
    Bytes stream(CodecMaxCompressedSize(small.size()));
    stream.resize(CodecCompress(codec.get(), stream.data(), stream.size(), small.data(), small.size()));
    LoadFontAA(stream.data(), stream.size());
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.log, "count >= kFontAABytes\r\n");
}

TEST(FontAAPrintTest, DrawsTheGlyphsOfAString) {
  const ChildResult r = RunInChild([] {
    const LArgb back = 0xFF000000u;
    const LArgb ink = 0xFFFFFFFFu;
    LAuxSmText loader;  // loads the font
    Canvas c(40, 14, back);
    LAuxSmText text(&c.Buffer());
    text.SetMode(0);
    text.Printf(2, 3, ink, "H/l");
    // Exactly the coverage of each glyph, blended at its cell.
    const char chars[] = {'H', '/', 'l'};
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < 40; ++x) {
        LArgb expected = back;
        const int cell = (x - 2) / 6;
        if (x >= 2 && cell < 3 && y >= 3 && y < 12) {
          const std::uint8_t* g = g_fontAAGlyphs[chars[cell] - kFontAAFirstChar];
          expected = LBlendCover(back, ink, g[(y - 3) * kFontAARowBytes + (x - 2) % 6]);
        }
        if (c.At(x, y) != expected) _exit(20);
      }
    }
    // And the glyphs look like themselves: H has full stems with rounded
    // ends and an open top between them, a crossbar in its fourth row; the
    // slash is anti-aliased.
    for (int row = 0; row < 7; ++row) {
      const bool end = row == 0 || row == 6;
      for (const int x : {2, 6}) {
        if ((c.At(x, 3 + row) == ink) == end || c.At(x, 3 + row) == back) _exit(21);
      }
    }
    if (c.At(4, 3) != back || c.At(4, 6) != ink || c.At(4, 3 + 8) != back) _exit(22);
    int soft = 0;
    for (int y = 3; y < 12; ++y) {
      for (int x = 8; x < 14; ++x) soft += c.At(x, y) != back && c.At(x, y) != ink;
    }
    if (soft < 4) _exit(23);
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
