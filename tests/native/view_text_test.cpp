// The views' texts and slider positions: the formats the value parsers read back.
#include "app/rules/view_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewTextTest, GainAndLevelTexts) {
  struct Case {
    std::int16_t value;
    const wchar_t* gain;
    const wchar_t* level;
    const wchar_t* master;
  };
  // Values are tenths of a dB. The master text adds 10 after the tenths are dropped: -5 becomes 0
  // and then 10.0, whereas adding first would give 9.5 and show 9.0. The gain text must keep its
  // minus sign even when the whole part is zero, as in -0.5.
  const Case cases[] = {
      {0, L"0.0", L"0.0", L"10.0"},
      {-125, L"-12.5", L"-12.0", L"-2.0"},  // levels drop the tenths toward zero
      {-255, L"-25.5", L"-25.0", L"-15.0"},
      {120, L"12.0", L"12.0", L"22.0"},
      {-600, L"-60.0", L"-60.0", L"-50.0"},
      {-5, L"-0.5", L"0.0", L"10.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(BandGainText(c.value), c.gain);
    EXPECT_EQ(ChannelLevelText(c.value), c.level);
    EXPECT_EQ(MasterLevelText(c.value), c.master);
  }
}

TEST(ViewTextTest, FrequencyAndQTexts) {
  EXPECT_EQ(BandFreqText(31), L"31");
  EXPECT_EQ(BandFreqText(65535), L"65535");  // read unsigned
  EXPECT_EQ(BandQText(10), L"1.0");
  EXPECT_EQ(BandQText(43), L"4.3");
  EXPECT_EQ(BandQText(100), L"10.0");
}

TEST(ViewTextTest, CrossoverTextsAreClampedForShowOnly) {
  struct Case {
    std::uint16_t freq;
    const wchar_t* highPass;
    const wchar_t* lowPass;
  };
  // Each text is clamped on one side: the high pass is raised to 19 but shows 21000 as it is, the
  // low pass is cut to 20000 but shows 0.
  const Case cases[] = {
      {0, L"19Hz", L"0Hz"},
      {19, L"19Hz", L"19Hz"},
      {20, L"20Hz", L"20Hz"},
      {20000, L"20000Hz", L"20000Hz"},
      {21000, L"21000Hz", L"20000Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    EXPECT_EQ(HighPassText(c.freq), c.highPass);
    EXPECT_EQ(LowPassText(c.freq), c.lowPass);
  }
}

TEST(ViewTextTest, DelayTextsInBothUnits) {
  struct Case {
    std::uint16_t samples;
    const wchar_t* ms;
    const wchar_t* cm;
  };
  // 48 samples make 1 ms or 34.60 cm, so 6 samples are 6 / 48 * 34.6 = 4.325 cm. That number has
  // no exact binary form, so rounding a floating-point result could fall either way.
  const Case cases[] = {
      {0, L"0.000", L"0.00"},
      {1, L"0.021", L"0.72"},    // 0.0208 rounds half up; 0.7208 too
      {6, L"0.125", L"4.33"},    // 4.325 cm rounds half up, not down to 4.32
      {48, L"1.000", L"34.60"},
      {221, L"4.604", L"159.30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    EXPECT_EQ(DelayText(c.samples, DELAY_UNIT_MS), c.ms);
    EXPECT_EQ(DelayText(c.samples, DELAY_UNIT_CM), c.cm);
  }
}

TEST(ViewTextTest, SliderPositions) {
  EXPECT_EQ(BandSliderPos(120), 0);    // +12 dB at the top
  EXPECT_EQ(BandSliderPos(0), EQ_SLIDER_ZERO);
  // Positions grow downwards as the gain falls, so -24 dB is the far end.
  EXPECT_EQ(BandSliderPos(-240), EQ_SLIDER_MAX);
  EXPECT_EQ(FaderPos(0), 0);
  EXPECT_EQ(FaderPos(-600), FADER_MAX);
}

TEST(ViewTextTest, SlopeCombosFollowTheTypeCode) {
  struct Case {
    std::uint16_t code;
    bool threeSlopes;
    int family;
    int slope;
  };
  // With three slopes there are nine codes, 4 being 1 * 3 + 1 and 8 being 2 * 3 + 2; 9 is past
  // them and leaves both combos alone. Without them the code is the family itself, and an unknown
  // one keeps the family while the slope still goes to 0.
  const Case cases[] = {
      {0, true, 0, 0},
      {4, true, 1, 1},  // second family at 12 dB
      {8, true, 2, 2},
      {9, true, KEEP_SELECTION, KEEP_SELECTION},
      {1, false, 1, 0},
      {2, false, 2, 0},
      {3, false, KEEP_SELECTION, 0},
      {9, false, KEEP_SELECTION, 0},
  };
  for (const Case& c : cases) {
    // Code 9 occurs in both modes, so the trace names the mode as well.
    SCOPED_TRACE(::testing::Message() << c.code << (c.threeSlopes ? " three" : " plain"));
    const SlopeSelection s = SlopeSelectionFor(c.code, c.threeSlopes);
    EXPECT_EQ(s.family, c.family);
    EXPECT_EQ(s.slope, c.slope);
  }
}

TEST(ViewTextTest, StatusTexts) {
  EXPECT_EQ(StatusText(false, false, 0), L"  连接 失败   ");
  EXPECT_EQ(StatusText(true, false, 0), L" M1 连接成功 ");
  // The index counts from zero and the text from one, so 5 shows as M6. The padding spaces are
  // part of the expected text.
  EXPECT_EQ(StatusText(true, false, 5), L" M6 连接成功 ");
  // the processor's own report wins in both link states
  EXPECT_EQ(StatusText(true, true, 0), L"   DSP 关闭   ");
  EXPECT_EQ(StatusText(false, true, 0), L"   DSP 关闭   ");
}

}  // namespace
