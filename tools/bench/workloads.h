// The benchmark's workloads: what is drawn, identical for every library.
#pragma once

#include <string>
#include <vector>

#include "tools/bench/backends.h"
#include "tools/render_scene/eq_scene.h"

struct Workload {
  std::string name;
  std::string what;
  eqscene::Scene scene;
  bool frame;  // clear and grid lines first; otherwise fills only, over what is there
};

// Every workload, at the panel's size. Polygon workloads carry vertices that
// were flattened once in advance; the "own" workloads leave ellipses, ring
// sectors and strokes to each library's generator.
std::vector<Workload> MakeWorkloads();

// The same workload with every colour made opaque.
Workload Opaque(const Workload& workload);

// The same workload with every fill moved by (dx, dy) pixels; clear and lines stay.
Workload Moved(const Workload& workload, float dx, float dy);

void RunWorkload(Backend& backend, const Workload& workload);
