/*
 * Keeps the editing state of the panel: SetBand turns packed words into a slot, Press picks a slot
 * by its drawn handle, and DragStep turns mouse moves into a new frequency, gain or Q. Slots fill
 * in order from 0, and a drag step needs an earlier Press that hit one. An edit is first rounded
 * to the record's units and the rounded value goes back into the slot, so both agree except for
 * the gain of pass slots. The slot's curve is then computed again from the new values.
 */
#include "eqpanel/band_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "device/param_image.h"
#include "eqpanel/band_curve.h"

const float CROSSOVER_Q[13] = {0.5f, 0.58f, 0.71f, 0.8f, 0.31f, 0.5f, 0.71f, 0.38f, 0.58f, 0.58f, 0.49f, 0.71f, 0.8f};
// Codes 9 to 12 give Q 0 here, and ComputeBandCurve answers a Q of 0 with a flat curve.
const float CROSSOVER_Q3[13] = {0.31f, 0.5f, 0.71f, 0.31f, 0.58f, 0.58f, 0.31f, 0.71f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f};

namespace {

constexpr int kQTableSize = 13;
// The image keeps gain and Q in tenths.
constexpr float kTenths = 10.0f;
constexpr float kQMin = BAND_Q_MIN / kTenths;
constexpr float kQMax = BAND_Q_MAX / kTenths;
constexpr float kFreqMin = EDIT_FREQ_MIN;
constexpr float kFreqMax = EDIT_FREQ_MAX;
// Frequencies go out in whole hertz; 19 Hz lies below every sanitizer's range.
constexpr float kFreqMinWhole = 20.0f;
constexpr float kGainMin = BAND_GAIN_MIN / kTenths;
constexpr float kGainMax = BAND_GAIN_MAX / kTenths;
constexpr double kGainStep = 0.2;
constexpr double kPlotDecades = EQ_AXIS_DECADES;
constexpr double kPlotTopDb = EQ_PLOT_TOP_DB;
constexpr double kPlotDb = EQ_PLOT_DB;
constexpr float kHitTolerance = 16.0f;
constexpr float kWideHitTolerance = 32.0f;  // left presses on the last two slots
constexpr int kWideHitFirstSlot = 31;
constexpr float kHoverTolerance = 5.0f;
// Serves both as the pixel limit of one Q move and as the cap on its step count.
constexpr int kQDragMaxJump = 100;
constexpr double kQStepMax = 0.2;
// A value that is a whole number of steps but lies a rounding error below it
// (0.2 n - 24 and Q / 10 in single precision) still counts as that step.
constexpr double kStepSlack = 1e-3;

// The signed 16-bit result keeps negative gains: 0xFFE2000E gives -30, which is -3 dB in tenths.
std::int16_t High16(int word) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(word) >> 16); }
std::uint16_t Low16(int word) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(word) & 0xFFFFu); }

float ClampQ(float q) {
  if (q < kQMin) return kQMin;
  if (q > kQMax) return kQMax;
  return q;
}

// Gain step count of a gain in dB: the record's gain field.
std::int16_t GainSteps(double gain) {
  // With the minimum at -24 dB, 3.07 dB gives 27.07 / 0.2 = 135.35 and so step 135, which
  // GainOfSteps turns back into 3.0 dB.
  return static_cast<std::int16_t>(std::trunc((gain - kGainMin) / kGainStep + kStepSlack));
}
float GainOfSteps(std::int16_t n) { return static_cast<float>(kGainStep * n + kGainMin); }

// A drag to the left end stops at 19.7 Hz, which would go out as 19 Hz.
std::uint16_t DraggedHertz(float freq) {
  const auto hz = static_cast<std::uint16_t>(freq);
  return hz < kFreqMinWhole ? static_cast<std::uint16_t>(kFreqMinWhole) : hz;
}

void Save(EqBandSaved& saved, const EqBandSlot& slot) {
  saved.index = slot.index;
  saved.freq = slot.freq;
  saved.gain = slot.gain;
  saved.q = slot.q;
}

}  // namespace

EqPanelModel::EqPanelModel() {
  // The drag steps reach m_saved through a slot's index, so it must equal the slot's place in the
  // array.
  for (int i = 0; i < EQ_PANEL_SLOTS; ++i) m_bands[i].index = i;
}

