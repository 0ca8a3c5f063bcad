#include <gtest/gtest.h>

#include "device/freq_code.h"

struct HzCase { std::uint16_t hz; std::int16_t code; };
struct CodeCase { std::uint16_t code; int hz; };

TEST(FreqCode, HzToCodeMatchesTheAmplifiersTable) {
  const HzCase cases[] = {{20, 1}, {1000, 204}, {20000, 360}, {19, -1}, {31, 24}, {0, 0}, {65535, 421}};
  for (const auto& c : cases) {
    EXPECT_EQ(HzToCode(c.hz), c.code) << c.hz << " Hz";
  }
}

TEST(FreqCode, CodeToHzTruncatesAndSaturates) {
  // 421 is the last code whose frequency fits 16 bits.
  const CodeCase cases[] = {{0, 19}, {1, 20}, {360, 20172}, {204, 1000}, {421, 65289}, {422, 65535}, {65535, 65535}};
  for (const auto& c : cases) {
    EXPECT_EQ(CodeToHz(c.code), c.hz) << "code " << c.code;
  }
}

TEST(FreqCode, RoundTripStaysWithinOneCodeStep) {
  for (int hz = 20; hz <= 21000; hz += 7) {
    const int back = CodeToHz(static_cast<std::uint16_t>(HzToCode(static_cast<std::uint16_t>(hz))));
    // One code is 1/36 octave (about 2 %); the conversions truncate, so allow one step.
    EXPECT_NEAR(back, hz, hz * 0.04 + 1) << hz;
  }
}
