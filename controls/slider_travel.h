// The arithmetic of a bitmap slider's travel: where the thumb centre of a value lies along the
// track, which value a pixel stands for, and how far a drag may take the thumb. Pure, so that
// it can be checked without a window.
#pragma once

namespace slider_travel {

// One axis of a slider: the track's length, the margins of the thumb's travel at its start
// (left or top, the minimum end) and its end, and the thumb's size along the axis.
struct Axis {
  int length = 0;
  int marginStart = 0;
  int marginEnd = 0;
  int thumb = 0;
};

// Pixels the thumb centre can move over; 0 or less when the thumb does not fit.
int TravelLength(const Axis& axis);

// The thumb centre of a value. A range of no width or a travel of no length puts the thumb at
// the start of its travel.
int PositionToPixel(const Axis& axis, int minimum, int maximum, int value);

// The value of a thumb centre pixel; the minimum when the range or the travel is empty.
int PixelToPosition(const Axis& axis, int minimum, int maximum, int pixel);

// A drag's thumb centre (mouse less grab offset) kept inside the travel. A vertical slider
// applies the far limit first, a horizontal one the near limit first; they differ only when
// the thumb does not fit.
int ClampDragPixel(const Axis& axis, int pixel, bool vertical);

}  // namespace slider_travel
