// graphics_bench: the edge-flag rasterizer against Anti-Grain Geometry, cairo
// and tiny-skia on the same workloads, in the same run, into the same pixels.
//
// Every workload runs as given (translucent colours) and with its colours made
// opaque. Our 4- and 32-sample modes store a colour whatever its alpha (the
// library's rule), so they run the opaque variant only.
//
// First a correctness gate draws every workload once with every library, our
// non-zero modes included, and measures each picture against a reference of
// exact area coverage (tools/bench/exact_coverage.h); a picture whose figures
// stray from the ones recorded in gate_errors.txt (gate_record.h) fails the
// gate, and the program exits with status 1 before timing anything.
// --gate-only stops after the gate; --gate-dump=DIR writes every gate picture
// there as a PNG; --gate-record=FILE writes the figures of this run as the new
// record. The gate's own checks draw our fills wrong on purpose, pictures it
// must refuse: --gate-shift=PIXELS moves them right by that much,
// --gate-fault=offsets draws them with two 16-sample offsets swapped,
// --gate-fault=neighbours with two neighbouring 32-sample offsets swapped and
// --gate-fault=rule under the other fill rule. Then Google Benchmark times
// every workload and library in CPU time, and a table prints per workload each
// library's median time, its spread, its edge error, and our time against
// each reference's, using the fastest of our modes whose edge error is no
// larger than theirs; our modes are also timed against the baseline core
// (tools/bench/baseline/) on the frames.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/init.h"
#include "graphics/rasedgeflag.h"
#include "tools/bench/backends.h"
#include "tools/bench/baseline/baseline.h"
#include "tools/bench/eqpanel_frame.h"
#include "tools/bench/exact_coverage.h"
#include "tools/bench/gate_record.h"
#include "tools/bench/paired.h"
#include "tools/bench/workloads.h"
#include "tools/render_scene/png_writer.h"

#ifndef QUARN_BENCH_COMPILER
#define QUARN_BENCH_COMPILER "unknown compiler"
#endif
#ifndef QUARN_BENCH_FLAGS
#define QUARN_BENCH_FLAGS ""
#endif
#ifndef QUARN_BENCH_RUSTC
#define QUARN_BENCH_RUSTC "unknown rustc"
#endif
#ifndef QUARN_BENCH_TINY_SKIA
#define QUARN_BENCH_TINY_SKIA "?"
#endif

#ifndef QUARN_BENCH_GATE_ERRORS
#define QUARN_BENCH_GATE_ERRORS "gate_errors.txt"
#endif

// FaultyOffsetsMakeOurs: MakeOurs over the library's rasterizer built with two
// of its 16-sample offsets swapped (the gate's own check, --gate-fault=offsets);
// FaultyNeighboursMakeOurs: with two neighbouring 32-sample offsets swapped
// (--gate-fault=neighbours), which moves only some workloads' mean error.
std::unique_ptr<Backend> FaultyOffsetsMakeOurs(const Pixels& pixels, const std::string& name, unsigned areaMode,
                                               unsigned fineMode, float shiftX);
std::unique_ptr<Backend> FaultyNeighboursMakeOurs(const Pixels& pixels, const std::string& name, unsigned areaMode,
                                                  unsigned fineMode, float shiftX);

