#include "app/rules/edit_rules.h"

#include <cmath>
#include <cwchar>

#include "app/rules/view_text.h"
#include "device/param_image.h"

namespace {

// The image keeps gains, Q and levels in tenths; the edits show them as decimals.
constexpr float kTenths = 10.0f;

constexpr int kBandMaxHz = 20000;
constexpr int kBandPageStepHz = 5;

// Q and gain share their steps: 0.12 on an arrow, 1 on a page.
constexpr double kTenthsStep = 0.12;
constexpr double kTenthsPageStep = 1.0;
constexpr float kQMin = BAND_Q_MIN / kTenths;
constexpr float kQMax = BAND_Q_MAX / kTenths;
constexpr float kGainMin = BAND_GAIN_MIN / kTenths;
constexpr float kGainMax = BAND_GAIN_MAX / kTenths;

constexpr float kLevelStepDb = 1.0f;
constexpr float kLevelPageDb = 10.0f;
constexpr float kLevelMin = LEVEL_MIN / kTenths;
constexpr float kLevelMax = LEVEL_MAX / kTenths;

constexpr float kDelayPageMs = 1.0f;
constexpr float kDelayPageCm = 10.0f;

constexpr int kCrossoverTypedFloorHz = 19;
constexpr int kCrossoverSteppedFloorHz = 20;
constexpr int kCrossoverPageStepHz = 8;

// A value after one key, in the type T the sum is formed in: the arrow step down or up, the
// page step up or down, or no step.
template <class T>
T Stepped(T value, int mode, T arrowStep, T pageStep) {
  switch (mode) {
    case COMMIT_STEP_DOWN: return value - arrowStep;
    case COMMIT_STEP_UP: return value + arrowStep;
    case COMMIT_PAGE_UP: return value + pageStep;
    case COMMIT_PAGE_DOWN: return value - pageStep;
    default: return value;
  }
}

// One step of a Q or gain value shown with one decimal; the sum is formed in double precision
// and kept in single precision.
float StepTenths(float value, int mode) {
  return static_cast<float>(Stepped<double>(value, mode, kTenthsStep, kTenthsPageStep));
}

// A value in tenths from its single-precision decimal, the product truncated toward zero.
int TruncatedTenths(float value) { return static_cast<int>(value * kTenths); }

// A delay typed in the given unit, in whole samples. The number is held to the delay range
// before it is narrowed, so that a negative or huge entry never wraps to another delay.
int DelaySamples(float typed, std::uint8_t unit) {
  const float samples48 = typed * static_cast<float>(DELAY_SAMPLES_PER_MS);
  const double samples = unit == DELAY_UNIT_MS ? samples48 + 0.5 : samples48 / DELAY_CM_PER_MS + 0.5;
  if (!(samples > 0.0)) return 0;
  if (samples > DELAY_MAX) return DELAY_MAX;
  return static_cast<int>(samples);
}

// The ends of the crossovers' range: the top, and below the lowest frequency the given floor.
int HeldCrossover(int f, int floor) {
  if (f >= EDIT_FREQ_MAX) return static_cast<int>(EDIT_FREQ_MAX);
  if (f <= EDIT_FREQ_MIN) return floor;
  return f;
}

}  // namespace

bool IsCommitMode(int mode) { return mode >= COMMIT_STEP_DOWN && mode <= COMMIT_PAGE_DOWN; }

double LeadingNumber(const std::wstring& text) {
  const double value = std::wcstod(text.c_str(), nullptr);
  return std::isnan(value) ? 0.0 : value;
}

int BandFreqStep(int f) {
  if (f <= 200) return 1;
  if (f <= 4000) return 20;
  if (f <= 8000) return 100;
  if (f <= 14000) return 120;
  return 150;
}

int CrossoverStep(int f) {
  if (f <= 200) return 1;
  if (f <= 2000) return 2;
  if (f <= 6000) return 10;
  if (f <= 12000) return 20;
  if (f <= 16000) return 40;
  return 100;
}

