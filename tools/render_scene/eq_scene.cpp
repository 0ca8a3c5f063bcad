/*
 * Computes the sample bands' filter responses and gathers them, with grid lines and handles, into
 * one Scene. PanelFrame drives the path: each band from SampleBands goes through ResponseDb and
 * CurvePoints, and the resulting curve becomes both a stroke and, closed by CurveArea, a polygon.
 * Nothing is drawn here, so the order of lines and fills in the Scene is what tells a painter what
 * lies on top. Flattened is a separate step that copies a finished Scene and replaces its
 * parametric shapes with vertices from the library's generators.
 */
#include "tools/render_scene/eq_scene.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

#include "eqpanel/panel_painter.h"
#include "graphics/shapes.h"

namespace eqscene {
namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kSampleRate = 48000;
// The panel's axis and colours; a band drawn fully faded in.
constexpr double kDecades = EQ_AXIS_DECADES;
constexpr LArgb kBackground = EQ_BACKGROUND;
constexpr LArgb kBorder = EQ_BORDER_COLOUR;
constexpr LArgb kLevelLine = EQ_LEVEL_LINE_COLOUR;
constexpr LArgb kDecadeLine = EQ_FREQ_LINE_MARK_COLOUR;
constexpr LArgb kFrequencyLine = EQ_FREQ_LINE_COLOUR;
constexpr LArgb kZeroLine = EQ_ZERO_LINE_COLOUR;
// The shift binds tighter than the OR, so the alpha lands in the top byte, above the red, green
// and blue of the colour.
constexpr LArgb kBandArea = EQ_FILL_COLOUR | EQ_FILL_ALPHA_MAX << 24;
constexpr LArgb kBandOutline = EQ_OUTLINE_COLOUR | 0xFF000000u;
constexpr LArgb kSumCurve = 0xFFFFB428u;
constexpr LArgb kHandle = EQ_HANDLE_OTHER;  // alpha added per part
constexpr float kOutlineWidth = EQ_STROKE_WIDTH;

// Dividing by kCurvePoints rather than one less puts j = 0 at 10 Hz and leaves the last point one
// step short of the axis end. CurvePoints spaces its x the same way, so the two must change
// together.
double CurveHz(int j) { return std::pow(10.0, 1.0 + kDecades * j / kCurvePoints); }

// Second-order sections after the well-known audio-EQ cookbook formulas.
struct Biquad {
  // The coefficients are not divided by a0; ResponseDb takes the ratio of both polynomials, where
  // a common factor cancels.
  double b0, b1, b2, a0, a1, a2;
};

// Needs a q other than zero and a frequency below half the sample rate. Only the peak uses gainDb;
// the passes ignore it.
Biquad Design(const Band& band) {
  const double w0 = 2 * kPi * band.hz / kSampleRate;
  const double cosw = std::cos(w0);
  const double alpha = std::sin(w0) / (2 * band.q);
  switch (band.kind) {
    case BandKind::kHighPass:
      return {(1 + cosw) / 2, -(1 + cosw), (1 + cosw) / 2, 1 + alpha, -2 * cosw, 1 - alpha};
    case BandKind::kLowPass:
      return {(1 - cosw) / 2, 1 - cosw, (1 - cosw) / 2, 1 + alpha, -2 * cosw, 1 - alpha};
    case BandKind::kPeak:
    default: {
      // Dividing by 40 gives the square root of the linear gain, because the factor is applied
      // above and below the fraction. At the centre frequency the ratio is a * a: for 6 dB, 1.41
      // squared is about 2.
      const double a = std::pow(10.0, band.gainDb / 40);
      return {1 + alpha * a, -2 * cosw, 1 - alpha * a, 1 + alpha / a, -2 * cosw, 1 - alpha / a};
    }
  }
}

Line VLine(float x, float y1, float y2, LArgb colour) { return {x, y1, x, y2, colour}; }
Line HLine(float x1, float x2, float y, LArgb colour) { return {x1, y, x2, y, colour}; }
}  // namespace

// Linear and not clamped: in the default layout 0 dB lies at 16 + 197 * 12 / 36 = 81.67, and a
// level under -24 dB lands below the plot.
float Layout::YForDb(double db) const { return static_cast<float>(top + plotHeight * (12.0 - db) / 36.0); }

// The frequency must be above zero for the logarithm. Each decade takes plotWidth / kDecades
// pixels, counted from 10 Hz at the left edge.
float Layout::XForHz(double hz) const {
  return static_cast<float>(left + (std::log10(hz) - 1.0) * (plotWidth / kDecades));
}

