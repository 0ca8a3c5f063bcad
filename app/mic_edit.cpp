// Value entry: the commit operations that step a value or take it from its edit's text, hold it
// to its range, store it in g_params (and the linked partner), refresh the views and queue the
// amplifier's frame. The arithmetic (single or double precision, truncation) is the one the
// amplifier's other tools use, so that a value typed or stepped here lands on the same step.
#include <cmath>
#include <cwchar>

#include "app/console_state.h"
#include "app/control_ids.h"
#include "app/mic.h"
#include "app/view_text.h"
#include "res/resource.h"

namespace {

constexpr int kBandMaxHz = 20000;
// A band steps no lower than this: the image's band range starts here.
constexpr int kBandMinHz = 20;
constexpr int kBandPageStepHz = 5;

constexpr double kQStep = 0.12;
constexpr double kQPageStep = 1.0;
constexpr float kQMax = 10.0f;
constexpr float kQMin = 0.4f;
constexpr float kGainMax = 12.0f;
constexpr float kGainMin = -24.0f;
constexpr float kLevelMax = 0.0f;
constexpr float kLevelMin = -60.0f;
// The master's edit shows 10 dB above the stored level.
constexpr float kMasterTextOffset = 10.0f;

constexpr int kDelayMaxSamples = 221;
constexpr float kSamplesPerMs = 48.0f;
constexpr double kCmPerMs = 34.6;
constexpr float kDelayPageMs = 1.0f;
constexpr float kDelayPageCm = 10.0f;

constexpr int kCrossoverMaxHz = 20600;
constexpr double kCrossoverFloorHz = 19.7;
constexpr int kCrossoverTypedFloorHz = 19;
constexpr int kCrossoverSteppedFloorHz = 20;
constexpr int kCrossoverPageStepHz = 8;

// The number at the start of the text, as the runtime's atof reads it: what follows is
// ignored, and text without a number (or not a number) gives 0.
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

// One small or page step of a Q or gain value shown with one decimal; the sum is formed in
// double precision and kept in single precision.
float StepTenths(float value, int mode) {
  switch (mode) {
    case CMic::COMMIT_STEP_DOWN: return static_cast<float>(value - kQStep);
    case CMic::COMMIT_STEP_UP: return static_cast<float>(value + kQStep);
    case CMic::COMMIT_PAGE_UP: return static_cast<float>(value + kQPageStep);
    case CMic::COMMIT_PAGE_DOWN: return static_cast<float>(value - kQPageStep);
    default: return value;
  }
}

bool IsKnownMode(int mode) { return mode >= CMic::COMMIT_STEP_DOWN && mode <= CMic::COMMIT_PAGE_DOWN; }

// A delay typed in the current unit, in whole samples. The number is held to the delay range
// before it is narrowed, so that a negative or huge entry never wraps to another delay.
int DelaySamples(float typed) {
  double samples;
  if (g_delayUnit == DELAY_UNIT_MS) {
    samples = static_cast<float>(typed * kSamplesPerMs) + 0.5;
  } else {
    samples = static_cast<float>(typed * kSamplesPerMs) / kCmPerMs + 0.5;
  }
  if (!(samples > 0.0)) return 0;
  if (samples > kDelayMaxSamples) return kDelayMaxSamples;
  return static_cast<int>(samples);
}

// The partner's pair frame for a keyboard level change: (pair, channel byte).
struct PairBytes {
  int pair;
  int channel;
};
constexpr PairBytes kKeyboardLevelPair[CHANNEL_COUNT] = {{1, 0}, {1, 0}, {2, 2}, {2, 2}, {3, 5}, {3, 4}};

}  // namespace

