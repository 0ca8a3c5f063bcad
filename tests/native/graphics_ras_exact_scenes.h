// Random polygons of the kinds that strain the rasterizer's edge conversion,
// and their check against the exact point-sampling reference
// (graphics_ras_point_reference.h) in every mode through both interfaces. The
// native test draws scenes from a seeded engine; the fuzz target beside the
// other fuzzers draws them from its input bytes, for longer runs.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ras_array.h"
#include "graphics/rasedgeflag.h"
#include "graphics/rect.h"
#include "graphics/render_buffer.h"
#include "graphics/vec.h"
#include "tests/native/graphics_ras_canvas.h"
#include "tests/native/graphics_ras_exact_kinds.h"
#include "tests/native/graphics_ras_point_reference.h"

namespace rasexact {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Taller than the EQ panel's picture (233 rows): an edge across it spans
// thousands of sample lines, down which the rounding of its step adds up.
constexpr int kTallHeight = 256;
constexpr LArgb kBlack = 0xFF000000u;
constexpr LArgb kWhite = 0xFFFFFFFFu;

// What is drawn: polygons as given to the rasterizer, the transform it is
// given with them, the picture's size and the clip of the free functions
// (the object draws into the whole picture).
struct Scene {
  const char* kind = "";
  std::vector<std::vector<LVec2f>> polygons;
  bool transformed = false;
  LAffine transform{};
  int width = kWidth;
  int height = kHeight;
  LRect clip{0, 0, kWidth, kHeight};
};

// Numbers drawn from a source of random bits (anything with a
// std::uint32_t Bits() member) for a picture of the given size.
template <class Source>
class Draw {
 public:
  Draw(Source& source, int width, int height) : m_source(source), m_width(width), m_height(height) {}

  int Below(int n) { return static_cast<int>(m_source.Bits() % static_cast<std::uint32_t>(n)); }
  bool Chance(int inN) { return Below(inN) == 0; }
  double Unit() { return m_source.Bits() / 4294967296.0; }
  double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }

  // A coordinate between lo and hi on a grid of 2^-bits, for a random bits
  // (sometimes whole pixels, sometimes as fine as a float near the picture).
  float Near(double lo, double hi) {
    static const int kGrids[] = {0, 2, 6, 10, 16, 20};
    const double grid = std::ldexp(1.0, kGrids[Below(6)]);
    return static_cast<float>(std::round(Between(lo, hi) * grid) / grid);
  }
  float NearX() { return Near(-8, m_width + 8); }
  float NearY() { return Near(-8, m_height + 8); }
  // 10^4 to 10^15, either sign.
  float Far() {
    const float v = static_cast<float>(std::pow(10.0, Between(4, 15)));
    return Chance(2) ? -v : v;
  }
  // Up to `steps` float steps from v, either way.
  float Steps(float v, int steps) {
    const int k = Below(2 * steps + 1) - steps;
    for (int i = 0; i < k; ++i) v = std::nextafter(v, INFINITY);
    for (int i = 0; i > k; --i) v = std::nextafter(v, -INFINITY);
    return v;
  }
  // A sample line of some sample count, in or just around the picture's rows.
  float SampleLine() {
    const int samples = 4 << Below(4);
    const int line = Below((m_height + 2) * samples) - samples;
    return static_cast<float>((line + 0.5) / samples);
  }
  // A sample line of some sample count in the picture's top two rows, where
  // a float comes within a fraction of 1e-7 of it.
  double TopSampleLine() {
    const int samples = 4 << Below(4);
    return (Below(2 * samples) + 0.5) / samples;
  }
  // On `line`, or up to 2.5e-7 above or below it: on either side of the
  // sub-scanline rule's allowance.
  float Hair(double line) { return static_cast<float>(Chance(4) ? line : line + Between(-2.5e-7, 2.5e-7)); }
  // A part of the picture at least a pixel wide and tall; one that starts at
  // its top row when `atTop`.
  LRect Part(bool atTop = false) {
    const int x1 = Below(m_width - 1);
    const int y1 = atTop ? 0 : Below(m_height - 1);
    const int x2 = x1 + 1 + Below(m_width - x1);
    return LRect{x1, y1, x2, y1 + 1 + Below(m_height - y1)};
  }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  Source& m_source;
  int m_width;
  int m_height;
};

