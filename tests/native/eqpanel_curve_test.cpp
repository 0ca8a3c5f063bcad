// Band response curves: the designers, the sampling and placement on the axis,
// the flat cases and the sum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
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

// --- The curves against a reference ---------------------------------------------------------
//
// Each section written out from its design table in double precision, its response evaluated
// as the quotient of the two polynomials in e^-jw, sampled (with the pass types' warp) and
// placed on the axis: nothing of the code under test takes part.

struct RefSection {
  double b[3];
  double a[3];
};

// The sections at the centre angle pi/2 for gain g dB and the given Q.
RefSection RefPeaking(double g, double q) {
  const double c = std::cos(kPi / 2), s = std::sin(kPi / 2);
  const double a = std::pow(10.0, g / 40.0);
  const double alpha = s / (2.0 * (2.8 * q));
  return {{1 + alpha * a, -2 * c, 1 - alpha * a}, {1 + alpha / a, -2 * c, 1 - alpha / a}};
}
RefSection RefLowPass(double g, double q) {
  const double c = std::cos(kPi / 2), s = std::sin(kPi / 2);
  const double big = std::pow(10.0, g / 20.0);
  const double alpha = s / (2.0 * q);
  return {{(1 - c) * big / 2, (1 - c) * big, (1 - c) * big / 2}, {1 + alpha, -2 * c, 1 - alpha}};
}
RefSection RefHighPass(double g, double q) {
  const double c = std::cos(kPi / 2), s = std::sin(kPi / 2);
  const double big = std::pow(10.0, g / 20.0);
  const double alpha = s / (2.0 * q);
  return {{(1 + c) * big / 2, -(1 + c) * big, (1 + c) * big / 2}, {1 + alpha, -2 * c, 1 - alpha}};
}

double RefDb(const RefSection& k, double w) {
  const std::complex<double> z1 = std::polar(1.0, -w);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> h = (k.b[0] + k.b[1] * z1 + k.b[2] * z2) / (k.a[0] + k.a[1] * z1 + k.a[2] * z2);
  return 20.0 * std::log10(std::abs(h));
}

// The angle index t of sample m of a pass curve: the response below the centre angle squeezed
// into samples 140-256, above it into 256-372.
double RefWarp(int m) {
  if (m < 140) return 1;
  if (m <= 256) return (m - 140) / 116.0 * 256;
  if (m > 372) return 511;
  return (m - 256) / 116.0 * 256 + 256;
}

// The reference curve of a band of the given type, frequency, gain and Q, at every position.
std::vector<double> RefCurve(int type, double freq, double gain, double q) {
  const bool pass = type != EQ_TYPE_PEAKING;
  const RefSection k = type == EQ_TYPE_PEAKING ? RefPeaking(gain, q)
                       : type == EQ_TYPE_HIGH_PASS ? RefHighPass(gain, q)
                                                   : RefLowPass(gain, q);
  const int p = static_cast<int>(std::lround((std::log10(freq) - 1.0) / 3.4 * 512));
  std::vector<double> curve(EQ_CURVE_POINTS);
  for (int j = 0; j < EQ_CURVE_POINTS; ++j) {
    const int m = std::clamp(256 + (j - p), 0, 511);
    const double db = pass ? RefDb(k, RefWarp(m) * kPi / 512) - gain : RefDb(k, m * kPi / 512);
    // The exact zeros of the pass sections are held at the curve's floor.
    curve[j] = std::max(db, static_cast<double>(EQ_CURVE_FLOOR_DB));
  }
  return curve;
}

// Within a thousandth of a decibel at every position; where it is not, says where it is
// furthest off.
::testing::AssertionResult MatchesReference(const float* curve, const std::vector<double>& ref) {
  int worst = 0;
  for (int j = 1; j < EQ_CURVE_POINTS; ++j) {
    if (std::fabs(curve[j] - ref[j]) > std::fabs(curve[worst] - ref[worst])) worst = j;
  }
  if (std::fabs(curve[worst] - ref[worst]) <= 1e-3) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at position " << worst << ": " << curve[worst] << " dB, reference "
                                       << ref[worst] << " dB";
}

// The Q of each crossover code: plain coding (code = family) and three-slope coding.
constexpr double kPlainQ[3] = {0.5, 0.58, 0.71};
constexpr double kThreeSlopeQ[9] = {0.31, 0.5, 0.71, 0.31, 0.58, 0.58, 0.31, 0.71, 0.8};

