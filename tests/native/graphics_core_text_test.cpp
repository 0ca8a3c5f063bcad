// The bitmap text printer and its 1-bit font.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/native/graphics_core_support.h"
#include "graphics/text.h"

namespace {

using graphics_test::Canvas;
using graphics_test::ChildResult;
using graphics_test::RunInChild;
using ::testing::IsEmpty;

// Checks the bitmap text printer by drawing onto guarded canvases and comparing the result with
// pictures built independently from the glyph data. The 1-bit tests stamp glyph words into an
// expected picture and compare it pixel for pixel with the canvas. The anti-aliased tests swap a
// synthetic coverage table into the global g_fontAAGlyphs, select mode 0 and compute each blended
// pixel themselves. That global is shared by the whole process, so a table put there has to be
// taken out again before its storage goes.
constexpr LArgb kBack = 0xFF000000u;
constexpr LArgb kInk = 0xFFFFFFFFu;

// Valid for codes 32 to 127 only, since the table starts at the space. The cast keeps bytes from
// 0x80 up from turning into negative indices where char is signed.
std::uint64_t GlyphOf(char ch) { return g_font1bit[static_cast<unsigned char>(ch) - 32]; }

// A glyph packs nine rows of seven bits, top row lowest, and bit 0 of a row is its leftmost
// column. For 'A', 0x4489F2228504, row 0 is 0x04 (column 2) and row 1 is 0x0A (columns 1 and 3):
// the tip of the letter.
int RowBits(std::uint64_t glyph, int row) { return static_cast<int>(glyph >> (7 * row) & 0x7F); }

// Expected picture: each (character, x, y) stamped with the glyph's set bits.
std::vector<LArgb> Expected(int w, int h, const std::vector<std::tuple<char, int, int>>& glyphs,
                            LArgb ink) {
  std::vector<LArgb> picture(static_cast<std::size_t>(w * h), kBack);
  for (const auto& [ch, gx, gy] : glyphs) {
    for (int r = 0; r < 9; ++r) {
      for (int k = 0; k < 7; ++k) {
        const int x = gx + k, y = gy + r;
        // Clips on the right and bottom only, so callers must pass non-negative positions and
        // leave out glyphs they expect to be skipped.
        if ((RowBits(GlyphOf(ch), r) >> k & 1) != 0 && x < w && y < h) {
          picture[static_cast<std::size_t>(y * w + x)] = ink;
        }
      }
    }
  }
  return picture;
}

// Row-major like Expected, so the two vectors compare directly.
std::vector<LArgb> Picture(const Canvas& c) {
  std::vector<LArgb> out;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) out.push_back(c.At(x, y));
  }
  return out;
}

TEST(Font1BitTest, LetterAHasItsKnownWord) { EXPECT_EQ(GlyphOf('A'), 0x4489F2228504u); }

TEST(Font1BitTest, EveryGlyphStaysInsideItsCell) {
  const std::string descenders = "(),/Q[\\]gjpqy{|}";
  for (int ch = 32; ch < 128; ++ch) {
    const std::uint64_t g = g_font1bit[ch - 32];
    SCOPED_TRACE(ch);
    // Nine rows of seven bits use 63 bits, which leaves the top one spare.
    EXPECT_EQ(g >> 63, 0u);
    const bool descends = descenders.find(static_cast<char>(ch)) != std::string::npos;
    // Checked both ways: the listed characters must reach row 7 or 8, and the others must stay
    // above them.
    EXPECT_EQ(RowBits(g, 7) != 0 || RowBits(g, 8) != 0, descends);
    int columns = 0;
    for (int r = 0; r < 9; ++r) {
      for (int k = 0; k < 7; ++k) {
        // Ends as the rightmost inked column plus one, taken over all rows.
        if ((RowBits(g, r) >> k & 1) != 0 && k + 1 > columns) columns = k + 1;
      }
    }
    if (ch == 32) {
      EXPECT_EQ(g, 0u);
    } else if (ch == '~') {
      EXPECT_EQ(columns, 6);
    } else if (ch == 127) {
      EXPECT_EQ(columns, 7);
    } else {
      EXPECT_LE(columns, 5);
      EXPECT_GT(columns, 0);
    }
  }
  // Every printable glyph is its own.
  for (int a = 33; a < 128; ++a) {
    for (int b = a + 1; b < 128; ++b)
      EXPECT_NE(g_font1bit[a - 32], g_font1bit[b - 32]) << a << " " << b;
  }
}

TEST(LAuxSmTextTest, LaysOutCharactersAndLines) {
  Canvas c(40, 45, kBack);
  LAuxSmText text(&c.Buffer());
  // The pen moves 6 pixels per character, so B lands at x = 16. The newline returns it to the
  // starting x = 10 and goes 12 pixels down, to y = 32.
  text.Printf(10, 20, kInk, "A%c\nC", 'B');
  EXPECT_EQ(Picture(c), Expected(40, 45, {{'A', 10, 20}, {'B', 16, 20}, {'C', 10, 32}}, kInk));
}

