// Frames of the EQ panel drawn into a render buffer, checked at known pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "eqpanel/band_model.h"
#include "eqpanel/panel_painter.h"
#include "graphics/init.h"
#include "tests/native/graphics_core_support.h"

namespace {

using graphics_test::Canvas;

constexpr int kWidth = 972;
constexpr int kHeight = 233;
constexpr float kLeft = 36.0f, kTop = 16.0f, kW = 930.0f, kH = 197.0f;

int TypeFreq(int type, int freq) { return static_cast<int>(static_cast<unsigned>(type) | static_cast<unsigned>(freq) << 16); }
int QGain(int q, int gain) { return static_cast<int>((static_cast<unsigned>(q) & 0xFFFFu) | static_cast<unsigned>(gain) << 16); }
float FreqX(double f) { return kLeft + static_cast<float>(std::log10(f) - 1.0) * (kW / 3.4f); }
float LevelY(float db) { return kTop - kH * db / 36.0f + kH * 12.0f / 36.0f; }

std::uint32_t Red(LArgb c) { return c >> 16 & 0xFF; }
std::uint32_t Blue(LArgb c) { return c & 0xFF; }

class EqDrawTest : public ::testing::Test {
 protected:
  EqDrawTest() : canvas(kWidth, kHeight, 0, true), painter(std::make_unique<EqPanelPainter>()) { LInit(); }

  void Draw(std::uint32_t now) { painter->DrawFrame(canvas.Buffer(), LRect(0, 0, kWidth, kHeight), model, now); }

  // True when one pixel within `r` of (x, y) satisfies `pred`.
  template <class Pred>
  bool Near(float x, float y, int r, Pred pred) const {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
        if (px >= 0 && px < kWidth && py >= 0 && py < kHeight && pred(canvas.At(px, py))) return true;
      }
    }
    return false;
  }

  Canvas canvas;
  std::unique_ptr<EqPanelPainter> painter;
  EqPanelModel model;
};

TEST_F(EqDrawTest, GridLinesInTheirColours) {
  painter->DrawBackground(canvas.Buffer(), LRect(0, 0, kWidth, kHeight));
  const float row = LevelY(-15.0f);  // between the level lines
  auto is = [](LArgb want) { return [want](LArgb c) { return c == want; }; };
  EXPECT_TRUE(Near(FreqX(500), row, 1, is(0xFF3C3C3Cu)));
  EXPECT_TRUE(Near(FreqX(1000), row, 1, is(0xFF323232u)));
  EXPECT_TRUE(Near(kLeft + 300, LevelY(0.0f), 1, is(0xFF404040u)));
  EXPECT_TRUE(Near(kLeft + 300, LevelY(-6.0f), 1, is(0xFF464646u)));
  EXPECT_EQ(canvas.At(36, 150), 0xFF505050u);
  EXPECT_EQ(canvas.At(37, 150), 0xFF505050u);
  EXPECT_EQ(canvas.At(kWidth / 2, 100), EQ_BACKGROUND);
  // The level labels: "+12dB" starts at (3, 13).
  EXPECT_TRUE(Near(10, 17, 4, is(0xFFA0A0A0u)));

  // A full frame of an empty panel covers the 0 dB line with the flat sum.
  Draw(0);
  EXPECT_TRUE(Near(kLeft + 300, LevelY(0.0f), 1, is(EQ_SUM_COLOUR_START)));
}

TEST_F(EqDrawTest, HandleSitsWhereItsFrequencyAndGainPutIt) {
  model.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 60), 0, false);
  model.SetBand(1, 0, TypeFreq(EQ_TYPE_HIGH_PASS, 100), QGain(2, 0), 0, false);
  Draw(0);
  const float x = FreqX(1000), y = LevelY(6.0f);
  EXPECT_FLOAT_EQ(model.m_bands[0].pos.x, x - kLeft);
  EXPECT_FLOAT_EQ(model.m_bands[0].pos.y, y - kTop);
  // A crossover's handle sits 22 dB below its gain.
  EXPECT_FLOAT_EQ(model.m_bands[1].pos.y, LevelY(-22.0f) - kTop);
  // The label "1" in the idle colour at its centre, the arcs around it, the
  // shadow ring outside them.
  auto idle = [](LArgb c) { return c == 0xFF787878u; };
  EXPECT_TRUE(Near(x, y, 3, idle));
  auto arc = [](LArgb c) { return Red(c) > 0x50; };
  EXPECT_TRUE(Near(x, y - 9.5f, 0, arc));
  EXPECT_TRUE(Near(x, y + 9.5f, 0, arc));
  EXPECT_FALSE(Near(x, y - 12.0f, 0, arc));
  // The high-pass handle is labelled H: its left stem, not a digit.
  auto h = [](LArgb c) { return c == 0xFF787878u || (Red(c) > 0x60 && Red(c) == Blue(c)); };
  EXPECT_TRUE(Near(FreqX(100) - 3, LevelY(-22.0f), 2, h));
}

TEST_F(EqDrawTest, SumCurveIsDrawnInItsColourAndAbandonedByALargeSlopeCode) {
  model.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 30), 0, false);
  model.SetBand(1, 0, TypeFreq(0, 1000), QGain(10, 30), 0, false);
  Draw(0);
  auto sum = [](LArgb c) { return Blue(c) > 0x80 && Red(c) < 0x30; };
  // Two 3 dB bands: the sum at 6 dB above their handles.
  EXPECT_TRUE(Near(FreqX(1000), LevelY(6.0f), 1, sum));

  model.SetBand(2, 0, TypeFreq(EQ_TYPE_LOW_PASS, 5000), QGain(9, 0), 0, true);
  Draw(0);
  EXPECT_FALSE(Near(FreqX(1000), LevelY(6.0f), 1, sum));
}

