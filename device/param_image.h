// The amplifier's whole tuning state: the 704-byte parameter image, its factory contents, the
// range sanitizers and the frequency-code detection. Plain computation: no platform calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/protocol.h"

inline constexpr std::uint16_t PARAM_IMAGE_TAG = 0x0706;
inline constexpr int CHANNEL_COUNT = 6;
inline constexpr int EQ_BAND_COUNT = 10;
inline constexpr int FILTER_SLOT_COUNT = 12;
inline constexpr int SLOT_HIGH_PASS = 10;
inline constexpr int SLOT_LOW_PASS = 11;
inline constexpr int MIX_INPUT_COUNT = 4;

// Filter kinds as the amplifier and the EQ panel know them.
enum : std::uint16_t {
  FILTER_PEAKING = 0,
  FILTER_LOW_SHELF = 1,
  FILTER_HIGH_SHELF = 2,
  FILTER_LOW_PASS = 3,
  FILTER_HIGH_PASS = 4,
  FILTER_LOW_PASS_ALT = 5,
};

// The ranges the console edits values in, in the image's own units, stated once for every
// module: the sanitizers hold the image to the same gains, lowest Q, band frequencies, master
// levels and delays (the image itself also takes a Q up to 20 and channel levels down to
// -90 dB), the value entry and the EQ panel hold an edit to them.
inline constexpr std::int16_t BAND_GAIN_MIN = -240;  // 0.1 dB
inline constexpr std::int16_t BAND_GAIN_MAX = 120;
inline constexpr std::int16_t BAND_Q_MIN = 4;  // Q x 10
inline constexpr std::int16_t BAND_Q_MAX = 100;
inline constexpr std::int16_t BAND_Q_DEFAULT = 10;  // the factory's and an EQ reset's
inline constexpr std::int16_t BAND_FREQ_MIN = 20;  // Hz
inline constexpr std::int16_t LEVEL_MIN = -600;  // 0.1 dB, a channel's or the master's
inline constexpr std::int16_t LEVEL_MAX = 0;
inline constexpr std::int16_t DELAY_MAX = 221;  // samples at 48 kHz
// The frequencies the EQ panel's drags and the crossover entries reach, in Hz.
inline constexpr float EDIT_FREQ_MIN = 19.7f;
inline constexpr float EDIT_FREQ_MAX = 20600.0f;

// Mixer-input words: 0 on, -6, -100 off, and the marker 100.
inline constexpr std::int16_t MIX_ON = 0;
inline constexpr std::int16_t MIX_HALF = -6;
inline constexpr std::int16_t MIX_OFF = -100;
inline constexpr std::int16_t MIX_MARKER = 100;
// A mixer input counts as on from this level up (dB).
inline constexpr int MIX_ON_THRESHOLD_DB = -80;

// One EQ band or crossover slot (8 bytes on the wire).
struct FilterRecord {
  std::uint16_t kind;
  std::uint16_t freq;   // Hz, or a 1/36-octave code in images from code-mode amplifiers
  std::uint16_t q;      // Q x 10 for a band; the crossover type code for slots 10 and 11
  std::int16_t gain;    // 0.1 dB
};

// One output channel (114 bytes on the wire).
struct ChannelRecord {
  std::uint16_t eqBypass;
  std::array<FilterRecord, FILTER_SLOT_COUNT> filter;
  std::array<std::int16_t, MIX_INPUT_COUNT> mix;
  std::uint16_t delay;     // samples at 48 kHz
  std::int16_t level;      // 0.1 dB
  std::uint16_t phase;     // 1 = inverted
  std::uint16_t outputOn;  // 1 = on
};

// The whole image (704 bytes on the wire). Every field is one 16-bit word, so the in-memory
// record has the wire's field order and size; the bytes themselves only ever pass through
// EncodeParamImage and DecodeParamImage, which fix the little-endian order explicitly.
struct ParamImage {
  std::uint16_t tag;
  std::array<std::uint16_t, 4> hdr;
  std::array<ChannelRecord, CHANNEL_COUNT> ch;
  std::uint16_t scene;
  std::int16_t masterLevel;  // 0.1 dB
  std::uint16_t masterOn;
  std::array<std::uint16_t, 2> tail;
};

static_assert(sizeof(FilterRecord) == 8, "FilterRecord is 8 bytes on the wire");
static_assert(sizeof(ChannelRecord) == 114, "ChannelRecord is 114 bytes on the wire");
static_assert(sizeof(ParamImage) == PARAM_IMAGE_SIZE, "ParamImage is 704 bytes on the wire");
static_assert(offsetof(ChannelRecord, filter) + SLOT_HIGH_PASS * sizeof(FilterRecord) == 82);
static_assert(offsetof(ChannelRecord, mix) == 98 && offsetof(ChannelRecord, delay) == 106);
static_assert(offsetof(ChannelRecord, outputOn) == 112);
static_assert(offsetof(ParamImage, ch) == 10 && offsetof(ParamImage, scene) == 694);
static_assert(offsetof(ParamImage, masterOn) == 698 && offsetof(ParamImage, tail) == 700);

using ParamImageBytes = std::array<std::uint8_t, PARAM_IMAGE_SIZE>;

ParamImageBytes EncodeParamImage(const ParamImage& image);
ParamImage DecodeParamImage(const std::uint8_t* bytes);  // reads PARAM_IMAGE_SIZE bytes

// What the in-place sanitizer last concluded about the image's frequency unit. Both flags keep
// their values when an image gives no evidence either way.
struct ImageUnitModes {
  std::uint8_t imageCodeMode = 0;
  std::uint8_t imageHzMode = 0;
};

// Per channel, which of the first mixer inputs are on (1 = at least -80 dB). Only the first
// two entries of channels 4 and 5 are shown by the console.
using MixOnRows = std::array<std::array<std::uint8_t, MIX_INPUT_COUNT>, CHANNEL_COUNT>;

// The per-channel count of mixer words that the sanitizers range-check.
inline constexpr std::array<int, CHANNEL_COUNT> MIXER_CHECKED_WORDS = {2, 2, 2, 2, 3, 3};

// The default centre of each EQ band, in Hz.
inline constexpr std::array<std::uint16_t, EQ_BAND_COUNT> BAND_DEFAULT_HZ = {
    31, 65, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

// Returns value when min <= value <= max, else def.
std::int16_t ClampOrDefault(std::int16_t value, std::int16_t min, std::int16_t max, std::int16_t def);

// Writes the factory image; returns PARAM_IMAGE_TAG. The tail words are left as they are.
std::uint16_t LoadFactoryImage(ParamImage& image, int scene);

// Puts every checked field back in range, converting code-mode frequencies to hertz first.
// Returns the sanitized scene word.
std::uint16_t SanitizeImage(ParamImage& image, ImageUnitModes& modes, MixOnRows& mixOn);

// Builds the upload copy of source into out, in codes when freqCodeMode is set.
void PrepareUploadImage(const ParamImage& source, ParamImage& out, bool freqCodeMode, MixOnRows& mixOn);

// The amplifier's unit from a raw dump: returns the new frequency-code flag, or current when
// the image gives no evidence.
std::uint8_t DetectFreqCodeMode(const ParamImage& image, std::uint8_t current);
