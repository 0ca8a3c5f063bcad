/*
 * Formats stored integers for display and maps them to control positions, keeping no state between
 * calls. Number texts go through Format, and delays are first cut to their shown decimals by
 * Hold16. The strings are also input: the steppers for Q, gain, level and delay read them back, so
 * a change of decimals or rounding here also changes what a key press stores.
 */
#include "app/rules/view_text.h"

#include <cstdio>

namespace {

constexpr std::uint16_t kLowestHighPassShown = 20;
constexpr std::uint16_t kHighestLowPassShown = 20000;
// A double, so that dividing a sample count by it keeps the fraction.
constexpr double kSamplesPerMs = DELAY_SAMPLES_PER_MS;
constexpr std::uint16_t kSlopeCodeMax = 8;
constexpr std::uint16_t kPlainFamilyMax = 2;
constexpr int kSlopesPerFamily = 3;

template <class... Args>
std::wstring Format(const wchar_t* format, Args... args) {
  wchar_t text[64];
  const int n = std::swprintf(text, sizeof text / sizeof text[0], format, args...);
  // A text too long for the buffer makes swprintf return a negative count, which becomes an empty
  // string.
  return n < 0 ? std::wstring() : std::wstring(text, static_cast<std::size_t>(n));
}

// Held in 16 bits as the display has always held it; the image's delays stay far below that.
std::uint16_t Hold16(double v) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v < 0 ? 0 : v));
}

}  // namespace

std::wstring BandFreqText(std::uint16_t freq) { return Format(L"%d", static_cast<int>(freq)); }

std::wstring BandQText(std::uint16_t q10) { return Format(L"%.1f", q10 / 10.0); }

std::wstring BandGainText(std::int16_t gain10) { return Format(L"%.1f", gain10 / 10.0); }

std::wstring ChannelLevelText(std::int16_t level10) {
  // Integer division cuts toward zero: -15 shows "-1.0" and -5 shows "0.0".
  return Format(L"%.1f", static_cast<double>(level10 / 10));
}

std::wstring MasterLevelText(std::int16_t level10) {
  return Format(L"%.1f", static_cast<double>(level10 / 10 + MASTER_TEXT_OFFSET_DB));
}

std::wstring DelayText(std::uint16_t samples, std::uint8_t unit) {
  if (unit == DELAY_UNIT_MS) {
    // 100 samples give 2.08383 with the half step added, 2083 after truncation, and so "2.083".
    const std::uint16_t v = Hold16((samples / kSamplesPerMs + 0.0005) * 1000);
    return Format(L"%2.3f", v / 1000.0);
  }
  const std::uint16_t v = Hold16((samples * DELAY_CM_PER_MS / kSamplesPerMs + 0.005) * 100);
  return Format(L"%3.2f", v / 100.0);
}

std::wstring HighPassText(std::uint16_t freq) {
  return freq < kLowestHighPassShown ? std::wstring(L"19Hz") : Format(L"%dHz", static_cast<int>(freq));
}

std::wstring LowPassText(std::uint16_t freq) {
  return freq > kHighestLowPassShown ? std::wstring(L"20000Hz")
                                     : Format(L"%dHz", static_cast<int>(freq));
}

int BandSliderPos(std::int16_t gain10) { return EQ_SLIDER_ZERO - gain10; }

int FaderPos(std::int16_t level10) { return -level10; }

SlopeSelection SlopeSelectionFor(std::uint16_t typeCode, bool threeSlopes) {
  if (threeSlopes) {
    if (typeCode > kSlopeCodeMax) return {KEEP_SELECTION, KEEP_SELECTION};
    // Code 7 selects family 2 and slope 1.
    return {typeCode / kSlopesPerFamily, typeCode % kSlopesPerFamily};
  }
  return {typeCode <= kPlainFamilyMax ? static_cast<int>(typeCode) : KEEP_SELECTION, 0};
}

std::wstring StatusText(bool connected, bool dspOff, std::uint16_t scene) {
  // Tested first, so dspOff hides the link state.
  if (dspOff) return L"   DSP 关闭   ";
  if (!connected) return L"  连接 失败   ";
  return Format(L" M%d 连接成功 ", scene + 1);
}
