// ras_exactness [EDGES]: measures how far the edge-flag rasterizer places an
// edge from where it lies, by how many sample lines it has run down, at 4, 8,
// 16 and 32 samples, and checks the bound the rasterizer keeps, the exact
// test's tolerance (rasref::Tolerance):
//   1/128 + lines * 2^-19 pixel,
// lines counted from the first sample line of the piece of the edge that the
// rasterizer worked its x out on (a piece starts where the edge enters the
// clip's rows or columns). The first term is the rounding of that x (single
// precision while the ends lie within LRasEdgeFlag::kNearLimit of the origin,
// near exact beyond), the second the step per line rounded to 14.18 fixed point.
//
// EDGES random edges (default 400) of each of three families cross a clip of
// 4096 x 4096 pixels from above its top to below its bottom: ends near the
// clip, ends as far as the near limit, and ends 1e5 to 1e15 pixels away. Each
// is added through the free functions, whose context shows the edge records;
// the x of every sample line of every piece inside the clip is compared with
// the edge's exact crossing. Prints the largest difference within 1, 48, 233
// (the EQ panel's height), 1024 and 4096 rows of lines; exits 1 when one
// exceeds the bound, 2 on a bad argument.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "graphics/fixed_point.h"
#include "graphics/ras_array.h"
#include "graphics/rasedgeflag.h"
#include "graphics/vec.h"
#include "tests/native/graphics_ras_point_reference.h"

namespace {

__extension__ typedef __float128 Quad;

constexpr int kSize = LRasArrayContext::kMaxSize;
constexpr int kRows[] = {1, 48, 233, 1024, 4096};
constexpr int kBuckets = sizeof kRows / sizeof kRows[0];

enum class Family { kNear, kDistant, kFar, kCount };
const char* FamilyName(Family f) {
  return f == Family::kNear ? "near" : (f == Family::kDistant ? "to 16384" : "1e5-1e15");
}

struct Measure {
  double largest[kBuckets] = {};
  bool beyondBound = false;
};

// An edge from above the clip's top to below its bottom, through two points
// at its top and bottom rows, its ends carried out along it by the family's
// distance.
LVec2f Along(const double a[2], const double b[2], double distance) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double length = std::sqrt(dx * dx + dy * dy);
  return LVec2f(static_cast<float>(a[0] + dx / length * distance), static_cast<float>(a[1] + dy / length * distance));
}

std::vector<LVec2f> MakeEdge(std::mt19937_64& engine, Family family) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double top[2] = {unit(engine) * kSize, -8 * unit(engine)};
  const double bottom[2] = {(3 * unit(engine) - 1) * kSize, kSize + 8 * unit(engine)};
  if (family == Family::kNear) {
    return {LVec2f(static_cast<float>(top[0]), static_cast<float>(top[1])),
            LVec2f(static_cast<float>(bottom[0]), static_cast<float>(bottom[1]))};
  }
  double reach = 0;
  if (family == Family::kDistant) {
    reach = 4 * kSize * unit(engine);  // both ends stay within the near limit
  } else {
    reach = std::pow(10.0, 5 + 10 * unit(engine));
  }
  LVec2f p = Along(top, bottom, reach);
  LVec2f q = Along(bottom, top, family == Family::kDistant ? 4 * kSize * unit(engine) : reach);
  if (family == Family::kDistant) {
    const auto held = [](float v) {
      return std::fmax(-LRasEdgeFlag::kNearLimit, std::fmin(LRasEdgeFlag::kNearLimit, v));
    };
    p = LVec2f(held(p.x), held(p.y));
    q = LVec2f(held(q.x), held(q.y));
  }
  return {p, q};
}