std::vector<Band> SampleBands() {
  return {
      {BandKind::kPeak, 31, 6.0, 1.2},    {BandKind::kPeak, 63, -4.5, 2.0},  {BandKind::kPeak, 125, 3.0, 0.8},
      {BandKind::kPeak, 250, -8.0, 3.5},  {BandKind::kPeak, 500, 5.5, 1.5},  {BandKind::kPeak, 1000, -3.0, 0.7},
      {BandKind::kPeak, 2000, 9.0, 4.0},  {BandKind::kPeak, 4000, -6.5, 1.1}, {BandKind::kPeak, 8000, 4.0, 2.5},
      {BandKind::kPeak, 16000, -9.5, 1.8}, {BandKind::kHighPass, 35, 0, 0.707}, {BandKind::kLowPass, 18000, 0, 0.707},
  };
}

std::vector<double> ResponseDb(const Band& band) {
  const Biquad f = Design(band);
  std::vector<double> db(kCurvePoints);
  for (int j = 0; j < kCurvePoints; ++j) {
    const double w = 2 * kPi * CurveHz(j) / kSampleRate;
    // A step of one sample delay is a turn by -w on the unit circle, so evaluating the polynomials
    // at z1 and z2 gives the response at this frequency.
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> h = (f.b0 + f.b1 * z1 + f.b2 * z2) / (f.a0 + f.a1 * z1 + f.a2 * z2);
    // The floor of 1e-9, which is -180 dB, keeps a zero magnitude from becoming minus infinity and
    // then an infinite coordinate.
    db[j] = 20 * std::log10(std::max(std::abs(h), 1e-9));
  }
  return db;
}

std::vector<LVec2f> CurvePoints(const Layout& layout, const std::vector<double>& db) {
  std::vector<LVec2f> points;
  points.reserve(db.size());
  for (std::size_t j = 0; j < db.size(); ++j) {
    const float x = layout.left + static_cast<float>(j) * layout.plotWidth / kCurvePoints;
    points.emplace_back(x, layout.YForDb(db[j]));
  }
  return points;
}

// Anchors on the 0 dB line at both plot edges let the polygon close along that line. The curve
// itself ends one step before the right edge, so its last side slopes to the anchor over that
// step.
std::vector<LVec2f> CurveArea(const Layout& layout, const std::vector<LVec2f>& curve) {
  const float zero = layout.YForDb(0);
  std::vector<LVec2f> area;
  area.reserve(curve.size() + 2);
  area.emplace_back(layout.left, zero);
  area.insert(area.end(), curve.begin(), curve.end());
  area.emplace_back(layout.left + layout.plotWidth, zero);
  return area;
}

Shape Polygon(std::vector<LVec2f> points) {
  Shape s{Shape::Kind::kPolygon, std::move(points)};
  return s;
}

Shape Circle(float cx, float cy, float radius) {
  Shape s{Shape::Kind::kEllipse, {}};
  s.cx = cx;
  s.cy = cy;
  s.radius = radius;
  return s;
}

Shape RingSector(float cx, float cy, float radius, float radius2, float sweepDeg, float rotationDeg) {
  Shape s{Shape::Kind::kRingSector, {}};
  s.cx = cx;
  s.cy = cy;
  s.radius = radius;
  s.radius2 = radius2;
  s.sweepDeg = sweepDeg;
  s.rotationDeg = rotationDeg;
  return s;
}

Shape Stroke(std::vector<LVec2f> points, float width) {
  Shape s{Shape::Kind::kStroke, std::move(points)};
  s.width = width;
  return s;
}

std::vector<Line> GridLines(const Layout& layout) {
  const float left = layout.left;
  const float top = layout.top;
  const float w = layout.plotWidth;
  const float h = layout.plotHeight;
  std::vector<Line> lines;
  lines.push_back(VLine(left, top + 1, top + h, kBorder));
  lines.push_back(VLine(left + 1, top + 1, top + h, kBorder));
  // Each step of d is 3 dB, so the seven lines run from +12 dB at d = 0 to -24 dB at d = 12.
  for (int d = 0; d <= 12; d += 2) {
    lines.push_back(HLine(left, left + w, static_cast<float>(top + d * 3.0 * h / 36.0), kLevelLine));
  }
  lines.push_back(HLine(left, left + w, top + h, kLevelLine));
  lines.push_back(HLine(left, left + w, top + h + 1, kLevelLine));
  const int hz[] = {20,   30,   40,   50,   70,   100,  150,  200,   300,   500,   700,
                    1000, 1500, 2000, 3000, 4000, 5000, 7000, 10000, 13000, 16000, 20000};
  for (int i = 0; i < 22; ++i) {
    // Indices 0, 9 and 18 are 20, 500 and 10000 Hz. Adding a frequency to the list shifts them,
    // and the loop's count of 22 must follow too.
    const LArgb colour = (i == 0 || i == 9 || i == 18) ? kDecadeLine : kFrequencyLine;
    lines.push_back(VLine(layout.XForHz(hz[i]), top + 1, top + h, colour));
  }
  // Same height as the level line for d = 4; coming last, it replaces that line's colour when
  // lines are stored in order.
  lines.push_back(HLine(left, left + w, top + h * 12 / 36, kZeroLine));
  return lines;
}

