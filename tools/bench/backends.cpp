/*
 * Draws the same clears, one-pixel lines and fills through AGG, cairo and tiny-skia, so that one
 * benchmark loop can drive them all through Backend. The AGG and cairo adapters draw straight into
 * the caller's pixels, while the tiny-skia one draws into a private copy that Begin fills and End
 * writes back, so its drawing has to sit between those two calls. Every adapter takes its line
 * pixels from LineSpan and its ring sector angles from SectorStart and SectorSweep, which keeps
 * the geometry equal across libraries. A fill gathers its shapes into path data first and draws
 * afterwards.
 */
#include "tools/bench/backends.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "agg_arc.h"
#include "agg_conv_stroke.h"
#include "agg_ellipse.h"
#include "agg_gamma_functions.h"
#include "agg_path_storage.h"
#include "agg_pixfmt_rgba.h"
#include "agg_rasterizer_scanline_aa.h"
#include "agg_renderer_base.h"
#include "agg_renderer_scanline.h"
#include "agg_rendering_buffer.h"
#include "agg_scanline_p.h"
#include "graphics/color.h"
#include "graphics/render_buffer.h"
#include "tools/bench/tiny_skia/qts.h"

namespace {
constexpr double kPi = 3.141592653589793;

using Kind = eqscene::Shape::Kind;

// A vertical or horizontal line's pixels as the library's line renderer picks
// them: rounded ends, the far end excluded, limited to the buffer.
struct Span {
  bool vertical;
  int fixed;  // column or row
  int from;   // first pixel along the line
  int to;     // one past the last
};

// Only exactly equal x ends make a line vertical; anything else is taken as horizontal at y1, and
// its y2 is not read. The ends may come in either order. A line from x 7.2 to 2.8 at y 4.1 gives
// fixed 4, from 3 and to 7, so pixels 3 to 6. False means there is nothing to draw, though span
// has been written all the same.
bool LineSpan(const eqscene::Line& l, int width, int height, Span& span) {
  span.vertical = l.x1 == l.x2;
  const float a = span.vertical ? l.y1 : l.x1;
  const float b = span.vertical ? l.y2 : l.x2;
  span.fixed = LRound(span.vertical ? l.x1 : l.y1);
  // The ends along the line are cut to the buffer, so a line wholly outside ends up with from at
  // or past to and is turned down by the return below.
  span.from = std::max(LRound(std::min(a, b)), 0);
  span.to = std::min(LRound(std::max(a, b)), span.vertical ? height : width);
  // Across the line there is nothing to cut: a column or row outside the buffer drops the whole
  // line.
  const int across = span.vertical ? width : height;
  return span.fixed >= 0 && span.fixed < across && span.from < span.to;
}

// Where a ring sector's arcs start and how far they sweep, in the angle
// convention of x = cx + r cos t, y = cy + r sin t.
double SectorStart(const eqscene::Shape& s) {
  // Half the sweep is taken off because the rotation names the sector's middle, and 1.5 pi moves
  // angle zero to the top, y growing downwards. Rotation 0 with sweep 90 starts at -45 + 270 = 225
  // degrees and ends at 315, centred on 270, where the sine is -1.
  return (s.rotationDeg - s.sweepDeg / 2) * kPi / 180 + 1.5 * kPi;
}
double SectorSweep(const eqscene::Shape& s) { return s.sweepDeg * kPi / 180; }

// ---------------------------------------------------------------------------

// A polyline of LVec2f as an AGG vertex source, for AGG's own stroker.
class PolylineSource {
 public:
  explicit PolylineSource(const std::vector<LVec2f>& points) : m_points(points) {}
  void rewind(unsigned) { m_index = 0; }
  // AGG pulls vertices one at a time until it gets the stop command. Three points give move_to,
  // line_to, line_to and then stop for as long as it is asked, with x and y left untouched. No
  // closing command is sent, so the stroker treats the polyline as open and puts caps on its ends.
  unsigned vertex(double* x, double* y) {
    if (m_index >= m_points.size()) return agg::path_cmd_stop;
    *x = m_points[m_index].x;
    *y = m_points[m_index].y;
    return m_index++ == 0 ? agg::path_cmd_move_to : agg::path_cmd_line_to;
  }

