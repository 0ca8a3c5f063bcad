/*
 * Builds a preset by loading the factory image with scene 0 and overwriting its band gains from a
 * constant table. The row order of the table is the preset index.
 */
#include "emulator/genre_presets.h"

#include <array>

namespace {
// Band gains in 0.1 dB, bands 31 Hz to 16 kHz.
using Curve = std::array<std::int16_t, EQ_BAND_COUNT>;
constexpr std::array<Curve, GENRE_PRESET_COUNT> kCurves = {{
    {20, 30, 10, 0, -10, 0, 10, 20, 30, 20},         // pop
    {50, 40, 20, 0, -20, -10, 10, 30, 40, 40},       // rock
    {60, 50, 20, -10, -30, -10, 20, 40, 50, 40},     // metal
    {60, 50, 20, 0, -10, 0, 10, 20, 40, 50},         // electronic
    {30, 20, 10, 20, -10, -10, 0, 10, 20, 30},       // jazz
    {30, 20, 10, 0, 0, 0, -10, 0, 20, 30},           // classical
    {70, 60, 30, 0, -10, 0, 10, 20, 30, 30},         // dance
    {-20, -10, 0, 20, 40, 40, 30, 10, 0, -10},       // vocal
}};
}  // namespace

void ApplyGenreCurve(ParamImage& image, int index) {
  // A negative index becomes a huge one in the cast, so at() throws for it as for one past the
  // end.
  const Curve& curve = kCurves.at(static_cast<std::size_t>(index));
  for (ChannelRecord& ch : image.ch) {
    // Only the first EQ_BAND_COUNT filters change, and only their gain.
    for (int b = 0; b < EQ_BAND_COUNT; ++b) ch.filter[b].gain = curve[b];
  }
}

ParamImage GenrePresetImage(int index) {
  ParamImage image{};
  LoadFactoryImage(image, 0);
  ApplyGenreCurve(image, index);
  return image;
}
