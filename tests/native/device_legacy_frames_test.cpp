// The legacy frame format byte for byte, its reply check, and the byte work of the diagnostic
// senders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "device/legacy_frames.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAreArray;

// Exact-byte tests for the legacy frame layout (length byte, command, check word, payload) and for
// the text helpers. Frames and diagnostic lines are built in buffers filled with junk, so a byte
// left unwritten, or written after a refusal, shows up. Frames from the builder are then damaged
// one field at a time and handed to the reply check, so both have to agree on the same sum. The
// tests share no state.
LegacyFrame Dirty() {
  LegacyFrame frame;
  frame.fill(0xEE);
  return frame;
}

// Cuts the frame to the length the builder returns, so comparing the result checks that length as
// well as the bytes. A refused payload returns 0 and would give an empty vector.
Bytes Build(std::uint8_t command, const Bytes& payload) {
  LegacyFrame frame = Dirty();
  const std::size_t length = BuildLegacyFrame(frame, command, payload.data(), payload.size());
  return Bytes(frame.begin(), frame.begin() + static_cast<long>(length));
}

TEST(SumWordsTest, AddsLittleEndianWordsKeepingSixteenBits) {
  struct Case {
    Bytes bytes;
    std::uint16_t sum;
  };
  // The last row adds 0xFFFF + 0xFFFF + 0x0002 = 0x20000, whose low sixteen bits are 0: carries
  // are dropped, not added back in.
  const Case cases[] = {
      {{}, 0x0000},
      {{0x34, 0x12}, 0x1234},
      {{0x34, 0x12, 0x78, 0x56}, 0x68AC},
      {{0x34, 0x12, 0x78}, 0x12AC},  // an odd last byte is a word of its own
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00}, 0x0000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SumWords(c.bytes.data(), c.bytes.size()), c.sum) << ::testing::PrintToString(c.bytes);
  }
}

