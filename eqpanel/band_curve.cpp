#include "eqpanel/band_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/color.h"

namespace {

// Every section is designed at a quarter of the sampling rate; the band's
// frequency only decides where the finished shape lies on the axis.
constexpr double kCentreAngle = 1.5707963267948966;
constexpr double kSampleStep = 0.006135923151542565;  // pi / 512
constexpr int kSamples = 513;
constexpr int kCentreSample = 256;
// The pass sections' response below the centre angle is squeezed into samples
// 140 to 256, and above it into 256 to 372.
constexpr int kWarpStart = 140;
constexpr int kWarpEnd = 512 - kWarpStart;
constexpr double kPeakingQScale = 0.35714285714285715;  // Q' = Q / this = 2.8 Q
constexpr float kLowPassBypassHz = 19700.0f;
constexpr float kHighPassBypassHz = 21.0f;
constexpr double kAxisDecades = EQ_AXIS_DECADES;

struct Trig {
  double c = std::cos(kCentreAngle);  // 6.1e-17, not exactly 0
  double s = std::sin(kCentreAngle);
};

void Normalise(EqCoef& k) {
  k.b2 /= k.a0;
  k.b1 /= k.a0;
  k.b0 /= k.a0;
  k.a2 /= k.a0;
  k.a1 /= k.a0;
  k.a0 /= k.a0;
}

void Store(EqCoef& k, double a0, double a1, double a2, double b0, double b1, double b2) {
  k.a0 = static_cast<float>(a0);
  k.a1 = static_cast<float>(a1);
  k.a2 = static_cast<float>(a2);
  k.b0 = static_cast<float>(b0);
  k.b1 = static_cast<float>(b1);
  k.b2 = static_cast<float>(b2);
  Normalise(k);
}

double AmplitudeA(float gain) { return std::pow(10.0, gain / 40.0); }
double AmplitudeG(float gain) { return std::pow(10.0, gain / 20.0); }

double ShelfAlpha(double s, double a, float q) {
  return (s / 2.0) * std::sqrt((1.0 / a + a) * (1.0 / q - 1.0) + 2.0);
}

// P(k0, k1, k2) = |k0 + k1 z^-1 + k2 z^-2|^2 on the unit circle, written with
// v = (2 sin(w/2))^2 so that it stays accurate near w = 0.
double PowerOf(double k0, double k1, double k2, double v) {
  return v * (k0 * k2 * v - ((k0 + k2) * k1 + 4.0 * k0 * k2)) + (k0 + k1 + k2) * (k0 + k1 + k2);
}

bool IsPassType(int type) {
  return (type >= EQ_TYPE_LOW_PASS && type <= EQ_TYPE_LOW_PASS_3) || type == EQ_TYPE_HIGH_PASS_1 ||
         type == EQ_TYPE_LOW_PASS_1;
}

bool IsLowPassType(int type) {
  return type == EQ_TYPE_LOW_PASS || type == EQ_TYPE_LOW_PASS_ALT || type == EQ_TYPE_LOW_PASS_2 ||
         type == EQ_TYPE_LOW_PASS_3 || type == EQ_TYPE_LOW_PASS_1;
}

bool IsBypassed(int type, float freq) {
  return IsLowPassType(type) ? freq >= kLowPassBypassHz : freq <= kHighPassBypassHz;
}

// Sample index m of a pass curve as the index t of the angle t pi / 512.
double WarpedIndex(int m) {
  if (m <= kCentreSample) {
    if (m < kWarpStart) return 1.0;
    return static_cast<double>(m - kWarpStart) / (kCentreSample - kWarpStart) * 256.0;
  }
  if (m > kWarpEnd) return 511.0;
  return static_cast<double>(m - kCentreSample) / (kWarpEnd - kCentreSample) * 256.0 + 256.0;
}

// Finite, and not below the floor; not-a-number counts as flat.
float Sanitised(double db) {
  if (std::isnan(db)) return 0.0f;
  if (db < EQ_CURVE_FLOOR_DB) return EQ_CURVE_FLOOR_DB;
  if (db > -static_cast<double>(EQ_CURVE_FLOOR_DB)) return -EQ_CURVE_FLOOR_DB;
  return static_cast<float>(db);
}

void DesignFirstOrder(EqCoef& k, double g, bool lowPass) {
  // Bilinear first-order section at the centre angle.
  const double t = std::tan(kCentreAngle / 2.0);
  const double n = lowPass ? t / (1.0 + t) : 1.0 / (1.0 + t);
  Store(k, 1.0, (t - 1.0) / (t + 1.0), 0.0, n * g, (lowPass ? n : -n) * g, 0.0);
}

}  // namespace