template <class Source>
std::vector<LVec2f> MakePolygon(Draw<Source>& d, Kind kind) {
  std::vector<LVec2f> p;
  switch (kind) {
    case Kind::kNear: {
      const int n = 3 + d.Below(7);
      for (int i = 0; i < n; ++i) p.emplace_back(d.NearX(), d.NearY());
      break;
    }
    case Kind::kFar: {
      const int n = 3 + d.Below(5);
      for (int i = 0; i < n; ++i) {
        const int what = i == 0 ? 0 : (i == 1 ? 1 + d.Below(3) : d.Below(4));
        const float x = what == 1 || what == 3 ? d.Far() : d.NearX();
        const float y = what == 2 || what == 3 ? d.Far() : d.NearY();
        p.emplace_back(x, y);
      }
      break;
    }
    case Kind::kNearLevel: {
      // An edge that rises or falls by a hair, with its ends left and right of
      // the picture, inside it or far away, and one or two vertices to close it.
      const float y = d.Chance(2) ? d.SampleLine() : d.NearY();
      const float a = d.Steps(y, 4);
      const float b = d.Chance(3) ? d.Steps(y, 8) : static_cast<float>(y + d.Between(-3e-7, 3e-7));
      const auto x = [&d]() { return d.Chance(3) ? d.Far() : (d.Chance(2) ? d.Near(-40, d.Width() + 40) : d.NearX()); };
      p.emplace_back(x(), a);
      p.emplace_back(x(), b);
      p.emplace_back(d.NearX(), d.NearY());
      if (d.Chance(2)) p.emplace_back(d.NearX(), d.Chance(2) ? d.Steps(y, 8) : d.NearY());
      break;
    }
    case Kind::kOnLines: {
      const int n = 3 + d.Below(4);
      for (int i = 0; i < n; ++i) {
        const float y = d.Steps(d.SampleLine(), d.Chance(2) ? 0 : 3);
        p.emplace_back(d.Chance(4) ? d.Far() : d.NearX(), y);
      }
      break;
    }
    case Kind::kTall: {
      // Vertices above the top and below the bottom in turn: edges across
      // the whole height, some from far away.
      const int n = 3 + d.Below(4);
      for (int i = 0; i < n; ++i) {
        const float y = i % 2 == 0 ? d.Near(-8, 2) : d.Near(d.Height() - 2, d.Height() + 8);
        p.emplace_back(d.Chance(6) ? d.Far() : d.NearX(), y);
      }
      break;
    }
    default:
      break;
  }
  return p;
}

// A polygon with a run of two or three vertices beyond the left or the right
// side of the clip, near it or far, mostly on or a hair from a sample line of
// the top rows: edges wholly beyond a side whose upper end may lie within
// the sub-scanline rule's allowance below a line, which the edge then covers,
// though its line, extended that far up, may cross the picture. It closes
// beyond the same side or through the picture, often a hair from the same line.
template <class Source>
std::vector<LVec2f> BeyondSidePolygon(Draw<Source>& d, const LRect& clip) {
  const bool left = d.Chance(2);
  const auto beyondX = [&d, &clip, left]() {
    // Right of the clip starts at its right side itself.
    const double distance = d.Chance(3) ? std::fabs(d.Far()) : d.Near(0, 40);
    return static_cast<float>(left ? clip.x1 - (distance > 0 ? distance : 0.5) : clip.x2 + distance);
  };
  const double line = d.TopSampleLine();
  const auto y = [&d, line]() { return d.Chance(4) ? d.NearY() : d.Hair(d.Chance(3) ? d.TopSampleLine() : line); };
  std::vector<LVec2f> p;
  const int run = 2 + d.Below(2);
  for (int i = 0; i < run; ++i) p.emplace_back(beyondX(), y());
  const bool wholly = d.Chance(3);
  const int rest = 1 + d.Below(2);
  for (int i = 0; i < rest; ++i) p.emplace_back(wholly ? beyondX() : d.NearX(), y());
  return p;
}

