// A sample EQ-panel picture as data: clear colour, grid lines and filled
// shapes (curve areas, strokes, ellipses, ring sectors), so that the scene
// tool and the benchmark draw exactly the same things.
#pragma once

#include <vector>

#include "graphics/color.h"
#include "graphics/vec.h"

namespace eqscene {

// The panel's geometry: a client area with the plot inset 36/16/6/20 pixels.
struct Layout {
  int width = 972;
  int height = 233;
  float left = 36;
  float top = 16;
  float plotWidth = 972 - 42;
  float plotHeight = 233 - 36;

  // +12 dB at the plot's top, -24 dB at its bottom.
  float YForDb(double db) const;
  // Logarithmic over 3.4 decades from 10 Hz.
  float XForHz(double hz) const;
};

// Kinds of filter a band can be.
enum class BandKind { kPeak, kHighPass, kLowPass };

struct Band {
  BandKind kind;
  double hz;
  double gainDb;
  double q;
};

// Ten peaking bands and a high- and a low-pass crossover.
std::vector<Band> SampleBands();

constexpr int kCurvePoints = 512;

// The band's magnitude response in dB at the 512 curve frequencies
// (10 Hz to about 25 kHz, evenly spaced on the log axis), at 48 kHz.
std::vector<double> ResponseDb(const Band& band);

// The 512 curve points of a response.
std::vector<LVec2f> CurvePoints(const Layout& layout, const std::vector<double>& db);

// The area between the 0 dB line and a curve: 514 vertices.
std::vector<LVec2f> CurveArea(const Layout& layout, const std::vector<LVec2f>& curve);

// One shape, given by its parameters so that every library can use its own
// generator, or as a ready polygon.
struct Shape {
  enum class Kind { kPolygon, kEllipse, kRingSector, kStroke } kind;
  std::vector<LVec2f> points;  // polygon vertices, or the polyline to stroke
  float cx = 0;
  float cy = 0;
  float radius = 0;       // ellipse (circle) radius, or the sector's first arc
  float radius2 = 0;      // the sector's second arc
  float sweepDeg = 0;     // sector
  float rotationDeg = 0;  // sector
  float width = 0;        // stroke
};

// Shapes filled together, as one shape, in one colour. Fine fills are the
// panel's strokes and handles (16 samples there), the others its band areas
// (8 samples).
struct Fill {
  std::vector<Shape> shapes;
  LArgb colour;
  bool fine;
};

// A one-pixel line, the colour stored without blending; vertical or horizontal.
struct Line {
  float x1;
  float y1;
  float x2;
  float y2;
  LArgb colour;
};

struct Scene {
  int width;
  int height;
  LArgb clear;
  std::vector<Line> lines;
  std::vector<Fill> fills;
};

// Polygon shapes straight from points.
Shape Polygon(std::vector<LVec2f> points);
Shape Circle(float cx, float cy, float radius);
Shape RingSector(float cx, float cy, float radius, float radius2, float sweepDeg, float rotationDeg);
Shape Stroke(std::vector<LVec2f> points, float width);

// The grid of the panel: borders, level lines every 6 dB, frequency lines.
std::vector<Line> GridLines(const Layout& layout);

// One band handle: shadow ring, disc and four arcs, as four fills.
std::vector<Fill> Handle(float x, float y, LArgb colour);

// The whole panel frame: clear, grid, every band's area and outline, the sum
// curve and every handle.
Scene PanelFrame(const Layout& layout);

// The same scene with every ellipse, ring sector and stroke turned into a
// polygon by the library's own shape generators.
Scene Flattened(const Scene& scene);
std::vector<LVec2f> Flatten(const Shape& shape);

}  // namespace eqscene
