/*
 * Converts volume levels between percent and decibels as a power ratio, and small values to hex
 * digits.
 */
#include "controls/level_conversion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFloorDb = -100;

}  // namespace

int16_t PercentToDb(int32_t percent) {
  // Only the low 16 bits count, as a signed number: 65536 becomes 0 and gives the floor.
  const int p = static_cast<int16_t>(static_cast<uint16_t>(percent));
  if (p <= 0) return kFloorDb;
  // 50 gives -3.01, truncated to -3; above 100 the clamp gives 0.
  const float db = 10.0f * std::log10(static_cast<float>(p) / 100.0f);
  return static_cast<int16_t>(std::clamp(static_cast<int>(db), kFloorDb, 0));
}

int16_t DbToPercent(int32_t level) {
  // -3 gives 50.1, so 50.
  const int db = std::clamp(static_cast<int>(static_cast<int16_t>(static_cast<uint16_t>(level))), kFloorDb, 0);
  // The inverse of PercentToDb's power ratio, rounded to the nearest percent.
  const float percent = 100.0f * std::pow(10.0f, static_cast<float>(db) / 10.0f);
  return static_cast<int16_t>(std::clamp(static_cast<int>(std::lround(percent)), 0, 100));
}

char HexDigitChar(int value) {
  // Only the low byte counts; 16 to 255 give a space.
  const int nibble = value & 0xFF;
  if (nibble < 10) return static_cast<char>('0' + nibble);
  if (nibble < 16) return static_cast<char>('A' + nibble - 10);
  return ' ';
}