int EqPanelModel::SetBand(int index, int invalidWord, int typeFreq, int qGain, int /*channel*/, bool threeSlope) {
  // An index equal to m_bandCount appends a slot; a higher one would leave a gap of unfilled slots
  // and is refused.
  if (index < 0 || index > m_bandCount || index >= EQ_PANEL_SLOTS) return 0;
  EqBandSlot& slot = m_bands[index];
  slot.index = index;
  // One flag serves the whole panel, so the last accepted call decides it.
  m_eqInvalid = Low16(invalidWord);
  slot.slope = static_cast<std::uint8_t>(qGain & 0xFF);
  slot.type = Low16(typeFreq);
  slot.freq = static_cast<float>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(typeFreq) >> 16));

  const std::uint16_t qWord = Low16(qGain);
  if (slot.type == EQ_TYPE_PEAKING) {
    slot.gain = High16(qGain) / kTenths;
    slot.q = ClampQ(qWord / kTenths);
  } else {
    slot.gain = EqIsGainPassType(slot.type) ? High16(qGain) / kTenths : 0.0f;
    // Below 13 the word is a crossover code, whereas a peaking slot reads 12 as Q 1.2 before the
    // clamp. Code 4 gives 0.31 in the plain coding and 0.58 in the three-slope coding.
    if (qWord < kQTableSize) {
      slot.q = (threeSlope ? CROSSOVER_Q3 : CROSSOVER_Q)[qWord];
    } else {
      // Bands of a pass kind that only the amplifier sets carry Q x 10 here.
      slot.q = ClampQ(qWord / kTenths);
    }
  }

  slot.pulseOn = 0;
  slot.alpha = 0.0f;
  slot.fadeState = EQ_FADE_HIDDEN;
  // Entering a slot also ends a drag in progress: DragStep returns -1 until a press hits again.
  m_selected = -1;
  Save(m_saved[index], slot);
  m_sumColor = EQ_SUM_COLOUR;
  ComputeBandCurve(slot, slot.curve);
  for (int i = 0; i < m_bandCount; ++i) {
    if (m_bands[i].fadeState == EQ_FADE_SHOWN) m_bands[i].fadeState = EQ_FADE_OUT_REQUESTED;
  }
  if (index == m_bandCount) ++m_bandCount;
  return 1;
}

int EqPanelModel::Press(EqButton button, EqPoint mouse, std::uint32_t now) {
  m_leftDrag = button == EqButton::Left ? 1 : 0;
  m_rightDrag = button == EqButton::Right ? 1 : 0;
  m_selected = -1;

  const float px = static_cast<float>(mouse.x - EQ_PLOT_LEFT);
  const float py = static_cast<float>(mouse.y - EQ_PLOT_TOP);
  for (int i = 0; i < m_bandCount; ++i) {
    EqBandSlot& slot = m_bands[i];
    const float t = button == EqButton::Left && i >= kWideHitFirstSlot ? kWideHitTolerance : kHitTolerance;
    // The hit area is a square around the handle, and the lowest index wins where handles overlap.
    if (std::fabs(slot.pos.x - px) < t && std::fabs(slot.pos.y - py) < t) {
      m_selected = i;
      // FrequencyGainStep takes this grab offset off again, so a handle gripped 7 pixels off
      // centre does not jump to the mouse.
      m_dragOffX = static_cast<int>(px - slot.pos.x);
      m_dragOffY = static_cast<int>(py - slot.pos.y);
      if (button == EqButton::Right) m_lastDrag[i] = mouse;
      if (slot.pulseOn == 0) {
        slot.pulseTick = now;
        slot.pulseOn = 1;
        slot.pulseState = 1;
      }
      if (slot.fadeState == EQ_FADE_HIDDEN) slot.fadeState = EQ_FADE_IN_REQUESTED;
      break;
    }
  }
  // After a miss m_selected is -1, so every shown slot is asked to fade out.
  for (int i = 0; i < m_bandCount; ++i) {
    if (i != m_selected && m_bands[i].fadeState == EQ_FADE_SHOWN) m_bands[i].fadeState = EQ_FADE_OUT_REQUESTED;
  }
  return m_selected;
}

void EqPanelModel::Release() {
  m_leftDrag = 0;
  m_rightDrag = 0;
}