// A polygon whose top vertex lies less than the sub-scanline rule's
// allowance below a sample line of the top row (now and then a little more),
// so that the edges running down from it own that line although it lies
// above them. The vertex lies on a side of the clip or of the picture, a
// float step or a few pixels either way of one, in the middle or far away.
// The edges run down from it nearly level (their other end a hair past the
// allowance below the line, or a few float steps more) or steeply, to ends
// near, beyond a side or far away: extended up to the line, a nearly level
// edge crosses it anywhere across the picture or far beyond it.
template <class Source>
std::vector<LVec2f> UnderALinePolygon(Draw<Source>& d, const LRect& clip) {
  const int samples = 4 << d.Below(4);
  const double line = (d.Below(samples) + 0.5) / samples;
  const float onLine = static_cast<float>(line);
  float top = static_cast<float>(line + (d.Chance(6) ? d.Between(1e-7, 2.5e-7) : d.Between(0, 1e-7)));
  if (top <= onLine) top = std::nextafter(onLine, 1.0f);
  const auto sideX = [&d, &clip]() {
    const int sides[] = {clip.x1, clip.x2, 0, d.Width()};
    const float side = static_cast<float>(sides[d.Below(4)]);
    switch (d.Below(3)) {
      case 0: return side;
      case 1: return side != 0 ? d.Steps(side, 2) : d.Near(-1e-3, 1e-3);  // no steps into the denormals
      default: return side + d.Near(-3, 3);
    }
  };
  const auto x = [&d, &sideX]() {
    switch (d.Below(4)) {
      case 0: return sideX();
      case 1: return d.Far();
      case 2: return d.Near(-40, d.Width() + 40);
      default: return d.NearX();
    }
  };
  const auto below = [&d, line, top]() {
    if (d.Chance(3)) return d.NearY();
    const float past = static_cast<float>(line + d.Between(1e-7, 3e-7));
    return d.Steps(past > top ? past : top, 3);
  };
  std::vector<LVec2f> p;
  p.emplace_back(d.Chance(3) ? sideX() : x(), top);
  const int rest = 2 + d.Below(2);
  for (int i = 0; i < rest; ++i) p.emplace_back(x(), below());
  return p;
}

// A scene of one or two polygons of the kind; the second one, when there is
// one, of any kind. Half of the scenes give the free functions a part of the
// picture as their clip.
template <class Source>
Scene MakeScene(Source& source, Kind kind) {
  Scene scene;
  scene.kind = KindName(kind);
  if (kind == Kind::kTall) {
    scene.height = kTallHeight;
    scene.clip = LRect{0, 0, scene.width, scene.height};
  }
  Draw<Source> d(source, scene.width, scene.height);
  if (kind == Kind::kBeyondSide || kind == Kind::kUnderALine) {
    // The clip first, for the sides to lie beyond or near; its top stays at
    // the picture's, near which the sample lines lie.
    if (d.Chance(2)) scene.clip = d.Part(true);
    const auto polygon = [&d, &scene, kind]() {
      return kind == Kind::kBeyondSide ? BeyondSidePolygon(d, scene.clip) : UnderALinePolygon(d, scene.clip);
    };
    scene.polygons.push_back(polygon());
    if (d.Chance(3)) scene.polygons.push_back(polygon());
    return scene;
  }
  if (kind == Kind::kTransformed) {
    // A rotation and scale, and a translation that carries vertices around
    // (-t, -t) near the picture; the vertices are found from the picture's
    // side in double precision, so the transform's single precision rounds
    // them as it will.
    const double angle = d.Between(0, 6.283185307179586);
    const double scale = d.Chance(3) ? 1.0 : std::pow(10.0, d.Between(-1, 3));
    const double t = std::pow(10.0, d.Between(3, 12)) * (d.Chance(2) ? -1 : 1);
    const double a = scale * std::cos(angle);
    const double b = scale * std::sin(angle);
    scene.transformed = true;
    scene.transform = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(-b),
                       static_cast<float>(a), static_cast<float>(t), static_cast<float>(-t)};
    const LAffine& m = scene.transform;
    const double det = static_cast<double>(m.m0) * m.m3 - static_cast<double>(m.m1) * m.m2;
    std::vector<LVec2f> p;
    const int n = 3 + d.Below(5);
    for (int i = 0; i < n; ++i) {
      // The picture's point (u, v), or now and then one far outside it.
      const double u = d.Chance(5) ? d.Far() / 1e3 : d.NearX();
      const double v = d.Chance(5) ? d.Far() / 1e3 : d.NearY();
      const double du = u - m.m4;
      const double dv = v - m.m5;
      p.emplace_back(static_cast<float>((m.m3 * du - m.m2 * dv) / det), static_cast<float>((m.m0 * dv - m.m1 * du) / det));
    }
    scene.polygons.push_back(p);
  } else {
    scene.polygons.push_back(MakePolygon(d, kind));
    if (d.Chance(3)) scene.polygons.push_back(MakePolygon(d, static_cast<Kind>(d.Below(4))));
  }
  if (d.Chance(2)) scene.clip = d.Part();
  return scene;
}