// Every family and slope code of both crossover slots, entered as the console enters them,
// with the pass band, the corner and the stop band on the axis.
TEST(EqCurveReferenceTest, CrossoverCurvesOfEveryCodeFollowTheirDesign) {
  struct Slot {
    int slot;
    int type;
    int freq;
    int gainWord;  // 0.1 dB: a pass section's gain must come off again
  };
  const Slot slots[] = {{10, EQ_TYPE_HIGH_PASS, 80, 0},     {10, EQ_TYPE_HIGH_PASS, 1000, 60},
                        {11, EQ_TYPE_LOW_PASS, 2500, 0},     {11, EQ_TYPE_LOW_PASS, 300, -45},
                        {11, EQ_TYPE_LOW_PASS_ALT, 12000, 0}};
  for (bool threeSlope : {false, true}) {
    const int codes = threeSlope ? 9 : 3;
    for (const Slot& s : slots) {
      for (int code = 0; code < codes; ++code) {
        EqPanelModel model;
        for (int i = 0; i < s.slot; ++i) model.SetBand(i, 0, 1000 << 16, 10, 0, threeSlope);
        model.SetBand(s.slot, 0, s.type | s.freq << 16, static_cast<int>(static_cast<unsigned>(code) | static_cast<unsigned>(s.gainWord) << 16), 0, threeSlope);
        const double q = threeSlope ? kThreeSlopeQ[code] : kPlainQ[code];
        // The second low-pass kind is entered with gain 0 whatever its word says.
        const double gain = s.type == EQ_TYPE_LOW_PASS_ALT ? 0.0 : s.gainWord / 10.0;
        EXPECT_TRUE(MatchesReference(model.m_bands[s.slot].curve, RefCurve(s.type, s.freq, gain, q)))
            << (threeSlope ? "three-slope" : "plain") << " code " << code << ", type " << s.type << " at " << s.freq << " Hz";
      }
    }
  }
}

TEST(EqCurveReferenceTest, PeakingCurvesFollowTheirDesign) {
  const struct {
    float freq;
    float gain;
    float q;
  } bands[] = {{31, 12, 0.4f}, {250, -6.5f, 1.0f}, {1000, 6, 2.5f}, {16000, -24, 10}, {100, 0.2f, 0.7f}};
  for (const auto& b : bands) {
    const std::vector<float> curve = Curve(Band(EQ_TYPE_PEAKING, b.freq, b.gain, b.q));
    EXPECT_TRUE(MatchesReference(curve.data(), RefCurve(EQ_TYPE_PEAKING, b.freq, b.gain, b.q)))
        << b.freq << " Hz, " << b.gain << " dB, Q " << b.q;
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

// Each slope code of each type on its own above a peaking band: pass slots of codes 2, 5 and 8
// (the 24 dB/octave slopes of every family) count twice, all others once, and a pass slot's
// code above 8 abandons the sum. The slope byte of a band is its Q word (90 for Q 9.0), which
// is no code.
TEST(EqSumCurveTest, EachSlopeCodeOfEachTypeCountsAsItsSlope) {
  EqBandSlot slots[2] = {Band(EQ_TYPE_PEAKING, 1000.0f, 0.0f, 1.0f), Band(EQ_TYPE_PEAKING, 1000.0f, 0.0f, 1.0f)};
  for (int j = 0; j < EQ_CURVE_POINTS; ++j) {
    slots[0].curve[j] = 0.25f * static_cast<float>(j % 7);
    slots[1].curve[j] = -1.0f - 0.5f * static_cast<float>(j % 5);
  }
  for (int type = 0; type <= 12; ++type) {
    const bool pass = type >= EQ_TYPE_LOW_PASS && type <= EQ_TYPE_LOW_PASS_3;
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 90}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " slope code " << code);
      slots[1].type = type;
      slots[1].slope = static_cast<std::uint8_t>(code);
      float sum[EQ_CURVE_POINTS];
      const bool drawn = BuildSumCurve(slots, 2, sum);
      if (pass && code > 8) {
        EXPECT_FALSE(drawn);
        continue;
      }
      ASSERT_TRUE(drawn);
      const float times = pass && (code == 2 || code == 5 || code == 8) ? 2.0f : 1.0f;
      for (int j = 0; j < EQ_CURVE_POINTS; ++j) {
        ASSERT_EQ(sum[j], slots[0].curve[j] + times * slots[1].curve[j]) << "position " << j;
      }
    }
  }
}

}  // namespace
