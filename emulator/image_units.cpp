/*
 * Rewrites every filter frequency of an image in place through one shared loop. Nothing in the
 * image records its unit, so converting twice would corrupt it.
 */
#include "emulator/image_units.h"

#include <algorithm>

#include "device/freq_code.h"

namespace {
template <typename Fn>
void ForEachFilterFreq(ParamImage& image, Fn&& fn) {
  for (ChannelRecord& ch : image.ch) {
    for (FilterRecord& f : ch.filter) f.freq = fn(f.freq);
  }
}
}  // namespace

void ImageFreqsToCodes(ParamImage& image) {
  ForEachFilterFreq(image, [](std::uint16_t hz) {
    // Without the clamp a code of -5 would wrap to 65531 in the unsigned field.
    return static_cast<std::uint16_t>(std::max<std::int16_t>(HzToCode(hz), 0));
  });
}

void ImageFreqsToHz(ParamImage& image) {
  ForEachFilterFreq(image, [](std::uint16_t code) { return static_cast<std::uint16_t>(CodeToHz(code)); });
}

ParamImage FactoryImageIn(bool codes, int scene) {
  ParamImage image{};
  LoadFactoryImage(image, scene);
  if (codes) ImageFreqsToCodes(image);
  return image;
}
