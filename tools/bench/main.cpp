// graphics_bench: the edge-flag rasterizer against Anti-Grain Geometry and
// cairo on the same workloads, in the same run, into the same pixel buffer.
//
// First a correctness gate draws every workload once with every library and
// compares the picture with AGG's; a library that draws something else fails
// the gate and the program exits with status 1 before timing anything
// (--gate-only stops after the gate; --gate-dump=DIR writes every gate
// picture there as a PNG). Then Google Benchmark times every
// workload and library, and the median times are printed as ratios:
// our time divided by theirs, below 1 meaning ours is faster.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/bench/backends.h"
#include "graphics/init.h"
#include "tools/render_scene/png_writer.h"
#include "tools/bench/workloads.h"

#ifndef QUARN_BENCH_COMPILER
#define QUARN_BENCH_COMPILER "unknown compiler"
#endif
#ifndef QUARN_BENCH_FLAGS
#define QUARN_BENCH_FLAGS ""
#endif

namespace {
constexpr int kWidth = 972;
constexpr int kHeight = 233;
constexpr LArgb kBackground = 0xFF141414u;

// Who is compared with whom: our sample counts against the references of
// comparable quality.
struct Pairing {
  const char* ours;
  const char* theirs;
};
constexpr Pairing kPairings[] = {
    {"ours4", "cairo_fast"}, {"ours8", "agg"},     {"ours8", "cairo"},    {"ours16", "agg"},
    {"ours16", "cairo"},     {"ours8_16", "agg"},  {"ours8_16", "cairo"},
};

// How far a picture may stray from AGG's: the mean absolute difference per
// colour channel over the whole picture, the largest single difference, and
// the share of pixels off by more than kFarOff in some channel. Only red,
// green and blue count: they are what the panel shows (its DIB ignores alpha),
// and the rasterizer's partial-coverage lerp mixes the alpha byte as well.
// Edge pixels differ by the sampling pattern; a wrong shape, colour or blend
// moves the mean and the share by far more.
struct Tolerance {
  double mean;
  int max;
  double farShare;
};
constexpr int kFarOff = 48;
Tolerance ToleranceFor(const std::string& backend) {
  if (backend == "ours4" || backend == "cairo_fast") return {1.5, 160, 0.015};
  return {1.0, 96, 0.001};
}

struct Difference {
  double mean = 0;
  int max = 0;
  double farShare = 0;
};

Difference Compare(const std::vector<LArgb>& a, const std::vector<LArgb>& b) {
  Difference d;
  double sum = 0;
  std::size_t far = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int pixelMax = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int diff = std::abs(static_cast<int>((a[i] >> shift) & 0xFFu) - static_cast<int>((b[i] >> shift) & 0xFFu));
      sum += diff;
      pixelMax = std::max(pixelMax, diff);
    }
    d.max = std::max(d.max, pixelMax);
    if (pixelMax > kFarOff) ++far;
  }
  d.mean = sum / (3.0 * static_cast<double>(a.size()));
  d.farShare = static_cast<double>(far) / static_cast<double>(a.size());
  return d;
}

// The 4- and 32-sample modes store a colour whatever its alpha, so the 4-sample
// pairing (ours4 against cairo's fast mode) draws the workloads with opaque colours.
bool OpaqueOnly(const std::string& backend) { return backend == "ours4" || backend == "cairo_fast"; }

std::vector<LArgb> Draw(Backend& backend, const Workload& w, std::vector<LArgb>& pixels) {
  std::fill(pixels.begin(), pixels.end(), kBackground);
  backend.Begin();
  RunWorkload(backend, w);
  backend.End();
  return pixels;
}

// With a dump folder, every gate picture is written there as a PNG.
void Dump(const std::string& folder, const Workload& w, const std::string& backend, const std::vector<LArgb>& picture) {
  if (folder.empty()) return;
  std::string error;
  if (!WritePng(folder + "/" + w.name + "_" + backend + ".png", picture.data(), kWidth, kHeight, kWidth, error)) {
    std::fprintf(stderr, "graphics_bench: %s\n", error.c_str());
  }
}

bool RunGate(const std::vector<Workload>& workloads, const std::vector<Workload>& opaqueWorkloads,
             const std::vector<std::unique_ptr<Backend>>& backends, Backend& reference, std::vector<LArgb>& pixels,
             const std::string& dumpFolder) {
  std::printf("Correctness gate: every picture against AGG's (mean |diff| per channel, max |diff|, "
              "share of pixels off by more than %d)\n",
              kFarOff);
  bool ok = true;
  for (std::size_t i = 0; i < workloads.size(); ++i) {
    const Workload& w = workloads[i];
    const std::vector<LArgb> expected = Draw(reference, w, pixels);
    const std::vector<LArgb> expectedOpaque = Draw(reference, opaqueWorkloads[i], pixels);
    Dump(dumpFolder, w, reference.Name(), expected);
    for (const auto& backend : backends) {
      if (backend.get() == &reference) continue;
      if (backend->Name() == "ours8_16" && !w.frame) continue;
      const bool opaque = OpaqueOnly(backend->Name());
      const std::vector<LArgb> picture = Draw(*backend, opaque ? opaqueWorkloads[i] : w, pixels);
      Dump(dumpFolder, w, backend->Name(), picture);
      const Difference d = Compare(picture, opaque ? expectedOpaque : expected);
      const Tolerance t = ToleranceFor(backend->Name());
      const bool pass = d.mean <= t.mean && d.max <= t.max && d.farShare <= t.farShare;
      ok = ok && pass;
      std::printf("  %-16s %-11s mean %5.3f (<= %.1f)  max %3d (<= %d)  far %6.3f%% (<= %.1f%%)  %s\n", w.name.c_str(),
                  backend->Name().c_str(), d.mean, t.mean, d.max, t.max, 100 * d.farShare, 100 * t.farShare,
                  pass ? "ok" : "FAILED");
    }
  }
  std::printf("Gate %s.\n\n", ok ? "passed" : "FAILED");
  return ok;
}

