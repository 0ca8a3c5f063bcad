// The value entry's arithmetic: each step by its range at both ends of every range, the ends
// of each value's range, the page steps, the texts read back, and where single precision and
// truncation decide the result.
#include "app/rules/edit_rules.h"

#include <gtest/gtest.h>

#include "app/rules/view_text.h"

namespace {

constexpr int kUnknownMode = 7;

struct StoredCase {
  std::uint16_t stored;
  int mode;
  std::uint16_t expected;
};

struct TextCase {
  const wchar_t* shown;
  int mode;
  int expected;
};

TEST(EditRules, BandFrequencyStepsByTheRangeItStartsInAndStaysWithin20HzTo20kHz) {
  const StoredCase cases[] = {
      // Up to 200 Hz: 1 Hz; a step down ends at 20 Hz, and below it stays where it is.
      {1, COMMIT_STEP_UP, 2},          {200, COMMIT_STEP_UP, 201},       {200, COMMIT_STEP_DOWN, 199},
      {21, COMMIT_STEP_DOWN, 20},      {20, COMMIT_STEP_DOWN, 20},       {5, COMMIT_STEP_DOWN, 5},
      {0, COMMIT_STEP_DOWN, 1},
      // 201-4000 Hz: 20 Hz.
      {201, COMMIT_STEP_UP, 221},      {201, COMMIT_STEP_DOWN, 181},     {4000, COMMIT_STEP_UP, 4020},
      {4000, COMMIT_STEP_DOWN, 3980},
      // 4001-8000 Hz: 100 Hz.
      {4001, COMMIT_STEP_UP, 4101},    {4001, COMMIT_STEP_DOWN, 3901},   {8000, COMMIT_STEP_UP, 8100},
      {8000, COMMIT_STEP_DOWN, 7900},
      // 8001-14000 Hz: 120 Hz.
      {8001, COMMIT_STEP_UP, 8121},    {8001, COMMIT_STEP_DOWN, 7881},   {14000, COMMIT_STEP_UP, 14120},
      {14000, COMMIT_STEP_DOWN, 13880},
      // Above 14000 Hz: 150 Hz, up to 20 kHz; a stored value above it counts as 20 kHz.
      {14001, COMMIT_STEP_UP, 14151},  {14001, COMMIT_STEP_DOWN, 13851}, {19900, COMMIT_STEP_UP, 20000},
      {20000, COMMIT_STEP_UP, 20000},  {20000, COMMIT_STEP_DOWN, 19850}, {65535, COMMIT_STEP_DOWN, 19850},
      // Page steps: 5 Hz whatever the range.
      {5000, COMMIT_PAGE_UP, 5005},    {201, COMMIT_PAGE_DOWN, 196},     {24, COMMIT_PAGE_DOWN, 20},
      {19999, COMMIT_PAGE_UP, 20000},
      // The text is never read: no step, only the ends.
      {5000, COMMIT_FROM_TEXT, 5000},  {5000, kUnknownMode, 5000},      {25000, kUnknownMode, 20000},
  };
  for (const StoredCase& c : cases) {
    EXPECT_EQ(SteppedBandFreq(c.stored, c.mode), c.expected) << c.stored << " mode " << c.mode;
  }
}

TEST(EditRules, CrossoverStepsByTheRangeItStartsInAndNeverBelow20Hz) {
  const StoredCase cases[] = {
      // Up to 200 Hz: 1 Hz; a stepped crossover ends at 20 Hz.
      {200, COMMIT_STEP_UP, 201},       {21, COMMIT_STEP_DOWN, 20},       {20, COMMIT_STEP_DOWN, 20},
      {19, COMMIT_STEP_DOWN, 20},       {0, COMMIT_STEP_UP, 20},
      // 201-2000 Hz: 2 Hz.
      {201, COMMIT_STEP_UP, 203},       {201, COMMIT_STEP_DOWN, 199},     {2000, COMMIT_STEP_UP, 2002},
      {2000, COMMIT_STEP_DOWN, 1998},
      // 2001-6000 Hz: 10 Hz.
      {2001, COMMIT_STEP_UP, 2011},     {2001, COMMIT_STEP_DOWN, 1991},   {6000, COMMIT_STEP_UP, 6010},
      {6000, COMMIT_STEP_DOWN, 5990},
      // 6001-12000 Hz: 20 Hz.
      {6001, COMMIT_STEP_UP, 6021},     {6001, COMMIT_STEP_DOWN, 5981},   {12000, COMMIT_STEP_UP, 12020},
      {12000, COMMIT_STEP_DOWN, 11980},
      // 12001-16000 Hz: 40 Hz.
      {12001, COMMIT_STEP_UP, 12041},   {12001, COMMIT_STEP_DOWN, 11961}, {16000, COMMIT_STEP_UP, 16040},
      {16000, COMMIT_STEP_DOWN, 15960},
      // Above 16000 Hz: 100 Hz, up to 20600 Hz; a stored value above it counts as 20600.
      {16001, COMMIT_STEP_UP, 16101},   {16001, COMMIT_STEP_DOWN, 15901}, {20600, COMMIT_STEP_UP, 20600},
      {20600, COMMIT_STEP_DOWN, 20500}, {30000, COMMIT_STEP_DOWN, 20500},
      // Page steps: 8 Hz.
      {16001, COMMIT_PAGE_DOWN, 15993}, {16001, COMMIT_PAGE_UP, 16009},   {20598, COMMIT_PAGE_UP, 20600},
      {25, COMMIT_PAGE_DOWN, 20},
      // Any other mode: no step, only the ends.
      {500, COMMIT_FROM_TEXT, 500},     {10, kUnknownMode, 20},
  };
  for (const StoredCase& c : cases) {
    EXPECT_EQ(SteppedCrossover(c.stored, c.mode), c.expected) << c.stored << " mode " << c.mode;
  }
}

TEST(EditRules, TypedCrossoverIsTruncatedAndHeldTo19HzTo20600HzBeforeItIsNarrowed) {
  const struct {
    const wchar_t* typed;
    std::uint16_t expected;
  } cases[] = {
      {L"19Hz", 19},      {L"19.7", 19},         {L"19.8", 19},     {L"20", 20},
      {L"315.9Hz", 315},  {L"20599.9", 20599},   {L"20600", 20600}, {L"25000", 20600},
      {L"9999999999", 20600}, {L"-70000", 19},   {L"abc", 19},      {L"", 19},
      {L"nan", 19},       {L"inf", 20600},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypedCrossover(c.typed), c.expected) << testing::PrintToString(std::wstring(c.typed));
  }
}

