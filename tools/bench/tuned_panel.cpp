/*
 * Fills a panel model with fixed bands through SetBand, then writes the fade, selection and pulse
 * fields directly, with ticks set back from kTunedPanelNow so that a frame drawn at that tick
 * finds them under way.
 */
#include "tools/bench/tuned_panel.h"


namespace {
int TypeFreq(int type, int freq) { return static_cast<int>(static_cast<unsigned>(type) | static_cast<unsigned>(freq) << 16); }
// Gain takes the high half and q is masked to the low one; going through unsigned keeps a negative
// gain's bits, so q 10 with gain -30 packs to 0xFFE2000A.
int QGain(int q, int gain) {
  return static_cast<int>((static_cast<unsigned>(q) & 0xFFFFu) | static_cast<unsigned>(gain) << 16);
}
}  // namespace

// Ten tuned bands and both crossovers, every fill halfway through its fade-in,
// slot 3 selected with its values shown.
void TunedPanel(EqPanelModel& model) {
  const struct {
    int freq, q, gain;
  } bands[10] = {{31, 14, 45},  {65, 10, -30}, {125, 20, 60},   {250, 8, -45},  {500, 30, 25},
                 {1000, 10, -60}, {2000, 40, 35}, {4000, 12, -20}, {8000, 7, 50}, {16000, 10, -80}};
  for (int i = 0; i < 10; ++i) {
    model.SetBand(i, 0, TypeFreq(EQ_TYPE_PEAKING, bands[i].freq), QGain(bands[i].q, bands[i].gain), 0, true);
  }
  model.SetBand(10, 0, TypeFreq(EQ_TYPE_HIGH_PASS, 60), QGain(5, 0), 0, true);
  model.SetBand(11, 0, TypeFreq(EQ_TYPE_LOW_PASS, 12000), QGain(8, 0), 0, true);
  for (int i = 0; i < 12; ++i) {
    model.m_bands[i].fadeState = EQ_FADE_SHOWN;
    model.m_bands[i].fadeTick = kTunedPanelNow - 200;
  }
  model.m_selected = 3;
  model.m_bands[3].pulseOn = 1;
  model.m_bands[3].pulseState = 1;
  model.m_bands[3].pulseTick = kTunedPanelNow - 100;
}
