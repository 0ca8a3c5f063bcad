/*
 * Pins the bytes of the frames sent to the device and the way they are cut into report payloads.
 * Builders write into a marker-filled TxBuffer and return a length; the table-driven test compares
 * that many bytes and the one after them. Further tests cover the frequency field, the large image
 * frame and the choice of band command. The last ones feed buffers through ForEachReportChunk,
 * whose callback receives each piece and can end the cut.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "device/frames.h"
#include "device/param_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Head(const TxBuffer& buf, std::size_t len) {
  return Bytes(buf.begin(), buf.begin() + static_cast<long>(len));
}

// A buffer full of a marker byte, so that a builder writing too little or too much shows.
TxBuffer Dirty() {
  TxBuffer buf;
  buf.fill(0xEE);
  return buf;
}

// The builder is a plain function pointer, so the lambdas in the table capture nothing and carry
// their arguments in their bodies.
struct FrameCase {
  const char* name;
  std::size_t (*build)(TxBuffer&);
  Bytes expected;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// The third byte is the whole frame's length, and multi-byte values go low byte first. Where a sum
// closes the frame, it adds up all bytes before it: for the level frame 0x55 + 0xAA + 0x0A + 0xA4
// + 0x02 + 0x83 + 0xFF = 0x331, sent as 31 03. The level itself is in tenths of a dB: -125 is
// 0xFF83, sent as 83 FF.
const FrameCase kFrameCases[] = {
    {"short read nav",
     [](TxBuffer& b) { return BuildShortFrame(b, CMD_READ_NAV); },
     {0x55, 0xAA, 0x06, 0x67, 0x00, 0xFF}},
    {"summed read gate",
     [](TxBuffer& b) { return BuildSummedShortFrame(b, CMD_READ_GATE); },
     {0x55, 0xAA, 0x06, 0x71, 0x76, 0x01}},
    {"summed read image",
     [](TxBuffer& b) { return BuildSummedShortFrame(b, CMD_READ_IMAGE); },
     {0x55, 0xAA, 0x06, 0x88, 0x8D, 0x01}},
    {"heartbeat",
     [](TxBuffer& b) { return BuildHeartbeatFrame(b); },
     {0x55, 0xAA, 0x08, 0x13, DEVICE_SIGNATURE[0], DEVICE_SIGNATURE[1], DEVICE_SIGNATURE[2], 0xFF}},
    {"level of channel 2 at -12.5 dB",
     [](TxBuffer& b) { return BuildCmdFrame(b, CMD_SET_LEVEL, 0, 2, static_cast<std::uint16_t>(-125)); },
     {0x55, 0xAA, 0x0A, 0xA4, 0x00, 0x02, 0x83, 0xFF, 0x31, 0x03}},
    {"navigation choice as two bytes",
     [](TxBuffer& b) { return BuildCmdFrameBytes(b, CMD_SET_NAV, 0, 0, 0x00, 0x02); },
     {0x55, 0xAA, 0x0A, 0x69, 0x00, 0x00, 0x00, 0x02, 0x74, 0x01}},
    {"gate thresholds as signed bytes",
     [](TxBuffer& b) {
       return BuildCmdFrameBytes(b, CMD_SET_GATE, 0, 0, static_cast<std::uint8_t>(-73),
                                 static_cast<std::uint8_t>(-75));
     },
     {0x55, 0xAA, 0x0A, 0x70, 0x00, 0x00, 0xB7, 0xB5, 0xE5, 0x02}},
    {"band in hertz",
     [](TxBuffer& b) {
       return BuildBandFrame(b, CMD_SET_BAND, 3, 1, FilterRecord{0, 250, 10, -30}, false);
     },
     {0x55, 0xAA, 0x10, 0x10, 0x03, 0x01, 0x00, 0x00, 0xFA, 0x00, 0x0A, 0x00, 0xE2, 0xFF, 0x08, 0x04}},
    {"band in codes: 1 kHz is code 204",
     [](TxBuffer& b) {
       return BuildBandFrame(b, CMD_SET_BAND_PAIR2, 1, 3, FilterRecord{0, 1000, 10, 0}, true);
     },
     {0x55, 0xAA, 0x10, 0xD2, 0x01, 0x03, 0x00, 0x00, 0xCC, 0x00, 0x0A, 0x00, 0x00, 0x00, 0xBB, 0x02}},
};

class FrameBytes : public ::testing::TestWithParam<FrameCase> {};

}  // namespace

TEST_P(FrameBytes, AreExactAndLeaveTheRestOfTheBuffer) {
  const FrameCase& c = GetParam();
  TxBuffer buf = Dirty();
  const std::size_t len = c.build(buf);
  // Fatal on a mismatch, because the checks below use len to slice and index the buffer.
  ASSERT_EQ(len, c.expected.size());
  EXPECT_EQ(Head(buf, len), c.expected);
  EXPECT_EQ(buf[len], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Builders, FrameBytes, ::testing::ValuesIn(kFrameCases), [](const auto& testInfo) {
  std::string name;
  for (const char* p = testInfo.param.name; *p; ++p) {
    // GoogleTest accepts only letters, digits and underscores in these names, so spaces, dots and
    // minus signs become underscores. The results must stay distinct across the table. The cast
    // matters because isalnum is undefined for a negative char.
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
});

TEST(BandFrame, CodeModeChangesOnlyTheFrequencyField) {
  const FilterRecord filter{FILTER_HIGH_SHELF, 1000, 71, -120};
  TxBuffer hz = Dirty();
  TxBuffer code = Dirty();
  BuildBandFrame(hz, CMD_SET_BAND, 5, 0, filter, false);
  BuildBandFrame(code, CMD_SET_BAND, 5, 0, filter, true);
  EXPECT_EQ(hz[8] | (hz[9] << 8), 1000);
  EXPECT_EQ(code[8] | (code[9] << 8), 204);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(hz[i], code[i]) << i;
  // Stops before bytes 14 and 15: they hold the sum, which changes along with the frequency bytes.
  for (std::size_t i = 10; i < 14; ++i) EXPECT_EQ(hz[i], code[i]) << i;
}

TEST(BandFrame, FrequencyBelowTheCodeBaseGoesOutAsTheLowestCode) {
  for (std::uint16_t hz : {19, 1, 0}) {
    TxBuffer buf = Dirty();
    BuildBandFrame(buf, CMD_SET_BAND, SLOT_LOW_PASS, 0, FilterRecord{FILTER_LOW_PASS, hz, 0, 0}, true);
    EXPECT_EQ(buf[8], 0x00) << hz << " Hz";
    EXPECT_EQ(buf[9], 0x00) << hz << " Hz";
  }
  TxBuffer twenty = Dirty();
  BuildBandFrame(twenty, CMD_SET_BAND, SLOT_LOW_PASS, 0, FilterRecord{FILTER_LOW_PASS, 20, 0, 0}, true);
  // 20 Hz is code 1, so code 0 is left for whatever lies below it.
  EXPECT_EQ(twenty[8], 0x01);
}

TEST(ImageFrame, CarriesLengthImageSumAndEnd) {
  ParamImage image{};
  LoadFactoryImage(image, 2);
  image.ch[4].level = -300;
  image.tail = {0xBEEF, 0x1234};
  TxBuffer buf = Dirty();
  ASSERT_EQ(BuildImageFrame(buf, image), IMAGE_FRAME_LEN);

  // Here the length field is two bytes and counts the image alone: 0x02C0 = 704, not the 711 of
  // the whole frame.
  EXPECT_EQ(Head(buf, 4), (Bytes{0x55, 0xAA, 0xC0, 0x02}));
  const ParamImageBytes encoded = EncodeParamImage(image);
  EXPECT_EQ(Bytes(buf.begin() + 4, buf.begin() + 708), Bytes(encoded.begin(), encoded.end()));
  // Covers the four header bytes as well as the image. 708 bytes can add up to more than 16 bits
  // hold; only the low 16 bits are sent.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 708; ++i) sum += buf[i];
  EXPECT_EQ(buf[708], sum & 0xFF);
  EXPECT_EQ(buf[709], (sum >> 8) & 0xFF);
  EXPECT_EQ(buf[710], 0x16);
  EXPECT_EQ(buf[711], 0xEE);
}

TEST(BandCommand, PairCommandOnlyWhileLinkedAndForRealChannels) {
  struct Case {
    int channel;
    std::uint8_t pair;
    std::uint8_t linked;
  };
  const Case cases[] = {
      {-1, 0, CMD_SET_BAND},      {0, 1, CMD_SET_BAND_PAIR1}, {1, 1, CMD_SET_BAND_PAIR1},
      {2, 2, CMD_SET_BAND_PAIR2}, {3, 2, CMD_SET_BAND_PAIR2}, {4, 3, CMD_SET_BAND_PAIR3},
      {5, 3, CMD_SET_BAND_PAIR3}, {6, 0, CMD_SET_BAND},       {255, 0, CMD_SET_BAND},
  };
  // Channels 0 to 5 form pairs 1 to 3. Anything outside gives pair 0 and the plain command, even
  // while linked.
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelPair(c.channel), c.pair) << c.channel;
    EXPECT_EQ(BandCommand(c.channel, true), c.linked) << c.channel;
    EXPECT_EQ(BandCommand(c.channel, false), CMD_SET_BAND) << c.channel;
  }
}

TEST(ReportChunks, CutFramesIntoPayloadsOfAtMost31Bytes) {
  struct Case {
    std::size_t len;
    std::vector<std::size_t> sizes;
  };
  // 711 bytes make 22 full payloads, 682 bytes, and a last one of 29.
  std::vector<std::size_t> image(22, 31);
  image.push_back(29);
  const Case cases[] = {
      {0, {}},       {1, {1}},       {CMD_FRAME_LEN, {10}},    {31, {31}},
      {32, {31, 1}}, {62, {31, 31}}, {IMAGE_FRAME_LEN, image},
  };
  TxBuffer data;
  // The step of 7 is odd, so values repeat only after 256 bytes and a skipped, repeated or swapped
  // full chunk changes the joined bytes.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 1);

  for (const Case& c : cases) {
    std::vector<std::size_t> sizes;
    Bytes joined;
    ForEachReportChunk(data.data(), c.len, [&](const std::uint8_t* chunk, std::size_t n) {
      sizes.push_back(n);
      joined.insert(joined.end(), chunk, chunk + n);
    });
    EXPECT_EQ(sizes, c.sizes) << c.len;
    EXPECT_EQ(joined, Head(data, c.len)) << c.len;
  }
}

namespace {

TEST(ReportChunks, AWriterThatFailsEndsTheCutAtItsFailedChunk) {
  TxBuffer data{};
  for (const std::size_t failAt : {std::size_t{0}, std::size_t{1}, std::size_t{22}}) {
    std::size_t calls = 0;
    ForEachReportChunk(data.data(), IMAGE_FRAME_LEN, [&](const std::uint8_t*, std::size_t) {
      // Compares the count before raising it, so the call with index failAt returns false and
      // calls ends at failAt + 1. The indices pick the first, the second and the last of the 23
      // chunks.
      return calls++ != failAt;
    });
    EXPECT_EQ(calls, failAt + 1) << "no chunk after the one that failed";
  }
}

}  // namespace
