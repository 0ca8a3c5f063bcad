#include "tools/bench/exact_coverage.h"

#include <algorithm>
#include <cmath>

#include "graphics/line.h"
#include "graphics/render_buffer.h"

namespace {
// Coverage this close to 0 or 1 is rounding: the pixel is outside or inside.
constexpr double kRounding = 1e-9;

struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
  int winding;
};

std::vector<Edge> Edges(const std::vector<std::vector<LVec2f>>& polygons) {
  std::vector<Edge> edges;
  for (const std::vector<LVec2f>& v : polygons) {
    if (v.size() < 3) continue;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const LVec2f& p = v[i];
      const LVec2f& q = v[(i + 1) % v.size()];
      if (p.y == q.y) continue;
      if (p.y < q.y) {
        edges.push_back({p.x, p.y, q.x, q.y, 1});
      } else {
        edges.push_back({q.x, q.y, p.x, p.y, -1});
      }
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  return edges;
}

std::vector<std::vector<LVec2f>> Polygons(const eqscene::Fill& fill) {
  std::vector<std::vector<LVec2f>> polygons;
  for (const eqscene::Shape& shape : fill.shapes) polygons.push_back(eqscene::Flatten(shape));
  return polygons;
}

// The pixels a fill may touch: rows and columns, inclusive.
struct Box {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};

Box Bounds(const std::vector<Edge>& edges, int width, int height) {
  Box box;
  if (edges.empty()) return box;
  double left = edges.front().x0, right = left, bottom = edges.front().y1;
  for (const Edge& e : edges) {
    left = std::min({left, e.x0, e.x1});
    right = std::max({right, e.x0, e.x1});
    bottom = std::max(bottom, e.y1);
  }
  box.x1 = static_cast<int>(std::clamp(std::floor(left), 0.0, static_cast<double>(width - 1)));
  box.x2 = static_cast<int>(std::clamp(std::floor(right), 0.0, static_cast<double>(width - 1)));
  box.y1 = static_cast<int>(std::clamp(std::floor(edges.front().y0), 0.0, static_cast<double>(height)));
  box.y2 = static_cast<int>(std::clamp(std::floor(bottom), -1.0, static_cast<double>(height - 1)));
  return box;
}

// A piece of an edge within one pixel row: x runs linearly from xa at ya to xb at yb.
struct Piece {
  double ya, yb, xa, xb;
  int winding;
  double At(double y) const { return yb == ya ? xa : xa + (xb - xa) * (y - ya) / (yb - ya); }
};

// The area, within the band [ya, yb] of a row, that lies left of the line
// from (xa, ya) to (xb, yb) and inside pixel column c: the integral over the
// band of clamp(x(y) - c, 0, 1). As x runs linearly with y, that is the band's
// height times the mean of clamp(x - c, 0, 1) over x from xa to xb, taken
// piece by piece (left of the column 0, within it the piece's middle, right
// of it 1), so the result stays exact to rounding for lines of any slope.
double LeftArea(double xa, double xb, double h, int c) {
  const double lo = std::min(xa, xb);
  const double hi = std::max(xa, xb);
  const double left = c;
  const double right = c + 1.0;
  if (hi <= right && lo >= left) return h * ((xa + xb) / 2 - left);  // within the column: linear
  const double inLo = std::max(lo, left);
  const double inHi = std::min(hi, right);
  const double inside = inHi > inLo ? (inHi - inLo) * ((inLo + inHi) / 2 - left) : 0.0;
  const double beyond = hi > right ? hi - std::max(lo, right) : 0.0;
  return h * (inside + beyond) / (hi - lo);
}

// Adds, for every column of [0, width), the area left of the line within the
// band, times `sign`. Columns wholly left of the line hold the band's whole
// height h: a trapezoid adds +h for its right line and -h for its left one,
// which cancel left of both, so each line need only take its h away again
// from its first column on, through `full`, which the caller sums along the row.
void AddLeftArea(double xa, double xb, double h, double sign, int width, double* area, double* full) {
  const double lo = std::min(xa, xb);
  const double hi = std::max(xa, xb);
  const int first = static_cast<int>(std::clamp(std::floor(lo), -1.0, static_cast<double>(width)));
  const int last = static_cast<int>(std::clamp(std::floor(hi), -1.0, static_cast<double>(width - 1)));
  full[std::max(first, 0)] -= sign * h;
  for (int c = std::max(first, 0); c <= last; ++c) area[c] += sign * LeftArea(xa, xb, h, c);
}

// Adds the covered fraction of every pixel of one fill into `coverage`
// (width x height), within the fill's box, by exact area: each pixel row is
// cut into bands at every vertex and every crossing of two edges, so that
// within a band the edges keep their order from left to right; between two
// neighbouring edges the winding number is constant, and where the rule
// fills, the trapezoid between them adds its area to each column it covers.
void Cover(const std::vector<Edge>& edges, const Box& box, bool nonZero, int width, std::vector<double>& coverage) {
  if (edges.empty()) return;
  std::vector<const Edge*> active;
  std::vector<Piece> pieces;
  std::vector<double> cuts;
  std::vector<const Piece*> order;
  std::vector<double> full(static_cast<std::size_t>(width) + 1);
  std::size_t next = 0;
  for (int row = box.y1; row <= box.y2; ++row) {
    const double top = row;
    const double bottom = row + 1.0;
    while (next < edges.size() && edges[next].y0 < bottom) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [top](const Edge* e) { return e->y1 <= top; }),
                 active.end());
    pieces.clear();
    cuts.assign({top, bottom});
    for (const Edge* e : active) {
      const double ya = std::max(e->y0, top);
      const double yb = std::min(e->y1, bottom);
      if (yb <= ya) continue;
      const double t = (e->x1 - e->x0) / (e->y1 - e->y0);
      pieces.push_back({ya, yb, e->x0 + (ya - e->y0) * t, e->x0 + (yb - e->y0) * t, e->winding});
      cuts.push_back(ya);
      cuts.push_back(yb);
    }
    if (pieces.empty()) continue;
    // Crossings: only pieces whose x ranges meet can cross.
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return std::min(a.xa, a.xb) < std::min(b.xa, b.xb); });
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Piece& a = pieces[i];
      const double aRight = std::max(a.xa, a.xb);
      for (std::size_t j = i + 1; j < pieces.size() && std::min(pieces[j].xa, pieces[j].xb) <= aRight; ++j) {
        const Piece& b = pieces[j];
        const double lo = std::max(a.ya, b.ya);
        const double hi = std::min(a.yb, b.yb);
        if (hi <= lo) continue;
        const double dLo = a.At(lo) - b.At(lo);
        const double dHi = a.At(hi) - b.At(hi);
        if ((dLo < 0 && dHi > 0) || (dLo > 0 && dHi < 0)) cuts.push_back(lo + (hi - lo) * dLo / (dLo - dHi));
      }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    double* line = &coverage[static_cast<std::size_t>(row) * width];
    std::fill(full.begin(), full.end(), 0.0);
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      const double ya = cuts[k];
      const double yb = cuts[k + 1];
      if (ya < top || yb > bottom || yb <= ya) continue;
      const double mid = (ya + yb) / 2;
      order.clear();
      for (const Piece& p : pieces) {
        if (p.ya <= ya && p.yb >= yb) order.push_back(&p);
      }
      std::sort(order.begin(), order.end(), [mid](const Piece* a, const Piece* b) { return a->At(mid) < b->At(mid); });
      int winding = 0;
      for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        winding += nonZero ? order[i]->winding : 1;
        const bool inside = nonZero ? winding != 0 : (winding & 1) != 0;
        if (!inside) continue;
        const Piece& l = *order[i];
        const Piece& r = *order[i + 1];
        // The area between the two is the area left of the right one less
        // the area left of the left one.
        AddLeftArea(r.At(ya), r.At(yb), yb - ya, 1.0, width, line, full.data());
        AddLeftArea(l.At(ya), l.At(yb), yb - ya, -1.0, width, line, full.data());
      }
    }
    double run = 0;
    for (int x = 0; x < width; ++x) {
      run += full[static_cast<std::size_t>(x)];
      line[x] += run;
    }
  }
}
}  // namespace

