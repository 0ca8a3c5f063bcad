// The band model: entering slots, the crossover Q tables, selection by the
// handles, and the drag steps in frequency, gain and Q.
#include <gtest/gtest.h>

#include <cmath>

#include "eqpanel/band_curve.h"
#include "eqpanel/band_model.h"

namespace {

// Plot area without the margins: 930 = 972 - 42 and 197 = 233 - 36. DragStep scales mouse
// positions by these sizes, not by the panel's.
constexpr int kPlotW = 930;  // a 972 x 233 panel
constexpr int kPlotH = 197;

// Type in the low 16 bits, frequency in the high 16. The type is not masked, so it must fit in 16
// bits or it would corrupt the frequency.
int TypeFreq(int type, int freq) { return static_cast<int>(static_cast<unsigned>(type) | static_cast<unsigned>(freq) << 16); }
// The mask keeps a wide or negative q out of the gain half, and a negative gain survives as two's
// complement: QGain(3, -35) packs to 0xFFDD0003. Gain is in tenths of a dB, so -35 means -3.5 dB.
int QGain(int q, int gain) { return static_cast<int>((static_cast<unsigned>(q) & 0xFFFFu) | static_cast<unsigned>(gain) << 16); }

TEST(EqModelSetBandTest, SlotsAreOverwrittenOrAppendedNeverSkipped) {
  EqPanelModel model;
  EXPECT_EQ(model.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 0), 0, false), 1);
  EXPECT_EQ(model.m_bandCount, 1);
  // With one band entered only slots 0 and 1 are acceptable. Slot 2 would leave a gap, so the call
  // returns 0.
  EXPECT_EQ(model.SetBand(2, 0, TypeFreq(0, 1000), QGain(10, 0), 0, false), 0);
  EXPECT_EQ(model.SetBand(0, 0, TypeFreq(0, 2000), QGain(10, 0), 0, false), 1);
  EXPECT_EQ(model.m_bandCount, 1);
  EXPECT_EQ(model.m_bands[0].freq, 2000.0f);
  EXPECT_EQ(model.SetBand(-1, 0, TypeFreq(0, 1000), QGain(10, 0), 0, false), 0);
  // Slot 0 is already filled. ASSERT ends the test at the first refusal, because each later index
  // would then lie beyond the count and fail as well.
  for (int i = 1; i < EQ_PANEL_SLOTS; ++i) ASSERT_EQ(model.SetBand(i, 0, TypeFreq(0, 100), QGain(10, 0), 0, false), 1);
  EXPECT_EQ(model.SetBand(EQ_PANEL_SLOTS, 0, TypeFreq(0, 100), QGain(10, 0), 0, false), 0);
  EXPECT_EQ(model.m_bandCount, EQ_PANEL_SLOTS);
}

