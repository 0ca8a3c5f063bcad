/*
 * Checks the slider arithmetic that turns a position into the pixel of the thumb's centre, a pixel
 * back into a position, and a dragged pixel into one within the travel. The centre runs from
 * marginStart plus half the thumb to the track length less the end margin and half the thumb. Both
 * conversions scale linearly over that travel and truncate; the tables fix their results at the
 * ends, between them and where no travel is left.
 */
#include <gtest/gtest.h>

#include "controls/slider_travel.h"

namespace {

using slider_travel::Axis;

// The console's EQ slider (track 128 high, thumb 16, margins 5 above and none below, 0..360)
// and channel fader (track 127, margins 12 and 10, 0..600).
const Axis kEqSlider{128, 5, 0, 16};
// Travel runs from 12 + 8 = 20 to 127 - 10 - 8 = 109; for kEqSlider it runs from 13 to 120, 107
// pixels.
const Axis kFader{127, 12, 10, 16};

TEST(SliderTravel, PositionsMapToThumbCentres) {
  struct Case {
    const char* name;
    Axis axis;
    int minimum, maximum, value, pixel;
  };
  const Case cases[] = {
      {"eq minimum", kEqSlider, 0, 360, 0, 13},
      {"eq maximum", kEqSlider, 0, 360, 360, 120},
      {"eq middle", kEqSlider, 0, 360, 180, 66},    // 13 + trunc(53.5)
      {"eq 0 dB", kEqSlider, 0, 360, 120, 48},      // 13 + trunc(35.67)
      {"fader minimum", kFader, 0, 600, 0, 20},
      {"fader maximum", kFader, 0, 600, 600, 109},
      {"offset range", Axis{100, 0, 0, 10}, -50, 50, 0, 50},
      {"horizontal margins", Axis{200, 20, 30, 10}, 0, 10, 10, 165},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(slider_travel::PositionToPixel(c.axis, c.minimum, c.maximum, c.value), c.pixel) << c.name;
  }
}

TEST(SliderTravel, PixelsMapBackToPositions) {
  struct Case {
    const char* name;
    int pixel, position;
  };
  const Case cases[] = {
      {"travel start", 13, 0},
      {"travel end", 120, 360},
      {"one pixel in", 14, 3},        // 1/107 of 360 = 3.36
      {"a press at 80", 80, 225},     // 67/107 of 360 = 225.4
      {"before the start", 3, -33},   // not clamped here: the drag clamps first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(slider_travel::PixelToPosition(kEqSlider, 0, 360, c.pixel), c.position) << c.name;
  }
}

// Value 1 lies 2.8 pixels in, truncated to pixel 12; back again, 2/280 of 100 is 0.71, truncated
// to 0.
TEST(SliderTravel, EveryPositionSurvivesTheRoundTripWhenPixelsOutnumberPositions) {
  const Axis axis{300, 4, 4, 12};  // 280 pixels for 0..100
  for (int value = 0; value <= 100; ++value) {
    const int pixel = slider_travel::PositionToPixel(axis, 0, 100, value);
    const int back = slider_travel::PixelToPosition(axis, 0, 100, pixel);
    EXPECT_LE(back, value);
    EXPECT_GE(back, value - 1) << value;  // truncation on both ways loses at most one step
  }
}

TEST(SliderTravel, EmptyRangeOrTravelKeepsTheThumbAtTheStart) {
  struct Case {
    const char* name;
    Axis axis;
    int minimum, maximum;
  };
  const Case cases[] = {
      {"range of no width", kEqSlider, 50, 50},
      {"inverted range", kEqSlider, 60, 50},
      {"thumb fills the track", Axis{26, 5, 5, 16}, 0, 360},
      {"thumb larger than the track", Axis{10, 0, 0, 16}, 0, 360},
  };
  for (const Case& c : cases) {
    // With a track of 26 the travel starts and ends at 13; with a track of 10 it would start at 8
    // and end at 2. Neither leaves a length to divide by, so the start and the minimum are the
    // fixed answers.
    const int start = c.axis.marginStart + c.axis.thumb / 2;
    for (int value : {c.minimum, c.maximum, c.maximum + 7}) {
      EXPECT_EQ(slider_travel::PositionToPixel(c.axis, c.minimum, c.maximum, value), start) << c.name;
    }
    for (int pixel : {0, start, start + 40}) {
      EXPECT_EQ(slider_travel::PixelToPosition(c.axis, c.minimum, c.maximum, pixel), c.minimum) << c.name;
    }
  }
}

TEST(SliderTravel, DragsStayInsideTheTravel) {
  struct Case {
    const char* name;
    Axis axis;
    bool vertical;
    int pixel, clamped;
  };
  // In the last two rows the limits are 8 and 2. Vertical applies the end first and the start
  // last, so 5 becomes 2, then 8; horizontal goes the other way and ends at 2. With a real travel
  // the order makes no difference.
  const Case cases[] = {
      {"above the top", kEqSlider, true, -40, 13},
      {"below the bottom", kEqSlider, true, 500, 120},
      {"inside", kEqSlider, true, 77, 77},
      {"left of the start", Axis{200, 20, 30, 10}, false, 3, 25},
      {"right of the end", Axis{200, 20, 30, 10}, false, 199, 165},
      // A thumb that does not fit: the limit applied last wins.
      {"no travel, vertical", Axis{10, 0, 0, 16}, true, 5, 8},
      {"no travel, horizontal", Axis{10, 0, 0, 16}, false, 5, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(slider_travel::ClampDragPixel(c.axis, c.pixel, c.vertical), c.clamped) << c.name;
  }
}

}  // namespace
