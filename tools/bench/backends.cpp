#include "tools/bench/backends.h"

#include <cairo.h>

#include <cmath>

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
#include "tools/render_scene/scene_painter.h"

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

bool LineSpan(const eqscene::Line& l, int width, int height, Span& span) {
  span.vertical = l.x1 == l.x2;
  const float a = span.vertical ? l.y1 : l.x1;
  const float b = span.vertical ? l.y2 : l.x2;
  span.fixed = LRound(span.vertical ? l.x1 : l.y1);
  span.from = std::max(LRound(std::min(a, b)), 0);
  span.to = std::min(LRound(std::max(a, b)), span.vertical ? height : width);
  const int across = span.vertical ? width : height;
  return span.fixed >= 0 && span.fixed < across && span.from < span.to;
}

// Where a ring sector's arcs start and how far they sweep, in the angle
// convention of x = cx + r cos t, y = cy + r sin t.
double SectorStart(const eqscene::Shape& s) {
  return (s.rotationDeg - s.sweepDeg / 2) * kPi / 180 + 1.5 * kPi;
}
double SectorSweep(const eqscene::Shape& s) { return s.sweepDeg * kPi / 180; }

// ---------------------------------------------------------------------------

class OursBackend : public Backend {
 public:
  OursBackend(const Pixels& pixels, std::string name, unsigned areaMode, unsigned fineMode)
      : m_name(std::move(name)), m_areaMode(areaMode), m_fineMode(fineMode), m_painter(&m_buffer) {
    m_buffer.Attach(pixels.data, pixels.width, pixels.height, pixels.stride);
    m_buffer.SetLinear(1);
  }
  std::string Name() const override { return m_name; }
  void Clear(LArgb colour) override { m_buffer.Clear(colour); }
  void Lines(const std::vector<eqscene::Line>& lines) override { m_painter.DrawLines(lines); }
  void Fill(const eqscene::Fill& fill) override { m_painter.DrawFill(fill, fill.fine ? m_fineMode : m_areaMode); }

 private:
  std::string m_name;
  unsigned m_areaMode;
  unsigned m_fineMode;
  LRenderBuffer m_buffer;
  ScenePainter m_painter;
};

// ---------------------------------------------------------------------------

// A polyline of LVec2f as an AGG vertex source, for AGG's own stroker.
class PolylineSource {
 public:
  explicit PolylineSource(const std::vector<LVec2f>& points) : m_points(points) {}
  void rewind(unsigned) { m_index = 0; }
  unsigned vertex(double* x, double* y) {
    if (m_index >= m_points.size()) return agg::path_cmd_stop;
    *x = m_points[m_index].x;
    *y = m_points[m_index].y;
    return m_index++ == 0 ? agg::path_cmd_move_to : agg::path_cmd_line_to;
  }

 private:
  const std::vector<LVec2f>& m_points;
  std::size_t m_index = 0;
};

class AggBackend : public Backend {
 public:
  using PixFmt = agg::pixfmt_bgra32;
  using RendererBase = agg::renderer_base<PixFmt>;

  explicit AggBackend(const Pixels& pixels)
      : m_rbuf(reinterpret_cast<agg::int8u*>(pixels.data), static_cast<unsigned>(pixels.width),
               static_cast<unsigned>(pixels.height), pixels.stride),
        m_pixf(m_rbuf),
        m_base(m_pixf),
        m_width(pixels.width),
        m_height(pixels.height) {
    m_ras.gamma(agg::gamma_none());
    m_ras.clip_box(0, 0, pixels.width, pixels.height);
  }
  std::string Name() const override { return "agg"; }
  void Clear(LArgb colour) override { m_base.clear(Colour(colour)); }
  void Lines(const std::vector<eqscene::Line>& lines) override {
    for (const eqscene::Line& l : lines) {
      Span s;
      if (!LineSpan(l, m_width, m_height, s)) continue;
      if (s.vertical) {
        m_base.copy_vline(s.fixed, s.from, s.to - 1, Colour(l.colour));
      } else {
        m_base.copy_hline(s.from, s.fixed, s.to - 1, Colour(l.colour));
      }
    }
  }
  void Fill(const eqscene::Fill& fill) override {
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
    m_ras.filling_rule(ownStroke ? agg::fill_non_zero : agg::fill_even_odd);
    agg::render_scanlines_aa_solid(m_ras, m_sl, m_base, Colour(fill.colour));
  }

 private:
  static agg::rgba8 Colour(LArgb c) {
    return agg::rgba8((c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu, c >> 24);
  }
  void AddPolygon(const std::vector<LVec2f>& points) {
    if (points.size() < 3) return;
    m_ras.move_to_d(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) m_ras.line_to_d(points[i].x, points[i].y);
    m_ras.close_polygon();
  }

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
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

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
    cairo_set_antialias(m_cr.get(), fast ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(m_cr.get(), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(m_cr.get(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr.get(), CAIRO_LINE_JOIN_BEVEL);
  }
  std::string Name() const override { return m_fast ? "cairo_fast" : "cairo"; }
  void Begin() override { cairo_surface_mark_dirty(m_surface.get()); }
  void End() override { cairo_surface_flush(m_surface.get()); }
  void Clear(LArgb colour) override {
    cairo_t* cr = m_cr.get();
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
          if (shape.points.size() < 3) break;
          cairo_move_to(cr, shape.points[0].x, shape.points[0].y);
          for (std::size_t i = 1; i < shape.points.size(); ++i) {
            cairo_line_to(cr, shape.points[i].x, shape.points[i].y);
          }
          cairo_close_path(cr);
          break;
        case Kind::kEllipse:
          cairo_new_sub_path(cr);
          cairo_arc(cr, shape.cx, shape.cy, shape.radius, 0, 2 * kPi);
          cairo_close_path(cr);
          break;
        case Kind::kRingSector: {
          const double a1 = SectorStart(shape);
          const double a2 = a1 + SectorSweep(shape);
          cairo_new_sub_path(cr);
          cairo_arc(cr, shape.cx, shape.cy, shape.radius, a1, a2);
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
          cairo_set_line_width(cr, shape.width);
          stroke = true;
          break;
      }
    }
    SetColour(fill.colour);
    if (stroke) {
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }

 private:
  void SetColour(LArgb c) {
    cairo_set_source_rgba(m_cr.get(), ((c >> 16) & 0xFFu) / 255.0, ((c >> 8) & 0xFFu) / 255.0, (c & 0xFFu) / 255.0,
                          (c >> 24) / 255.0);
  }

  bool m_fast;
  int m_width;
  int m_height;
  std::unique_ptr<cairo_surface_t, CairoDeleter> m_surface;
  std::unique_ptr<cairo_t, CairoDeleter> m_cr;
};
}  // namespace

std::unique_ptr<Backend> MakeOurs(const Pixels& pixels, const std::string& name, unsigned areaMode,
                                  unsigned fineMode) {
  return std::make_unique<OursBackend>(pixels, name, areaMode, fineMode);
}

std::unique_ptr<Backend> MakeAgg(const Pixels& pixels) { return std::make_unique<AggBackend>(pixels); }

std::unique_ptr<Backend> MakeCairo(const Pixels& pixels, bool fast) {
  return std::make_unique<CairoBackend>(pixels, fast);
}