void DesignPeaking(EqCoef& k, float /*freq*/, float gain, float q) {
  const Trig tr;
  const double a = AmplitudeA(gain);
  const float qPrime = static_cast<float>(q / kPeakingQScale);
  const double alpha = tr.s / (2.0 * qPrime);
  Store(k, 1.0 + alpha / a, -2.0 * tr.c, 1.0 - alpha / a, 1.0 + alpha * a, -2.0 * tr.c, 1.0 - alpha * a);
}

void DesignLowShelf(EqCoef& k, float /*freq*/, float gain, float q) {
  const Trig tr;
  const double a = AmplitudeA(gain);
  const double g = AmplitudeG(gain);
  const double alpha = ShelfAlpha(tr.s, a, q);
  const double root = 2.0 * std::sqrt(a) * alpha;
  Store(k, (a + 1) + (a - 1) * tr.c + root, -2.0 * ((a - 1) + (a + 1) * tr.c), (a + 1) + (a - 1) * tr.c - root,
        a * g * ((a + 1) - (a - 1) * tr.c + root), 2.0 * a * g * ((a - 1) - (a + 1) * tr.c),
        a * g * ((a + 1) - (a - 1) * tr.c - root));
}

void DesignHighShelf(EqCoef& k, float /*freq*/, float gain, float q) {
  const Trig tr;
  const double a = AmplitudeA(gain);
  const double g = AmplitudeG(gain);
  const double alpha = ShelfAlpha(tr.s, a, q);
  const double root = 2.0 * std::sqrt(a) * alpha;
  Store(k, (a + 1) - (a - 1) * tr.c + root, 2.0 * ((a - 1) - (a + 1) * tr.c), (a + 1) - (a - 1) * tr.c - root,
        a * g * ((a + 1) + (a - 1) * tr.c + root), -2.0 * a * g * ((a - 1) + (a + 1) * tr.c),
        a * g * ((a + 1) + (a - 1) * tr.c - root));
}

void DesignLowPass(EqCoef& k, float /*freq*/, float gain, float q) {
  const Trig tr;
  const double g = AmplitudeG(gain);
  const float twoQ = 2.0f * q;
  const double alpha = tr.s / twoQ;
  Store(k, 1.0 + alpha, -2.0 * tr.c, 1.0 - alpha, (1.0 - tr.c) * g / 2.0, (1.0 - tr.c) * g, (1.0 - tr.c) * g / 2.0);
}

void DesignHighPass(EqCoef& k, float /*freq*/, float gain, float q) {
  const Trig tr;
  const double g = AmplitudeG(gain);
  const float twoQ = 2.0f * q;
  const double alpha = tr.s / twoQ;
  Store(k, 1.0 + alpha, -2.0 * tr.c, 1.0 - alpha, (1.0 + tr.c) * g / 2.0, -(1.0 + tr.c) * g,
        (1.0 + tr.c) * g / 2.0);
}

void DesignPassFilter(EqCoef& k, float freq, float gain, float q, int type) {
  switch (type) {
    case EQ_TYPE_HIGH_PASS_2:
    case EQ_TYPE_HIGH_PASS_3:
      DesignHighPass(k, freq, gain, q);
      return;
    case EQ_TYPE_LOW_PASS_2:
    case EQ_TYPE_LOW_PASS_3:
      DesignLowPass(k, freq, gain, q);
      return;
    case EQ_TYPE_HIGH_PASS_1:
      DesignFirstOrder(k, AmplitudeG(gain), false);
      return;
    case EQ_TYPE_LOW_PASS_1:
      DesignFirstOrder(k, AmplitudeG(gain), true);
      return;
    default:
      Store(k, 1.0, 0.0, 0.0, AmplitudeG(gain), 0.0, 0.0);
      return;
  }
}

