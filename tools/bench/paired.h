// Our CPU time over the baseline's for the same work, measured alternately in
// short batches, so that the load of a shared machine falls on both alike.
#pragma once

#include <functional>

// Pairs measured for one ratio.
constexpr int kPairedRuns = 41;

struct PairedRatio {
  double median;
  double lowQuartile;
  double highQuartile;
};

// Runs `ours` and `baseline` (each drawing one picture) in turns, batches of
// about ten milliseconds of CPU time each, the first of a pair alternating, and
// returns the median and quartiles of the ratios of the pairs.
PairedRatio MeasurePaired(const std::function<void()>& ours, const std::function<void()>& baseline);
