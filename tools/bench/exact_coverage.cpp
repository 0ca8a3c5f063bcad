#include "tools/bench/exact_coverage.h"

#include <algorithm>
#include <cmath>

#include "graphics/line.h"
#include "graphics/render_buffer.h"

namespace {
// Sample lines per pixel row. Within a row a pixel's covered length changes
// linearly with y except where an edge meets a pixel side or a vertex, so the
// midpoint rule over 64 lines is exact but for those few lines.
constexpr int kLines = 64;

struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
  int winding;
};

struct Crossing {
  double x;
  int winding;
};

std::vector<Edge> Edges(const eqscene::Fill& fill) {
  std::vector<Edge> edges;
  for (const eqscene::Shape& shape : fill.shapes) {
    const std::vector<LVec2f> v = eqscene::Flatten(shape);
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

// Adds the covered fraction of every pixel of one fill into `coverage`
// (width x height), within the fill's box.
void Cover(const std::vector<Edge>& edges, const Box& box, bool nonZero, int width, std::vector<double>& coverage) {
  if (edges.empty()) return;
  const int firstRow = box.y1;
  const int lastRow = box.y2;
  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  std::vector<double> full(static_cast<std::size_t>(width) + 1);
  std::size_t next = 0;
  constexpr double kWeight = 1.0 / kLines;
  for (int row = firstRow; row <= lastRow; ++row) {
    double* line = &coverage[static_cast<std::size_t>(row) * width];
    std::fill(full.begin(), full.end(), 0.0);
    for (int k = 0; k < kLines; ++k) {
      const double y = row + (k + 0.5) / kLines;
      while (next < edges.size() && edges[next].y0 <= y) active.push_back(&edges[next++]);
      active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->y1 <= y; }),
                   active.end());
      crossings.clear();
      for (const Edge* e : active) {
        if (e->y0 > y) continue;
        crossings.push_back({e->x0 + (y - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->winding});
      }
      std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
      int winding = 0;
      for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += nonZero ? crossings[i].winding : 1;
        const bool inside = nonZero ? winding != 0 : (winding & 1) != 0;
        if (!inside) continue;
        const double a = std::clamp(crossings[i].x, 0.0, static_cast<double>(width));
        const double b = std::clamp(crossings[i + 1].x, 0.0, static_cast<double>(width));
        if (b <= a) continue;
        const int ia = static_cast<int>(a);
        const int ib = static_cast<int>(b);
        if (ia == ib) {
          line[ia] += (b - a) * kWeight;
          continue;
        }
        line[ia] += (ia + 1 - a) * kWeight;
        full[static_cast<std::size_t>(ia) + 1] += kWeight;
        full[static_cast<std::size_t>(ib)] -= kWeight;
        if (ib < width) line[ib] += (b - ib) * kWeight;
      }
    }
    double run = 0;
    for (int x = 0; x <= box.x2; ++x) {
      run += full[static_cast<std::size_t>(x)];
      line[x] += run;
    }
  }
}
}  // namespace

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
    const std::vector<Edge> edges = Edges(fill);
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
        if (c <= 0) continue;
        if (c < 1 - 1e-9) out.edge[i] = 1;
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
