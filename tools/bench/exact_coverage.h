// Reference pictures of exact area coverage: every fill of a workload drawn
// with the fraction of each pixel's area that its polygons cover, blended in
// floating point, so that each library's edge error can be measured against
// the same truth.
//
// The coverage is computed by area, not by sampling: each pixel row is cut
// into bands at every vertex and every crossing of two edges, and the
// trapezoids between neighbouring edges that the fill rule fills add their
// area to each pixel column, in double precision. For the float vertices it
// is given it is exact but for rounding: a pixel's coverage is off by less
// than 1e-9 of its area (the test checks 1e-12 on pictures of known area, and
// agreement with 16384 sample lines a row within that sampling's own error),
// which is below 1e-6 of a colour level.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/color.h"
#include "graphics/vec.h"
#include "tools/bench/workloads.h"

// The fraction of each pixel of a width x height grid (row by row) that the
// polygons cover, filled together even-odd or non-zero.
std::vector<double> ExactCoverage(const std::vector<std::vector<LVec2f>>& polygons, bool nonZero, int width,
                                  int height);

struct ExactPicture {
  int width = 0;
  int height = 0;
  std::vector<double> rgb;         // red, green, blue per pixel, 0-255, not rounded
  std::vector<std::uint8_t> edge;  // 1 where some fill covers the pixel only in part
};

// The workload over `background`, its ellipses, ring sectors and strokes
// flattened by the library's own generators, filled even-odd or non-zero.
// Clear and lines (aliased) are the library's own, which every library matches.
ExactPicture DrawExact(const Workload& workload, LArgb background, int width, int height, bool nonZero);

// How far a picture strays from the reference, in colour levels (0-255) of
// red, green and blue: the mean over the reference's edge pixels, the mean
// signed difference there (a picture that is too heavy or too light), and the
// largest difference anywhere.
// The shift is where the picture's edges lie against the reference's, in
// pixels: the least-squares fit of the difference to the reference's gradient
// (a picture moved right by d differs from it by about -d times the gradient
// in x). Sampling error that has no direction averages out of it.
struct EdgeError {
  double mean = 0;
  double bias = 0;
  double max = 0;
  double shiftX = 0;
  double shiftY = 0;
};
EdgeError MeasureError(const std::vector<LArgb>& picture, const ExactPicture& reference);