// The polygons as the rasterizer works on them: transformed, in single
// precision, as the rasterizer transforms them.
inline std::vector<std::vector<LVec2f>> Placed(const Scene& scene) {
  if (!scene.transformed) return scene.polygons;
  const LAffine& m = scene.transform;
  std::vector<std::vector<LVec2f>> out;
  for (const auto& polygon : scene.polygons) {
    std::vector<LVec2f> p;
    for (const LVec2f& v : polygon) p.emplace_back(m.m0 * v.x + m.m2 * v.y + m.m4, m.m1 * v.x + m.m3 * v.y + m.m5);
    out.push_back(p);
  }
  return out;
}

// Whether the reference can hold the scene exactly (the kinds above almost
// always give such scenes).
inline bool Checkable(const Scene& scene) { return rasref::Representable(Placed(scene)); }

// The sample count of a pixel of white drawn on black: its blue channel is
// floor(255 n / N).
inline int SamplesOf(LArgb pixel, int samples) {
  return static_cast<int>(std::ceil((pixel & 0xFFu) * samples / 255.0));
}

// Compares a picture with the reference of the same size and clip within the
// clip, and checks that nothing outside it was touched; "" when they agree,
// else the first difference.
inline std::string Compare(const std::vector<LArgb>& picture, const rasref::Reference& ref, bool nonZero, int samples,
                           const LRect& clip) {
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const LArgb pixel = picture[static_cast<std::size_t>(y) * ref.width + x];
      const auto at = [x, y] { return " at " + std::to_string(x) + "," + std::to_string(y); };
      if (x < clip.x1 || x >= clip.x2 || y < clip.y1 || y >= clip.y2) {
        if (pixel != kBlack) return "drawn outside the clip" + at();
        continue;
      }
      const int n = SamplesOf(pixel, samples);
      const rasref::PixelCount& want = ref.At(x, y, nonZero);
      if (pixel != rastest::LerpChannels(kWhite, kBlack, static_cast<unsigned>(n), static_cast<unsigned>(samples))) {
        return "not a sample count" + at();
      }
      if (n < want.covered || n > want.covered + want.either) {
        return std::to_string(n) + " of " + std::to_string(samples) + " samples" + at() + ", the reference " +
               std::to_string(want.covered) +
               (want.either > 0 ? " to " + std::to_string(want.covered + want.either) : "");
      }
    }
  }
  return "";
}

// The two interfaces, each kept for a scene's renders.
class Interfaces {
 public:
  Interfaces() : m_context(std::make_unique<LRasArrayContext>()) {}
  ~Interfaces() { LRasArrayFree(m_context.get()); }
  Interfaces(const Interfaces&) = delete;
  Interfaces& operator=(const Interfaces&) = delete;

  // The scene drawn by LRasEdgeFlag over the whole picture, in the mode;
  // nothing when it drew outside the picture.
  std::vector<LArgb> DrawWithObject(const Scene& scene, unsigned mode) {
    rastest::Canvas canvas(scene.width, scene.height, kBlack);
    m_object.Attach(canvas.Buffer());
    m_object.SetMode(mode);
    for (const auto& p : scene.polygons) rastest::Add(m_object, p, scene.transformed ? &scene.transform : nullptr);
    m_object.Render(kWhite);
    m_object.Attach(nullptr);
    if (!canvas.MarginsIntact()) return {};
    return canvas.Pixels();
  }

