// Response curves of the EQ panel's band slots: one second-order section per
// band, designed at a fixed centre angle, sampled and placed on the panel's
// logarithmic axis (10 Hz over 3.4 decades in 512 positions).
#pragma once

#include "eqpanel/band_slot.h"

// Lowest value a curve holds: the exact zeros of the pass sections would
// otherwise come out as minus infinity.
inline constexpr float EQ_CURVE_FLOOR_DB = -100.0f;

// Normalised to a0 = 1 by every designer.
struct EqCoef {
  float a0 = 0, a1 = 0, a2 = 0;  // denominator
  float b0 = 0, b1 = 0, b2 = 0;  // numerator
};

// Each takes the record to fill, the frequency (unused: the shape does not
// depend on it), the gain in dB and the Q. The numerators of the shelf and
// pass sections carry the gain as a flat offset.
void DesignPeaking(EqCoef& coef, float freq, float gain, float q);
void DesignLowShelf(EqCoef& coef, float freq, float gain, float q);
void DesignHighShelf(EqCoef& coef, float freq, float gain, float q);
void DesignLowPass(EqCoef& coef, float freq, float gain, float q);
void DesignHighPass(EqCoef& coef, float freq, float gain, float q);
// The wider pass set, codes 6 to 12; any other code gives a flat section.
void DesignPassFilter(EqCoef& coef, float freq, float gain, float q, int type);

// 20 log10 |H(e^jw)| of a normalised record.
double EqMagnitudeDb(const EqCoef& coef, double w);

// Curve index of a frequency: LRound of its position on the axis times 512.
int EqCurveIndex(float freq);

// Designs, samples and places the slot's response into curve[0..511]. Every
// value is finite and at least EQ_CURVE_FLOOR_DB.
void ComputeBandCurve(const EqBandSlot& slot, float* curve);

// The sum of the curves of slots[0..count-1] into sum[0..511]. Crossover slopes
// 2, 5 and 8 count twice. False when a pass slot's slope code above 8 abandons
// the sum curve (the sums then hold what was added so far).
bool BuildSumCurve(const EqBandSlot* slots, int count, float* sum);
