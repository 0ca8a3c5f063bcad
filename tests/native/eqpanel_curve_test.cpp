// Band response curves: the designers, the sampling and placement on the axis,
// the flat cases and the sum.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eqpanel/band_curve.h"
#include "eqpanel/band_model.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

EqBandSlot Band(int type, float freq, float gain, float q, int slope = 0) {
  EqBandSlot slot;
  slot.type = type;
  slot.freq = freq;
  slot.gain = gain;
  slot.q = q;
  slot.slope = static_cast<std::uint8_t>(slope);
  return slot;
}

std::vector<float> Curve(const EqBandSlot& slot) {
  std::vector<float> curve(EQ_CURVE_POINTS, 12345.0f);
  ComputeBandCurve(slot, curve.data());
  return curve;
}

bool AllZero(const std::vector<float>& curve) {
  for (float v : curve) {
    if (v != 0.0f) return false;
  }
  return true;
}

TEST(EqDesignersTest, SectionsAreNormalisedAndHaveTheirGainsAtTheKnownAngles) {
  struct Case {
    const char* name;
    void (*design)(EqCoef&, float, float, float);
    double w;
    double expectedDb;  // for gain 6 dB
  };
  // The shelf and pass numerators carry the gain G as a flat offset: a 6 dB
  // low shelf is G on top of its 6 dB shelf.
  const Case cases[] = {
      {"peaking at its centre", DesignPeaking, kPi / 2, 6.0},
      {"low shelf at DC", DesignLowShelf, 0.0, 12.0},
      {"low shelf at Nyquist", DesignLowShelf, kPi, 6.0},
      {"high shelf at DC", DesignHighShelf, 0.0, 6.0},
      {"high shelf at Nyquist", DesignHighShelf, kPi, 12.0},
      {"low-pass at DC", DesignLowPass, 0.0, 6.0},
      {"high-pass at Nyquist", DesignHighPass, kPi, 6.0},
  };
  for (const Case& c : cases) {
    EqCoef coef;
    c.design(coef, 1000.0f, 6.0f, 0.71f);
    EXPECT_EQ(coef.a0, 1.0f) << c.name;
    EXPECT_NEAR(EqMagnitudeDb(coef, c.w), c.expectedDb, 1e-4) << c.name;
  }
}

TEST(EqDesignersTest, PeakingUsesTwoPointEightTimesTheQ) {
  // The cookbook's peaking section for Q = 1 at w0 = pi/2 (alpha = 1/2), 12 dB (A = 2).
  EqCoef coef;
  DesignPeaking(coef, 1000.0f, 12.0f, 1.0f / 2.8f);
  const double a = std::pow(10.0, 12.0 / 40.0);
  const double a0 = 1.0 + 0.5 / a;
  EXPECT_NEAR(coef.b0, (1.0 + 0.5 * a) / a0, 1e-6);
  EXPECT_NEAR(coef.b2, (1.0 - 0.5 * a) / a0, 1e-6);
  EXPECT_NEAR(coef.a2, (1.0 - 0.5 / a) / a0, 1e-6);
  EXPECT_NEAR(coef.a1, 0.0, 1e-6);
}

TEST(EqDesignersTest, PassFilterSetIsNormalisedForEveryCode) {
  for (int type = 6; type <= 14; ++type) {
    EqCoef coef;
    DesignPassFilter(coef, 1000.0f, 3.0f, 0.71f, type);
    EXPECT_EQ(coef.a0, 1.0f) << type;
    EXPECT_TRUE(std::isfinite(EqMagnitudeDb(coef, kPi / 2))) << type;
  }
}

TEST(EqCurveTest, CurveIndexOfKnownFrequencies) {
  const struct {
    float freq;
    int index;
  } cases[] = {{10.0f, 0}, {20.0f, 45}, {100.0f, 151}, {1000.0f, 301}, {20000.0f, 497}};
  for (const auto& c : cases) EXPECT_EQ(EqCurveIndex(c.freq), c.index) << c.freq;
}