TEST(EditRules, QStepsInSinglePrecisionTruncateToTenthsWithin04To10) {
  const TextCase cases[] = {
      // A small step moves 0.1 away from zero and 0.2 toward it: the product is truncated.
      {L"1.0", COMMIT_STEP_DOWN, 8},   {L"1.0", COMMIT_STEP_UP, 11},     {L"0.5", COMMIT_STEP_UP, 6},
      {L"1.0", COMMIT_PAGE_UP, 20},    {L"2.5", COMMIT_PAGE_DOWN, 15},   {L"2.5", COMMIT_FROM_TEXT, 25},
      // The ends.
      {L"10.0", COMMIT_STEP_UP, 100},  {L"9.9", COMMIT_STEP_UP, 100},    {L"12", COMMIT_FROM_TEXT, 100},
      {L"0.4", COMMIT_STEP_DOWN, 4},   {L"1.0", COMMIT_PAGE_DOWN, 4},    {L"abc", COMMIT_FROM_TEXT, 4},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(SteppedBandQ(c.shown, c.mode), c.expected) << testing::PrintToString(std::wstring(c.shown)) << " mode " << c.mode;
  }
}

TEST(EditRules, GainStepsInSinglePrecisionTruncateToTenthsWithinMinus24To12) {
  const TextCase cases[] = {
      {L"-1.0", COMMIT_STEP_DOWN, -11}, {L"-1.0", COMMIT_STEP_UP, -8},   {L"0.0", COMMIT_PAGE_UP, 10},
      {L"5.0", COMMIT_FROM_TEXT, 50},
      // Single precision decides: the float product of -3.1 and 10 rounds to -31 exactly, where
      // in double precision it stays a hair above -31 and would truncate to -30.
      {L"-4.1", COMMIT_PAGE_UP, -31},   {L"4.2", COMMIT_PAGE_DOWN, 31},   {L"-2.3", COMMIT_PAGE_UP, -13},
      // The step's sum is formed in double precision: 0.08 + 0.12 lands on 0.2 and 0.02 - 0.12
      // on -0.1, where a single-precision sum falls a hair short and truncates a tenth less.
      {L"0.08", COMMIT_STEP_UP, 2},     {L"0.02", COMMIT_STEP_DOWN, -1},  {L"-0.08", COMMIT_STEP_DOWN, -2},
      // The ends.
      {L"12.0", COMMIT_STEP_UP, 120},   {L"11.9", COMMIT_STEP_UP, 120},   {L"30", COMMIT_FROM_TEXT, 120},
      {L"-24.0", COMMIT_PAGE_DOWN, -240}, {L"-23.9", COMMIT_STEP_DOWN, -240},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(SteppedBandGain(c.shown, c.mode), c.expected) << testing::PrintToString(std::wstring(c.shown)) << " mode " << c.mode;
  }
}

