/*
 * Converts the parameter image between its bytes and its struct, fills in factory values, and
 * replaces fields that are out of range. Two routines do the repair with shared helpers:
 * SanitizeImage works in place and leaves frequencies in hertz, while PrepareUploadImage works on
 * a copy and can turn hertz into frequency codes. Whether an image holds codes or hertz is judged
 * from its EQ band frequencies alone. In both, the fields are clamped before the mixer words are
 * brought into one of a few fixed patterns.
 */
#include "device/param_image.h"

#include <type_traits>

#include "device/freq_code.h"
#include "device/wire.h"

namespace {

// Frequency values that count as evidence of the image's unit (compared unsigned); 361 and
// anything above 21000 count as neither.
constexpr std::uint16_t kCodeMin = 1, kCodeMax = 360;
constexpr std::uint16_t kHzEvidenceMin = 362, kHzEvidenceMax = 21000;
constexpr int kCodesForCodeMode = 8;  // more than this many codes in one channel's bands
// SanitizeImage looks for evidence in the first four channels only; DetectFreqCodeMode looks at
// every channel.
constexpr int kDetectChannelsInPlace = 4;

// Field ranges and defaults.
constexpr std::int16_t kHzMax = 21000;
constexpr std::int16_t kHighPassHzMin = 20, kHighPassHzDefault = 20;
constexpr std::int16_t kLowPassHzMin = 19, kLowPassHzDefault = 21000;
// One lower than the in-place minimum: a high-pass of 19 Hz is kept for the upload, but becomes 20
// in SanitizeImage.
constexpr std::int16_t kUploadHighPassHzMin = 19;
constexpr std::int16_t kImageQMax = 200;
constexpr std::int16_t kKindMax = 5;
constexpr std::int16_t kXoverTypeMax = 9, kXoverTypeDefault = 0, kUploadXoverTypeDefault = 1;
constexpr std::int16_t kCodeLimit = 361;
constexpr std::int16_t kDelayDefault = DELAY_MAX;
constexpr std::int16_t kChannelLevelMin = -900;
constexpr std::int16_t kSceneMax = SCENE_SLOT_COUNT - 1;
constexpr std::uint16_t kFactoryLowPassHz = 20000;
constexpr std::uint16_t kFactoryHighPassHz = 20;

// Which mixer word carries the marker, per channel.
constexpr std::array<int, CHANNEL_COUNT> kMarkerWord = {0, 1, 2, 3, 0, 1};

bool IsCode(std::uint16_t f) { return f >= kCodeMin && f <= kCodeMax; }
bool IsHz(std::uint16_t f) { return f >= kHzEvidenceMin && f <= kHzEvidenceMax; }

std::int16_t S(std::uint16_t word) { return static_cast<std::int16_t>(word); }
std::uint16_t U(std::int16_t value) { return static_cast<std::uint16_t>(value); }

// Clamps an unsigned field through the signed comparison the amplifier's image uses.
void ClampField(std::uint16_t& field, std::int16_t min, std::int16_t max, std::int16_t def) {
  // A word above 32767 turns negative here: 40000 reads as -25536, falls below a minimum of 0 and
  // gets the default, not the maximum.
  field = U(ClampOrDefault(S(field), min, max, def));
}
void ClampField(std::int16_t& field, std::int16_t min, std::int16_t max, std::int16_t def) {
  field = ClampOrDefault(field, min, max, def);
}

// The crossover slots are not counted, and a frequency of 0 is no code.
int CountCodes(const ChannelRecord& ch) {
  int codes = 0;
  for (int b = 0; b < EQ_BAND_COUNT; ++b) {
    codes += IsCode(ch.filter[b].freq) ? 1 : 0;
  }
  return codes;
}

bool AnyHzBand(const ParamImage& image, int channels) {
  for (int c = 0; c < channels; ++c) {
    for (int b = 0; b < EQ_BAND_COUNT; ++b) {
      if (IsHz(image.ch[c].filter[b].freq)) {
        return true;
      }
    }
  }
  return false;
}

// Every 16-bit word of the image in wire order; one walk serves encoding and decoding.
template <typename Image, typename Fn>
void ForEachWord(Image& image, Fn&& fn) {
  // The order of these calls is the wire layout. A change here moves encoding and decoding
  // together, so a round trip would still succeed with bytes the amplifier reads differently.
  fn(image.tag);
  for (auto& w : image.hdr) fn(w);
  for (auto& ch : image.ch) {
    fn(ch.eqBypass);
    for (auto& f : ch.filter) {
      fn(f.kind);
      fn(f.freq);
      fn(f.q);
      fn(f.gain);
    }
    for (auto& m : ch.mix) fn(m);
    fn(ch.delay);
    fn(ch.level);
    fn(ch.phase);
    fn(ch.outputOn);
  }
  fn(image.scene);
  fn(image.masterLevel);
  fn(image.masterOn);
  for (auto& w : image.tail) fn(w);
}

enum class MixMode { Normal, Marker };

// The last marker, half or off word decides, and other values leave the mode alone: a marker in
// word 0 with MIX_HALF in word 2 gives Normal.
MixMode ScanMixMode(const ChannelRecord& ch) {
  MixMode mode = MixMode::Normal;
  for (std::int16_t w : ch.mix) {
    if (w == MIX_MARKER) {
      mode = MixMode::Marker;
    } else if (w == MIX_HALF || w == MIX_OFF) {
      mode = MixMode::Normal;
    }
  }
  return mode;
}

// Sub channels feed one input or the other, or both at -6 dB.
void ApplySubChannelRule(ChannelRecord& ch) {
  // Word 0 alone decides; whatever words 1 to 3 held is overwritten.
  const std::int16_t x0 = ch.mix[0];
  std::int16_t x = x0, y;
  if (x0 == MIX_ON) {
    y = MIX_OFF;
  } else if (x0 == MIX_OFF) {
    y = MIX_ON;
  } else {
    x = MIX_HALF;
    y = MIX_HALF;
  }
  ch.mix = {x, y, x, y};
}

// Only sub channels get here, after their words are final; the rows of channels 0 to 3 are left as
// the caller had them.
void RecordMixOn(const ChannelRecord& ch, std::array<std::uint8_t, MIX_INPUT_COUNT>& row) {
  row[0] = ch.mix[0] >= MIX_ON_THRESHOLD_DB ? 1 : 0;
  row[1] = ch.mix[1] >= MIX_ON_THRESHOLD_DB ? 1 : 0;
}

bool IsSubChannel(int c) { return c >= 4; }

// In place: sub channels always get the sub-channel rule. For the upload copy it runs only in
// the normal mode, so a sub channel in the marker mode keeps its marker.
void NormalizeMixer(ChannelRecord& ch, int c, bool subRuleInMarkerMode, MixOnRows& mixOn) {
  const MixMode mode = ScanMixMode(ch);
  if (mode == MixMode::Marker) {
    ch.mix = {MIX_ON, MIX_ON, MIX_ON, MIX_ON};
    ch.mix[kMarkerWord[c]] = MIX_MARKER;
  } else if (!IsSubChannel(c)) {
    // Channels 0 to 3 keep none of their own words in the normal mode: they get the same pattern
    // as the factory image.
    ch.mix = {MIX_ON, MIX_ON, MIX_HALF, MIX_HALF};
  }
  if (IsSubChannel(c)) {
    if (mode == MixMode::Normal || subRuleInMarkerMode) {
      // This removes the marker written above. Channel 5 has it in word 1 and MIX_ON in word 0, so
      // it ends as MIX_ON, MIX_OFF, MIX_ON, MIX_OFF.
      ApplySubChannelRule(ch);
    }
    RecordMixOn(ch, mixOn[c]);
  }
}

// The checks that both sanitizers share, after the filter slots.
void ClampChannelTail(ChannelRecord& ch, int c) {
  // A delay out of range becomes the longest one, not 0 as in the factory image.
  ClampField(ch.delay, 0, DELAY_MAX, kDelayDefault);
  ClampField(ch.phase, 0, 1, 0);
  // A level of -901 becomes 0, not -900: the default replaces it, not the nearest limit.
  ClampField(ch.level, kChannelLevelMin, LEVEL_MAX, 0);
  for (int i = 0; i < MIXER_CHECKED_WORDS[c]; ++i) {
    ClampField(ch.mix[i], MIX_OFF, 0, MIX_HALF);
  }
  ClampField(ch.outputOn, 0, 1, 1);
}

void ClampBandShape(FilterRecord& f) {
  ClampField(f.gain, BAND_GAIN_MIN, BAND_GAIN_MAX, 0);
  ClampField(f.q, BAND_Q_MIN, kImageQMax, BAND_Q_DEFAULT);
  ClampField(f.kind, 0, kKindMax, FILTER_PEAKING);
}

// In a crossover slot q holds the filter type, so it has its own range: type 10 becomes 0 in place
// and 1 for the upload. Gain and kind are not checked but overwritten.
void ClampCrossoverShape(FilterRecord& f, std::int16_t typeDefault, std::uint16_t kind) {
  f.gain = 0;
  ClampField(f.q, 0, kXoverTypeMax, typeDefault);
  f.kind = kind;
}

void ClampMaster(ParamImage& image) {
  ClampField(image.masterLevel, LEVEL_MIN, LEVEL_MAX, 0);
  ClampField(image.masterOn, 0, 1, 1);
  ClampField(image.scene, 0, kSceneMax, 0);
}

}  // namespace

