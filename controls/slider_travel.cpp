/*
 * Maps values to thumb centre pixels and back by linear interpolation over the travel, which
 * begins half a thumb after the start margin. Neither conversion clamps its input.
 */
#include "controls/slider_travel.h"

#include <algorithm>

namespace slider_travel {

namespace {

int TravelStart(const Axis& axis) { return axis.marginStart + axis.thumb / 2; }

}  // namespace

int TravelLength(const Axis& axis) { return axis.length - axis.marginStart - axis.marginEnd - axis.thumb; }

int PositionToPixel(const Axis& axis, int minimum, int maximum, int value) {
  const int travel = TravelLength(axis);
  // Subtracted as doubles, so extreme limits can't overflow an int.
  const double range = static_cast<double>(maximum) - minimum;
  if (range <= 0 || travel <= 0) return TravelStart(axis);
  const double ratio = (static_cast<double>(value) - minimum) / range;
  return TravelStart(axis) + static_cast<int>(ratio * travel);
}

int PixelToPosition(const Axis& axis, int minimum, int maximum, int pixel) {
  const int travel = TravelLength(axis);
  const double range = static_cast<double>(maximum) - minimum;
  if (range <= 0 || travel <= 0) return minimum;
  const double ratio = (static_cast<double>(pixel) - TravelStart(axis)) / travel;
  // Truncation can lose a step: with length 200, margins 10, thumb 20 and range 0-100, value 33
  // goes to pixel 72 and comes back as 32.
  return static_cast<int>(minimum + ratio * range);
}

int ClampDragPixel(const Axis& axis, int pixel, bool vertical) {
  const int low = TravelStart(axis);
  const int high = axis.length - axis.marginEnd - axis.thumb / 2;
  if (vertical) return std::max(std::min(pixel, high), low);
  return std::min(std::max(pixel, low), high);
}

}  // namespace slider_travel