TEST(EditRules, LevelsStepInWholeDecibelsWithinMinus60To0AndTheMasterReadsTenAbove) {
  const struct {
    const wchar_t* shown;
    int mode;
    bool master;
    int expected;
  } cases[] = {
      {L"-12.0", COMMIT_STEP_UP, false, -110},   {L"-12.0", COMMIT_PAGE_DOWN, false, -220},
      {L"-1.0", COMMIT_STEP_DOWN, false, -20},   {L"-5.0", COMMIT_PAGE_UP, false, 0},
      {L"0.0", COMMIT_STEP_UP, false, 0},        {L"-60.0", COMMIT_STEP_DOWN, false, -600},
      {L"-55.0", COMMIT_PAGE_DOWN, false, -600}, {L"-30.0", COMMIT_FROM_TEXT, false, -300},
      {L"10.0", COMMIT_STEP_UP, true, 0},        {L"10.0", COMMIT_STEP_DOWN, true, -10},
      {L"9.0", COMMIT_PAGE_UP, true, 0},         {L"-50.0", COMMIT_STEP_DOWN, true, -600},
      {L"-40.0", COMMIT_PAGE_DOWN, true, -600},  {L"0.0", COMMIT_FROM_TEXT, true, -100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SteppedLevel(c.shown, c.mode, c.master), c.expected)
        << testing::PrintToString(std::wstring(c.shown)) << " mode " << c.mode << (c.master ? " master" : "");
  }
}

TEST(EditRules, DelaysStepBySampleOrByPageInTheShownUnitAndStayWithin0To221) {
  const struct {
    std::uint8_t unit;
    std::uint16_t stored;
    const wchar_t* shown;
    int mode;
    std::uint16_t expected;
  } cases[] = {
      // The small steps count samples of the stored delay; the text is not read.
      {DELAY_UNIT_MS, 0, L"0.000", COMMIT_STEP_DOWN, 0},    {DELAY_UNIT_MS, 10, L"", COMMIT_STEP_UP, 11},
      {DELAY_UNIT_MS, 220, L"4.583", COMMIT_STEP_UP, 221},  {DELAY_UNIT_MS, 221, L"4.604", COMMIT_STEP_UP, 221},
      {DELAY_UNIT_CM, 10, L"7.21", COMMIT_STEP_UP, 11},
      // Pages and typed values go by the text: 48 samples a millisecond, rounded to a sample.
      {DELAY_UNIT_MS, 96, L"2.000", COMMIT_PAGE_UP, 144},   {DELAY_UNIT_MS, 24, L"0.500", COMMIT_PAGE_DOWN, 0},
      {DELAY_UNIT_MS, 50, L"1.5", COMMIT_FROM_TEXT, 72},    {DELAY_UNIT_MS, 50, L"1.52", COMMIT_FROM_TEXT, 73},
      {DELAY_UNIT_MS, 50, L"10", COMMIT_FROM_TEXT, 221},    {DELAY_UNIT_MS, 50, L"1365.35", COMMIT_FROM_TEXT, 221},
      {DELAY_UNIT_MS, 50, L"-1", COMMIT_FROM_TEXT, 0},      {DELAY_UNIT_MS, 50, L"abc", COMMIT_FROM_TEXT, 0},
      // Centimetres: 34.6 to the millisecond, pages of 10 cm.
      {DELAY_UNIT_CM, 50, L"100", COMMIT_FROM_TEXT, 139},   {DELAY_UNIT_CM, 96, L"69.20", COMMIT_PAGE_DOWN, 82},
      {DELAY_UNIT_CM, 96, L"69.20", COMMIT_PAGE_UP, 110},   {DELAY_UNIT_CM, 5, L"3.60", COMMIT_PAGE_DOWN, 0},
      {DELAY_UNIT_CM, 50, L"47206.7cm", COMMIT_FROM_TEXT, 221}, {DELAY_UNIT_CM, 50, L"-0.5", COMMIT_FROM_TEXT, 0},
      // Any other mode keeps the stored delay, held to the range.
      {DELAY_UNIT_MS, 77, L"1.0", kUnknownMode, 77},        {DELAY_UNIT_MS, 300, L"", kUnknownMode, 221},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SteppedDelay(c.stored, c.shown, c.mode, c.unit), c.expected)
        << "unit " << int{c.unit} << " stored " << c.stored << " shown " << testing::PrintToString(std::wstring(c.shown))
        << " mode " << c.mode;
  }
}

TEST(EditRules, TextsAreReadAsTheRuntimesAtofReadsThem) {
  const struct {
    const wchar_t* text;
    double expected;
  } cases[] = {
      {L"19Hz", 19.0}, {L"  2.5", 2.5}, {L"-0.5cm", -0.5}, {L"1e3", 1000.0},
      {L"abc", 0.0},   {L"", 0.0},      {L"nan", 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LeadingNumber(c.text), c.expected) << testing::PrintToString(std::wstring(c.text));
  }
}

TEST(EditRules, OnlyTheFiveModesCount) {
  for (int mode = -1; mode <= 5; ++mode) {
    EXPECT_EQ(IsCommitMode(mode), mode >= 0 && mode <= 4) << mode;
  }
}

}  // namespace
