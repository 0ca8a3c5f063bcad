#include "device/freq_code.h"

#include <cmath>

namespace {
constexpr double kCodeBaseHz = 19.7;
constexpr double kCodesPerOctave = 36.0;
constexpr double kCodeExponentStep = 0.00836194423999;
// The base as the amplifier's firmware holds it: the single-precision value of 19.7.
constexpr double kCodeBaseHzSingle = 19.700000762939453;
constexpr double kMaxHz = 65535.0;
}  // namespace

std::int16_t HzToCode(std::uint16_t hz) {
  if (hz == 0) {
    return 0;  // log of zero has no code; the firmware's conversion yields 0 here
  }
  const double code = kCodesPerOctave * std::log10(hz / kCodeBaseHz) / std::log10(2.0) + 0.5;
  // |code| stays far inside 16 bits for every 16-bit frequency, so the truncation is exact.
  return static_cast<std::int16_t>(static_cast<int>(code));
}

int CodeToHz(std::uint16_t code) {
  const double hz = std::pow(10.0, code * kCodeExponentStep) * kCodeBaseHzSingle;
  if (!(hz < kMaxHz)) {
    return static_cast<int>(kMaxHz);
  }
  return static_cast<int>(hz);
}
