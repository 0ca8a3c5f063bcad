// Where the edge-flag rasterizer samples a pixel: one sample on each of the
// row's N sub-scanlines, at these horizontal offsets.
#pragma once

namespace lras {

// The offsets below are in 1/kOffsetUnits pixel.
constexpr int kOffsetUnits = 64;

// Horizontal offset of the sample of sub-scanline j within its pixel, in 1/64
// pixel. The same tables serve both fill rules.
template <int N>
struct SampleOffsets;
template <>
struct SampleOffsets<4> {
  static constexpr int kOff[4] = {40, 8, 56, 24};
};
template <>
struct SampleOffsets<8> {
  static constexpr int kOff[8] = {44, 6, 24, 50, 14, 40, 58, 20};
};
template <>
struct SampleOffsets<16> {
  static constexpr int kOff[16] = {6, 34, 18, 62, 46, 10, 26, 58, 42, 14, 30, 50, 2, 38, 22, 54};
};
template <>
struct SampleOffsets<32> {
  static constexpr int kOff[32] = {57, 27, 13, 47, 1,  35, 21, 55, 9,  43, 29, 63, 17, 51, 37, 7,
                                   25, 59, 45, 15, 33, 3,  53, 23, 41, 11, 61, 31, 49, 19, 5,  39};
};

}  // namespace lras