void CMic::CommitBandFreq(std::uint8_t band, std::wstring /*text*/, int mode) {
  if (band >= EQ_BAND_COUNT) return;
  FilterRecord& filter = g_params.ch[g_curChannel].filter[band];
  int f = filter.freq;
  if (f >= kBandMaxHz) f = kBandMaxHz;
  if (f <= 1) f = 1;
  const int before = f;
  switch (mode) {
    case COMMIT_STEP_DOWN: f -= BandFreqStep(f); break;
    case COMMIT_STEP_UP: f += BandFreqStep(f); break;
    case COMMIT_PAGE_UP: f += kBandPageStepHz; break;
    case COMMIT_PAGE_DOWN: f -= kBandPageStepHz; break;
    default: break;
  }
  if (f >= kBandMaxHz) f = kBandMaxHz;
  // A step down ends at the lowest band frequency: below it the sanitizer would put the band's
  // factory centre back (16 kHz for the top band) and send that.
  if (f < before && f < kBandMinHz) f = before < kBandMinHz ? before : kBandMinHz;
  if (f <= 1) f = 1;
  filter.freq = static_cast<std::uint16_t>(f);
  if (m_linkLR != 0) g_params.ch[g_curChannel ^ 1].filter[band] = filter;
  SanitizeImage(g_params, g_imageModes, m_mixOn);
  ShowBandFreq(band);
  HandBandToPanel(band);
  if (m_linkLR != 0) {
    QueueBandFrameLinked(band);
  } else {
    QueueBandFrame(band);
  }
}

void CMic::CommitBandQ(std::uint8_t band, std::wstring text, int mode) {
  if (band >= EQ_BAND_COUNT || !IsKnownMode(mode)) return;
  float q = StepTenths(static_cast<float>(LeadingNumber(text)), mode);
  if (q > kQMax) q = kQMax;
  if (q < kQMin) q = kQMin;
  FilterRecord& filter = g_params.ch[g_curChannel].filter[band];
  filter.q = static_cast<std::uint16_t>(static_cast<int>(q * 10.0f));
  if (m_linkLR != 0) g_params.ch[g_curChannel ^ 1].filter[band] = filter;
  SanitizeImage(g_params, g_imageModes, m_mixOn);
  ShowBandQ(band);
  HandBandToPanel(band);
  if (m_linkLR != 0) {
    QueueBandFrameLinked(band);
  } else {
    QueueBandFrame(band);
  }
}

void CMic::CommitBandGain(std::uint8_t band, std::wstring text, int mode) {
  if (band >= EQ_BAND_COUNT || !IsKnownMode(mode)) return;
  float g = StepTenths(static_cast<float>(LeadingNumber(text)), mode);
  if (g > kGainMax) g = kGainMax;
  if (g < kGainMin) g = kGainMin;
  FilterRecord& filter = g_params.ch[g_curChannel].filter[band];
  filter.gain = static_cast<std::int16_t>(static_cast<int>(g * 10.0f));
  if (m_linkLR != 0) {
    g_params.ch[g_curChannel ^ 1].filter[band] = filter;
    SanitizeImage(g_params, g_imageModes, m_mixOn);
    ShowBandQ(band);
    ShowGainText(band);
    SetSliderPos(band);
    HandBandToPanel(band);
    QueueBandFrameLinked(band);
  } else {
    ShowGainText(band);
    SetSliderPos(band);
    HandBandToPanel(band);
    QueueBandFrame(band);
  }
}

void CMic::CommitLevel(std::uint8_t item, std::wstring text, int mode) {
  if (item < FIRST_FADER_ITEM || item > MASTER_FADER_ITEM || !IsKnownMode(mode)) return;
  float x = static_cast<float>(LeadingNumber(text));
  switch (mode) {
    case COMMIT_STEP_DOWN: x -= 1.0f; break;
    case COMMIT_STEP_UP: x += 1.0f; break;
    case COMMIT_PAGE_UP: x += 10.0f; break;
    case COMMIT_PAGE_DOWN: x -= 10.0f; break;
    default: break;
  }
  if (item == MASTER_FADER_ITEM) x -= kMasterTextOffset;
  if (x > kLevelMax) x = kLevelMax;
  if (x < kLevelMin) x = kLevelMin;
  const auto level = static_cast<std::int16_t>(static_cast<int>(x * 10.0f));
  if (item == MASTER_FADER_ITEM) {
    g_params.masterLevel = level;
    ShowGainText(item);
    SetSliderPos(item);
    QueueMasterLevel();
    return;
  }
  const int channel = item - FIRST_FADER_ITEM;
  g_params.ch[channel].level = level;
  ShowGainText(item);
  SetSliderPos(item);
  if (m_linkLR == 0) {
    QueueLevel(channel);
    return;
  }
  // Linked, the pair frame sets both channels; the single-channel frame it stood in for would
  // only go out ahead of it.
  const int partner = channel ^ 1;
  g_params.ch[partner].level = level;
  ShowGainText(static_cast<std::uint8_t>(FIRST_FADER_ITEM + partner));
  SetSliderPos(static_cast<std::uint8_t>(FIRST_FADER_ITEM + partner));
  QueueLevelPair(kKeyboardLevelPair[channel].pair, kKeyboardLevelPair[channel].channel);
}