// How the Q word is read depends on the type and the coding. A band takes Q x 10 with limits, so 3
// becomes 0.4 and 150 becomes 10. A pass band takes a table code: word 5 is 0.58 with three
// slopes, while the plain table holds 0.5 there.
TEST(EqModelSetBandTest, GainAndQOfEachKind) {
  const struct {
    const char* what;
    int type;
    int qWord;
    int gainWord;
    bool threeSlope;
    float q;
    float gain;
  } cases[] = {
      {"band Q below range", 0, 3, -35, false, 0.4f, -3.5f},
      {"band Q above range", 0, 150, 60, false, 10.0f, 6.0f},
      {"band Q x 10", 0, 25, 0, false, 2.5f, 0.0f},
      {"three-slope Bessel 24 dB", 4, 5, 0, true, 0.58f, 0.0f},
      {"plain Butterworth", 4, 2, 0, false, 0.71f, 0.0f},
      {"low shelf keeps gain 0", 1, 2, 60, false, 0.71f, 0.0f},
      {"high shelf keeps gain 0", 2, 2, 60, false, 0.71f, 0.0f},
      {"low-pass keeps its gain", 3, 1, 60, false, 0.58f, 6.0f},
      {"second low-pass kind gets gain 0", 5, 1, 60, false, 0.58f, 0.0f},
      // Past the 13-entry tables the word is Q x 10, held to 0.4..10.
      {"pass band with a Q x 10 word", 3, 25, 0, false, 2.5f, 0.0f},
      {"pass band with a large Q word", 4, 200, 0, true, 10.0f, 0.0f},
      {"three-slope code without a Q", 3, 9, 0, true, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    EqPanelModel model;
    model.SetBand(0, 0, TypeFreq(c.type, 1000), QGain(c.qWord, c.gainWord), 0, c.threeSlope);
    EXPECT_FLOAT_EQ(model.m_bands[0].q, c.q) << c.what;
    EXPECT_FLOAT_EQ(model.m_bands[0].gain, c.gain) << c.what;
    // The slope keeps the low byte of the raw word even where Q was limited: word 150 gives Q 10
    // but slope 150.
    EXPECT_EQ(model.m_bands[0].slope, c.qWord & 0xFF) << c.what;
    // Matters most for the row whose Q is 0, where a division by Q would fill the curve with
    // infinities or NaNs.
    for (float v : model.m_bands[0].curve) ASSERT_TRUE(std::isfinite(v)) << c.what;
  }
}

TEST(EqModelSetBandTest, EnteringABandClearsSelectionFadesAndPulse) {
  EqPanelModel model;
  model.SetBand(0, 0, TypeFreq(0, 100), QGain(10, 0), 0, false);
  model.SetBand(1, 0, TypeFreq(0, 1000), QGain(10, 0), 0, false);
  // State that a press and a few frames would leave behind, set by hand so that each reset below
  // has something to clear.
  model.m_selected = 1;
  model.m_bands[0].fadeState = EQ_FADE_SHOWN;
  model.m_bands[1].fadeState = EQ_FADE_SHOWN;
  model.m_bands[1].pulseOn = 1;
  model.m_bands[1].alpha = 1.0f;
  model.m_sumColor = EQ_SUM_COLOUR_START;

  model.SetBand(1, 7, TypeFreq(0, 2000), QGain(20, 30), 3, false);
  EXPECT_EQ(model.m_selected, -1);
  // The other shown slot is only asked to fade out, while the slot being entered drops to hidden
  // at once with its alpha cleared.
  EXPECT_EQ(model.m_bands[0].fadeState, EQ_FADE_OUT_REQUESTED);
  EXPECT_EQ(model.m_bands[1].fadeState, EQ_FADE_HIDDEN);
  EXPECT_EQ(model.m_bands[1].pulseOn, 0);
  EXPECT_EQ(model.m_bands[1].alpha, 0.0f);
  EXPECT_EQ(model.m_sumColor, EQ_SUM_COLOUR);
  // The second argument is stored as it comes, and the later call with 0 replaces the 7 although
  // the band's data is the same.
  EXPECT_EQ(model.m_eqInvalid, 7);
  EXPECT_EQ(model.m_saved[1].freq, 2000.0f);
  EXPECT_FLOAT_EQ(model.m_saved[1].q, 2.0f);
  EXPECT_FLOAT_EQ(model.m_saved[1].gain, 3.0f);
  model.SetBand(1, 0, TypeFreq(0, 2000), QGain(20, 30), 3, false);
  EXPECT_EQ(model.m_eqInvalid, 0);
}

// Two peaking bands with their handles placed by hand (plot coordinates).
class EqModelMouseTest : public ::testing::Test {
 protected:
  // No frame is drawn in these tests, so the handle positions are placed directly and need not
  // match the frequencies: 1000 Hz would really lie near x = 547. Slots 0 and 1 are 10 pixels
  // apart so that their catch areas overlap.
  void SetUp() override {
    model.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 0), 0, false);
    model.SetBand(1, 0, TypeFreq(0, 1100), QGain(10, 0), 0, false);
    model.SetBand(2, 0, TypeFreq(EQ_TYPE_HIGH_PASS, 100), QGain(2, 0), 0, false);
    model.m_bands[0].pos = LVec2f(500.0f, 60.0f);
    model.m_bands[1].pos = LVec2f(510.0f, 60.0f);
    model.m_bands[2].pos = LVec2f(100.0f, 180.0f);
  }
  // The client point of a plot point.
  static EqPoint At(float px, float py) {
    // Press, Hovering and DragStep take client coordinates, hence the added plot origin. The casts
    // drop fractions, so a y of 98.5 reaches the model as 98.
    return EqPoint{static_cast<int>(px) + EQ_PLOT_LEFT, static_cast<int>(py) + EQ_PLOT_TOP};
  }
  EqPanelModel model;
};

