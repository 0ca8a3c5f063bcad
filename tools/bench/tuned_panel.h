// A tuned EQ panel for the benchmark and the pixel check: ten peaking bands and
// both crossovers, every fill shown, one slot selected and pulsing.
#pragma once

#include <cstdint>

#include "eqpanel/band_model.h"

// The tick the panel's fades and pulses are measured from.
constexpr std::uint32_t kTunedPanelNow = 100000;

void TunedPanel(EqPanelModel& model);