TEST(EqCurveTest, PeakingBandGivesItsGainAtItsCentreAndIsSymmetric) {
  const std::vector<float> curve = Curve(Band(EQ_TYPE_PEAKING, 1000.0f, 6.0f, 1.0f));
  EXPECT_NEAR(curve[301], 6.0f, 1e-5f);
  for (int k = 1; 301 + k < EQ_CURVE_POINTS; ++k) EXPECT_NEAR(curve[301 - k], curve[301 + k], 1e-4f) << k;
  EXPECT_LT(curve[0], 0.5f);
}

TEST(EqCurveTest, MovingABandOnlyShiftsItsShape) {
  const std::vector<float> low = Curve(Band(EQ_TYPE_PEAKING, 100.0f, -9.0f, 2.0f));    // p = 151
  const std::vector<float> high = Curve(Band(EQ_TYPE_PEAKING, 1000.0f, -9.0f, 2.0f));  // p = 301
  for (int j = 0; j + 150 < EQ_CURVE_POINTS; ++j) EXPECT_EQ(low[j], high[j + 150]) << j;
}

TEST(EqCurveTest, BypassedPassBandsAreFlat) {
  const struct {
    int type;
    float freq;
    bool flat;
  } cases[] = {
      {EQ_TYPE_HIGH_PASS, 19.0f, true},       {EQ_TYPE_HIGH_PASS, 21.0f, true},
      {EQ_TYPE_HIGH_PASS, 22.0f, false},      {EQ_TYPE_LOW_PASS, 19700.0f, true},
      {EQ_TYPE_LOW_PASS_ALT, 21000.0f, true}, {EQ_TYPE_LOW_PASS, 19699.0f, false},
      {EQ_TYPE_HIGH_PASS_2, 21.0f, true},     {EQ_TYPE_LOW_PASS_1, 19700.0f, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AllZero(Curve(Band(c.type, c.freq, 0.0f, 0.71f))), c.flat) << c.type << " at " << c.freq;
  }
}

TEST(EqCurveTest, PassBandsIgnoreTheGainAndEndAtTheFloorNotInfinity) {
  const std::vector<float> withGain = Curve(Band(EQ_TYPE_HIGH_PASS, 100.0f, 5.0f, 0.71f));
  const std::vector<float> flat = Curve(Band(EQ_TYPE_HIGH_PASS, 100.0f, 0.0f, 0.71f));
  for (int j = 0; j < EQ_CURVE_POINTS; ++j) EXPECT_NEAR(withGain[j], flat[j], 1e-4f) << j;

  // 1 kHz high-pass: 0 dB in the pass band, and its exact zero (w = 0 at p - 116)
  // held at the floor instead of minus infinity.
  const std::vector<float> hp = Curve(Band(EQ_TYPE_HIGH_PASS, 1000.0f, 0.0f, 0.71f));
  EXPECT_NEAR(hp[511], 0.0f, 0.01f);
  EXPECT_EQ(hp[301 - 116], EQ_CURVE_FLOOR_DB);
  EXPECT_GT(hp[301 - 115], EQ_CURVE_FLOOR_DB);
  const std::vector<float> lp = Curve(Band(EQ_TYPE_LOW_PASS, 100.0f, 0.0f, 0.71f));
  EXPECT_NEAR(lp[0], 0.0f, 0.01f);
  EXPECT_EQ(lp[151 + 116], EQ_CURVE_FLOOR_DB);
}

TEST(EqCurveTest, TypesWithoutASamplingRuleAndZeroQAreFlat) {
  const struct {
    int type;
    float q;
  } cases[] = {{EQ_TYPE_LOW_SHELF, 0.71f}, {EQ_TYPE_HIGH_SHELF, 0.71f}, {EQ_TYPE_UNSHAPED, 0.71f},
               {13, 0.71f},                {200, 0.71f},               {EQ_TYPE_HIGH_PASS, 0.0f},
               {EQ_TYPE_LOW_PASS, -1.0f},  {EQ_TYPE_PEAKING, 0.0f}};
  for (const auto& c : cases) EXPECT_TRUE(AllZero(Curve(Band(c.type, 1000.0f, 6.0f, c.q)))) << c.type;
}

