// The EQ panel's own frame, timed by Google Benchmark in eqpanel_frame.cpp, and
// against the same drawing code over the baseline rasterizer.
#pragma once

#include "tools/bench/paired.h"

// The panel draws a frame every tick of its timer: the time a frame may take.
constexpr double kPanelTimerPeriodUs = 50000;

PairedRatio PanelFrameAgainstBaseline();

// Heap allocations per frame of the panel's own frame (eqpanel_frame/panel), the most of any
// repetition in this run; below 0 when it has not run.
double PanelFrameAllocations();