TEST_F(EqDrawTest, SelectedBandFadesInAndShowsItsValues) {
  model.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 60), 0, false);
  Draw(0);
  ASSERT_EQ(model.Press(EqButton::Left, EqPoint{static_cast<int>(FreqX(1000)), static_cast<int>(LevelY(6.0f))}, 1000),
            0);
  Draw(1000);  // requested: the fade starts now
  EXPECT_EQ(model.m_bands[0].fadeState, EQ_FADE_SHOWN);
  EXPECT_EQ(model.m_bands[0].alpha, 0.0f);
  Draw(1200);
  EXPECT_FLOAT_EQ(model.m_bands[0].alpha, 0.5f);
  Draw(1400);
  EXPECT_FLOAT_EQ(model.m_bands[0].alpha, 1.0f);
  // Gain above 0: "1000Hz" 18 pixels below the handle, centred on it.
  const float x = FreqX(1000), y = LevelY(6.0f);
  auto text = [](LArgb c) { return c == 0xFF969696u; };
  EXPECT_TRUE(Near(x, y + 22, 6, text));
  EXPECT_TRUE(Near(x, y + 40, 6, text));   // "Q:1.0"
  EXPECT_FALSE(Near(x, y - 30, 6, text));  // nothing above
  // The fill under the curve, white at alpha 10 over the background.
  const LArgb fill = canvas.At(static_cast<int>(x) + 5, static_cast<int>(LevelY(3.0f)));  // beside the grid line
  EXPECT_GT(Red(fill), 0x14u);
  EXPECT_LT(Red(fill), 0x30u);

  // A new band fades every shown fill out within 300 ms.
  model.SetBand(1, 0, TypeFreq(0, 100), QGain(10, 0), 0, false);
  EXPECT_EQ(model.m_bands[0].fadeState, EQ_FADE_OUT_REQUESTED);
  Draw(2000);
  EXPECT_EQ(model.m_bands[0].fadeState, EQ_FADE_OUT);
  Draw(2301);
  EXPECT_EQ(model.m_bands[0].fadeState, EQ_FADE_HIDDEN);
  EXPECT_EQ(model.m_bands[0].alpha, 0.0f);
}

TEST_F(EqDrawTest, SelectedPulseWindsDownAfterDeselection) {
  model.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 0), 0, false);
  model.m_selected = 0;
  model.m_bands[0].pulseOn = 1;
  model.m_bands[0].pulseState = 1;
  model.m_bands[0].pulseTick = 0;
  Draw(100);
  EXPECT_NEAR(model.m_bands[0].pulseLast, std::sin(3.14159265 / 4), 1e-5);
  model.m_selected = -1;
  std::uint32_t t = 100;
  for (; t < 2000 && model.m_bands[0].pulseOn; t += 50) Draw(t);
  EXPECT_EQ(model.m_bands[0].pulseOn, 0);
  EXPECT_LE(t, 700u);  // ended at the first trough after deselection
  EXPECT_EQ(model.m_bands[0].pulseLast, 0.0f);
}

TEST_F(EqDrawTest, NothingOutsideThePlotAndTheBuffer) {
  // Pass bands whose exact zeros lie on the axis, deep cuts, fades running.
  model.SetBand(0, 0, TypeFreq(0, 1000), QGain(40, -120), 0, false);
  model.SetBand(1, 0, TypeFreq(0, 5000), QGain(4, 60), 0, false);
  model.SetBand(2, 0, TypeFreq(EQ_TYPE_HIGH_PASS, 1000), QGain(2, 0), 0, false);
  model.SetBand(3, 0, TypeFreq(EQ_TYPE_LOW_PASS, 200), QGain(2, 0), 0, false);
  model.SetBand(4, 0, TypeFreq(EQ_TYPE_LOW_PASS_ALT, 300), QGain(150, 0), 0, false);
  for (int i = 0; i < 5; ++i) model.m_bands[i].fadeState = EQ_FADE_IN_REQUESTED;
  Draw(0);
  Draw(200);
  EXPECT_EQ(canvas.BrokenGuards(), 0);
  for (int y = 0; y < kHeight - 20; ++y) {
    for (int x = kWidth - 5; x < kWidth; ++x) ASSERT_EQ(canvas.At(x, y), EQ_BACKGROUND) << x << "," << y;
  }
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(canvas.At(x, y), EQ_BACKGROUND) << x << "," << y;
  }
  // Below the plot's bottom border only the legend.
  for (int y = static_cast<int>(kTop + kH) + 3; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const LArgb c = canvas.At(x, y);
      ASSERT_TRUE(c == EQ_BACKGROUND || c == 0xFFA0A0A0u) << x << "," << y;
    }
  }
}

TEST_F(EqDrawTest, TinyAndEmptyBuffersAreSafe) {
  model.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 60), 0, false);
  model.m_bands[0].fadeState = EQ_FADE_IN_REQUESTED;
  for (int size : {1, 10, 40}) {
    Canvas small(size, size, 0, true);
    painter->DrawFrame(small.Buffer(), LRect(0, 0, size, size), model, 0);
    EXPECT_EQ(small.BrokenGuards(), 0) << size;
  }
}

}  // namespace