// Keeps the median of every benchmark as the console reports it.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        m_median[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  const std::map<std::string, double>& Medians() const { return m_median; }

 private:
  std::map<std::string, double> m_median;  // microseconds
};

void PrintBuild() {
  const std::string flags = QUARN_BENCH_FLAGS;
  std::printf("Build: %s, flags \"%s\"%s; AGG %s (gamma none, scanline_p8, pixfmt_bgra32); cairo %s\n",
              QUARN_BENCH_COMPILER, flags.c_str(),
              flags.find("-march") == std::string::npos ? " (no -march: the x86-64 baseline, SSE2)" : "",
              "2.6", cairo_version_string());
  std::printf("Buffer %d x %d ARGB32, one for all libraries, allocated before timing. Fill rule even-odd "
              "(each library's own stroker fills non-zero).\n\n",
              kWidth, kHeight);
}

void PrintRatios(const std::vector<Workload>& workloads, const std::map<std::string, double>& median) {
  std::printf("\nMedian time ratios, ours / theirs (below 1: ours faster)\n");
  std::printf("%-16s", "workload");
  for (const Pairing& p : kPairings) std::printf(" %17s", (std::string(p.ours) + "/" + p.theirs).c_str());
  std::printf("\n");
  for (const Workload& w : workloads) {
    std::printf("%-16s", w.name.c_str());
    for (const Pairing& p : kPairings) {
      const auto a = median.find(w.name + "/" + p.ours);
      const auto b = median.find(w.name + "/" + p.theirs);
      if (a == median.end() || b == median.end() || b->second <= 0) {
        std::printf(" %17s", "-");
      } else {
        std::printf(" %17.2f", a->second / b->second);
      }
    }
    std::printf("\n");
  }
  std::printf("\nMedian times in microseconds\n%-16s", "workload");
  const char* names[] = {"ours4", "ours8", "ours16", "ours8_16", "agg", "cairo", "cairo_fast"};
  for (const char* n : names) std::printf(" %11s", n);
  std::printf("\n");
  for (const Workload& w : workloads) {
    std::printf("%-16s", w.name.c_str());
    for (const char* n : names) {
      const auto it = median.find(w.name + "/" + n);
      if (it == median.end()) {
        std::printf(" %11s", "-");
      } else {
        std::printf(" %11.1f", it->second);
      }
    }
    std::printf("\n");
  }
  std::printf("\nWorkloads:\n");
  for (const Workload& w : workloads) std::printf("  %-16s %s\n", w.name.c_str(), w.what.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  bool gateOnly = false;
  std::string dumpFolder;
  // Defaults that suit a shared, noisy machine; later arguments override them.
  std::vector<std::string> args{argv[0], "--benchmark_repetitions=9", "--benchmark_min_time=0.05",
                                "--benchmark_enable_random_interleaving=true",
                                "--benchmark_report_aggregates_only=true"};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gate-only") == 0) {
      gateOnly = true;
    } else if (std::strncmp(argv[i], "--gate-dump=", 12) == 0) {
      dumpFolder = argv[i] + 12;
    } else {
      args.emplace_back(argv[i]);
    }
  }

  LInit();
  PrintBuild();
  std::vector<LArgb> pixels(static_cast<std::size_t>(kWidth) * kHeight, kBackground);
  const Pixels target{pixels.data(), kWidth, kHeight, kWidth * static_cast<int>(sizeof(LArgb))};

  std::vector<std::unique_ptr<Backend>> backends;
  backends.push_back(MakeOurs(target, "ours4", 0x01, 0x01));
  backends.push_back(MakeOurs(target, "ours8", 0x02, 0x02));
  backends.push_back(MakeOurs(target, "ours16", 0x03, 0x03));
  backends.push_back(MakeOurs(target, "ours8_16", 0x02, 0x03));  // the panel's own modes
  backends.push_back(MakeAgg(target));
  backends.push_back(MakeCairo(target, false));
  backends.push_back(MakeCairo(target, true));
  Backend& agg = *backends[4];

  const std::vector<Workload> workloads = MakeWorkloads();
  std::vector<Workload> opaqueWorkloads;
  for (const Workload& w : workloads) opaqueWorkloads.push_back(Opaque(w));
  if (!RunGate(workloads, opaqueWorkloads, backends, agg, pixels, dumpFolder)) return 1;
  if (gateOnly) return 0;

  for (std::size_t i = 0; i < workloads.size(); ++i) {
    const Workload& w = workloads[i];
    for (const auto& backend : backends) {
      if (backend->Name() == "ours8_16" && !w.frame) continue;
      Backend* b = backend.get();
      const Workload* work = OpaqueOnly(b->Name()) ? &opaqueWorkloads[i] : &w;
      benchmark::RegisterBenchmark((w.name + "/" + b->Name()).c_str(), [b, work](benchmark::State& state) {
        b->Begin();
        for (auto _ : state) RunWorkload(*b, *work);
        b->End();
      })->Unit(benchmark::kMicrosecond);
    }
  }

  std::vector<char*> cargs;
  for (std::string& a : args) cargs.push_back(a.data());
  int cargc = static_cast<int>(cargs.size());
  benchmark::Initialize(&cargc, cargs.data());
  if (benchmark::ReportUnrecognizedArguments(cargc, cargs.data())) return 2;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatios(workloads, reporter.Medians());
  return 0;
}
