// The EQ panel's own frame, timed by Google Benchmark in eqpanel_frame.cpp, and
// against the same drawing code over the baseline rasterizer.
#pragma once

#include "tools/bench/paired.h"

PairedRatio PanelFrameAgainstBaseline();