std::uint16_t SteppedBandFreq(std::uint16_t stored, int mode) {
  int f = stored;
  if (f >= kBandMaxHz) f = kBandMaxHz;
  if (f <= 1) f = 1;
  const int before = f;
  f = Stepped(f, mode, BandFreqStep(f), kBandPageStepHz);
  if (f >= kBandMaxHz) f = kBandMaxHz;
  // A step down ends at the lowest band frequency: below it the sanitizer would put the band's
  // factory centre back (16 kHz for the top band) and send that.
  if (f < before && f < BAND_FREQ_MIN) f = before < BAND_FREQ_MIN ? before : BAND_FREQ_MIN;
  if (f <= 1) f = 1;
  return static_cast<std::uint16_t>(f);
}

std::uint16_t SteppedBandQ(const std::wstring& shown, int mode) {
  float q = StepTenths(static_cast<float>(LeadingNumber(shown)), mode);
  if (q > kQMax) q = kQMax;
  if (q < kQMin) q = kQMin;
  return static_cast<std::uint16_t>(TruncatedTenths(q));
}

std::int16_t SteppedBandGain(const std::wstring& shown, int mode) {
  float g = StepTenths(static_cast<float>(LeadingNumber(shown)), mode);
  if (g > kGainMax) g = kGainMax;
  if (g < kGainMin) g = kGainMin;
  return static_cast<std::int16_t>(TruncatedTenths(g));
}

std::int16_t SteppedLevel(const std::wstring& shown, int mode, bool master) {
  float x = Stepped(static_cast<float>(LeadingNumber(shown)), mode, kLevelStepDb, kLevelPageDb);
  if (master) x -= MASTER_TEXT_OFFSET_DB;
  if (x > kLevelMax) x = kLevelMax;
  if (x < kLevelMin) x = kLevelMin;
  return static_cast<std::int16_t>(TruncatedTenths(x));
}

std::uint16_t SteppedDelay(std::uint16_t stored, const std::wstring& shown, int mode, std::uint8_t unit) {
  const float typed = static_cast<float>(LeadingNumber(shown));
  const float page = unit == DELAY_UNIT_MS ? kDelayPageMs : kDelayPageCm;
  int d = stored;
  switch (mode) {
    case COMMIT_STEP_DOWN: d = d > 0 ? d - 1 : 0; break;
    case COMMIT_STEP_UP: d += 1; break;
    case COMMIT_FROM_TEXT: d = DelaySamples(typed, unit); break;
    case COMMIT_PAGE_UP: d = DelaySamples(typed + page, unit); break;
    case COMMIT_PAGE_DOWN: {
      float t = typed - page;
      if (t < 0.0f) t = 0.0f;
      d = DelaySamples(t, unit);
      break;
    }
    default: break;
  }
  if (d > DELAY_MAX) d = DELAY_MAX;
  return static_cast<std::uint16_t>(d);
}

std::uint16_t SteppedCrossover(std::uint16_t stored, int mode) {
  int f = HeldCrossover(stored, kCrossoverTypedFloorHz);
  f = Stepped(f, mode, CrossoverStep(f), kCrossoverPageStepHz);
  // A stepped crossover never goes below 20 Hz; only typing reaches 19 Hz.
  return static_cast<std::uint16_t>(HeldCrossover(f, kCrossoverSteppedFloorHz));
}

std::uint16_t TypedCrossover(const std::wstring& typed) {
  // Held to the range before it is narrowed: a huge number never wraps.
  const double f = LeadingNumber(typed);
  if (f >= EDIT_FREQ_MAX) return static_cast<std::uint16_t>(EDIT_FREQ_MAX);
  if (f <= EDIT_FREQ_MIN) return kCrossoverTypedFloorHz;
  return static_cast<std::uint16_t>(static_cast<int>(f));
}
