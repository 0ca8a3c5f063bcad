/*
 * Starts from the factory image and overwrites selected filter slots, so the factory load has to
 * come first and whatever is not overwritten keeps its factory value. Channels 0-3 share one
 * equalizer table and both crossovers; the later channels get one boost and a low-pass.
 */
#include "emulator/demo_scene.h"

namespace {

struct DemoBand {
  std::uint16_t freq;
  std::uint16_t q;    // Q x 10
  std::int16_t gain;  // 0.1 dB
};

// Bands 0-9 of the four full-range channels.
constexpr DemoBand kFullRange[EQ_BAND_COUNT] = {
    {31, 14, 40},  {65, 10, 0},   {125, 20, -35}, {250, 10, 0},  {500, 30, 25},
    {1000, 10, 0}, {2000, 25, -45}, {4000, 10, 0}, {8000, 7, 30}, {16000, 10, 0},
};
// Three-slope crossover codes: family x 3 + slope.
constexpr std::uint16_t kBessel24 = 1 * 3 + 2;
constexpr std::uint16_t kButterworth12 = 2 * 3 + 1;
constexpr std::uint16_t kFullRangeHighPassHz = 60;
constexpr std::uint16_t kFullRangeLowPassHz = 18000;
constexpr std::uint16_t kSubLowPassHz = 80;
constexpr int kFirstSubChannel = 4;

}  // namespace

ParamImage DemoSceneImage() {
  ParamImage image{};
  LoadFactoryImage(image, 0);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    ChannelRecord& ch = image.ch[c];
    if (c < kFirstSubChannel) {
      for (int b = 0; b < EQ_BAND_COUNT; ++b) {
        ch.filter[b] = FilterRecord{FILTER_PEAKING, kFullRange[b].freq, kFullRange[b].q,
                                    kFullRange[b].gain};
      }
      // In a crossover record the third value is the slope code, not Q x 10: 5 here and 7 for the
      // low-pass below.
      ch.filter[SLOT_HIGH_PASS] = FilterRecord{FILTER_HIGH_PASS, kFullRangeHighPassHz, kBessel24, 0};
      ch.filter[SLOT_LOW_PASS] = FilterRecord{FILTER_LOW_PASS, kFullRangeLowPassHz, kButterworth12, 0};
    } else {
      // 45 Hz, Q 2.0, +3.0 dB.
      ch.filter[2] = FilterRecord{FILTER_PEAKING, 45, 20, 30};
      ch.filter[SLOT_LOW_PASS] = FilterRecord{FILTER_LOW_PASS, kSubLowPassHz, kBessel24, 0};
    }
  }
  return image;
}