std::vector<double> ExactCoverage(const std::vector<std::vector<LVec2f>>& polygons, bool nonZero, int width,
                                  int height) {
  std::vector<double> coverage(static_cast<std::size_t>(width) * height);
  const std::vector<Edge> edges = Edges(polygons);
  Cover(edges, Bounds(edges, width, height), nonZero, width, coverage);
  return coverage;
}

ExactPicture DrawExact(const Workload& workload, LArgb background, int width, int height, bool nonZero) {
  ExactPicture out;
  out.width = width;
  out.height = height;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  std::vector<LArgb> base(pixels, background);
  if (workload.frame) {
    LRenderBuffer buffer;
    buffer.Attach(base.data(), width, height, width * static_cast<int>(sizeof(LArgb)));
    buffer.Clear(workload.scene.clear);
    LAuxLine line(&buffer);
    for (const eqscene::Line& l : workload.scene.lines) line.DrawLine(l.x1, l.y1, l.x2, l.y2, l.colour);
  }
  out.rgb.resize(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    for (int ch = 0; ch < 3; ++ch) out.rgb[i * 3 + ch] = (base[i] >> (16 - 8 * ch)) & 0xFFu;
  }
  out.edge.assign(pixels, 0);
  std::vector<double> coverage(pixels);
  for (const eqscene::Fill& fill : workload.scene.fills) {
    const std::vector<Edge> edges = Edges(Polygons(fill));
    const Box box = Bounds(edges, width, height);
    Cover(edges, box, nonZero, width, coverage);
    const double alpha = (fill.colour >> 24) / 255.0;
    const double colour[3] = {static_cast<double>((fill.colour >> 16) & 0xFFu),
                              static_cast<double>((fill.colour >> 8) & 0xFFu), static_cast<double>(fill.colour & 0xFFu)};
    for (int y = box.y1; y <= box.y2; ++y) {
      for (int x = box.x1; x <= box.x2; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        const double c = std::clamp(coverage[i], 0.0, 1.0);
        coverage[i] = 0;
        if (c <= kRounding) continue;
        if (c < 1 - kRounding) out.edge[i] = 1;
        const double k = c * alpha;
        for (int ch = 0; ch < 3; ++ch) out.rgb[i * 3 + ch] += (colour[ch] - out.rgb[i * 3 + ch]) * k;
      }
    }
  }
  return out;
}