// Every inside piece of the edge p -> q in the context's pool, each sample
// line's x against the exact crossing there (at the upper end, for a line
// that lies above it).
void MeasurePool(const LRasArrayContext& ctx, int samples, const LVec2f& p, const LVec2f& q, Measure& m) {
  const Quad slope = (static_cast<Quad>(q.x) - p.x) / (static_cast<Quad>(q.y) - p.y);
  const LVec2f& upper = p.y < q.y ? p : q;
  for (int b = 0; b < ctx.m_blockCount && b <= ctx.m_curBlock; ++b) {
    const LEdge* e = ctx.m_blocks[b];
    const LEdge* const end = b == ctx.m_curBlock ? ctx.m_nextEdge : e + LRasArrayContext::kBlockEdges;
    for (; e != end; ++e) {
      // A piece along a side stands for the part of the edge beyond it: no x inside to measure.
      if (e->dx == 0 && (e->x == 0 || e->x == kSize * LFixed::kOne)) continue;
      const Quad y0 = (static_cast<Quad>(e->y0) + 0.5) / samples;
      const long double start = static_cast<long double>(p.x + (y0 - p.y) * slope);
      const long double step = static_cast<long double>(slope) / samples;
      for (int j = 0; j < e->y1 - e->y0; ++j) {
        const long double placed =
            static_cast<long double>(static_cast<std::int64_t>(e->x) + static_cast<std::int64_t>(j) * e->dx) /
            LFixed::kOne;
        const bool aboveEnd = (e->y0 + j + 0.5) / samples < upper.y;  // exact in a double
        const long double exact = aboveEnd ? static_cast<long double>(upper.x) : start + j * step;
        const double off = static_cast<double>(std::fabs(placed - exact));
        int bucket = 0;
        while (j >= kRows[bucket] * samples) ++bucket;
        if (off > m.largest[bucket]) m.largest[bucket] = off;
        if (off > rasref::Tolerance(j)) m.beyondBound = true;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  long edges = 400;
  char* end = nullptr;
  if (argc > 2 || (argc == 2 && ((edges = std::strtol(argv[1], &end, 10)) <= 0 || *end != '\0' || edges > 1000000))) {
    std::fprintf(stderr,
                 "usage: ras_exactness [EDGES]   (random edges per family and sample count, 1 to 1000000, default "
                 "400)\n");
    return 2;
  }
  const auto ctx = std::make_unique<LRasArrayContext>();
  std::mt19937_64 engine(0x7a11e5u);
  bool withinBound = true;
  std::printf("largest |x - exact crossing| in pixels, over the sample lines within so many rows of a piece's first line\n");
  std::printf("%-8s %-9s", "samples", "ends");
  for (const int rows : kRows) std::printf(" %8d row%s", rows, rows == 1 ? " " : "s");
  std::printf("\n");
  for (unsigned code = LRasEdgeFlag::kModeSamples4; code <= LRasEdgeFlag::kModeSamples32; ++code) {
    const int samples = 2 << code;
    const LRasArrayAddFn add = g_rasArrayFuncs.add[LRasEdgeFlag::ModeIndex(code)];
    for (int f = 0; f < static_cast<int>(Family::kCount); ++f) {
      Measure m;
      for (long i = 0; i < edges; ++i) {
        const std::vector<LVec2f> edge = MakeEdge(engine, static_cast<Family>(f));
        // The edge there and back: a polygon of one line.
        const LVec2f polygon[3] = {edge[0], edge[1], edge[1]};
        add(ctx.get(), 0, 0, kSize, kSize, polygon, 3, nullptr);
        MeasurePool(*ctx, samples, edge[0], edge[1], m);
        LRasArrayReset(ctx.get());
      }
      std::printf("%-8d %-9s", samples, FamilyName(static_cast<Family>(f)));
      for (int k = 0; k < kBuckets; ++k) {
        std::printf(" %12.6f", m.largest[k]);
      }
      if (m.beyondBound) withinBound = false;
      std::printf("\n");
    }
    std::printf("%-8d %-9s", samples, "bound");
    for (const int rows : kRows) std::printf(" %12.6f", rasref::Tolerance(static_cast<long long>(rows) * samples - 1));
    std::printf("\n");
  }
  LRasArrayFree(ctx.get());
  if (!withinBound) {
    std::printf("a difference exceeds the bound\n");
    return 1;
  }
  return 0;
}