ParamImageBytes EncodeParamImage(const ParamImage& image) {
  ParamImageBytes out{};
  std::size_t pos = 0;
  ForEachWord(image, [&](auto word) {
    const auto w = static_cast<std::uint16_t>(word);
    // Each word takes two bytes, so ParamImageBytes must be as long as the walk over all words.
    PutLE16(&out[pos], w);
    pos += 2;
  });
  return out;
}

// No length is passed and the tag is not checked: the caller must supply as many bytes as the walk
// reads.
ParamImage DecodeParamImage(const std::uint8_t* bytes) {
  ParamImage image{};
  std::size_t pos = 0;
  ForEachWord(image, [&](auto& word) {
    // The cast to the field's own type keeps the bits, so 0xFFFF becomes -1 in a signed field.
    word = static_cast<std::remove_reference_t<decltype(word)>>(GetLE16(bytes + pos));
    pos += 2;
  });
  return image;
}

std::int16_t ClampOrDefault(std::int16_t value, std::int16_t min, std::int16_t max, std::int16_t def) {
  // Both limits count as in range; def itself is not checked.
  return (value >= min && value <= max) ? value : def;
}

// The scene number is stored unchecked, and image.tail keeps what it held before.
std::uint16_t LoadFactoryImage(ParamImage& image, int scene) {
  image.hdr = {};
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    ChannelRecord& ch = image.ch[c];
    ch.eqBypass = 0;
    for (int b = 0; b < EQ_BAND_COUNT; ++b) {
      ch.filter[b] = FilterRecord{FILTER_PEAKING, BAND_DEFAULT_HZ[b], static_cast<std::uint16_t>(BAND_Q_DEFAULT), 0};
    }
    ch.filter[SLOT_HIGH_PASS] = FilterRecord{FILTER_HIGH_PASS, kFactoryHighPassHz, 0, 0};
    ch.filter[SLOT_LOW_PASS] = FilterRecord{FILTER_LOW_PASS, kFactoryLowPassHz, 0, 0};
    ch.delay = 0;
    ch.level = 0;
    ch.phase = 0;
    ch.outputOn = 1;
    ch.mix = {MIX_HALF, MIX_HALF, MIX_HALF, MIX_HALF};
  }
  for (int c = 0; c < 4; ++c) {
    image.ch[c].mix[0] = MIX_ON;
    image.ch[c].mix[1] = MIX_ON;
  }
  // The two sub channels start on one input each. ApplySubChannelRule maps both patterns to
  // themselves, so a later repair leaves them alone.
  image.ch[4].mix = {MIX_ON, MIX_OFF, MIX_ON, MIX_OFF};
  image.ch[5].mix = {MIX_OFF, MIX_ON, MIX_OFF, MIX_ON};
  image.scene = static_cast<std::uint16_t>(scene);
  image.masterLevel = 0;
  image.masterOn = 1;
  image.tag = PARAM_IMAGE_TAG;
  return PARAM_IMAGE_TAG;
}