TEST(LegacyFrameTest, BuildsLengthCommandCheckWordAndPayload) {
  struct Case {
    const char* name;
    std::uint8_t command;
    Bytes payload;
    Bytes frame;
  };
  // The first byte counts what follows it: command, two check bytes and payload, so three payload
  // bytes give 0x06. The check word is the inverted sum over length, command and payload, stored
  // low byte first.
  const Case cases[] = {
      // ~(0x2003) = 0xDFFC
      {"no payload", 0x20, {}, {0x03, 0x20, 0xFC, 0xDF}},
      // ~(0x4106 + 0x0201 + 0x0003) = 0xBCF5
      {"odd payload", 0x41, {0x01, 0x02, 0x03}, {0x06, 0x41, 0xF5, 0xBC, 0x01, 0x02, 0x03}},
      // 0xFF07 + 0xFFFF + 0xFFFF wraps to 0xFF05; inverted 0x00FA
      {"sum wraps", 0xFF, {0xFF, 0xFF, 0xFF, 0xFF}, {0x07, 0xFF, 0xFA, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(Build(c.command, c.payload), ElementsAreArray(c.frame));
  }
}

TEST(LegacyFrameTest, LengthByteReachesItsLimitAndNoFurther) {
  // The length byte counts three more than the payload, so its top value 0xFF allows 252 payload
  // bytes and a 256-byte frame.
  const Bytes longest(LEGACY_MAX_PAYLOAD, 0x5A);
  const Bytes frame = Build(0x33, longest);
  ASSERT_EQ(frame.size(), LEGACY_MAX_FRAME);
  EXPECT_EQ(frame[0], 0xFF);
  EXPECT_TRUE(CheckLegacyReply(frame.data(), frame.size()));

  const Bytes tooLong(LEGACY_MAX_PAYLOAD + 1, 0x5A);
  LegacyFrame out = Dirty();
  EXPECT_EQ(BuildLegacyFrame(out, 0x33, tooLong.data(), tooLong.size()), 0u);
  EXPECT_EQ(out, Dirty());
}

TEST(CheckLegacyReplyTest, AcceptsWholeFramesWithTheirCheckWord) {
  const Bytes good = Build(0x41, {0x01, 0x02, 0x03});
  Bytes longer = good;
  longer.push_back(0x99);  // bytes after the frame are not part of it

  Bytes badCheck = good;
  badCheck[2] ^= 0x01;
  Bytes badPayload = good;
  badPayload[6] ^= 0x80;
  Bytes badCommand = good;
  badCommand[1] = 0x42;
  Bytes shortLength = good;
  shortLength[0] = 0x02;  // fewer than the command and check word
  const Bytes zeros(8, 0x00);

  struct Case {
    const char* name;
    // A reference member: the row built from a temporary frame stays valid because brace
    // initialization of an aggregate extends the temporary's life to that of the array.
    const Bytes& bytes;
    std::size_t available;
    bool ok;
  };
  const Case cases[] = {
      {"frame", good, good.size(), true},
      {"frame with more bytes behind it", longer, longer.size(), true},
      {"ack without payload", Build(0x41, {}), 4, true},
      {"last byte missing", good, good.size() - 1, false},
      {"header only", good, 3, false},
      {"check word changed", badCheck, badCheck.size(), false},
      {"payload changed", badPayload, badPayload.size(), false},
      {"command changed", badCommand, badCommand.size(), false},
      {"length byte below 3", shortLength, shortLength.size(), false},
      {"zero bytes", zeros, zeros.size(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckLegacyReply(c.bytes.data(), c.available), c.ok) << c.name;
  }
  EXPECT_FALSE(CheckLegacyReply(nullptr, 0));
}

TEST(HexTest, DigitsAndPairs) {
  // Besides space and null, the non-digits are the direct ASCII neighbours of the three digit
  // ranges, where a bound off by one would show. They read as 0, so a caller cannot tell them from
  // the digit 0.
  const std::pair<char, int> digits[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10},
                                         {'F', 15}, {'g', 0},  {'G', 0},  {'/', 0},  {':', 0},
                                         {'@', 0},  {'`', 0},  {' ', 0},  {'\0', 0}};
  for (const auto& [digit, value] : digits) {
    EXPECT_EQ(HexDigitValue(digit), value) << "'" << digit << "'";
  }

  std::uint8_t out[8] = {};
  ASSERT_EQ(HexToBytes("55aa068800ff", out, sizeof out), 6u);
  EXPECT_THAT(Bytes(out, out + 6), ElementsAreArray({0x55, 0xAA, 0x06, 0x88, 0x00, 0xFF}));
  // Never more than the room given, and never half a byte.
  std::uint8_t three[4] = {0, 0, 0, 0x77};
  EXPECT_EQ(HexToBytes("55aa068800ff", three, 3), 3u);
  EXPECT_EQ(three[3], 0x77);
  EXPECT_EQ(HexToBytes("ABc", out, sizeof out), 1u);
  EXPECT_EQ(out[0], 0xAB);
  EXPECT_EQ(HexToBytes("", out, sizeof out), 0u);
}

std::string Line(const char* format, ...) {
  // Every byte of the line's buffer starts dirty, so a missing terminator shows.
  DiagnosticLine line;
  line.fill('#');
  std::va_list args;
  va_start(args, format);
  const std::size_t length = FormatDiagnosticLine(line, format, args);
  va_end(args);
  // The returned length includes the line end but not the terminator, which has to sit right
  // behind it.
  EXPECT_EQ(line[length], '\0');
  return std::string(line.data(), length);
}

TEST(DiagnosticLineTest, FormatsUpToFiveHundredCharactersAndEndsTheLine) {
  EXPECT_EQ(Line("level %d dB on %s", -12, "FL"), "level -12 dB on FL\r\n");
  EXPECT_EQ(Line("%s", ""), "\r\n");

  for (const std::size_t size : {DIAGNOSTIC_TEXT_MAX - 1, DIAGNOSTIC_TEXT_MAX}) {
    const std::string text(size, 'a');
    EXPECT_EQ(Line("%s", text.c_str()), text + "\r\n") << size;
  }
  // A longer text is cut, and the line end still fits the buffer.
  const std::string longer(DIAGNOSTIC_TEXT_MAX + 100, 'b');
  EXPECT_EQ(Line("%s", longer.c_str()), std::string(DIAGNOSTIC_TEXT_MAX, 'b') + "\r\n");
}

}  // namespace
