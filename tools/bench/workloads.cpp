/*
 * Builds the list of benchmark scenes and plays one on a backend. Small builders turn the sample
 * layout and bands into fills, and MakeWorkloads wraps the scenes with a name and a description.
 * Several scenes are listed twice, once through Flattened so that backends get the same vertices,
 * and once as they are so that each library uses its own shapes. Opaque and Moved derive variants
 * from a copy, and RunWorkload sends a scene to a backend.
 */
#include "tools/bench/workloads.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <utility>

namespace {
using eqscene::Fill;
using eqscene::Scene;
using eqscene::Shape;

constexpr LArgb kBackground = 0xFF141414u;

// The clear colour set here reaches a backend only when the workload's frame flag is true.
Scene Empty(const eqscene::Layout& layout) { return Scene{layout.width, layout.height, kBackground, {}, {}}; }

// The EQ sum curve: the 512-point polyline the stroke workloads use.
std::vector<LVec2f> SumCurve(const eqscene::Layout& layout) {
  // Decibels of filters in series add, so the bands' responses are summed point by point.
  std::vector<double> sum(eqscene::kCurvePoints, 0.0);
  for (const eqscene::Band& band : eqscene::SampleBands()) {
    const std::vector<double> db = eqscene::ResponseDb(band);
    for (int j = 0; j < eqscene::kCurvePoints; ++j) sum[j] += db[j];
  }
  return eqscene::CurvePoints(layout, sum);
}

// The closing false is the fill's fine flag: OursBackend then draws with its area mode, while the
// circles, sectors and strokes below pass true and get its fine mode.
Fill CurveFill(const eqscene::Layout& layout, const eqscene::Band& band, LArgb colour) {
  return Fill{{eqscene::Polygon(eqscene::CurveArea(layout, eqscene::CurvePoints(layout, eqscene::ResponseDb(band))))},
              colour, false};
}

// The generator is seeded with a constant, so each call within one build gives the same circles.
Scene Ellipses(const eqscene::Layout& layout) {
  Scene scene = Empty(layout);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(0, static_cast<float>(layout.width));
  std::uniform_real_distribution<float> y(0, static_cast<float>(layout.height));
  std::uniform_real_distribution<float> r(2, 10);
  for (int i = 0; i < 300; ++i) {
    const LArgb colour = 0x80000000u | (static_cast<LArgb>(rng()) & 0x00FFFFFFu);
    scene.fills.push_back({{eqscene::Circle(x(rng), y(rng), r(rng))}, colour, true});
  }
  const float big[4][3] = {{180, 110, 100}, {430, 120, 80}, {700, 100, 110}, {880, 150, 60}};
  for (const auto& b : big) scene.fills.push_back({{eqscene::Circle(b[0], b[1], b[2])}, 0x60C0E0FFu, true});
  return scene;
}

// Sets 16 sectors to a row in 6 rows, with size, sweep and colour cycling at different periods.
// For i = 17 the centre is (98, 70), the radii are 18 and 26, the sweep is 150 and the last
// argument is 269.
Scene RingSectors(const eqscene::Layout& layout) {
  Scene scene = Empty(layout);
  for (int i = 0; i < 96; ++i) {
    const float cx = 40.0f + static_cast<float>(i % 16) * 58.0f;
    const float cy = 40.0f + static_cast<float>(i / 16) * 30.0f;
    const float inner = 6.0f + static_cast<float>(i % 7) * 4.0f;
    const float sweep = 30.0f + static_cast<float>(i % 5) * 60.0f;
    const LArgb colour = (i % 2 == 0 ? 0xCC969696u : 0x80FF8040u);
    scene.fills.push_back({{eqscene::RingSector(cx, cy, inner, inner + 2.0f + static_cast<float>(i % 3) * 3.0f, sweep,
                                                static_cast<float>(i * 37 % 360))},
                           colour, true});
  }
  return scene;
}

Scene StrokeScene(const eqscene::Layout& layout, float width) {
  Scene scene = Empty(layout);
  scene.fills.push_back({{eqscene::Stroke(SumCurve(layout), width)}, 0xFFFFB428u, true});
  return scene;
}
}  // namespace