  // The scene drawn by the free functions of the mode's rule and sample
  // count, over the scene's clip.
  std::vector<LArgb> DrawWithFunctions(const Scene& scene, const rastest::ModeCase& mode) {
    const int index = LRasEdgeFlag::ModeIndex(mode.mode);
    std::vector<LArgb> picture(static_cast<std::size_t>(scene.width) * scene.height, kBlack);
    for (const auto& p : scene.polygons) {
      g_rasArrayFuncs.add[index](m_context.get(), scene.clip.x1, scene.clip.y1, scene.clip.x2, scene.clip.y2,
                                 p.data(), static_cast<int>(p.size()), scene.transformed ? &scene.transform : nullptr);
    }
    g_rasArrayFuncs.render[index](m_context.get(), picture.data(), scene.width * static_cast<int>(sizeof(LArgb)),
                                  kWhite);
    return picture;
  }

 private:
  LRasEdgeFlag m_object;
  std::unique_ptr<LRasArrayContext> m_context;
};

// The scene in the modes of `onlySamples` samples (0: in every mode) through
// both interfaces against the reference; "" when every pixel agrees, else what
// differs first. The scene must be Checkable.
inline std::string CheckScene(const Scene& scene, int onlySamples = 0) {
  const std::vector<std::vector<LVec2f>> placed = Placed(scene);
  const LRect whole{0, 0, scene.width, scene.height};
  const bool subClip = scene.clip.x1 != whole.x1 || scene.clip.y1 != whole.y1 || scene.clip.x2 != whole.x2 ||
                       scene.clip.y2 != whole.y2;
  Interfaces draw;
  for (int samples = 4; samples <= 32; samples *= 2) {
    if (onlySamples != 0 && samples != onlySamples) continue;
    // The object clips to the whole picture, the free functions to the scene's clip.
    const rasref::Reference ref = rasref::PointSample(placed, samples, scene.width, scene.height, whole);
    const rasref::Reference clipped =
        subClip ? rasref::PointSample(placed, samples, scene.width, scene.height, scene.clip) : ref;
    for (const rastest::ModeCase& mode : rastest::kAllModes) {
      if (mode.samples != samples) continue;
      const std::string name = std::string(mode.nonZero ? "non-zero " : "even-odd ") + std::to_string(samples);
      const std::vector<LArgb> object = draw.DrawWithObject(scene, mode.mode);
      if (object.empty()) return name + ", LRasEdgeFlag: drawn outside the buffer";
      std::string diff = Compare(object, ref, mode.nonZero, samples, whole);
      if (!diff.empty()) return name + ", LRasEdgeFlag: " + diff;
      diff = Compare(draw.DrawWithFunctions(scene, mode), clipped, mode.nonZero, samples, scene.clip);
      if (!diff.empty()) return name + ", free functions: " + diff;
    }
  }
  return "";
}

// A scene's vertices, transform and clip, to reproduce it.
inline std::string Describe(const Scene& scene) {
  char text[160];
  std::string out = std::string(scene.kind) + " scene;";
  for (const auto& p : scene.polygons) {
    out += " polygon";
    for (const LVec2f& v : p) {
      std::snprintf(text, sizeof text, " (%.9g, %.9g)", v.x, v.y);
      out += text;
    }
    out += ";";
  }
  if (scene.transformed) {
    const LAffine& m = scene.transform;
    std::snprintf(text, sizeof text, " transform %.9g %.9g %.9g %.9g %.9g %.9g;", m.m0, m.m1, m.m2, m.m3, m.m4, m.m5);
    out += text;
  }
  std::snprintf(text, sizeof text, " picture %d x %d; clip %d %d %d %d", scene.width, scene.height, scene.clip.x1,
                scene.clip.y1, scene.clip.x2, scene.clip.y2);
  return out + text;
}

}  // namespace rasexact