TEST(EqCurveTest, FrequenciesOffTheAxisWriteOnlyTheCurve) {
  for (float freq : {0.0f, -5.0f, 1.0f, 30000.0f, 65535.0f, INFINITY, NAN}) {
    std::vector<float> curve(EQ_CURVE_POINTS + 8, 777.0f);
    ComputeBandCurve(Band(EQ_TYPE_PEAKING, freq, 6.0f, 1.0f), curve.data());
    for (int j = 0; j < EQ_CURVE_POINTS; ++j) ASSERT_TRUE(std::isfinite(curve[j])) << freq;
    for (int j = EQ_CURVE_POINTS; j < EQ_CURVE_POINTS + 8; ++j) EXPECT_EQ(curve[j], 777.0f) << freq;
  }
}

// Every kind, frequency, gain and Q word that the image's sanitizers let
// through, entered as the console enters it, in both crossover codings.
TEST(EqCurveTest, EverySanitizedBandGivesFiniteSamples) {
  EqPanelModel model;
  auto check = [&](int slot, const char* what, int value) {
    for (float v : model.m_bands[slot].curve) {
      ASSERT_TRUE(std::isfinite(v) && v >= EQ_CURVE_FLOOR_DB) << what << " " << value;
    }
  };
  for (int s = 0; s < 12; ++s) model.SetBand(s, 0, 1000 << 16, 10, 0, false);
  const int freqs[] = {19, 20, 21, 22, 1000, 19700, 20600, 21000};
  for (bool threeSlope : {false, true}) {
    for (int freq : freqs) {
      for (int kind = 0; kind <= 5; ++kind) {
        for (int q = 4; q <= 200; ++q) {
          for (int gain : {-240, 0, 120}) {
            model.SetBand(0, 0, static_cast<int>(kind | freq << 16), static_cast<int>(static_cast<unsigned>(q) | static_cast<unsigned>(gain) << 16), 0, threeSlope);
            check(0, "band q word", q);
          }
        }
      }
      for (int code = 0; code <= 9; ++code) {
        model.SetBand(10, 0, EQ_TYPE_HIGH_PASS | freq << 16, code, 0, threeSlope);
        check(10, "high-pass code", code);
        model.SetBand(11, 0, EQ_TYPE_LOW_PASS | freq << 16, code, 0, threeSlope);
        check(11, "low-pass code", code);
      }
    }
  }
}

TEST(EqSumCurveTest, AddsEveryCurveAndDoublesTheSteepSlopes) {
  EqBandSlot slots[4] = {Band(EQ_TYPE_PEAKING, 1000.0f, 6.0f, 1.0f, 2),
                         Band(EQ_TYPE_HIGH_PASS, 100.0f, 0.0f, 0.71f, 2),
                         Band(EQ_TYPE_LOW_PASS, 5000.0f, 0.0f, 0.71f, 1),
                         Band(EQ_TYPE_LOW_SHELF, 300.0f, 0.0f, 0.71f, 5)};
  for (EqBandSlot& s : slots) ComputeBandCurve(s, s.curve);
  float sum[EQ_CURVE_POINTS];
  ASSERT_TRUE(BuildSumCurve(slots, 4, sum));
  for (int j = 0; j < EQ_CURVE_POINTS; ++j) {
    // The peaking band's slope byte is its Q word: only pass slots are doubled.
    const float expected = slots[0].curve[j] + 2 * slots[1].curve[j] + slots[2].curve[j] + slots[3].curve[j];
    EXPECT_FLOAT_EQ(sum[j], expected) << j;
  }
}

TEST(EqSumCurveTest, SlopeCodeAboveEightAbandonsTheSum) {
  EqBandSlot slots[2] = {Band(EQ_TYPE_PEAKING, 1000.0f, 6.0f, 1.0f, 90),
                         Band(EQ_TYPE_LOW_PASS, 5000.0f, 0.0f, 0.71f, 9)};
  for (EqBandSlot& s : slots) ComputeBandCurve(s, s.curve);
  float sum[EQ_CURVE_POINTS];
  EXPECT_TRUE(BuildSumCurve(slots, 1, sum));
  EXPECT_FALSE(BuildSumCurve(slots, 2, sum));
}

}  // namespace