// One hertz value in any channel outweighs all codes: nine bands at 100 give mode 1, but a single
// band at 1000 elsewhere makes it 0. Without evidence, as with just eight codes, current stays.
std::uint8_t DetectFreqCodeMode(const ParamImage& image, std::uint8_t current) {
  std::uint8_t mode = current;
  for (const ChannelRecord& ch : image.ch) {
    if (CountCodes(ch) > kCodesForCodeMode) {
      mode = 1;
    }
  }
  if (AnyHzBand(image, CHANNEL_COUNT)) {
    mode = 0;
  }
  return mode;
}

// The modes carry over between calls: an image without evidence is read in the unit the caller's
// modes already name. Detection has to come before the loop, which overwrites the frequencies it
// looks at.
std::uint16_t SanitizeImage(ParamImage& image, ImageUnitModes& modes, MixOnRows& mixOn) {
  for (int c = 0; c < kDetectChannelsInPlace; ++c) {
    if (CountCodes(image.ch[c]) > kCodesForCodeMode) {
      modes.imageCodeMode = 1;
      modes.imageHzMode = 0;
    }
  }
  if (AnyHzBand(image, kDetectChannelsInPlace)) {
    modes.imageHzMode = 1;
    modes.imageCodeMode = 0;
  }
  const bool fromCodes = modes.imageCodeMode == 1;
  auto toHz = [&](std::uint16_t& freq) {
    if (fromCodes) {
      freq = static_cast<std::uint16_t>(CodeToHz(freq));
    }
  };

  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    ChannelRecord& ch = image.ch[c];
    ClampField(ch.eqBypass, 0, 1, 0);
    for (int b = 0; b < EQ_BAND_COUNT; ++b) {
      FilterRecord& f = ch.filter[b];
      toHz(f.freq);
      ClampField(f.freq, BAND_FREQ_MIN, kHzMax, S(BAND_DEFAULT_HZ[b]));
      ClampBandShape(f);
    }
    FilterRecord& hp = ch.filter[SLOT_HIGH_PASS];
    // Converted before the range check, since a code such as 100 would pass as 100 Hz.
    toHz(hp.freq);
    ClampField(hp.freq, kHighPassHzMin, kHzMax, kHighPassHzDefault);
    ClampCrossoverShape(hp, kXoverTypeDefault, FILTER_HIGH_PASS);
    FilterRecord& lp = ch.filter[SLOT_LOW_PASS];
    toHz(lp.freq);
    ClampField(lp.freq, kLowPassHzMin, kHzMax, kLowPassHzDefault);
    ClampCrossoverShape(lp, kXoverTypeDefault, FILTER_LOW_PASS);
    // The clamp comes before the mixer step because it can turn a bad word into MIX_HALF, which
    // the mode scan then reads.
    ClampChannelTail(ch, c);
    NormalizeMixer(ch, c, /*subRuleInMarkerMode=*/true, mixOn);
  }
  ClampMaster(image);
  // Already clamped by ClampMaster, so it is a scene slot from 0 to kSceneMax.
  return image.scene;
}

