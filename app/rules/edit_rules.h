// The value entry's arithmetic: how a key steps each value the console edits, how a typed or
// shown text is read back, and how the result is held to its range and narrowed to the image's
// units. The precision of every step (single or double, truncation or rounding) is the one the
// amplifier's other tools use, so that a value stepped or typed here lands on the same step.
// Pure: the commit operations of the main dialog read the edits' texts and call these.
#pragma once

#include <cstdint>
#include <string>

// What a key asks of the focused value: the mode of every commit operation.
enum CommitMode : int {
  COMMIT_STEP_DOWN = 0,  // Down
  COMMIT_STEP_UP = 1,    // Up
  COMMIT_FROM_TEXT = 2,  // Enter, or leaving a delay edit
  COMMIT_PAGE_UP = 3,
  COMMIT_PAGE_DOWN = 4,
};

// One of the five modes. The Q, gain and level commits change nothing for any other mode; the
// others take it as no step.
bool IsCommitMode(int mode);

// The number at the start of a text, as the runtime's atof reads it: what follows is ignored,
// and a text without a number gives 0.
double LeadingNumber(const std::wstring& text);

// The arrow steps at a frequency of f Hz (taken before the step).
int BandFreqStep(int f);
int CrossoverStep(int f);

// A band's frequency after a key: from the stored frequency; the text is never read.
std::uint16_t SteppedBandFreq(std::uint16_t stored, int mode);

// Q x 10 and gain in 0.1 dB after a key, from the value's shown text (one decimal).
std::uint16_t SteppedBandQ(const std::wstring& shown, int mode);
std::int16_t SteppedBandGain(const std::wstring& shown, int mode);

// A level in 0.1 dB after a key, from its shown text (the master's reads 10 dB above its level).
std::int16_t SteppedLevel(const std::wstring& shown, int mode, bool master);

// A delay in samples after a key or a typed entry: the small steps count samples of the stored
// delay, the page steps and the typed entry go by the shown text in the shown unit.
std::uint16_t SteppedDelay(std::uint16_t stored, const std::wstring& shown, int mode, std::uint8_t unit);

// A crossover frequency after a key, from the stored frequency; and one typed into its edit.
std::uint16_t SteppedCrossover(std::uint16_t stored, int mode);
std::uint16_t TypedCrossover(const std::wstring& typed);