// The caller's alpha is dropped and each part brings its own.
std::vector<Fill> Handle(float x, float y, LArgb colour) {
  const LArgb rgb = colour & 0x00FFFFFFu;
  std::vector<Fill> fills;
  // Both circles share one fill, so under the even-odd rule the inner one cuts a hole and the
  // shadow is a ring from 8 to 12.6 pixels.
  fills.push_back({{Circle(x, y, 12.6f), Circle(x, y, 8.0f)}, 0x7F000000u, true});
  fills.push_back({{Circle(x, y, 7.5f)}, rgb | 0x33000000u, true});
  fills.push_back({{RingSector(x, y, 8.5f, 10.5f, 90, 0), RingSector(x, y, 8.5f, 10.5f, 90, 180)},
                   rgb | 0xCC000000u, true});
  // These arcs sweep 80 degrees against 90 for the brighter pair, which leaves 20 degrees of the
  // ring open as gaps.
  fills.push_back({{RingSector(x, y, 8.5f, 10.5f, 80, -90), RingSector(x, y, 8.5f, 10.5f, 80, 90)},
                   rgb | 0x33000000u, true});
  return fills;
}

Scene PanelFrame(const Layout& layout) {
  Scene scene{layout.width, layout.height, kBackground, GridLines(layout), {}};
  const std::vector<Band> bands = SampleBands();
  std::vector<double> sum(kCurvePoints, 0.0);
  for (const Band& band : bands) {
    const std::vector<double> db = ResponseDb(band);
    // Adding decibels multiplies the magnitudes, so the sum is the response of all bands in
    // series.
    for (int j = 0; j < kCurvePoints; ++j) sum[j] += db[j];
    const std::vector<LVec2f> curve = CurvePoints(layout, db);
    scene.fills.push_back({{Polygon(CurveArea(layout, curve))}, kBandArea, false});
    scene.fills.push_back({{Stroke(curve, kOutlineWidth)}, kBandOutline, false});
  }
  scene.fills.push_back({{Stroke(CurvePoints(layout, sum), kOutlineWidth)}, kSumCurve, true});
  for (const Band& band : bands) {
    // The passes have no gain to show, so their handles sit at -22 dB, just above the plot's
    // bottom.
    const double handleDb = band.kind == BandKind::kPeak ? band.gainDb : band.gainDb - 22;
    for (Fill& f : Handle(layout.XForHz(band.hz), layout.YForDb(handleDb), kHandle)) {
      scene.fills.push_back(std::move(f));
    }
  }
  return scene;
}

std::vector<LVec2f> Flatten(const Shape& shape) {
  int n = 0;
  const LVec2f* v = nullptr;
  // Declared outside the switch so that the generators outlive v, whose vertices are copied only
  // at the final return.
  LEllipse ellipse;
  LRingSector sector;
  LStroker stroker;
  switch (shape.kind) {
    case Shape::Kind::kPolygon:
      return shape.points;
    case Shape::Kind::kEllipse:
      ellipse.Init(shape.cx, shape.cy, shape.radius, shape.radius, 1, 0);
      v = ellipse.GetVertices(n);
      break;
    case Shape::Kind::kRingSector:
      sector.Init(shape.cx, shape.cy, shape.radius, shape.radius, shape.radius2, shape.radius2, shape.sweepDeg,
                  shape.rotationDeg, 1, 0);
      v = sector.GetVertices(n);
      break;
    case Shape::Kind::kStroke:
      stroker.SetWidth(shape.width);
      stroker.Stroke(shape.points.data(), static_cast<int>(shape.points.size()));
      v = stroker.GetVertices(n);
      break;
  }
  return v == nullptr ? std::vector<LVec2f>{} : std::vector<LVec2f>(v, v + n);
}

Scene Flattened(const Scene& scene) {
  Scene flat = scene;
  for (Fill& fill : flat.fills) {
    // Shapes are replaced one by one and stay in their fill, so a ring made of two circles still
    // has its hole.
    for (Shape& shape : fill.shapes) shape = Polygon(Flatten(shape));
  }
  return flat;
}

}  // namespace eqscene
