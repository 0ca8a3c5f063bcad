// The kinds of random scene the rasterizer's exact test draws
// (graphics_ras_exact_scenes.h), apart from the scenes themselves, so that
// the fuzz target's seeds can name them without the test's helpers.
#pragma once

#include <ostream>

namespace rasexact {

// The kinds of polygon a scene is made of.
enum class Kind {
  kNear,         // every vertex near the picture
  kFar,          // some vertices 1e4 to 1e15 away, either sign on either axis
  kNearLevel,    // edges whose ends lie a few float steps apart in y, often far apart in x
  kOnLines,      // vertices on sample lines, or a few float steps off them
  kTransformed,  // vertices far away, carried near the picture by a transform (or the reverse)
  kBeyondSide,   // edges wholly left or right of the clip, their ends on sample lines or a hair from one
  kTall,         // edges across a picture taller than the EQ panel's
  kUnderALine,   // edges whose upper end lies within the allowance below a sample line
  kCount
};
inline const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kNear: return "near";
    case Kind::kFar: return "far";
    case Kind::kNearLevel: return "near-level";
    case Kind::kOnLines: return "on sample lines";
    case Kind::kTransformed: return "transformed";
    case Kind::kBeyondSide: return "beyond a side";
    case Kind::kTall: return "tall";
    case Kind::kUnderALine: return "under a line";
    default: return "?";
  }
}
inline void PrintTo(Kind kind, std::ostream* out) { *out << KindName(kind); }

}  // namespace rasexact
