#include <gtest/gtest.h>

#include "controls/level_conversion.h"

namespace {

// Whole decades are exact both ways: each row is checked in both directions.
TEST(LevelConversion, WholeDecadesConvertBothWays) {
  struct Case {
    int16_t percent;
    int16_t db;
  };
  const Case cases[] = {{100, 0}, {10, -10}, {1, -20}};
  for (const Case& c : cases) {
    EXPECT_EQ(PercentToDb(c.percent), c.db) << c.percent;
    EXPECT_EQ(DbToPercent(c.db), c.percent) << c.db;
  }
}

TEST(LevelConversion, PercentToDecibels) {
  struct Case {
    int32_t percent;
    int16_t db;
  };
  const Case cases[] = {
      {50, -3},                                    // 10 log10(0.5) = -3.01
      {200, 0},                                    // above full scale: clamped
      {0, -100},  {-1, -100}, {-32768, -100},      // no finite logarithm: the floor
      {0x10064, 0},                                // only the low 16 bits count: 100
      {0x1FFFF, -100},                             // low 16 bits are -1
  };
  for (const Case& c : cases) EXPECT_EQ(PercentToDb(c.percent), c.db) << c.percent;
}

TEST(LevelConversion, DecibelsToPercent) {
  struct Case {
    int32_t db;
    int16_t percent;
  };
  const Case cases[] = {
      {-3, 50},                   // 50.1
      {-4, 40},  {-7, 20},        // 39.8 and 19.95: rounded to the nearest, not truncated
      {6, 100},                   // above 0 dB: clamped to 0 dB first
      {-100, 0}, {-30000, 0},     // far below: clamped to -100 dB, nothing left
      {0x1FFF6, 10},              // low 16 bits are -10
  };
  for (const Case& c : cases) EXPECT_EQ(DbToPercent(c.db), c.percent) << c.db;
}

TEST(LevelConversion, HexDigitOfTheLowByte) {
  struct Case {
    int value;
    char digit;
  };
  const Case cases[] = {{0, '0'},   {9, '9'},   {0x0A, 'A'}, {0x0F, 'F'},
                        {0x10, ' '}, {0x1F, ' '}, {0xFF, ' '}, {0x109, '9'}, {-1, ' '}};
  for (const Case& c : cases) EXPECT_EQ(HexDigitChar(c.value), c.digit) << c.value;
}

}  // namespace