// The reach is tested per axis, not as a circle: (525, 75) is about 21 pixels from slot 1 in a
// straight line and still hits, because each axis differs by only 15.
TEST_F(EqModelMouseTest, PressSelectsTheLowestSlotWithinSixteenPixels) {
  const struct {
    EqPoint at;
    EqButton button;
    int selected;
  } cases[] = {
      {At(505, 60), EqButton::Left, 0},       // both handles in reach: the lower slot
      {At(525, 75), EqButton::Left, 1},       // 15 pixels from slot 1 in x and y
      {At(526, 60), EqButton::Left, -1},      // 16 pixels is a miss
      {At(510, 44), EqButton::Right, -1},
      {At(100, 170), EqButton::Right, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(model.Press(c.button, c.at, 1000), c.selected) << c.at.x << "," << c.at.y;
    EXPECT_EQ(model.m_selected, c.selected);
    // The flag follows the button even when the press misses every handle, so a set drag flag does
    // not mean that a band is selected.
    EXPECT_EQ(model.m_leftDrag, c.button == EqButton::Left ? 1 : 0);
    EXPECT_EQ(model.m_rightDrag, c.button == EqButton::Right ? 1 : 0);
    model.Release();
    EXPECT_EQ(model.m_leftDrag + model.m_rightDrag, 0);
  }
}

TEST_F(EqModelMouseTest, PressStartsPulseAndFadeAndFadesOutTheOthers) {
  model.m_bands[1].fadeState = EQ_FADE_SHOWN;
  ASSERT_EQ(model.Press(EqButton::Left, At(500, 60), 5000), 0);
  EXPECT_EQ(model.m_bands[0].pulseOn, 1);
  EXPECT_EQ(model.m_bands[0].pulseState, 1);
  EXPECT_EQ(model.m_bands[0].pulseTick, 5000u);
  EXPECT_EQ(model.m_bands[0].fadeState, EQ_FADE_IN_REQUESTED);
  EXPECT_EQ(model.m_bands[1].fadeState, EQ_FADE_OUT_REQUESTED);
  // A running pulse keeps its phase.
  model.Press(EqButton::Left, At(500, 60), 5100);
  EXPECT_EQ(model.m_bands[0].pulseTick, 5000u);
  // A miss fades out every shown fill.
  model.m_bands[0].fadeState = EQ_FADE_SHOWN;
  EXPECT_EQ(model.Press(EqButton::Left, At(300, 20), 5200), -1);
  EXPECT_EQ(model.m_bands[0].fadeState, EQ_FADE_OUT_REQUESTED);
}

// Also a per-axis test, with a much smaller reach than a press: 4 pixels off in both directions
// hits, exactly 5 pixels off in x misses.
TEST_F(EqModelMouseTest, HoverWithinFivePixels) {
  EXPECT_TRUE(model.Hovering(At(504, 64)));
  EXPECT_FALSE(model.Hovering(At(495, 60)));
}

// x maps to 10 * 10^(3.4 * x / 930) Hz, so 465 gives 501. The left edge would give 10 Hz and the
// right edge about 25119, but the results are held to 20 and 20600. Gain is sent as (dB + 24) /
// 0.2: the top, 12 dB, is step 180 and the bottom, -24 dB, is step 0. A freq of 0 in a row means
// the formula supplies the expected value, and a gainStep of -1 skips that check.
TEST_F(EqModelMouseTest, LeftDragSetsFrequencyAndGainInTheirSteps) {
  const struct {
    const char* what;
    float px, py;  // plot position of the mouse (the grab offset is 0)
    std::uint16_t freq;
    std::int16_t gainStep;
  } cases[] = {
      {"middle: 501 Hz, -5.8 dB", 465.0f, 98.5f, 501, 90},
      {"top", 465.0f, -30.0f, 0, 180},
      {"bottom", 465.0f, 400.0f, 0, 0},
      {"far left: 20 Hz, not 19", -300.0f, 60.0f, 20, -1},
      {"far right", 2000.0f, 60.0f, 20600, -1},
  };
  for (const auto& c : cases) {
    // This press must find slot 0 again in every round, so a drag step may not move the stored
    // handle position. Otherwise slot 1, also within reach, could be picked.
    ASSERT_EQ(model.Press(EqButton::Left, At(500, 60), 0), 0);
    // Marker values in kind and q show that a left drag writes only freq and gain into the record.
    EqPeqRecord record{0xAAAA, 0, 0xBBBB, 0};
    ASSERT_EQ(model.DragStep(At(c.px, c.py), kPlotW, kPlotH, record), 0) << c.what;
    const double expectedFreq = 10.0 * std::pow(10.0, 3.4 * static_cast<int>(c.px) / kPlotW);
    if (c.freq != 0) {
      EXPECT_EQ(record.freq, c.freq) << c.what;
    } else {
      EXPECT_EQ(record.freq, static_cast<std::uint16_t>(expectedFreq)) << c.what;
    }
    if (c.gainStep >= 0) {
      EXPECT_EQ(record.gain, c.gainStep) << c.what;
    }
    EXPECT_EQ(record.kind, 0xAAAA) << c.what;
    EXPECT_EQ(record.q, 0xBBBB) << c.what;
    const EqBandSlot& slot = model.m_bands[0];
    EXPECT_EQ(slot.freq, record.freq) << c.what;
    // The slot takes its gain back from the whole step, not from the exact mouse height, so that
    // the panel and the record agree.
    EXPECT_FLOAT_EQ(slot.gain, 0.2f * record.gain - 24.0f) << c.what;
    EXPECT_EQ(model.m_saved[0].freq, slot.freq) << c.what;
    EXPECT_EQ(model.m_saved[0].gain, slot.gain) << c.what;
  }
}

TEST_F(EqModelMouseTest, LeftDragKeepsTheGrabOffsetAndRecomputesTheCurve) {
  model.Press(EqButton::Left, At(503, 62), 0);
  // The press landed 3 pixels right of and 2 below the handle. Without subtracting this offset the
  // band would jump as soon as the drag began.
  EXPECT_EQ(model.m_dragOffX, 3);
  EXPECT_EQ(model.m_dragOffY, 2);
  EqPeqRecord record{};
  // The handle's own place: 12 dB - 36 dB * 60 / 197, 10 * 10^(3.4 * 500 / 930).
  model.DragStep(At(503, 62), kPlotW, kPlotH, record);
  // About 672.9 Hz, cut to 672. The gain below is 25.04 / 0.2 = 125.2, cut to step 125, which is 1
  // dB.
  EXPECT_EQ(record.freq, static_cast<std::uint16_t>(10.0 * std::pow(10.0, 3.4 * 500 / 930)));
  EXPECT_EQ(record.gain, static_cast<int>((12.0 - 36.0 * (60.0f / 197.0f) + 24.0) / 0.2));
  // A peaking band's curve reaches its gain at its own frequency. The band was entered with gain
  // 0, so a curve left over from before the drag would fail here.
  EXPECT_NEAR(model.m_bands[0].curve[EqCurveIndex(model.m_bands[0].freq)], model.m_bands[0].gain, 0.01f);
}

// A pass band's height is measured from 0 dB at the top of the plot instead of 12 dB, so y = 20
// gives step 101 where a peaking band would give 161.
TEST_F(EqModelMouseTest, PassBandDraggedUpAndDownKeepsGainZero) {
  ASSERT_EQ(model.Press(EqButton::Left, At(100, 180), 0), 2);
  EqPeqRecord record{};
  ASSERT_EQ(model.DragStep(At(100, 20), kPlotW, kPlotH, record), 2);
  EXPECT_EQ(model.m_bands[2].gain, 0.0f);
  EXPECT_EQ(model.m_saved[2].gain, 0.0f);
  // The record carries the step of the mouse's height: -36 dB * 20 / 197.
  EXPECT_EQ(record.gain, static_cast<int>((-36.0 * (20.0f / 197.0f) + 24.0) / 0.2));
}

TEST_F(EqModelMouseTest, NoStepWithoutSelectionOrWithoutAPlot) {
  EqPeqRecord record{};
  model.Press(EqButton::Left, At(300, 20), 0);  // a miss: the drag flag stays set
  EXPECT_EQ(model.DragStep(At(320, 40), kPlotW, kPlotH, record), -1);
  model.Press(EqButton::Left, At(500, 60), 0);
  const float freq = model.m_bands[0].freq;
  // A plot without width or height is refused before anything is divided by it or written to the
  // band, which the unchanged frequency confirms.
  EXPECT_EQ(model.DragStep(At(320, 40), 0, kPlotH, record), -1);
  EXPECT_EQ(model.DragStep(At(320, 40), kPlotW, -3, record), -1);
  EXPECT_EQ(model.m_bands[0].freq, freq);
  model.Release();
  EXPECT_EQ(model.DragStep(At(320, 40), kPlotW, kPlotH, record), -1);
}

// Q moves in tenths by the direction of the mouse, not in proportion to the distance: right adds 2
// whether the move is one pixel or three, left takes off 1 for one pixel and 2 for two. The result
// is held to 4..100, so 99 + 2 ends at 100. 1.4f is stored just under 1.4, and cutting it to 13
// tenths would give 15 instead of 16.
TEST_F(EqModelMouseTest, RightDragStepsTheQ) {
  const struct {
    const char* what;
    float startQ;
    int dx;
    int qWord;  // -1: the move is ignored
  } cases[] = {
      {"one pixel right", 1.0f, 1, 12},
      {"three pixels right in one move", 1.0f, 3, 12},
      {"one pixel left", 1.0f, -1, 9},
      {"two pixels left", 1.0f, -2, 8},
      {"no move", 1.0f, 0, 10},
      {"from 9.9 to the top", 9.9f, 5, 100},
      {"at the top", 10.0f, 5, 100},
      {"at the bottom", 0.4f, -5, 4},
      {"a rounding error below a tenth still counts", 1.4f, 5, 16},
      {"0.7 up", 0.7f, 5, 9},
      {"a jump of more than 100 pixels", 1.0f, 101, -1},
  };
  for (const auto& c : cases) {
    model.m_saved[0].q = c.startQ;
    model.m_bands[0].q = c.startQ;
    model.m_bands[0].gain = 0.6f;
    ASSERT_EQ(model.Press(EqButton::Right, At(500, 60), 0), 0);
    EqPeqRecord record{0xAAAA, 0, 0, 0};
    // Moves are built from the position the press recorded, so dx is exactly the distance DragStep
    // sees. The extra 7 pixels in y must change neither gain nor frequency.
    const EqPoint start = model.m_lastDrag[0];
    const EqPoint to{start.x + c.dx, start.y + 7};
    const int changed = model.DragStep(to, kPlotW, kPlotH, record);
    // A refused jump leaves the reference position and the saved Q alone, so the next move is
    // still measured from the old place.
    if (c.qWord < 0) {
      EXPECT_EQ(changed, -1) << c.what;
      EXPECT_EQ(model.m_lastDrag[0].x, start.x) << c.what;
      EXPECT_EQ(model.m_saved[0].q, c.startQ) << c.what;
      continue;
    }
    ASSERT_EQ(changed, 0) << c.what;
    EXPECT_EQ(record.q, c.qWord) << c.what;
    EXPECT_FLOAT_EQ(model.m_bands[0].q, c.qWord / 10.0f) << c.what;
    EXPECT_EQ(model.m_saved[0].q, model.m_bands[0].q) << c.what;
    EXPECT_EQ(record.freq, 1000) << c.what;
    // (0.6 + 24) / 0.2 is 123, but in floating point it can land just below. Cutting that off
    // would send 122 and lower the gain to 0.4 dB with every Q change.
    EXPECT_EQ(record.gain, 123) << c.what;  // 0.6 dB kept, not a step lower
    EXPECT_FLOAT_EQ(model.m_bands[0].gain, 0.6f) << c.what;
    EXPECT_EQ(record.kind, 0xAAAA) << c.what;
    EXPECT_EQ(model.m_lastDrag[0].x, to.x) << c.what;
  }
}

TEST_F(EqModelMouseTest, RightDragStepsAreMeasuredFromTheLastAcceptedMove) {
  model.m_saved[0].q = 1.0f;
  model.Press(EqButton::Right, At(500, 60), 0);
  EqPoint p = model.m_lastDrag[0];
  EqPeqRecord record{};
  p.x += 150;
  EXPECT_EQ(model.DragStep(p, kPlotW, kPlotH, record), -1);
  // Net movement since the press is +1, so Q goes from 10 to 12. Had the refused move shifted the
  // reference, this would count as 149 pixels left and be refused too.
  p.x -= 149;  // one pixel right of the last accepted position
  ASSERT_EQ(model.DragStep(p, kPlotW, kPlotH, record), 0);
  EXPECT_EQ(record.q, 12);
  p.x += 1;
  ASSERT_EQ(model.DragStep(p, kPlotW, kPlotH, record), 0);
  EXPECT_EQ(record.q, 14);
}

// Every entry of both crossover Q tables, as a crossover slot of either kind takes it from its
// code: the plain coding's code is the family, the three-slope coding's family x 3 + slope.
TEST(EqModelSetBandTest, CrossoverSlotsTakeTheirQFromTheTableOfTheirCoding) {
  // Three families of three slopes fill codes 0 to 8, so code 5 is family 1, slope 2. Codes 9 to
  // 12 have an entry only in the plain table and give Q 0 with three slopes.
  const struct {
    int code;
    float plainQ;
    float threeSlopeQ;
  } codes[] = {
      {0, 0.5f, 0.31f},  {1, 0.58f, 0.5f},  {2, 0.71f, 0.71f}, {3, 0.8f, 0.31f},  {4, 0.31f, 0.58f},
      {5, 0.5f, 0.58f},  {6, 0.71f, 0.31f}, {7, 0.38f, 0.71f}, {8, 0.58f, 0.8f},  {9, 0.58f, 0.0f},
      {10, 0.49f, 0.0f}, {11, 0.71f, 0.0f}, {12, 0.8f, 0.0f},
  };
  for (const auto& c : codes) {
    for (int type : {EQ_TYPE_HIGH_PASS, EQ_TYPE_LOW_PASS}) {
      for (bool threeSlope : {false, true}) {
        EqPanelModel model;
        model.SetBand(0, 0, TypeFreq(type, 1000), QGain(c.code, 0), 0, threeSlope);
        // Compared exactly, since the Q should be the table's entry itself with no arithmetic in
        // between.
        EXPECT_EQ(model.m_bands[0].q, threeSlope ? c.threeSlopeQ : c.plainQ)
            << "code " << c.code << ", type " << type << (threeSlope ? ", three slopes" : ", plain");
      }
    }
  }
}

}  // namespace
