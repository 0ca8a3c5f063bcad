// The text printer's anti-aliased font: 97 glyphs for the characters 31 to
// 127, 9 rows of 8 coverage bytes each (0 none, 255 full), stored as one
// stream of the library's byte compressor. The stream is drawn and packed at
// build time by graphics/make_font_aa.py.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kFontAAGlyphs = 97;
constexpr int kFontAAFirstChar = 31;
constexpr int kFontAARows = 9;
constexpr int kFontAARowBytes = 8;
constexpr std::size_t kFontAAGlyphBytes = kFontAARows * kFontAARowBytes;
constexpr std::size_t kFontAABytes = kFontAAGlyphs * kFontAAGlyphBytes;  // 6,984

extern const std::uint8_t g_fontAAPacked[];
extern const std::size_t g_fontAAPackedSize;

// Unpacks the font into memory that lives until the process ends and points
// g_fontAAGlyphs at its glyphs; later calls do nothing. When memory cannot be
// had the font stays unloaded and the anti-aliased printers draw nothing.
void LoadFontAA();
// The same from any stream of the font's format; a stream whose header gives
// fewer than kFontAABytes bytes ends the process through FatalError.
void LoadFontAA(const std::uint8_t* stream, std::size_t size);