namespace {
constexpr int kWidth = 972;
constexpr int kHeight = 233;
constexpr LArgb kBackground = 0xFF141414u;

// The libraries. Ours: sample count and rule as the mode word says; the
// panel's own pairing (8 samples for areas, 16 for strokes and handles) on the
// frames. Gate-only entries are checked but not timed.
struct Entry {
  const char* name;
  bool ours;
  bool opaqueOnly;  // the mode ignores the colour's alpha
  bool framesOnly;
  bool nonZero;
  bool gateOnly;
};
constexpr Entry kEntries[] = {
    {"ours4", true, true, false, false, false},
    {"ours8", true, false, false, false, false},
    {"ours16", true, false, false, false, false},
    {"ours32", true, true, false, false, false},
    {"ours8_16", true, false, true, false, false},
    {"ours4_nz", true, true, false, true, true},
    {"ours8_nz", true, true, false, true, true},
    {"ours16_nz", true, false, false, true, true},
    {"ours32_nz", true, true, false, true, true},
    {"agg", false, false, false, false, false},
    {"agg_nonzero", false, false, false, true, true},
    {"cairo", false, false, false, false, false},
    {"cairo_fast", false, false, false, false, false},
    {"tiny_skia", false, false, false, false, false},
};
const char* const kReferences[] = {"agg", "cairo", "cairo_fast", "tiny_skia"};

// Workloads that leave shapes to each library's own generator: the reference
// is our generators' polygons, which favours us there.
bool IsOwn(const Workload& w) { return w.name.find("own") != std::string::npos; }

std::vector<LArgb> Draw(Backend& backend, const Workload& w, std::vector<LArgb>& pixels) {
  std::fill(pixels.begin(), pixels.end(), kBackground);
  backend.Begin();
  RunWorkload(backend, w);
  backend.End();
  return pixels;
}

// With a dump folder, every gate picture is written there as a PNG.
void Dump(const std::string& folder, const std::string& name, const std::vector<LArgb>& picture) {
  if (folder.empty()) return;
  std::string error;
  if (!WritePng(folder + "/" + name + ".png", picture.data(), kWidth, kHeight, kWidth, error)) {
    std::fprintf(stderr, "graphics_bench: %s\n", error.c_str());
  }
}

// One variant of one workload: as given, or opaque.
struct Variant {
  Workload work;
  bool opaque;
  std::string Label() const { return work.name + (opaque ? "/opaque" : ""); }
};

struct Library {
  const Entry* entry;
  std::unique_ptr<Backend> backend;
};

bool Runs(const Entry& e, const Variant& v) {
  if (e.opaqueOnly && !v.opaque) return false;
  if (e.framesOnly && !v.work.frame) return false;
  return true;
}

// Edge error of every library on every variant, from the gate.
using ErrorTable = GateRecord;  // "variant label|library"

// Draws every variant with every library and measures each picture against
// the reference. With `recorded`, every picture must lie within its bounds;
// a picture without recorded figures fails.
bool RunGate(const std::vector<Variant>& variants, const std::vector<Library>& libraries,
             std::vector<LArgb>& pixels, const std::string& dumpFolder, bool oursOnly, const GateRecord* recorded,
             ErrorTable& errors) {
  std::printf("Correctness gate: every picture against exact area coverage. In colour levels: mean |error| over\n"
              "edge pixels, mean signed error there (bias), largest difference anywhere; in pixels: where the\n"
              "edges lie against the reference's along x and y. In brackets, the bounds around the recorded\n"
              "figures (ours both ways, the other libraries from above).\n");
  bool ok = true;
  for (const Variant& v : variants) {
    const ExactPicture evenOdd = DrawExact(v.work, kBackground, kWidth, kHeight, false);
    const ExactPicture nonZero = DrawExact(v.work, kBackground, kWidth, kHeight, true);
    for (const Library& lib : libraries) {
      if (!Runs(*lib.entry, v) || (oursOnly && !lib.entry->ours)) continue;
      const std::vector<LArgb> picture = Draw(*lib.backend, v.work, pixels);
      Dump(dumpFolder, v.work.name + (v.opaque ? "_opaque_" : "_") + lib.entry->name, picture);
      const std::string key = v.Label() + "|" + lib.entry->name;
      const EdgeError e = MeasureError(picture, lib.entry->nonZero ? nonZero : evenOdd);
      errors[key] = e;
      std::printf("  %-22s %-11s mean %5.2f", v.Label().c_str(), lib.entry->name, e.mean);
      if (recorded == nullptr) {
        std::printf("  bias %+6.2f  max %3.0f  edges at x %+6.3f y %+6.3f\n", e.bias, e.max, e.shiftX, e.shiftY);
        continue;
      }
      const auto r = recorded->find(key);
      if (r == recorded->end()) {
        std::printf("  no recorded figures  FAILED\n");
        ok = false;
        continue;
      }
      const GateBounds b = BoundsFor(r->second, lib.entry->ours);
      const bool pass = b.Admits(e);
      ok = ok && pass;
      std::printf(" %-13s bias %+6.2f  max %3.0f [%3.0f-%3.0f]  edges at x %+6.3f [%+.3f %+.3f] y %+6.3f [%+.3f %+.3f]  %s\n",
                  b.MeanText().c_str(), e.bias, e.max, std::ceil(b.maxLo), std::floor(b.maxHi), e.shiftX, b.shiftXLo,
                  b.shiftXHi, e.shiftY, b.shiftYLo, b.shiftYHi, pass ? "ok" : "FAILED");
    }
  }
  std::printf("Gate %s.\n\n", ok ? "passed" : "FAILED");
  return ok;
}

// The lowest mean edge error each of our timed modes reaches when the whole
// workload is drawn a fraction of a pixel elsewhere: the same mode's error
// moves with where the edges fall between its samples, so where our error is
// above a reference's but this lowest one is not, the two are a tie. Not for
// the own-generator workloads, which are not paired.
using LowestTable = std::map<std::string, double>;  // "variant label|library"

LowestTable MeasureLowest(const std::vector<Variant>& variants, const std::vector<Library>& libraries,
                          std::vector<LArgb>& pixels, const ErrorTable& errors) {
  const float moves[][2] = {{0.13f, 0.09f}, {0.29f, 0.2f}, {0.41f, 0.29f}, {0.57f, 0.4f}, {0.73f, 0.51f}};
  LowestTable lowest;
  for (const Variant& v : variants) {
    if (IsOwn(v.work)) continue;
    for (const Library& lib : libraries) {
      if (!lib.entry->ours || lib.entry->gateOnly || !Runs(*lib.entry, v)) continue;
      const std::string key = v.Label() + "|" + lib.entry->name;
      lowest[key] = errors.at(key).mean;
    }
    for (const auto& m : moves) {
      const Workload moved = Moved(v.work, m[0], m[1]);
      const ExactPicture reference = DrawExact(moved, kBackground, kWidth, kHeight, false);
      for (const Library& lib : libraries) {
        const auto low = lowest.find(v.Label() + "|" + lib.entry->name);
        if (low == lowest.end()) continue;
        low->second = std::min(low->second, MeasureError(Draw(*lib.backend, moved, pixels), reference).mean);
      }
    }
  }
  return lowest;
}

// Keeps the median CPU time and the coefficient of variation of every benchmark.
class StatsReporter : public benchmark::ConsoleReporter {
 public:
  // The library's colour flag sets up only its own reporter: colour here only on a terminal,
  // so that output kept in a file holds no escape codes.
  StatsReporter() : ConsoleReporter(::isatty(::fileno(stdout)) != 0 ? OO_ColorTabular : OO_Tabular) {}
  struct Stats {
    double median = 0;  // microseconds of CPU time
    double mean = 0;
    double stddev = 0;
    double cv = 0;  // standard deviation / mean
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) continue;
      Stats& s = m_stats[run.run_name.function_name];
      if (run.aggregate_name == "median") s.median = run.GetAdjustedCPUTime();
      if (run.aggregate_name == "mean") s.mean = run.GetAdjustedCPUTime();
      if (run.aggregate_name == "stddev") s.stddev = run.GetAdjustedCPUTime();
      if (s.mean > 0) s.cv = s.stddev / s.mean;
    }
  }
  const std::map<std::string, Stats>& All() const { return m_stats; }

 private:
  std::map<std::string, Stats> m_stats;
};

