// Conversion between hertz and the amplifier's 1/36-octave frequency codes, counted from 19.7 Hz.
// The two are not exact inverses; the amplifier relies on these exact constants.
#pragma once

#include <cstdint>

// code = 36 * log2(f / 19.7) + 0.5, truncated toward zero to 16 bits (19 Hz gives -1).
std::int16_t HzToCode(std::uint16_t hz);

// f = 19.7 * 10^(code * 0.00836194423999), truncated toward zero. Codes whose frequency does
// not fit a 16-bit field give 65535, which every range check of the image rejects.
int CodeToHz(std::uint16_t code);
