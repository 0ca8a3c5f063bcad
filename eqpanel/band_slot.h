// One band slot of the EQ panel, its saved copy and the value record that goes
// to the console with each drag step.
#pragma once

#include <cstdint>

#include "graphics/vec.h"

inline constexpr int EQ_PANEL_SLOTS = 33;
inline constexpr int EQ_CURVE_POINTS = 512;
// The panel's frequency axis, which the curves' points span: logarithmic, from
// 10 Hz over this many decades.
inline constexpr double EQ_AXIS_DECADES = 3.4;

// Filter type codes of a slot. 0 to 5 come from the console; 6 to 12 are the
// wider pass set (6 and 8 high-pass, 7 and 9 low-pass, 11 and 12 first order).
enum : int {
  EQ_TYPE_PEAKING = 0,
  EQ_TYPE_LOW_SHELF = 1,
  EQ_TYPE_HIGH_SHELF = 2,
  EQ_TYPE_LOW_PASS = 3,
  EQ_TYPE_HIGH_PASS = 4,
  EQ_TYPE_LOW_PASS_ALT = 5,
  EQ_TYPE_HIGH_PASS_2 = 6,
  EQ_TYPE_LOW_PASS_2 = 7,
  EQ_TYPE_HIGH_PASS_3 = 8,
  EQ_TYPE_LOW_PASS_3 = 9,
  EQ_TYPE_UNSHAPED = 10,
  EQ_TYPE_HIGH_PASS_1 = 11,
  EQ_TYPE_LOW_PASS_1 = 12,
};

// Fill fade of a slot.
enum : int {
  EQ_FADE_HIDDEN = 0,
  EQ_FADE_IN_REQUESTED = 1,
  EQ_FADE_SHOWN = 2,
  EQ_FADE_OUT_REQUESTED = 3,
  EQ_FADE_OUT = 4,
};

struct EqBandSlot {
  LVec2f pos{0.0f, 0.0f};  // handle centre relative to the plot origin, from the last drawing
  int index = 0;
  int type = 0;
  float freq = 0.0f;  // Hz
  float gain = 0.0f;  // dB
  float q = 0.0f;
  std::uint8_t slope = 0;  // low byte of the Q word; the slope code of a crossover slot
  int pulseOn = 0;
  std::uint32_t pulseTick = 0;
  float pulseLast = 0.0f;
  int pulseState = 0;
  int fadeState = EQ_FADE_HIDDEN;
  std::uint32_t fadeTick = 0;
  float alpha = 0.0f;  // fill strength 0..1, also the strength of the value texts
  float curve[EQ_CURVE_POINTS] = {};  // dB
};

struct EqBandSaved {
  int index = 0;
  float freq = 0.0f;
  float gain = 0.0f;
  float q = 0.0f;
};

// The fields in the order and widths of a FilterRecord.
struct EqPeqRecord {
  std::uint16_t kind;  // never written by the panel
  std::uint16_t freq;  // whole Hz
  std::uint16_t q;     // Q x 10; written by Q drags only
  std::int16_t gain;   // step n: 0.2 n - 24 dB
};
static_assert(sizeof(EqPeqRecord) == 8, "EqPeqRecord has the layout of a FilterRecord");

// Pass types whose handle sits 22 dB below the gain and that keep gain 0 when dragged.
inline bool EqIsGainPassType(int type) {
  return type == EQ_TYPE_LOW_PASS || type == EQ_TYPE_HIGH_PASS || (type >= EQ_TYPE_HIGH_PASS_2 && type <= EQ_TYPE_LOW_PASS_3);
}