std::string ProcessorModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown processor";
}

void PrintBuild() {
  const std::string flags = QUARN_BENCH_FLAGS;
  std::printf("Processor: %s\n", ProcessorModel().c_str());
  std::printf("Build: %s, flags \"%s\"%s\n", QUARN_BENCH_COMPILER, flags.c_str(),
              flags.find("-march") == std::string::npos ? " (no -march: the x86-64 baseline, SSE2)" : "");
  std::printf("References: AGG 2.6 (gamma none, scanline_p8, pixfmt_bgra32); cairo %s (image surface, default and "
              "fast antialias); tiny-skia %s (%s, release, its own premultiplied RGBA pixmap)\n",
              cairo_version_string(), QUARN_BENCH_TINY_SKIA, QUARN_BENCH_RUSTC);
  std::printf("Buffer %d x %d ARGB32. Fill rule even-odd; our stroker's outline is filled like any polygon, the "
              "other libraries' own strokers fill non-zero.\n\n",
              kWidth, kHeight);
}

void PrintTable(const std::vector<Variant>& variants, const std::vector<Library>& libraries,
                const std::map<std::string, StatsReporter::Stats>& stats, const ErrorTable& errors,
                const LowestTable& lowest) {
  std::printf("\nPer workload: median CPU time in microseconds (coefficient of variation over the repetitions) "
              "and mean edge error in colour levels, with (for our modes) the lowest it reaches when the picture "
              "is drawn a fraction of a pixel elsewhere.\n");
  std::printf("Ratio: the fastest of our modes whose edge error is at most the reference's, its time over the "
              "reference's (below 1: ours faster); a tie where our error is above theirs but its lowest is not. "
              "The own-generator workloads are not paired: their reference is our generators' polygons.\n");
  for (const Variant& v : variants) {
    std::printf("\n%s\n", v.Label().c_str());
    for (const Library& lib : libraries) {
      if (lib.entry->gateOnly || !Runs(*lib.entry, v)) continue;
      const auto s = stats.find(v.Label() + "/" + lib.entry->name);
      const auto e = errors.find(v.Label() + "|" + lib.entry->name);
      if (s == stats.end() || e == errors.end()) continue;
      std::printf("  %-12s %10.1f us (%4.1f%%)  error %5.2f", lib.entry->name, s->second.median, 100 * s->second.cv,
                  e->second.mean);
      const auto low = lowest.find(v.Label() + "|" + lib.entry->name);
      if (low != lowest.end()) {
        std::printf(" (lowest %.2f)", low->second);
      } else {
        std::printf("             ");
      }
      std::printf("  edges at x %+6.3f y %+6.3f\n", e->second.shiftX, e->second.shiftY);
    }
    if (IsOwn(v.work)) continue;
    for (const char* ref : kReferences) {
      const auto rs = stats.find(v.Label() + "/" + ref);
      const auto re = errors.find(v.Label() + "|" + ref);
      if (rs == stats.end() || re == errors.end()) continue;
      const Library* best = nullptr;
      double bestTime = 0;
      for (const Library& lib : libraries) {
        if (!lib.entry->ours || lib.entry->gateOnly || !Runs(*lib.entry, v)) continue;
        const std::string key = v.Label() + "|" + lib.entry->name;
        const auto os = stats.find(v.Label() + "/" + lib.entry->name);
        const auto oe = errors.find(key);
        const auto low = lowest.find(key);
        if (os == stats.end() || oe == errors.end() || low == lowest.end() || low->second > re->second.mean) {
          continue;
        }
        if (best == nullptr || os->second.median < bestTime) {
          best = &lib;
          bestTime = os->second.median;
        }
      }
      if (best == nullptr) {
        // No mode of ours is as accurate: the most accurate one stands against it.
        const Library* fine = nullptr;
        for (const Library& lib : libraries) {
          if (!lib.entry->ours || lib.entry->gateOnly || !Runs(*lib.entry, v)) continue;
          const auto oe = errors.find(v.Label() + "|" + lib.entry->name);
          if (oe == errors.end() || stats.count(v.Label() + "/" + lib.entry->name) == 0) continue;
          if (fine == nullptr || oe->second.mean < errors.at(v.Label() + "|" + fine->entry->name).mean) fine = &lib;
        }
        if (fine == nullptr) continue;
        std::printf("  vs %-10s no mode as accurate; %-8s %5.2f at error %.2f against %.2f\n", ref, fine->entry->name,
                    stats.at(v.Label() + "/" + fine->entry->name).median / rs->second.median,
                    errors.at(v.Label() + "|" + fine->entry->name).mean, re->second.mean);
      } else {
        const double ours = errors.at(v.Label() + "|" + best->entry->name).mean;
        std::printf("  vs %-10s %-8s %5.2f", ref, best->entry->name, bestTime / rs->second.median);
        if (ours > re->second.mean) std::printf("  tie: error %.2f against %.2f", ours, re->second.mean);
        std::printf("\n");
      }
    }
  }
}

