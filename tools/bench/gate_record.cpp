/*
 * Stores the gate's figures as text and turns each recorded one into the range a new picture must
 * fall in. Reader and writer share one line format, so a written map reads back rounded to four
 * decimals, with its bias left at 0. BoundsFor widens a recorded EdgeError into limits, and Admits
 * tests a newly measured one against them.
 */
#include "tools/bench/gate_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
// Ours, both ways: far above the rounding of the recorded figures and of the
// reference (below 1e-6 of a level), below what two neighbouring sample
// positions swapped do to some workloads' mean error, and nothing else (0.3%
// to 1.9% of it: the gate's own check, --gate-fault=neighbours).
constexpr double kOursMeanShare = 0.002;
// Takes over from the share when the recorded mean is below 2.5 levels (0.005 / 0.002).
constexpr double kOursMeanLevels = 0.005;
constexpr double kOursMaxLevels = 0.5;
constexpr double kOursShiftPixels = 0.001;
// The other libraries, from above only.
constexpr double kTheirMeanShare = 0.02;
constexpr double kTheirMeanLevels = 0.01;
constexpr double kTheirMaxLevels = 1.0;
constexpr double kTheirShiftPixels = 0.005;
}  // namespace

bool ReadGateRecord(const std::string& path, GateRecord& record, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string variant, library;
    EdgeError e;
    if (!(fields >> variant >> library >> e.mean >> e.max >> e.shiftX >> e.shiftY)) {
      error = path + ":" + std::to_string(number) + ": not \"variant library mean max shiftX shiftY\"";
      return false;
    }
    // A repeated key keeps its last line, and a failure further down leaves the earlier entries in
    // the map.
    record[variant + "|" + library] = e;
  }
  return true;
}

bool WriteGateRecord(const std::string& path, const GateRecord& record, std::string& error) {
  std::ofstream out(path);
  out << "# The edge errors the correctness gate of graphics_bench holds every picture to: per workload\n"
         "# variant and library, the mean |error| over edge pixels and the largest difference in colour\n"
         "# levels, and where the edges lie along x and y in pixels. Written by graphics_bench --gate-record.\n";
  for (const auto& [key, e] : record) {
    // Neither part of the key may hold a space, since the reader splits fields at whitespace.
    const std::size_t bar = key.find('|');
    char figures[128];
    // Rounding moves a figure by at most 0.00005, far inside the narrowest room, 0.001 pixels.
    std::snprintf(figures, sizeof figures, " %.4f %.4f %+.4f %+.4f\n", e.mean, e.max, e.shiftX, e.shiftY);
    out << key.substr(0, bar) << ' ' << key.substr(bar + 1) << figures;
  }
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// Limits are inclusive, a NaN figure fails its comparisons and is refused, and bias is not tested.
bool GateBounds::Admits(const EdgeError& e) const {
  return e.mean >= meanLo && e.mean <= meanHi && e.max >= maxLo && e.max <= maxHi && e.shiftX >= shiftXLo &&
         e.shiftX <= shiftXHi && e.shiftY >= shiftYLo && e.shiftY <= shiftYHi;
}

std::string GateBounds::MeanText() const {
  char text[32];
  if (bothWays) {
    std::snprintf(text, sizeof text, "[%.2f-%.2f]", meanLo, meanHi);
  } else {
    std::snprintf(text, sizeof text, "[<%.2f]", meanHi);
  }
  return text;
}

GateBounds BoundsFor(const EdgeError& r, bool ours) {
  if (ours) {
    const double mean = std::max(kOursMeanShare * r.mean, kOursMeanLevels);
    return {true,
            r.mean - mean,          r.mean + mean,          r.max - kOursMaxLevels,  r.max + kOursMaxLevels,
            r.shiftX - kOursShiftPixels, r.shiftX + kOursShiftPixels, r.shiftY - kOursShiftPixels,
            r.shiftY + kOursShiftPixels};
  }
  // The recorded sign is dropped: a shift of +0.020 admits -0.025 to +0.025.
  const double shiftX = std::fabs(r.shiftX) + kTheirShiftPixels;
  const double shiftY = std::fabs(r.shiftY) + kTheirShiftPixels;
  // Share and levels add up here: a recorded mean of 2.00 admits up to 2.05.
  return {false, 0, r.mean * (1 + kTheirMeanShare) + kTheirMeanLevels, 0, r.max + kTheirMaxLevels, -shiftX, shiftX, -shiftY,
          shiftY};
}