TEST(LAuxSmTextTest, SpaceAndGlyphlessBytesMoveThePenWithoutDrawing) {
  Canvas c(60, 12, kBack);
  LAuxSmText text(&c.Buffer());
  // Four characters precede the z, three of them without ink, so it lands at 4 * 6 = 24.
  text.Print1Bit(0, 0, kInk, "a \x01\x80z");
  EXPECT_EQ(Picture(c), Expected(60, 12, {{'a', 0, 0}, {'z', 24, 0}}, kInk));
}

TEST(LAuxSmTextTest, ClipsWholeGlyphsButStillMovesThePen) {
  const struct {
    int x, y;
    // The clip works on a 6 x 9 cell: 94 + 6 = 100 and 91 + 9 = 100 still fit, while one pixel
    // more, or a negative start, drops the whole glyph.
    bool drawn;
  } cases[] = {{94, 0, true},  {95, 0, false}, {0, 91, true},
               {0, 92, false}, {-1, 0, false}, {0, -1, false}};
  for (const auto& k : cases) {
    Canvas c(100, 100, kBack);
    LAuxSmText(&c.Buffer()).Print1Bit(k.x, k.y, kInk, "H");
    EXPECT_EQ(c.Changed(kBack).empty(), !k.drawn) << k.x << "," << k.y;
    EXPECT_EQ(c.BrokenGuards(), 0);
  }
  Canvas c(20, 12, kBack);
  LAuxSmText(&c.Buffer()).Print1Bit(-3, 0, kInk, "HI");  // H skipped, I still lands at x = 3
  EXPECT_EQ(Picture(c), Expected(20, 12, {{'I', 3, 0}}, kInk));
}

TEST(LAuxSmTextTest, SeventhColumnStopsAtTheClipEdge) {
  Canvas c(13, 9, kBack);
  // Glyph 127 is seven columns wide, one more than the pen step. From x = 6 its last column falls
  // on x = 12, the final column of this canvas.
  LAuxSmText(&c.Buffer()).Print1Bit(6, 0, kInk, "\x7f");
  EXPECT_EQ(Picture(c), Expected(13, 9, {{'\x7f', 6, 0}}, kInk));
  EXPECT_EQ(c.BrokenGuards(), 0);
}

TEST(LAuxSmTextTest, AlphaBlendsTheInkAndZeroAlphaDrawsNothing) {
  Canvas clear(8, 9, kBack);
  LAuxSmText(&clear.Buffer()).Print1Bit(0, 0, 0x00FFFFFFu, "W");
  EXPECT_THAT(clear.Changed(kBack), IsEmpty());

  Canvas half(8, 9, kBack);
  LAuxSmText(&half.Buffer()).Print1Bit(0, 0, 0x80FFFFFFu, "W");
  EXPECT_EQ(Picture(half), Expected(8, 9, {{'W', 0, 0}}, LBlendOver(kBack, 0x80FFFFFFu)));
}

TEST(LAuxSmTextTest, InvertingTwiceRestoresThePicture) {
  Canvas c(30, 10, 0x40123456u);
  LAuxSmText text(&c.Buffer());
  text.PrintfInvert(1, 0, "%s", "Ok?");
  // The XOR flips the colour channels and leaves alpha at 0x40.
  EXPECT_EQ(c.At(1 + 2, 0), 0x40123456u ^ 0x00FFFFFFu);  // top of the O
  text.Print1BitXor(1, 0, "Ok?");
  EXPECT_THAT(c.Changed(0x40123456u), IsEmpty());
}

TEST(LAuxSmTextTest, LongTextsAndNullArgumentsAreSafe) {
  Canvas c(20, 20, kBack);
  LAuxSmText text(&c.Buffer());
  const std::string longText(5000, 'x');
  text.Printf(0, 0, kInk, "%s%s", longText.c_str(), longText.c_str());
  text.Printf(0, 0, kInk, nullptr);
  text.Print1Bit(0, 0, kInk, nullptr);
  // The start is 47 below the largest int, so at 6 pixels a character the pen would pass that
  // limit within eight characters.
  text.Printf(2147483600, 2147483600, kInk, "%s", longText.c_str());
  text.Printf(-2147483647, 0, kInk, "%s\n%s", longText.c_str(), longText.c_str());
  EXPECT_EQ(c.BrokenGuards(), 0);

  // Unbound from the picture it printed on, the printer leaves it as it was.
  Canvas before(20, 10, kBack);
  LAuxSmText unbound;
  unbound.SetMode(1);
  unbound.SetBuffer(&before.Buffer());
  unbound.Print1Bit(0, 0, kInk, "x");
  // Without this check, the empty result further down could also come from a printer that never
  // draws.
  ASSERT_THAT(before.Changed(kBack), ::testing::Not(IsEmpty()));  // bound, it prints
  Canvas after(20, 10, kBack);
  unbound.SetBuffer(&after.Buffer());
  unbound.SetBuffer(nullptr);
  // These three calls return quietly without a buffer, whereas Printf ends the process, as the
  // death test below shows.
  unbound.PrintfInvert(0, 0, "%d", 1);
  unbound.Print1Bit(0, 0, kInk, "x");
  unbound.Print1BitXor(0, 0, "x");
  EXPECT_THAT(after.Changed(kBack), IsEmpty());
}