void CMic::CommitLevelEdit(int mode, int edit) {
  if (edit < 0 || edit >= FADER_COUNT) return;
  CommitLevel(static_cast<std::uint8_t>(edit + FIRST_FADER_ITEM), GetDlgItemText(g_idLevel[edit]), mode);
}

void CMic::CommitDelay(std::uint8_t channel, std::wstring text, std::uint8_t mode) {
  if (channel >= CHANNEL_COUNT) return;
  const float typed = static_cast<float>(LeadingNumber(text));
  const bool ms = g_delayUnit == DELAY_UNIT_MS;
  int d = g_params.ch[channel].delay;
  switch (mode) {
    case COMMIT_STEP_DOWN: d = d > 0 ? d - 1 : 0; break;
    case COMMIT_STEP_UP: d += 1; break;
    case COMMIT_FROM_TEXT: d = DelaySamples(typed); break;
    case COMMIT_PAGE_UP: d = DelaySamples(typed + (ms ? kDelayPageMs : kDelayPageCm)); break;
    case COMMIT_PAGE_DOWN: {
      float t = typed - (ms ? kDelayPageMs : kDelayPageCm);
      if (t < 0.0f) t = 0.0f;
      d = DelaySamples(t);
      break;
    }
    default: break;
  }
  if (d > kDelayMaxSamples) d = kDelayMaxSamples;
  g_params.ch[channel].delay = static_cast<std::uint16_t>(d);
  ShowDelay(channel);
  QueueDelay(channel);
}

std::uint16_t CMic::CommitCrossover(std::uint8_t slot, int mode, int fromText) {
  if (slot != SLOT_HIGH_PASS && slot != SLOT_LOW_PASS) return 0;
  int f = 0;
  if (fromText == 0) {
    f = g_params.ch[g_curChannel].filter[slot].freq;
    if (f >= kCrossoverMaxHz) {
      f = kCrossoverMaxHz;
    } else if (f <= kCrossoverFloorHz) {
      f = kCrossoverTypedFloorHz;
    }
    switch (mode) {
      case COMMIT_STEP_DOWN: f -= CrossoverStep(f); break;
      case COMMIT_STEP_UP: f += CrossoverStep(f); break;
      case COMMIT_PAGE_UP: f += kCrossoverPageStepHz; break;
      case COMMIT_PAGE_DOWN: f -= kCrossoverPageStepHz; break;
      default: break;
    }
    if (f >= kCrossoverMaxHz) {
      f = kCrossoverMaxHz;
    } else if (f <= kCrossoverFloorHz) {
      f = kCrossoverSteppedFloorHz;
    }
  } else if (fromText == 1) {
    // Held to the range before it is narrowed: a huge number never wraps.
    const double typed = LeadingNumber(GetDlgItemText(slot == SLOT_HIGH_PASS ? IDC_XOVER_HP_FREQ : IDC_XOVER_LP_FREQ));
    if (typed >= kCrossoverMaxHz) {
      f = kCrossoverMaxHz;
    } else if (typed <= kCrossoverFloorHz) {
      f = kCrossoverTypedFloorHz;
    } else {
      f = static_cast<int>(typed);
    }
  } else {
    return 0;
  }

  FilterRecord& filter = g_params.ch[g_curChannel].filter[slot];
  filter.freq = static_cast<std::uint16_t>(f);
  filter.kind = slot == SLOT_HIGH_PASS ? FILTER_HIGH_PASS : FILTER_LOW_PASS;
  filter.gain = 0;
  HandBandToPanel(slot);
  if (m_linkLR != 0) g_params.ch[g_curChannel ^ 1].filter[slot] = filter;
  if (slot == SLOT_LOW_PASS) SanitizeImage(g_params, g_imageModes, m_mixOn);
  QueueBandFrameLinked(slot);
  ShowCrossoverFreqs();
  return static_cast<std::uint16_t>(f);
}
