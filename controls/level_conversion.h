// Level conversions between a percentage and decibels, and the hexadecimal digit of a nibble.
#pragma once

#include <cstdint>

// Decibels of a percentage (the low 16 bits of the argument, signed): trunc(10 * log10(p / 100))
// clamped to -100..0. A percentage of 0 or less, whose logarithm is not finite, gives -100.
int16_t PercentToDb(int32_t percent);

// The inverse: a level in decibels (low 16 bits, signed, clamped to -100..0) to a percentage in
// 0..100; 0 dB is 100 %.
int16_t DbToPercent(int32_t level);

// The digit of the low byte: '0'-'9' for 0-9, 'A'-'F' for 10-15, a blank for 16-255.
char HexDigitChar(int value);