double EqMagnitudeDb(const EqCoef& k, double w) {
  const double u = 2.0 * std::sin(w / 2.0);
  const double v = u * u;
  return 10.0 * std::log10(PowerOf(k.b0, k.b1, k.b2, v)) - 10.0 * std::log10(PowerOf(k.a0, k.a1, k.a2, v));
}

int EqCurveIndex(float freq) {
  const float lg = static_cast<float>(std::log10(static_cast<double>(freq)));
  const float x = static_cast<float>((lg - 1.0) / kAxisDecades);
  const double p = static_cast<double>(x) * EQ_CURVE_POINTS;
  // Far outside the axis (or no number at all) the index only has to stay off it.
  if (!(p > -4096.0)) return -4096;
  if (p > 4096.0) return 4096;
  return LRound(p);
}

void ComputeBandCurve(const EqBandSlot& slot, float* curve) {
  const int type = slot.type;
  const bool peaking = type == EQ_TYPE_PEAKING;
  const bool pass = IsPassType(type);
  // Shelves (which the console enters with gain 0) and codes without a design
  // are flat, as is a section whose Q could only divide by zero.
  if ((!peaking && !pass) || !(slot.q > 0.0f) || (pass && IsBypassed(type, slot.freq))) {
    std::fill(curve, curve + EQ_CURVE_POINTS, 0.0f);
    return;
  }

  EqCoef coef;
  if (peaking) {
    DesignPeaking(coef, slot.freq, slot.gain, slot.q);
  } else if (type == EQ_TYPE_LOW_PASS || type == EQ_TYPE_LOW_PASS_ALT) {
    DesignLowPass(coef, slot.freq, slot.gain, slot.q);
  } else if (type == EQ_TYPE_HIGH_PASS) {
    DesignHighPass(coef, slot.freq, slot.gain, slot.q);
  } else {
    DesignPassFilter(coef, slot.freq, slot.gain, slot.q, type);
  }

  float samples[kSamples];
  for (int m = 0; m < kSamples; ++m) {
    if (peaking) {
      samples[m] = Sanitised(EqMagnitudeDb(coef, m * kSampleStep));
    } else {
      // The numerator's flat gain offset comes off again: a pass curve is 0 dB in its pass band.
      samples[m] = Sanitised(EqMagnitudeDb(coef, WarpedIndex(m) * kSampleStep) - slot.gain);
    }
  }

  // Position j shows sample 256 + (j - p); the end samples repeat beyond the
  // shape, and the last sample (w = pi exactly) is never placed.
  const std::int64_t p = EqCurveIndex(slot.freq);
  for (int j = 0; j < EQ_CURVE_POINTS; ++j) {
    const std::int64_t m = std::clamp<std::int64_t>(kCentreSample + (j - p), 0, EQ_CURVE_POINTS - 1);
    curve[j] = samples[m];
  }
}

bool BuildSumCurve(const EqBandSlot* slots, int count, float* sum) {
  std::fill(sum, sum + EQ_CURVE_POINTS, 0.0f);
  for (int i = 0; i < count; ++i) {
    const EqBandSlot& slot = slots[i];
    int times = 1;
    if (slot.type >= EQ_TYPE_LOW_PASS && slot.type <= EQ_TYPE_LOW_PASS_3) {
      if (slot.slope > 8) return false;
      // The 24 dB/octave slopes: two sections in the amplifier.
      if (slot.slope == 2 || slot.slope == 5 || slot.slope == 8) times = 2;
    }
    for (int t = 0; t < times; ++t) {
      for (int j = 0; j < EQ_CURVE_POINTS; ++j) sum[j] += slot.curve[j];
    }
  }
  return true;
}
