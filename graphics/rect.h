// Integer rectangle with exclusive right and bottom edges.
#pragma once

#include <cstdint>

struct LRect {
  // Same layout as a Win32 RECT: left, top, right, bottom.
  std::int32_t x1;
  std::int32_t y1;
  std::int32_t x2;
  std::int32_t y2;

  LRect() = default;  // leaves the fields unset
  LRect(std::int32_t ax1, std::int32_t ay1, std::int32_t ax2, std::int32_t ay2)
      : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}
  // From a Win32 RECT (or anything with left/top/right/bottom), without
  // making this header depend on the Windows headers.
  template <class Rect, class = decltype(Rect::left + Rect::top + Rect::right + Rect::bottom)>
  explicit LRect(const Rect& r)
      : x1(static_cast<std::int32_t>(r.left)),
        y1(static_cast<std::int32_t>(r.top)),
        x2(static_cast<std::int32_t>(r.right)),
        y2(static_cast<std::int32_t>(r.bottom)) {}

  void Set(std::int32_t ax1, std::int32_t ay1, std::int32_t ax2, std::int32_t ay2) {
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
  }
  std::int32_t Width() const { return Wrap(static_cast<std::int64_t>(x2) - x1); }
  std::int32_t Height() const { return Wrap(static_cast<std::int64_t>(y2) - y1); }
  // x1 -= a, y1 -= b, x2 += c, y2 += d.
  void Inflate(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    x1 = Wrap(static_cast<std::int64_t>(x1) - a);
    y1 = Wrap(static_cast<std::int64_t>(y1) - b);
    x2 = Wrap(static_cast<std::int64_t>(x2) + c);
    y2 = Wrap(static_cast<std::int64_t>(y2) + d);
  }
  bool Legal() const { return x1 <= x2 && y1 <= y2; }
  // Each coordinate of `other` clamped into this rectangle: the intersection for
  // a legal `other`, or an empty rectangle on this one's nearest edge.
  void Intersect(const LRect& other, LRect& out) const {
    Clamp(out, other.x1, other.y1, other.x2, other.y2);
  }
  // The same for a rectangle given as four numbers.
  void Clamp(LRect& out, std::int32_t ax1, std::int32_t ay1, std::int32_t ax2,
             std::int32_t ay2) const {
    out.x1 = ClampTo(ax1, x1, x2);
    out.y1 = ClampTo(ay1, y1, y2);
    out.x2 = ClampTo(ax2, x1, x2);
    out.y2 = ClampTo(ay2, y1, y2);
  }

 private:
  static std::int32_t ClampTo(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    if ((v > lo ? v : lo) >= hi) return hi;
    if (v <= lo) return lo;
    return v;
  }
  // Arithmetic beyond 32 bits wraps instead of overflowing.
  static std::int32_t Wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
  }
};

static_assert(sizeof(LRect) == 16, "LRect must keep the layout of a RECT");
