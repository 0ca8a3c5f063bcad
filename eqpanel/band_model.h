// The EQ panel's band model: the 33 slots, the selection and the mouse editing,
// without a window. The panel window feeds it its messages and the tick count.
#pragma once

#include <cstdint>

#include "device/param_image.h"
#include "eqpanel/band_slot.h"
#include "graphics/color.h"

// Q of a crossover slot by its code: the plain coding (code = family) and the
// three-slope coding (code = family x 3 + slope).
extern const float CROSSOVER_Q[13];
extern const float CROSSOVER_Q3[13];

inline constexpr LArgb EQ_SUM_COLOUR_START = 0xFF4080FFu;
inline constexpr LArgb EQ_SUM_COLOUR = 0xFF0000C8u;

// The plot is the client rectangle inset by these.
inline constexpr int EQ_PLOT_LEFT = 36;
inline constexpr int EQ_PLOT_TOP = 16;
inline constexpr int EQ_PLOT_RIGHT = 6;
inline constexpr int EQ_PLOT_BOTTOM = 20;
// The plot's scale in dB: its top is the highest gain, its height the whole gain range.
inline constexpr float EQ_PLOT_TOP_DB = BAND_GAIN_MAX / 10.0f;
inline constexpr float EQ_PLOT_DB = (BAND_GAIN_MAX - BAND_GAIN_MIN) / 10.0f;

// A mouse position in client pixels.
struct EqPoint {
  int x = 0;
  int y = 0;
};

enum class EqButton { Left, Right };

class EqPanelModel {
 public:
  EqPanelModel();

  // Enters one slot; 1, or 0 (nothing changed) when index > m_bandCount or
  // index >= 33. typeFreq: kind in the low 16 bits, frequency above; qGain: Q
  // word (Q x 10, or the crossover code) low, gain in 0.1 dB high.
  int SetBand(int index, int invalidWord, int typeFreq, int qGain, int channel, bool threeSlope);

  // A button press at (mx, my): selection, fades, pulse. Returns the hit slot or -1.
  int Press(EqButton button, EqPoint mouse, std::uint32_t now);
  // Both drag flags off.
  void Release();
  // True when the mouse is within 5 pixels of a handle.
  bool Hovering(EqPoint mouse) const;
  // One drag step for a mouse move, with the plot's width and height. Returns
  // the changed slot with its record filled, or -1 when no step ran.
  int DragStep(EqPoint mouse, int plotWidth, int plotHeight, EqPeqRecord& record);

  EqBandSlot m_bands[EQ_PANEL_SLOTS];
  EqBandSaved m_saved[EQ_PANEL_SLOTS];
  EqPoint m_lastDrag[EQ_PANEL_SLOTS];  // last right-drag position of each slot, client pixels
  int m_bandCount = 0;
  int m_selected = -1;
  int m_leftDrag = 0;
  int m_rightDrag = 0;
  int m_dragOffX = 0;
  int m_dragOffY = 0;
  std::uint16_t m_eqInvalid = 0;
  LArgb m_sumColor = EQ_SUM_COLOUR_START;

 private:
  int FrequencyGainStep(EqBandSlot& slot, EqPoint mouse, int plotWidth, int plotHeight, EqPeqRecord& record);
  int QStep(EqBandSlot& slot, EqPoint mouse, EqPeqRecord& record);
};
