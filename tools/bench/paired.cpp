/*
 * Times two callables by thread CPU time and reduces the ratios of paired batches to a median and
 * quartiles. Both are warmed up first, then a single run of the slower one sets how many runs
 * every batch holds.
 */
#include "tools/bench/paired.h"

#include <time.h>

#include <algorithm>
#include <vector>

namespace {
constexpr double kBatchSeconds = 0.01;
constexpr int kWarmUp = 3;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Batch(const std::function<void()>& work, int runs) {
  const double start = ThreadSeconds();
  for (int i = 0; i < runs; ++i) work();
  return ThreadSeconds() - start;
}
}  // namespace

PairedRatio MeasurePaired(const std::function<void()>& ours, const std::function<void()>& baseline) {
  Batch(ours, kWarmUp);
  Batch(baseline, kWarmUp);
  const double once = std::max(Batch(ours, 1), Batch(baseline, 1));
  // A slower run of 0.003 s gives 3 runs, and one of 0.02 s truncates to 0 and is raised to 1. The
  // 1e-7 floor keeps a zero reading from dividing by zero.
  const int runs = std::max(1, static_cast<int>(kBatchSeconds / std::max(once, 1e-7)));
  std::vector<double> ratios;
  for (int k = 0; k < kPairedRuns; ++k) {
    double o = 0;
    double b = 0;
    if (k % 2 == 0) {
      o = Batch(ours, runs);
      b = Batch(baseline, runs);
    } else {
      b = Batch(baseline, runs);
      o = Batch(ours, runs);
    }
    if (b > 0) ratios.push_back(o / b);
  }
  std::sort(ratios.begin(), ratios.end());
  if (ratios.empty()) return {0, 0, 0};
  const std::size_t n = ratios.size();
  // With all 41 ratios kept, these are elements 20, 10 and 30.
  return {ratios[n / 2], ratios[n / 4], ratios[(3 * n) / 4]};
}