// Our core against the baseline (tools/bench/baseline/), the two alternating
// in short batches: the frames in every mode of ours, and the panel's own frame.
void PrintBaseline(const std::vector<Variant>& variants, const std::vector<Library>& libraries,
                   const std::vector<Library>& baselines, const std::map<std::string, StatsReporter::Stats>& stats) {
  std::printf("\nAgainst the baseline core, the two alternating in batches of about ten milliseconds: our CPU time "
              "over the baseline's, median (quartiles) of %d pairs (below 1: ours faster).\n", kPairedRuns);
  const auto print = [](const std::string& what, const PairedRatio& r) {
    std::printf("  %-28s %5.2f (%.2f-%.2f)\n", what.c_str(), r.median, r.lowQuartile, r.highQuartile);
  };
  for (const Variant& v : variants) {
    if (!v.work.frame) continue;
    for (std::size_t i = 0; i < libraries.size(); ++i) {
      const Library& lib = libraries[i];
      if (!lib.entry->ours || lib.entry->gateOnly || !Runs(*lib.entry, v)) continue;
      const auto base = std::find_if(baselines.begin(), baselines.end(),
                                     [&lib](const Library& b) { return b.entry == lib.entry; });
      if (base == baselines.end()) continue;
      Backend* ours = lib.backend.get();
      Backend* theirs = base->backend.get();
      const Workload* work = &v.work;
      print(v.Label() + "/" + lib.entry->name,
            MeasurePaired([&] { RunWorkload(*ours, *work); }, [&] { RunWorkload(*theirs, *work); }));
    }
  }
  print("eqpanel_frame/panel", PanelFrameAgainstBaseline());
  std::printf("The same, each timed on its own by Google Benchmark in this run: median CPU time.\n");
  for (const auto& [ours, base] : {std::pair<std::string, std::string>{"frame/ours16", "frame/ours16_baseline"},
                                   {"eqpanel_frame/panel", "eqpanel_frame/panel_baseline"}}) {
    const auto o = stats.find(ours);
    const auto b = stats.find(base);
    if (o == stats.end() || b == stats.end() || b->second.median <= 0) continue;
    std::printf("  %-28s %8.1f us against %8.1f us: %5.2f\n", ours.c_str(), o->second.median, b->second.median,
                o->second.median / b->second.median);
  }
}
int Usage() {
  std::fprintf(stderr,
               "usage: graphics_bench [--gate-only] [--gate-dump=DIR] [--gate-errors=FILE | --gate-record=FILE] "
               "[--gate-shift=PIXELS] [--gate-fault=rule|offsets|neighbours] [--benchmark_...]\n");
  return 2;
}