EdgeError MeasureError(const std::vector<LArgb>& picture, const ExactPicture& reference) {
  EdgeError e;
  double sum = 0;
  double signedSum = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    for (int ch = 0; ch < 3; ++ch) {
      const double d = static_cast<double>((picture[i] >> (16 - 8 * ch)) & 0xFFu) - reference.rgb[i * 3 + ch];
      e.max = std::max(e.max, std::fabs(d));
      if (reference.edge[i] != 0) {
        sum += std::fabs(d);
        signedSum += d;
        ++count;
      }
    }
  }
  if (count > 0) {
    e.mean = sum / static_cast<double>(count);
    e.bias = signedSum / static_cast<double>(count);
  }
  // Gradients by central differences, inside a one-pixel border.
  double dgx = 0, ggx = 0, dgy = 0, ggy = 0;
  const int w = reference.width;
  const std::vector<double>& r = reference.rgb;
  for (int y = 1; y + 1 < reference.height; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      for (int ch = 0; ch < 3; ++ch) {
        const double d = static_cast<double>((picture[i] >> (16 - 8 * ch)) & 0xFFu) - r[i * 3 + ch];
        const double gx = (r[(i + 1) * 3 + ch] - r[(i - 1) * 3 + ch]) / 2;
        const double gy = (r[(i + w) * 3 + ch] - r[(i - w) * 3 + ch]) / 2;
        dgx += d * gx;
        ggx += gx * gx;
        dgy += d * gy;
        ggy += gy * gy;
      }
    }
  }
  if (ggx > 0) e.shiftX = -dgx / ggx;
  if (ggy > 0) e.shiftY = -dgy / ggy;
  return e;
}