bool EqPanelModel::Hovering(EqPoint mouse) const {
  const float px = static_cast<float>(mouse.x - EQ_PLOT_LEFT);
  const float py = static_cast<float>(mouse.y - EQ_PLOT_TOP);
  for (int i = 0; i < m_bandCount; ++i) {
    if (std::fabs(m_bands[i].pos.x - px) < kHoverTolerance && std::fabs(m_bands[i].pos.y - py) < kHoverTolerance) {
      return true;
    }
  }
  return false;
}

int EqPanelModel::DragStep(EqPoint mouse, int plotWidth, int plotHeight, EqPeqRecord& record) {
  if (m_selected < 0 || m_selected >= m_bandCount) return -1;
  EqBandSlot& slot = m_bands[m_selected];
  if (m_leftDrag) return FrequencyGainStep(slot, mouse, plotWidth, plotHeight, record);
  if (m_rightDrag) return QStep(slot, mouse, record);
  return -1;
}

int EqPanelModel::FrequencyGainStep(EqBandSlot& slot, EqPoint mouse, int plotWidth, int plotHeight,
                                    EqPeqRecord& record) {
  if (plotWidth <= 0 || plotHeight <= 0) return -1;  // no plot to measure the step on
  const int px = mouse.x - EQ_PLOT_LEFT - m_dragOffX;
  // The left edge is 10 Hz and the full width 3.4 decades, so halfway across gives 10 x 10^1.7,
  // about 501 Hz.
  double freq = static_cast<float>(10.0 * std::pow(10.0, kPlotDecades * px / plotWidth));
  const float dyRatio = static_cast<float>(mouse.y - EQ_PLOT_TOP - m_dragOffY) / static_cast<float>(plotHeight);
  const bool pass = EqIsGainPassType(slot.type);
  // The top edge stands for 0 dB on pass slots and for the highest gain on the others; both lose
  // kPlotDb over the full height.
  double gain = pass ? -kPlotDb * dyRatio : kPlotTopDb - kPlotDb * dyRatio;
  freq = std::clamp<double>(freq, kFreqMin, kFreqMax);
  gain = std::clamp<double>(gain, kGainMin, kGainMax);

  record.freq = DraggedHertz(static_cast<float>(freq));
  slot.freq = record.freq;
  record.gain = GainSteps(gain);
  slot.gain = GainOfSteps(record.gain);
  if (pass) slot.gain = 0.0f;  // moved in frequency only; the record still carries the height
  Save(m_saved[slot.index], slot);
  ComputeBandCurve(slot, slot.curve);
  return slot.index;
}

int EqPanelModel::QStep(EqBandSlot& slot, EqPoint mouse, EqPeqRecord& record) {
  const int k = slot.index;
  double q = m_saved[k].q;
  const int dx = mouse.x - m_lastDrag[k].x;
  // m_lastDrag stays as it is here, so the next move is measured from the same old point.
  if (std::abs(dx) > kQDragMaxJump) return -1;  // a jump, not a drag
  if (dx >= 0) {
    const int steps = std::min(2 * dx, kQDragMaxJump);
    // One pixel to the right already reaches the limit, 2 / 100 x 10 = 0.2; to the left one pixel
    // gives 0.1 and two or more give 0.2.
    const double step = std::min(steps / 100.0 * 10.0, kQStepMax);
    if (q < kQMax) q += step;
  } else {
    const int steps = std::min(-dx, kQDragMaxJump);
    const double step = std::min(steps / 100.0 * 10.0, kQStepMax);
    if (q > kQMin) q -= step;
  }
  q = std::clamp<double>(q, kQMin, kQMax);

  record.freq = static_cast<std::uint16_t>(m_saved[k].freq);
  slot.freq = record.freq;
  record.gain = GainSteps(slot.gain);
  slot.gain = GainOfSteps(record.gain);
  // A stored Q of 1.4 is slightly less in single precision and gives 13.9999998; the slack makes
  // it 14 instead of 13, so Q does not creep down on its own.
  record.q = static_cast<std::uint16_t>(std::trunc(q * 10.0 + kStepSlack));
  slot.q = record.q / kTenths;
  m_saved[k].q = slot.q;
  // Comes after record.gain is filled, so the record still carries the gain the slot had before.
  if (slot.type >= EQ_TYPE_LOW_PASS) slot.gain = 0.0f;
  ComputeBandCurve(slot, slot.curve);
  m_lastDrag[k] = mouse;
  return k;
}