// The panel's own frame against its budget: the median time a frame took as a share of the
// timer period it must fit in, and the heap allocations a frame made.
void PrintPanelBudget(const std::map<std::string, StatsReporter::Stats>& stats) {
  const auto s = stats.find("eqpanel_frame/panel");
  const double allocations = PanelFrameAllocations();
  if (s == stats.end() || allocations < 0) return;
  std::printf("\nThe EQ panel's frame (eqpanel_frame/panel): %.1f us of CPU time (median), %.1f%% of the panel's "
              "%.0f ms timer period; %.4g heap allocations per frame (the most of any repetition).\n",
              s->second.median, 100 * s->second.median / kPanelTimerPeriodUs, kPanelTimerPeriodUs / 1000, allocations);
}
}  // namespace

int main(int argc, char** argv) {
  bool gateOnly = false;
  std::string dumpFolder;
  std::string recordPath = QUARN_BENCH_GATE_ERRORS;
  std::string recordTo;
  std::string fault;
  float shift = 0;
  // Defaults that suit a shared, noisy machine; later arguments override them.
  std::vector<std::string> args{argv[0], "--benchmark_repetitions=12", "--benchmark_min_time=0.05",
                                "--benchmark_enable_random_interleaving=true",
                                "--benchmark_report_aggregates_only=true"};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gate-only") == 0) {
      gateOnly = true;
    } else if (std::strncmp(argv[i], "--gate-dump=", 12) == 0) {
      dumpFolder = argv[i] + 12;
    } else if (std::strncmp(argv[i], "--gate-shift=", 13) == 0) {
      const char* text = argv[i] + 13;
      char* end = nullptr;
      shift = std::strtof(text, &end);
      if (end == text || *end != '\0' || !std::isfinite(shift)) {
        std::fprintf(stderr, "graphics_bench: --gate-shift takes a number of pixels, not '%s'\n", text);
        return Usage();
      }
    } else if (std::strncmp(argv[i], "--gate-fault=", 13) == 0) {
      fault = argv[i] + 13;
      if (fault != "rule" && fault != "offsets" && fault != "neighbours") {
        std::fprintf(stderr, "graphics_bench: --gate-fault takes rule, offsets or neighbours\n");
        return Usage();
      }
    } else if (std::strncmp(argv[i], "--gate-errors=", 14) == 0) {
      recordPath = argv[i] + 14;
    } else if (std::strncmp(argv[i], "--gate-record=", 14) == 0) {
      recordTo = argv[i] + 14;
    } else {
      args.emplace_back(argv[i]);
    }
  }

  // Google Benchmark's own arguments are checked now, before the gate takes its time.
  std::vector<char*> cargs;
  for (std::string& a : args) cargs.push_back(a.data());
  int cargc = static_cast<int>(cargs.size());
  benchmark::Initialize(&cargc, cargs.data());
  if (benchmark::ReportUnrecognizedArguments(cargc, cargs.data())) return Usage();

  // A fault or a shift changes only our fills: the other libraries' pictures tell nothing then.
  const bool faulty = shift != 0 || !fault.empty();
  if (faulty && !recordTo.empty()) {
    std::fprintf(stderr, "graphics_bench: a faulty run records nothing\n");
    return Usage();
  }
  GateRecord recorded;
  std::string error;
  if (recordTo.empty() && !ReadGateRecord(recordPath, recorded, error)) {
    std::fprintf(stderr, "graphics_bench: %s\n", error.c_str());
    return 2;
  }

  LInit();
  PrintBuild();
  std::vector<LArgb> pixels(static_cast<std::size_t>(kWidth) * kHeight, kBackground);
  const Pixels target{pixels.data(), kWidth, kHeight, kWidth * static_cast<int>(sizeof(LArgb))};

  const std::map<std::string, std::pair<unsigned, unsigned>> modes{
      {"ours4", {0x01, 0x01}},     {"ours8", {0x02, 0x02}},     {"ours16", {0x03, 0x03}},
      {"ours32", {0x04, 0x04}},    {"ours8_16", {0x02, 0x03}},  {"ours4_nz", {0x11, 0x11}},
      {"ours8_nz", {0x12, 0x12}},  {"ours16_nz", {0x13, 0x13}}, {"ours32_nz", {0x14, 0x14}},
  };
  std::vector<Library> libraries;
  std::vector<Library> baselines;  // our modes over the baseline core, set against ours on the frames
  for (const Entry& e : kEntries) {
    std::unique_ptr<Backend> backend;
    const std::string name = e.name;
    if (e.ours) {
      const auto& m = modes.at(name);
      if (fault == "rule") {
        backend = MakeOurs(target, name, m.first ^ LRasEdgeFlag::kModeNonZero, m.second ^ LRasEdgeFlag::kModeNonZero, shift);
      } else if (fault == "offsets") {
        backend = FaultyOffsetsMakeOurs(target, name, m.first, m.second, shift);
      } else if (fault == "neighbours") {
        backend = FaultyNeighboursMakeOurs(target, name, m.first, m.second, shift);
      } else {
        backend = MakeOurs(target, name, m.first, m.second, shift);
      }
      if (!e.gateOnly) baselines.push_back({&e, BaselineMakeOurs(target, name, m.first, m.second, 0)});
    } else if (name == "agg" || name == "agg_nonzero") {
      backend = MakeAgg(target, e.nonZero);
    } else if (name == "cairo" || name == "cairo_fast") {
      backend = MakeCairo(target, name == "cairo_fast");
    } else {
      backend = MakeTinySkia(target);
    }
    libraries.push_back({&e, std::move(backend)});
  }

  std::vector<Variant> variants;
  for (const Workload& w : MakeWorkloads()) {
    variants.push_back({w, false});
    variants.push_back({Opaque(w), true});
  }
  ErrorTable errors;
  if (!recordTo.empty()) {
    RunGate(variants, libraries, pixels, dumpFolder, false, nullptr, errors);
    if (!WriteGateRecord(recordTo, errors, error)) {
      std::fprintf(stderr, "graphics_bench: %s\n", error.c_str());
      return 2;
    }
    std::printf("Recorded in %s.\n", recordTo.c_str());
    return 0;
  }
  if (!RunGate(variants, libraries, pixels, dumpFolder, faulty, &recorded, errors)) return 1;
  if (gateOnly) return 0;
  const LowestTable lowest = MeasureLowest(variants, libraries, pixels, errors);

  for (const Variant& v : variants) {
    for (const Library& lib : libraries) {
      if (lib.entry->gateOnly || !Runs(*lib.entry, v)) continue;
      Backend* b = lib.backend.get();
      const Workload* work = &v.work;
      benchmark::RegisterBenchmark((v.Label() + "/" + lib.entry->name).c_str(), [b, work](benchmark::State& state) {
        b->Begin();
        for (auto _ : state) RunWorkload(*b, *work);
        b->End();
      })->Unit(benchmark::kMicrosecond);
    }
    // The baseline in the same run beside the 16-sample frame, as Google
    // Benchmark times everything else.
    if (v.Label() != "frame") continue;
    for (const Library& lib : baselines) {
      if (std::strcmp(lib.entry->name, "ours16") != 0) continue;
      Backend* b = lib.backend.get();
      const Workload* work = &v.work;
      benchmark::RegisterBenchmark((v.Label() + "/ours16_baseline").c_str(), [b, work](benchmark::State& state) {
        b->Begin();
        for (auto _ : state) RunWorkload(*b, *work);
        b->End();
      })->Unit(benchmark::kMicrosecond);
    }
  }

  StatsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintBuild();
  PrintTable(variants, libraries, reporter.All(), errors, lowest);
  PrintBaseline(variants, libraries, baselines, reporter.All());
  PrintPanelBudget(reporter.All());
  std::printf("\nWorkloads:\n");
  for (const Variant& v : variants) {
    if (!v.opaque) std::printf("  %-16s %s\n", v.work.name.c_str(), v.work.what.c_str());
  }
  return 0;
}