 private:
  // A reference, not a copy: the points must outlive the source, as a shape's points do while Fill
  // runs.
  const std::vector<LVec2f>& m_points;
  std::size_t m_index = 0;
};

// AGG writes each call's pixels directly to the shared memory, so Begin and End keep their empty
// defaults.
class AggBackend : public Backend {
 public:
  using PixFmt = agg::pixfmt_bgra32;
  using RendererBase = agg::renderer_base<PixFmt>;

  AggBackend(const Pixels& pixels, bool nonZero)
      : m_nonZero(nonZero),
        m_rbuf(reinterpret_cast<agg::int8u*>(pixels.data), static_cast<unsigned>(pixels.width),
               static_cast<unsigned>(pixels.height), pixels.stride),
        m_pixf(m_rbuf),
        m_base(m_pixf),
        m_width(pixels.width),
        m_height(pixels.height) {
    // An identity gamma makes coverage count linearly. This and the clip box are set once, because
    // the reset at the start of each fill empties the outline but keeps both.
    m_ras.gamma(agg::gamma_none());
    m_ras.clip_box(0, 0, pixels.width, pixels.height);
  }
  std::string Name() const override { return m_nonZero ? "agg_nonzero" : "agg"; }
  void Clear(LArgb colour) override { m_base.clear(Colour(colour)); }
  void Lines(const std::vector<eqscene::Line>& lines) override {
    for (const eqscene::Line& l : lines) {
      Span s;
      if (!LineSpan(l, m_width, m_height, s)) continue;
      if (s.vertical) {
        // AGG's copy functions include the end pixel, hence the minus one: a span from 3 to 7 is
        // passed as 3 to 6. They store the colour without blending.
        m_base.copy_vline(s.fixed, s.from, s.to - 1, Colour(l.colour));
      } else {
        m_base.copy_hline(s.from, s.fixed, s.to - 1, Colour(l.colour));
      }
    }
  }
  void Fill(const eqscene::Fill& fill) override {
    // All shapes of the fill collect in one rasterizer and are rendered once, so overlaps are
    // settled by the filling rule instead of being blended twice.
    m_ras.reset();
    bool ownStroke = false;
    for (const eqscene::Shape& shape : fill.shapes) {
      switch (shape.kind) {
        case Kind::kPolygon:
          AddPolygon(shape.points);
          break;
        case Kind::kEllipse: {
          agg::ellipse e(shape.cx, shape.cy, shape.radius, shape.radius);
          m_ras.add_path(e);
          break;
        }
        case Kind::kRingSector: {
          const double a1 = SectorStart(shape);
          const double a2 = a1 + SectorSweep(shape);
          // The ring is one contour: the outer arc runs forwards from a1 to a2, the inner one runs
          // back from a2 to a1. join_path links them with a straight side where concat_path would
          // begin a new contour, and closing adds the other side.
          agg::arc first(shape.cx, shape.cy, shape.radius, shape.radius, a1, a2, true);
          agg::arc second(shape.cx, shape.cy, shape.radius2, shape.radius2, a2, a1, false);
          m_path.remove_all();
          m_path.concat_path(first);
          m_path.join_path(second);
          m_path.close_polygon();
          m_ras.add_path(m_path);
          break;
        }
        case Kind::kStroke: {
          // The source and the stroker are locals; add_path pulls every vertex through them before
          // they go out of scope.
          PolylineSource source(shape.points);
          agg::conv_stroke<PolylineSource> stroke(source);
          stroke.width(shape.width);
          stroke.line_cap(agg::round_cap);
          stroke.line_join(agg::bevel_join);
          stroke.inner_join(agg::inner_miter);
          m_ras.add_path(stroke);
          ownStroke = true;
          break;
        }
      }
    }
    // AGG's stroker gives an outline that can overlap itself, at a bend or where the polyline
    // crosses itself. Even-odd would leave a hole wherever two layers meet, so a single stroke
    // switches the whole fill to non-zero, the other shapes in it included.
    m_ras.filling_rule(ownStroke || m_nonZero ? agg::fill_non_zero : agg::fill_even_odd);
    agg::render_scanlines_aa_solid(m_ras, m_sl, m_base, Colour(fill.colour));
  }