std::vector<Workload> MakeWorkloads() {
  const eqscene::Layout layout;
  const std::vector<eqscene::Band> bands = eqscene::SampleBands();
  std::vector<Workload> list;

  Scene one = Empty(layout);
  // Needs at least seven sample bands.
  one.fills.push_back(CurveFill(layout, bands[6], 0x80FFFFFFu));
  list.push_back({"eq_curve", "one EQ curve area, 514 vertices, white at alpha 0x80", one, false});

  Scene twelve = Empty(layout);
  for (std::size_t i = 0; i < bands.size(); ++i) {
    // Each step adds to red, green and blue separately. At i = 11 the colour is 0x80D5C9A7; no
    // channel carries into the next up to i = 13, so more bands than that would disturb the alpha.
    twelve.fills.push_back(CurveFill(layout, bands[i], 0x80000000u | (0x305070u + 0x0F0B05u * static_cast<LArgb>(i))));
  }
  list.push_back({"twelve_curves", "twelve overlapping curve areas, alpha 0x80, one fill each", twelve, false});

  // Kept in a variable so that both entries draw the very same circles.
  const Scene ellipses = Ellipses(layout);
  list.push_back(
      {"ellipses", "300 small and 4 large circles, translucent, vertices shared", eqscene::Flattened(ellipses), false});
  list.push_back({"ellipses_own", "the same circles, each library's own ellipse", ellipses, false});

  list.push_back({"ring_sectors", "96 ring sectors, vertices shared", eqscene::Flattened(RingSectors(layout)), false});

  for (const float w : {1.0f, 1.5f, 3.0f}) {
    char width[16];
    // %g drops trailing zeros, which makes the names stroke_w1, stroke_w1.5 and stroke_w3.
    std::snprintf(width, sizeof width, "%g", static_cast<double>(w));
    const Scene stroke = StrokeScene(layout, w);
    list.push_back({std::string("stroke_w") + width,
                    std::string("512-point polyline stroked at width ") + width + ", outline shared",
                    eqscene::Flattened(stroke), false});
    list.push_back({std::string("stroke_own_w") + width,
                    std::string("the same polyline, each library's own stroker (round caps, bevel joins)"), stroke,
                    false});
  }

  const Scene frame = eqscene::PanelFrame(layout);
  list.push_back({"frame", "EQ panel frame: clear, 34 grid lines, 12 areas + 12 outlines, sum stroke, 12 handles; "
                           "vertices shared",
                  eqscene::Flattened(frame), true});
  list.push_back({"frame_own", "the same frame, each library's own ellipses, arcs and strokers", frame, true});
  return list;
}

// Sets the alpha bits of each fill and keeps its colour: 0x80FF8040 becomes 0xFFFF8040. The clear
// colour and the lines stay as they were.
Workload Opaque(const Workload& workload) {
  Workload opaque = workload;
  for (eqscene::Fill& fill : opaque.scene.fills) fill.colour |= 0xFF000000u;
  return opaque;
}

// Shifts both the centre and the points of every shape, so it holds for shapes described either
// way. Only fills move; the scene's lines keep their place.
Workload Moved(const Workload& workload, float dx, float dy) {
  Workload moved = workload;
  for (eqscene::Fill& fill : moved.scene.fills) {
    for (eqscene::Shape& shape : fill.shapes) {
      shape.cx += dx;
      shape.cy += dy;
      for (LVec2f& p : shape.points) p = LVec2f(p.x + dx, p.y + dy);
    }
  }
  return moved;
}

// A workload without the frame flag is drawn over whatever the pixels already hold, so translucent
// fills build up over repeated runs unless the caller resets the memory. For a frame the clear
// must come first and the fills last, as they blend over the lines.
void RunWorkload(Backend& backend, const Workload& workload) {
  if (workload.frame) {
    backend.Clear(workload.scene.clear);
    backend.Lines(workload.scene.lines);
  }
  for (const eqscene::Fill& fill : workload.scene.fills) backend.Fill(fill);
}
