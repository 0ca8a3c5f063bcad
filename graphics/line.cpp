#include "graphics/line.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "graphics/fixed_point.h"

namespace {
constexpr float kSteepSlope = 1e6f;     // beyond this the line is drawn as vertical
constexpr float kFlatSlope = 0.0001f;   // below this it is drawn as horizontal
// Coordinates are held to this range before rounding, so far-away points still
// round to something outside the clip instead of wrapping around into it.
constexpr float kCoordLimit = 1073741824.0f;  // 2^30

float Hold(float v) {
  return v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v);
}
std::int32_t RoundCoord(float v) { return LRound(Hold(v)); }
std::int32_t TruncCoord(float v) { return static_cast<std::int32_t>(Hold(v)); }

enum Outcode : int { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };

int OutcodeOf(float x, float y, const LRect& clip) {
  const std::int32_t ix = TruncCoord(x);
  const std::int32_t iy = TruncCoord(y);
  int code = 0;
  if (ix < clip.x1) code |= kLeft;
  if (ix >= clip.x2) code |= kRight;
  if (iy < clip.y1) code |= kAbove;
  if (iy >= clip.y2) code |= kBelow;
  return code;
}

bool Inside(std::int64_t x, std::int64_t y, const LRect& clip) {
  return x >= clip.x1 && x < clip.x2 && y >= clip.y1 && y < clip.y2;
}
}  // namespace

void LAuxLine::DrawLine(float x1, float y1, float x2, float y2, LArgb colour) {
  if (m_buffer == nullptr || m_buffer->GetData() == nullptr) return;
  // A line with a non-finite end has no pixels to give.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;

  LRect clip;
  m_buffer->GetClip(clip);
  const float k = (y2 - y1) / (x2 - x1);

  if (k < -kSteepSlope || k > kSteepSlope) {
    if (x1 < static_cast<float>(clip.x1) || x1 > static_cast<float>(clip.x2)) return;
    const std::int32_t c = RoundCoord(x1);
    if (c < clip.x1 || c >= clip.x2) return;
    std::int32_t ra = RoundCoord(y1 < y2 ? y1 : y2);
    std::int32_t rb = RoundCoord(y1 < y2 ? y2 : y1);
    if (ra < clip.y1) ra = clip.y1;
    if (rb > clip.y2) rb = clip.y2;
    for (std::int32_t r = ra; r < rb; ++r) m_buffer->Row(r)[c] = colour;
    return;
  }

  if (k > -kFlatSlope && k < kFlatSlope) {
    if (y1 < static_cast<float>(clip.y1) || y1 > static_cast<float>(clip.y2)) return;
    const std::int32_t r = RoundCoord(y1);
    if (r < clip.y1 || r >= clip.y2) return;
    std::int32_t ca = RoundCoord(x1 < x2 ? x1 : x2);
    std::int32_t cb = RoundCoord(x1 < x2 ? x2 : x1);
    if (ca < clip.x1) ca = clip.x1;
    if (cb > clip.x2) cb = clip.x2;
    LArgb* row = m_buffer->Row(r);
    for (std::int32_t c = ca; c < cb; ++c) row[c] = colour;
    return;
  }

  const int code1 = OutcodeOf(x1, y1, clip);
  const int code2 = OutcodeOf(x2, y2, clip);
  if ((code1 & code2) != 0) return;
  const float ik = 1.0f / k;
  const float cx1 = static_cast<float>(clip.x1), cx2 = static_cast<float>(clip.x2);
  const float cy1 = static_cast<float>(clip.y1), cy2 = static_cast<float>(clip.y2);
  const std::int64_t spanX = std::llabs(std::int64_t{TruncCoord(x2)} - TruncCoord(x1));
  const std::int64_t spanY = std::llabs(std::int64_t{TruncCoord(y2)} - TruncCoord(y1));

  if (spanX < spanY) {
    // Steep: one pixel per row, the ends first moved onto the clip's sides.
    if (code1 & (kLeft | kRight)) {
      x1 = (code1 & kLeft) ? cx1 : cx2;
      y1 = y2 + k * (x1 - x2);
    }
    if (code2 & (kLeft | kRight)) {
      x2 = (code2 & kLeft) ? cx1 : cx2;
      y2 = y1 + k * (x2 - x1);
    }
    std::int32_t ra = RoundCoord(y1 < y2 ? y1 : y2);
    std::int32_t rb = RoundCoord(y1 < y2 ? y2 : y1);
    if (ra < clip.y1) ra = clip.y1;
    if (rb > clip.y2) rb = clip.y2;
    const float xs = x1 + (static_cast<float>(ra) + 0.5f - y1) * ik;
    std::int64_t position = LFixed::FromPixels(Hold(xs));
    const std::int64_t step = LFixed::FromPixels(Hold(ik));
    for (std::int32_t r = ra; r < rb; ++r, position += step) {
      const std::int64_t c = position >> LFixed::kShift;
      if (Inside(c, r, clip)) m_buffer->Row(r)[c] = colour;
    }
    return;
  }

  // Shallow: one pixel per column, the ends first moved along the line onto the
  // clip's top or bottom side. They stay on the line, so the columns walked
  // take the rows the unclipped line gives them; a column whose centre lies
  // beyond the side falls outside the clip and is skipped.
  if (code1 & (kAbove | kBelow)) {
    y1 = (code1 & kAbove) ? cy1 : cy2;
    x1 = x2 + (y1 - y2) * ik;
  }
  if (code2 & (kAbove | kBelow)) {
    y2 = (code2 & kAbove) ? cy1 : cy2;
    x2 = x1 + (y2 - y1) * ik;
  }
  std::int32_t ca = RoundCoord(x1 < x2 ? x1 : x2);
  std::int32_t cb = RoundCoord(x1 < x2 ? x2 : x1);
  if (ca < clip.x1) ca = clip.x1;
  if (cb > clip.x2) cb = clip.x2;
  float ys = y1 + (static_cast<float>(ca) + 0.5f - x1) * k;
  if (ys < 0.0f) {
    ++ca;
    ys = y1 + (static_cast<float>(ca) + 0.5f - x1) * k;
  }
  std::int64_t position = LFixed::FromPixels(Hold(ys));
  const std::int64_t step = LFixed::FromPixels(Hold(k));
  for (std::int32_t c = ca; c < cb; ++c, position += step) {
    const std::int64_t r = position >> LFixed::kShift;
    if (Inside(c, r, clip)) m_buffer->Row(static_cast<int>(r))[c] = colour;
  }
}
