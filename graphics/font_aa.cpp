#include "graphics/font_aa.h"

#include "graphics/codec.h"
#include "graphics/fatal.h"
#include "graphics/memory.h"
#include "graphics/text.h"

void LoadFontAA() { LoadFontAA(g_fontAAPacked, g_fontAAPackedSize); }

void LoadFontAA(const std::uint8_t* stream, std::size_t size) {
  if (g_fontAAGlyphs != nullptr) return;
  const std::uint32_t count = CodecStreamLength(stream, size);
  // The printers read 72 bytes behind every one of the 97 glyph pointers.
  L_ASSERT(count >= kFontAABytes);
  // Both blocks are kept for the life of the process, as the glyph table points into them.
  auto** table = static_cast<const std::uint8_t**>(MemAlloc(kFontAAGlyphs * sizeof(const std::uint8_t*)));
  auto* glyphs = static_cast<std::uint8_t*>(MemCalloc(count, 1));
  const CodecStatePtr codec(CodecCreate());
  if (table == nullptr || glyphs == nullptr || codec == nullptr ||
      CodecDecompress(codec.get(), glyphs, count, stream, size) != count) {
    MemFree(table);
    MemFree(glyphs);
    return;
  }
  for (int i = 0; i < kFontAAGlyphs; ++i) table[i] = glyphs + kFontAAGlyphBytes * static_cast<std::size_t>(i);
  g_fontAAGlyphs = table;
}