 private:
  static agg::rgba8 Colour(LArgb c) {
    // The colour packs alpha, red, green and blue from the top byte down, while rgba8 takes alpha
    // last: 0x80FF0000 becomes 255, 0, 0, 128.
    return agg::rgba8((c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu, c >> 24);
  }
  void AddPolygon(const std::vector<LVec2f>& points) {
    // Fewer than three points enclose no area; the check also guards the read of points[0].
    if (points.size() < 3) return;
    m_ras.move_to_d(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) m_ras.line_to_d(points[i].x, points[i].y);
    m_ras.close_polygon();
  }

  bool m_nonZero;
  // The next three members form a chain, each holding a pointer to the one before, so they must be
  // declared, and thus built, in this order, and the object must not be copied or moved.
  agg::rendering_buffer m_rbuf;
  PixFmt m_pixf;
  RendererBase m_base;
  agg::rasterizer_scanline_aa<> m_ras;
  agg::scanline_p8 m_sl;
  agg::path_storage m_path;
  int m_width;
  int m_height;
};

// ---------------------------------------------------------------------------

struct CairoDeleter {
  // The two overloads let one deleter type serve both the context's and the surface's unique_ptr.
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// The surface wraps the caller's memory without owning it, so the pixels must stay in place for as
// long as this object lives.
class CairoBackend : public Backend {
 public:
  CairoBackend(const Pixels& pixels, bool fast)
      : m_fast(fast),
        m_width(pixels.width),
        m_height(pixels.height),
        m_surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data),
                                                      CAIRO_FORMAT_ARGB32, pixels.width, pixels.height,
                                                      pixels.stride)),
        m_cr(cairo_create(m_surface.get())) {
    // These are settings of the context and last until changed, so Fill relies on them without
    // setting them again. The cap and join matter only to strokes.
    cairo_set_antialias(m_cr.get(), fast ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(m_cr.get(), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(m_cr.get(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr.get(), CAIRO_LINE_JOIN_BEVEL);
  }
  std::string Name() const override { return m_fast ? "cairo_fast" : "cairo"; }
  // cairo may hold its own state about the surface, so it has to be told when others have written
  // the memory; End's flush in turn completes pending drawing before others read it.
  void Begin() override { cairo_surface_mark_dirty(m_surface.get()); }
  void End() override { cairo_surface_flush(m_surface.get()); }
  void Clear(LArgb colour) override {
    cairo_t* cr = m_cr.get();
    // SOURCE replaces the pixel, alpha included, so a translucent clear colour does not mix with
    // the old picture. OVER is put back afterwards because Fill blends without choosing an
    // operator itself.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetColour(colour);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  void Lines(const std::vector<eqscene::Line>& lines) override {
    cairo_t* cr = m_cr.get();
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const eqscene::Line& l : lines) {
      Span s;
      if (!LineSpan(l, m_width, m_height, s)) continue;
      cairo_new_path(cr);
      if (s.vertical) {
        // Whole-number edges cover whole pixels, so antialiasing leaves no soft border. A span
        // from 3 to 7 becomes a length of 4, which is pixels 3 to 6.
        cairo_rectangle(cr, s.fixed, s.from, 1, s.to - s.from);
      } else {
        cairo_rectangle(cr, s.from, s.fixed, s.to - s.from, 1);
      }
      SetColour(l.colour);
      cairo_fill(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  void Fill(const eqscene::Fill& fill) override {
    cairo_t* cr = m_cr.get();
    cairo_new_path(cr);
    bool stroke = false;
    for (const eqscene::Shape& shape : fill.shapes) {
      switch (shape.kind) {
        case Kind::kPolygon:
          // This break leaves the switch only; the loop goes on with the next shape.
          if (shape.points.size() < 3) break;
          cairo_move_to(cr, shape.points[0].x, shape.points[0].y);
          for (std::size_t i = 1; i < shape.points.size(); ++i) {
            cairo_line_to(cr, shape.points[i].x, shape.points[i].y);
          }
          cairo_close_path(cr);
          break;
        case Kind::kEllipse:
          // Without a new sub-path cairo_arc would draw a line from the previous shape's current
          // point to the start of this arc.
          cairo_new_sub_path(cr);
          cairo_arc(cr, shape.cx, shape.cy, shape.radius, 0, 2 * kPi);
          cairo_close_path(cr);
          break;
        case Kind::kRingSector: {
          const double a1 = SectorStart(shape);
          const double a2 = a1 + SectorSweep(shape);
          cairo_new_sub_path(cr);
          cairo_arc(cr, shape.cx, shape.cy, shape.radius, a1, a2);
          // Since there is a current point, cairo itself draws the side from the outer arc's end
          // to this arc's start. The negative arc runs back to a1, and closing the path adds the
          // last side.
          cairo_arc_negative(cr, shape.cx, shape.cy, shape.radius2, a2, a1);
          cairo_close_path(cr);
          break;
        }
        case Kind::kStroke:
          if (shape.points.empty()) break;
          cairo_move_to(cr, shape.points[0].x, shape.points[0].y);
          for (std::size_t i = 1; i < shape.points.size(); ++i) {
            cairo_line_to(cr, shape.points[i].x, shape.points[i].y);
          }
          // The width is read when the path is stroked, not when it is built, so with several
          // strokes in one fill the last width holds for all of them.
          cairo_set_line_width(cr, shape.width);
          stroke = true;
          break;
      }
    }
    SetColour(fill.colour);
    // One call draws the whole path, so a single stroke shape means every contour gathered here is
    // stroked; areas and strokes belong in separate fills.
    if (stroke) {
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }

 private:
  void SetColour(LArgb c) {
    // cairo takes straight colour components from 0 to 1 and does the multiplying by alpha itself.
    cairo_set_source_rgba(m_cr.get(), ((c >> 16) & 0xFFu) / 255.0, ((c >> 8) & 0xFFu) / 255.0, (c & 0xFFu) / 255.0,
                          (c >> 24) / 255.0);
  }

  bool m_fast;
  int m_width;
  int m_height;
  // The context is created from the surface, so the surface is declared first; destruction then
  // runs the other way, context before surface.
  std::unique_ptr<cairo_surface_t, CairoDeleter> m_surface;
  std::unique_ptr<cairo_t, CairoDeleter> m_cr;
};
// ---------------------------------------------------------------------------

// Paths for tiny-skia as verb and coordinate arrays, kept between fills.
class TinySkiaBackend : public Backend {
 public:
  // The private pixmap has four bytes per pixel and no padding between rows, whatever the shared
  // stride is. The cast comes first so that the whole product is computed in size_t: 800 by 600
  // needs 1,920,000 bytes.
  explicit TinySkiaBackend(const Pixels& pixels)
      : m_shared(pixels), m_rgba(static_cast<std::size_t>(pixels.width) * pixels.height * 4) {}
  std::string Name() const override { return "tiny_skia"; }
  // The shared straight BGRA pixels into tiny-skia's premultiplied RGBA, and back.
  void Begin() override {
    for (int y = 0; y < m_shared.height; ++y) {
      const LArgb* row = Row(y);
      std::uint8_t* out = &m_rgba[static_cast<std::size_t>(y) * m_shared.width * 4];
      for (int x = 0; x < m_shared.width; ++x, out += 4) {
        const LArgb c = row[x];
        const std::uint32_t a = c >> 24;
        // Adding 127 before dividing by 255 rounds to the nearest value: red 200 at alpha 128
        // gives 25727 / 255 = 100. At alpha 255 the component comes out unchanged.
        out[0] = static_cast<std::uint8_t>((((c >> 16) & 0xFFu) * a + 127) / 255);
        out[1] = static_cast<std::uint8_t>((((c >> 8) & 0xFFu) * a + 127) / 255);
        out[2] = static_cast<std::uint8_t>(((c & 0xFFu) * a + 127) / 255);
        out[3] = static_cast<std::uint8_t>(a);
      }
    }
  }
  void End() override {
    for (int y = 0; y < m_shared.height; ++y) {
      LArgb* row = Row(y);
      const std::uint8_t* in = &m_rgba[static_cast<std::size_t>(y) * m_shared.width * 4];
      for (int x = 0; x < m_shared.width; ++x, in += 4) {
        const std::uint32_t a = in[3];
        // Dividing the alpha out again rounds too, so translucent pixels can shift slightly: 100
        // at alpha 128 gives 25564 / 128 = 199, where 200 went in. Opaque pixels come back
        // exactly. Alpha zero has no colour to recover and yields 0, and the limit of 255 covers a
        // component larger than its alpha.
        const auto straight = [a](std::uint32_t v) { return a == 0 ? 0u : std::min(255u, (v * 255 + a / 2) / a); };
        row[x] = a << 24 | straight(in[0]) << 16 | straight(in[1]) << 8 | straight(in[2]);
      }
    }
  }
  void Clear(LArgb colour) override { qts_clear(m_rgba.data(), Width(), Height(), colour); }
  void Lines(const std::vector<eqscene::Line>& lines) override {
    for (const eqscene::Line& l : lines) {
      Span s;
      if (!LineSpan(l, m_shared.width, m_shared.height, s)) continue;
      const float along = static_cast<float>(s.from);
      const float length = static_cast<float>(s.to - s.from);
      const float across = static_cast<float>(s.fixed);
      if (s.vertical) {
        qts_copy_rect(m_rgba.data(), Width(), Height(), across, along, 1, length, l.colour);
      } else {
        qts_copy_rect(m_rgba.data(), Width(), Height(), along, across, length, 1, l.colour);
      }
    }
  }
  void Fill(const eqscene::Fill& fill) override {
    // Areas and strokes are gathered apart because they are drawn by separate calls with different
    // flags and widths. Clearing keeps the vectors' memory for the next fill.
    m_verbs.clear();
    m_coords.clear();
    m_strokeVerbs.clear();
    m_strokeCoords.clear();
    float strokeWidth = 0;
    for (const eqscene::Shape& shape : fill.shapes) {
      switch (shape.kind) {
        case Kind::kPolygon:
          if (shape.points.size() < 3) break;
          Polyline(shape.points, m_verbs, m_coords);
          m_verbs.push_back(QTS_CLOSE);
          break;
        case Kind::kEllipse:
          m_verbs.push_back(QTS_CIRCLE);
          m_coords.insert(m_coords.end(), {shape.cx, shape.cy, shape.radius});
          break;
        case Kind::kRingSector: {
          const double a1 = SectorStart(shape);
          const double a2 = a1 + SectorSweep(shape);
          Arc(shape.cx, shape.cy, shape.radius, a1, a2, true);
          // Passing false makes this arc begin with a line from the outer arc's end, so both arcs
          // form one contour.
          Arc(shape.cx, shape.cy, shape.radius2, a2, a1, false);
          m_verbs.push_back(QTS_CLOSE);
          break;
        }
        case Kind::kStroke:
          if (shape.points.size() < 2) break;
          Polyline(shape.points, m_strokeVerbs, m_strokeCoords);
          // All strokes of a fill share one draw call, so the last one's width applies to them
          // all.
          strokeWidth = shape.width;
          break;
      }
    }
    // Areas are drawn before strokes. The stroke call leaves out the even-odd flag and passes a
    // width where this one passes 0.
    if (!m_verbs.empty()) {
      qts_draw_path(m_rgba.data(), Width(), Height(), m_verbs.data(), m_verbs.size(), m_coords.data(),
                    m_coords.size(), fill.colour, QTS_EVEN_ODD | QTS_ANTI_ALIAS, 0);
    }
    if (!m_strokeVerbs.empty()) {
      qts_draw_path(m_rgba.data(), Width(), Height(), m_strokeVerbs.data(), m_strokeVerbs.size(),
                    m_strokeCoords.data(), m_strokeCoords.size(), fill.colour, QTS_ANTI_ALIAS, strokeWidth);
    }
  }

 private:
  std::uint32_t Width() const { return static_cast<std::uint32_t>(m_shared.width); }
  std::uint32_t Height() const { return static_cast<std::uint32_t>(m_shared.height); }
  // The stride counts bytes, so the row is found through a byte pointer and only then seen as
  // pixels.
  LArgb* Row(int y) const {
    return reinterpret_cast<LArgb*>(reinterpret_cast<std::uint8_t*>(m_shared.data) +
                                    static_cast<std::ptrdiff_t>(y) * m_shared.stride);
  }
  static void Polyline(const std::vector<LVec2f>& points, std::vector<std::uint8_t>& verbs,
                       std::vector<float>& coords) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      verbs.push_back(i == 0 ? QTS_MOVE : QTS_LINE);
      coords.push_back(points[i].x);
      coords.push_back(points[i].y);
    }
  }
  // A circular arc from angle a1 to a2 as cubic curves of at most 90 degrees
  // each; the first point starts a new contour or continues the current one.
  void Arc(float cx, float cy, float r, double a1, double a2, bool start) {
    // Taking off 1e-9 keeps a rounding error from adding a piece: a quarter turn that computes to
    // just over 1 would otherwise be rounded up to 2. A sweep of 270 degrees gives 3 pieces, and a
    // zero sweep still gives one.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(a2 - a1) / (kPi / 2) - 1e-9)));
    const double step = (a2 - a1) / pieces;
    // How far the control points lie from the ends, as a share of the radius: about 0.5523 for 90
    // degrees. A backward arc has a negative step and so a negative k, which lets the same
    // formulas serve both directions.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    m_verbs.push_back(start ? QTS_MOVE : QTS_LINE);
    m_coords.push_back(static_cast<float>(cx + r * std::cos(a1)));
    m_coords.push_back(static_cast<float>(cy + r * std::sin(a1)));
    for (int i = 0; i < pieces; ++i) {
      const double t0 = a1 + step * i;
      const double t1 = t0 + step;
      const double c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
      m_verbs.push_back(QTS_CUBIC);
      // Each control point is an end point moved along the circle's tangent, forwards from the
      // start and backwards from the end. A quarter from angle 0 with radius 10 about the origin
      // runs from (10, 0) through controls (10, 5.52) and (5.52, 10) to (0, 10).
      m_coords.insert(m_coords.end(), {static_cast<float>(cx + r * (c0 - k * s0)), static_cast<float>(cy + r * (s0 + k * c0)),
                                       static_cast<float>(cx + r * (c1 + k * s1)), static_cast<float>(cy + r * (s1 - k * c1)),
                                       static_cast<float>(cx + r * c1), static_cast<float>(cy + r * s1)});
    }
  }

  Pixels m_shared;
  std::vector<std::uint8_t> m_rgba;
  // Verbs and coordinates must stay in step: a move or line goes with two floats, a circle with
  // three, a cubic with six and a close with none.
  std::vector<std::uint8_t> m_verbs;
  std::vector<float> m_coords;
  std::vector<std::uint8_t> m_strokeVerbs;
  std::vector<float> m_strokeCoords;
};
}  // namespace

std::unique_ptr<Backend> MakeAgg(const Pixels& pixels, bool nonZero) {
  return std::make_unique<AggBackend>(pixels, nonZero);
}

std::unique_ptr<Backend> MakeTinySkia(const Pixels& pixels) { return std::make_unique<TinySkiaBackend>(pixels); }

std::unique_ptr<Backend> MakeCairo(const Pixels& pixels, bool fast) {
  return std::make_unique<CairoBackend>(pixels, fast);
}
