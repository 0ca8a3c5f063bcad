// Any 704 bytes through the in-place sanitizer: no crash, no undefined behaviour, and every
// checked field in range afterwards, whatever unit the sanitizer decided on.
#include <cstdint>
#include <cstdlib>

#include "device/param_image.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < PARAM_IMAGE_SIZE + 1) return 0;
  ParamImage image = DecodeParamImage(data);
  ImageUnitModes modes;
  modes.imageCodeMode = data[PARAM_IMAGE_SIZE] & 1;  // the state an earlier image left
  MixOnRows mixOn{};
  const std::uint16_t scene = SanitizeImage(image, modes, mixOn);

  Check(scene == image.scene && In(scene, 0, 5));
  Check(In(image.masterLevel, -600, 0) && In(image.masterOn, 0, 1));
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const ChannelRecord& ch = image.ch[c];
    Check(In(ch.eqBypass, 0, 1) && In(ch.delay, 0, 221) && In(ch.level, -900, 0));
    Check(In(ch.phase, 0, 1) && In(ch.outputOn, 0, 1));
    for (int b = 0; b < EQ_BAND_COUNT; ++b) {
      const FilterRecord& f = ch.filter[b];
      Check(In(f.freq, 20, 21000) && In(f.gain, -240, 120) && In(f.q, 4, 200) && In(f.kind, 0, 5));
    }
    const FilterRecord& hp = ch.filter[SLOT_HIGH_PASS];
    const FilterRecord& lp = ch.filter[SLOT_LOW_PASS];
    Check(In(hp.freq, 20, 21000) && hp.gain == 0 && In(hp.q, 0, 9) && hp.kind == FILTER_HIGH_PASS);
    Check(In(lp.freq, 19, 21000) && lp.gain == 0 && In(lp.q, 0, 9) && lp.kind == FILTER_LOW_PASS);
    for (int i = 0; i < MIXER_CHECKED_WORDS[c]; ++i) {
      Check(In(ch.mix[i], -100, 0) || ch.mix[i] == MIX_MARKER);
    }
  }
  // The upload copy must be as safe on whatever the sanitizer left.
  ParamImage out{};
  PrepareUploadImage(image, out, (data[PARAM_IMAGE_SIZE] & 2) != 0, mixOn);
  return 0;
}
