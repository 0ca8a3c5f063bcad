// How the console's views turn stored values into texts and slider positions. Pure: the views
// of the main dialog and the value parsers rely on exactly these formats.
#pragma once

#include <cstdint>
#include <string>

#include "device/param_image.h"

// Delay units of the delay edits (the delay-unit combo's selection).
constexpr std::uint8_t DELAY_UNIT_MS = 0;
constexpr std::uint8_t DELAY_UNIT_CM = 1;
// A delay is stored in samples at 48 kHz; sound covers 34.6 cm in a millisecond.
constexpr int DELAY_SAMPLES_PER_MS = 48;
constexpr double DELAY_CM_PER_MS = 34.6;

// The master's edit reads this many dB above the stored level.
constexpr int MASTER_TEXT_OFFSET_DB = 10;

// The EQ slider position of 0 dB, and the two slider ranges: a position step is 0.1 dB.
constexpr int EQ_SLIDER_ZERO = BAND_GAIN_MAX;
constexpr int EQ_SLIDER_MAX = BAND_GAIN_MAX - BAND_GAIN_MIN;
constexpr int FADER_MAX = LEVEL_MAX - LEVEL_MIN;

std::wstring BandFreqText(std::uint16_t freq);
std::wstring BandQText(std::uint16_t q10);
std::wstring BandGainText(std::int16_t gain10);
// Levels show whole decibels: the tenths are dropped, not rounded.
std::wstring ChannelLevelText(std::int16_t level10);
// The master reads 10 dB above what is stored (10.0 at 0).
std::wstring MasterLevelText(std::int16_t level10);
std::wstring DelayText(std::uint16_t samples, std::uint8_t unit);
std::wstring HighPassText(std::uint16_t freq);
std::wstring LowPassText(std::uint16_t freq);

// +12 dB is the top (0), 0 dB is EQ_SLIDER_ZERO, -24 dB the bottom.
int BandSliderPos(std::int16_t gain10);
// 0 dB at the top, -60 dB at FADER_MAX.
int FaderPos(std::int16_t level10);

// What the two crossover combos of one filter select for a stored type code; a negative index
// keeps the combo's selection as it is.
struct SlopeSelection {
  int family;
  int slope;
};
constexpr int KEEP_SELECTION = -1;
SlopeSelection SlopeSelectionFor(std::uint16_t typeCode, bool threeSlopes);

// The status line's text for the link state.
std::wstring StatusText(bool connected, bool dspOff, std::uint16_t scene);
