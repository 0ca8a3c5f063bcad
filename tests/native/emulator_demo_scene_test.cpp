// The demo scene is a tuned image the console takes as it is: the sanitizers change nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "device/param_image.h"
#include "emulator/demo_scene.h"

namespace {

TEST(DemoSceneTest, IsTunedAndInsideEverySanitizerRange) {
  const ParamImage demo = DemoSceneImage();
  ParamImage sanitized = demo;
  ImageUnitModes modes;
  MixOnRows mixOn{};
  SanitizeImage(sanitized, modes, mixOn);
  EXPECT_EQ(std::memcmp(&demo, &sanitized, sizeof demo), 0);

  ParamImage factory{};
  LoadFactoryImage(factory, 0);
  int changedBands = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    for (int s = 0; s < FILTER_SLOT_COUNT; ++s) {
      changedBands += std::memcmp(&demo.ch[c].filter[s], &factory.ch[c].filter[s], sizeof(FilterRecord)) != 0;
    }
  }
  EXPECT_GE(changedBands, 20);
  EXPECT_NE(demo.ch[0].filter[0].gain, 0);
  EXPECT_EQ(demo.ch[4].filter[SLOT_LOW_PASS].freq, 80);
}

}  // namespace