void PrepareUploadImage(const ParamImage& source, ParamImage& out, bool freqCodeMode, MixOnRows& mixOn) {
  // The header, tag and tail go out as they are in the source; nothing below touches them.
  out = source;
  // In code mode a frequency becomes its code, checked against the codes' own range.
  auto clampFreq = [&](std::uint16_t& freq, std::int16_t hzMin, std::int16_t hzDefault, std::int16_t codeDefault) {
    if (freqCodeMode) {
      // The hertz limits are not applied in this mode, and the fallback must be a code as well,
      // which is why callers pass both defaults.
      freq = U(ClampOrDefault(HzToCode(freq), 0, kCodeLimit, codeDefault));
    } else {
      ClampField(freq, hzMin, kHzMax, hzDefault);
    }
  };
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    ChannelRecord& ch = out.ch[c];
    ClampField(ch.eqBypass, 0, 1, 0);
    for (int b = 0; b < EQ_BAND_COUNT; ++b) {
      FilterRecord& f = ch.filter[b];
      clampFreq(f.freq, BAND_FREQ_MIN, S(BAND_DEFAULT_HZ[b]), HzToCode(BAND_DEFAULT_HZ[b]));
      ClampBandShape(f);
    }
    FilterRecord& hp = ch.filter[SLOT_HIGH_PASS];
    clampFreq(hp.freq, kUploadHighPassHzMin, kHighPassHzDefault, HzToCode(kFactoryHighPassHz));
    ClampCrossoverShape(hp, kUploadXoverTypeDefault, FILTER_HIGH_PASS);
    FilterRecord& lp = ch.filter[SLOT_LOW_PASS];
    // The fallback is 21000 in hertz mode and code 361, the top of the accepted range, in code
    // mode.
    clampFreq(lp.freq, kLowPassHzMin, kLowPassHzDefault, kCodeLimit);
    ClampCrossoverShape(lp, kUploadXoverTypeDefault, FILTER_LOW_PASS);
    ClampChannelTail(ch, c);
    NormalizeMixer(ch, c, /*subRuleInMarkerMode=*/false, mixOn);
  }
  ClampMaster(out);
}