TEST(LAuxSmTextDeathTest, PrintfWithoutABufferEndsTheProcess) {
  const ChildResult r = RunInChild([] {
    LAuxSmText text;
    text.Printf(0, 0, kInk, "%d", 5);
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.log, "m_lprbuf!=NULL\r\n");
}

// Puts another glyph table (or none) in the anti-aliased font's place for its
// own span. The font the library loads is kept for the life of the process,
// reachable only through g_fontAAGlyphs: a test before this one in the same
// process may have loaded it, and it must find its way back.
class FontInPlace {
 public:
  // m_saved is initialised before the body runs, so it holds the previous table and not the new
  // one.
  explicit FontInPlace(const std::uint8_t* const* table) : m_saved(g_fontAAGlyphs) { g_fontAAGlyphs = table; }
  ~FontInPlace() { g_fontAAGlyphs = m_saved; }
  // A copy would put the saved pointer back a second time, possibly over a table installed since.
  FontInPlace(const FontInPlace&) = delete;
  FontInPlace& operator=(const FontInPlace&) = delete;

 private:
  const std::uint8_t* const* m_saved;
};

// A stand-in anti-aliased font: every glyph is a ramp of coverage values.
class AAFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int g = 0; g < 97; ++g) {
      for (int i = 0; i < 72; ++i)
        m_glyphs[g][i] = static_cast<std::uint8_t>((g * 7 + i * 37) & 0xFF);
      m_table[g] = m_glyphs[g].data();
    }
  }

  std::uint8_t Coverage(char ch, int row, int column) const {
    // Tables start at character 31 and rows are 8 bytes apart, though only six are drawn: 'K' (75)
    // is glyph 44.
    return m_glyphs[static_cast<unsigned char>(ch) - 31][row * 8 + column];
  }

  std::array<std::array<std::uint8_t, 72>, 97> m_glyphs{};
  std::array<const std::uint8_t*, 97> m_table{};
  // Must stay the last member: it is built after m_table, whose address it publishes, and
  // destroyed first, so the global stops pointing at the arrays before they go.
  const FontInPlace m_inPlace{m_table.data()};
};

TEST_F(AAFontTest, BlendsCoverageTimesAlpha) {
  for (const LArgb colour : {0xFF3366FFu, 0x80FF8000u, 0x00FFFFFFu}) {
    Canvas c(20, 12, 0xFF102030u);
    LAuxSmText text(&c.Buffer());
    text.SetMode(0);
    text.Printf(1, 1, colour, "%c", 'K');
    const std::uint32_t a = colour >> 24;
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 20; ++x) {
        LArgb expected = 0xFF102030u;
        if (x >= 1 && x < 7 && y >= 1 && y < 10) {
          const std::uint32_t cov = Coverage('K', y - 1, x - 1);
          const auto k =
              a == 255 ? cov : static_cast<std::uint32_t>(cov / 255.0 * a / 255.0 * 255.0);
          expected = LBlendCover(0xFF102030u, colour, k);
        }
        ASSERT_EQ(c.At(x, y), expected) << std::hex << colour << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(AAFontTest, SpaceDrawsNothingAndClipIsOnePixelStricter) {
  const struct {
    int x, y;
    // Here 93 + 6 = 99 is the last x that draws and 90 + 9 = 99 the last y, against 94 and 91 for
    // the 1-bit font.
    bool drawn;
  } cases[] = {{93, 0, true}, {94, 0, false}, {0, 90, true}, {0, 91, false}};
  for (const auto& k : cases) {
    Canvas c(100, 100, kBack);
    LAuxSmText text(&c.Buffer());
    text.SetMode(0);
    text.Printf(k.x, k.y, kInk, " ");
    EXPECT_THAT(c.Changed(kBack), IsEmpty());
    text.Printf(k.x, k.y, kInk, "M");
    EXPECT_EQ(c.Changed(kBack).empty(), !k.drawn) << k.x << "," << k.y;
  }
}

TEST_F(AAFontTest, InvertMovesEachPixelTowardItsInverse) {
  Canvas c(10, 10, 0xFF204080u);
  LAuxSmText text(&c.Buffer());
  text.SetMode(0);
  text.PrintfInvert(0, 0, "%c", '#');
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 6; ++x) {
      // 0xFFDFBF7F is the background with its colour channels inverted and its alpha kept.
      ASSERT_EQ(c.At(x, y), LBlendCover(0xFF204080u, 0xFFDFBF7Fu, Coverage('#', y, x)));
    }
  }
  EXPECT_EQ(c.At(6, 0), 0xFF204080u);
}

TEST(LAuxSmTextTest, AntiAliasedPathDrawsNothingWithoutItsFont) {
  const FontInPlace away(nullptr);
  Canvas c(20, 20, kBack);
  LAuxSmText text(&c.Buffer());
  text.SetMode(0);
  text.Printf(0, 0, kInk, "abc");
  text.PrintfInvert(0, 0, "abc");
  EXPECT_THAT(c.Changed(kBack), IsEmpty());
}

}  // namespace
