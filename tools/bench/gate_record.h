// The edge errors the benchmark's correctness gate holds every picture to.
//
// Every figure is deterministic (the same code draws the same pixels, and the
// reference is exact), so the gate keeps the figures each library measured
// when they were last recorded (gate_errors.txt, written by
// graphics_bench --gate-record=FILE) and bounds every picture close to them.
// Our own pictures are held both ways: a swapped pair of sample offsets makes
// some workloads' errors smaller and others' larger, and any move means our
// pixels changed, which a deliberate change records anew. The other libraries
// are held only from above, with a little room for a new release of theirs.
#pragma once

#include <map>
#include <string>

#include "tools/bench/exact_coverage.h"

// Keyed "variant label|library", for example "frame/opaque|ours16".
using GateRecord = std::map<std::string, EdgeError>;

// False, with the reason, when the file cannot be read or a line is not
// "variant library mean max shiftX shiftY".
bool ReadGateRecord(const std::string& path, GateRecord& record, std::string& error);
bool WriteGateRecord(const std::string& path, const GateRecord& record, std::string& error);

struct GateBounds {
  bool bothWays;  // held below as well as above
  double meanLo, meanHi;
  double maxLo, maxHi;
  double shiftXLo, shiftXHi;
  double shiftYLo, shiftYHi;
  bool Admits(const EdgeError& e) const;
  // "[lo-hi]", or "[<hi]" when only held from above, for the gate's lines.
  std::string MeanText() const;
};
GateBounds BoundsFor(const EdgeError& recorded, bool ours);
