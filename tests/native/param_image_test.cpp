/*
 * Checks how a parameter image is laid out on the wire, repaired on load and copied for upload.
 * Each fixture test starts from a freshly loaded factory image, changes a few fields and calls the
 * code under test on it. Sanitize works in place on that image and also updates the unit modes and
 * the mixer on-flags held next to it, so tests read results from all three. The upload copy goes
 * to a separate image and leaves the source as it was.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "device/param_image.h"

namespace {

// A factory image and the sanitizer state the console keeps beside it.
class ParamImageTest : public ::testing::Test {
 protected:
  ParamImageTest() { LoadFactoryImage(image, 0); }

  std::uint16_t Sanitize() { return SanitizeImage(image, modes, mixOn); }

  // The first count bands get freq; the rest get 361, which is evidence of neither unit.
  void FillBands(int channel, std::uint16_t freq, int count = EQ_BAND_COUNT) {
    for (int b = 0; b < EQ_BAND_COUNT; ++b) image.ch[channel].filter[b].freq = b < count ? freq : 361;
  }

  ParamImage image{};
  ImageUnitModes modes;
  MixOnRows mixOn{};
};

using Mix = std::array<std::int16_t, MIX_INPUT_COUNT>;

}  // namespace

TEST_F(ParamImageTest, WireLayoutIsLittleEndianInFieldOrder) {
  image.ch[2].filter[SLOT_HIGH_PASS].freq = 0x1234;
  // -125 is 0xFF83 as a 16-bit word, so 0x83 must come first and 0xFF second.
  image.ch[5].level = -125;
  image.masterOn = 1;
  const ParamImageBytes bytes = EncodeParamImage(image);
  EXPECT_EQ(bytes[0], 0x06);
  EXPECT_EQ(bytes[1], 0x07);
  // Ten bytes precede the channel records of 114 bytes each. For channel 2 that gives 10 + 228,
  // and with the offsets 82 + 2 inside the record the word lies at byte 322.
  const std::size_t hpFreq = 10 + 2 * 114 + 82 + 2;
  EXPECT_EQ(bytes[hpFreq], 0x34);
  EXPECT_EQ(bytes[hpFreq + 1], 0x12);
  const std::size_t level5 = 10 + 5 * 114 + 108;
  EXPECT_EQ(bytes[level5], 0x83);
  EXPECT_EQ(bytes[level5 + 1], 0xFF);
  EXPECT_EQ(bytes[698], 1);

  const ParamImage back = DecodeParamImage(bytes.data());
  EXPECT_EQ(std::memcmp(&back, &image, sizeof image), 0);
}

TEST_F(ParamImageTest, FactoryImageIsInRangeAndSanitizesUnchanged) {
  EXPECT_EQ(image.tag, PARAM_IMAGE_TAG);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    for (int b = 0; b < EQ_BAND_COUNT; ++b) {
      EXPECT_EQ(image.ch[c].filter[b].freq, BAND_DEFAULT_HZ[b]);
      EXPECT_EQ(image.ch[c].filter[b].q, 10);
    }
    EXPECT_EQ(image.ch[c].filter[SLOT_HIGH_PASS].kind, FILTER_HIGH_PASS);
    EXPECT_EQ(image.ch[c].filter[SLOT_LOW_PASS].freq, 20000);
    EXPECT_EQ(image.ch[c].outputOn, 1);
  }
  EXPECT_EQ(image.ch[0].mix, (Mix{0, 0, -6, -6}));
  EXPECT_EQ(image.ch[4].mix, (Mix{0, -100, 0, -100}));
  EXPECT_EQ(image.ch[5].mix, (Mix{-100, 0, -100, 0}));

  const ParamImage before = image;
  EXPECT_EQ(Sanitize(), 0);
  EXPECT_EQ(std::memcmp(&before, &image, sizeof image), 0);
  // The flags follow words 0 and 1 of a sub channel's row: 0 counts as on and -100 as off.
  EXPECT_EQ(mixOn[4][0], 1);
  EXPECT_EQ(mixOn[4][1], 0);
  EXPECT_EQ(mixOn[5][0], 0);
  EXPECT_EQ(mixOn[5][1], 1);
}

TEST_F(ParamImageTest, OutOfRangeFieldsFallBackToTheirDefaults) {
  ChannelRecord& ch = image.ch[1];
  ch.filter[3].freq = 19;                    // below a band's range: the band's centre, not 20
  ch.filter[SLOT_LOW_PASS].freq = 19;        // the low-pass accepts 19
  ch.filter[SLOT_HIGH_PASS].freq = 40000;    // negative as a signed word
  ch.filter[SLOT_HIGH_PASS].gain = 30;       // crossovers carry no gain
  ch.filter[SLOT_HIGH_PASS].kind = 0;
  ch.filter[SLOT_LOW_PASS].q = 10;           // type code above 9
  ch.filter[2].gain = -241;
  ch.filter[2].q = 201;
  ch.filter[2].kind = 6;
  ch.delay = 222;
  ch.level = 1;
  ch.phase = 2;
  ch.outputOn = 2;
  ch.eqBypass = 7;
  image.scene = 6;
  image.masterLevel = -601;
  image.masterOn = 3;

  EXPECT_EQ(Sanitize(), 0);
  EXPECT_EQ(ch.filter[3].freq, 250);
  EXPECT_EQ(ch.filter[SLOT_LOW_PASS].freq, 19);
  // 40000 read as a signed word is -25536, below the range, so the high-pass falls back to 20 and
  // not to an upper limit.
  EXPECT_EQ(ch.filter[SLOT_HIGH_PASS].freq, 20);
  EXPECT_EQ(ch.filter[SLOT_HIGH_PASS].gain, 0);
  EXPECT_EQ(ch.filter[SLOT_HIGH_PASS].kind, FILTER_HIGH_PASS);
  EXPECT_EQ(ch.filter[SLOT_LOW_PASS].q, 0);
  EXPECT_EQ(ch.filter[2].gain, 0);
  EXPECT_EQ(ch.filter[2].q, 10);
  EXPECT_EQ(ch.filter[2].kind, 0);
  EXPECT_EQ(ch.delay, 221);
  EXPECT_EQ(ch.level, 0);
  EXPECT_EQ(ch.phase, 0);
  EXPECT_EQ(ch.outputOn, 1);
  EXPECT_EQ(ch.eqBypass, 0);
  EXPECT_EQ(image.masterLevel, 0);
  EXPECT_EQ(image.masterOn, 1);
}

TEST_F(ParamImageTest, MixerRowsAreNormalised) {
  struct Case {
    int channel;
    Mix in, out;
    std::uint8_t on0, on1;  // only checked for the sub channels
  };
  const Case cases[] = {
      {0, {0, 0, -6, 100}, {100, 0, 0, 0}, 0, 0},       // the last special word is the marker
      {0, {0, 0, 100, -6}, {0, 0, -6, -6}, 0, 0},       // the last special word is -6
      {3, {0, 0, 100, 0}, {0, 0, 0, 100}, 0, 0},        // channel 3 keeps its marker in word 3
      {4, {7, 3, 0, 0}, {-6, -6, -6, -6}, 1, 1},        // out-of-range words first become -6
      {4, {-100, 5, 0, 0}, {-100, 0, -100, 0}, 0, 1},
      {5, {0, 0, 0, 0}, {0, -100, 0, -100}, 1, 0},
      {4, {0, 0, 0, 100}, {-6, -6, -6, -6}, 1, 1},      // marker mode, then the sub rule on 100
  };
  for (const Case& c : cases) {
    // Reloading keeps one case's rows out of the next. mixOn is not reset, so Sanitize has to
    // rewrite it: channel 4's first flag goes 1, 0, 1 over its three cases.
    LoadFactoryImage(image, 0);
    image.ch[c.channel].mix = c.in;
    Sanitize();
    // In the sub channel rows words 2 and 3 repeat words 0 and 1. For {-100, 5, 0, 0} the 5 first
    // becomes -6; as it is the only input that is on, it ends as 0, giving {-100, 0, -100, 0}.
    EXPECT_EQ(image.ch[c.channel].mix, c.out) << "channel " << c.channel;
    if (c.channel >= 4) {
      EXPECT_EQ(mixOn[c.channel][0], c.on0) << "channel " << c.channel;
      EXPECT_EQ(mixOn[c.channel][1], c.on1) << "channel " << c.channel;
    }
  }
}

TEST_F(ParamImageTest, CodeImagesAreConvertedToHertz) {
  // Channels 4 and 5 keep their factory hertz bands, and the image still counts as codes: Sanitize
  // judges the unit by the front channels, while DetectFreqCodeMode below looks at the sub
  // channels too.
  for (int c = 0; c < 4; ++c) FillBands(c, 204, 9);  // nine codes per front channel
  image.ch[0].filter[9].freq = 360;
  image.ch[0].filter[SLOT_HIGH_PASS].freq = 1;
  Sanitize();
  EXPECT_EQ(modes.imageCodeMode, 1);
  EXPECT_EQ(modes.imageHzMode, 0);
  EXPECT_EQ(image.ch[0].filter[0].freq, 1000);
  // Code 360 reads back as 20172 Hz, while the upload test sends 20000 Hz as 360, so the two
  // conversions are not exact inverses.
  EXPECT_EQ(image.ch[0].filter[9].freq, 20172);
  EXPECT_EQ(image.ch[0].filter[SLOT_HIGH_PASS].freq, 20);
}

TEST_F(ParamImageTest, OneHertzBandInTheFrontChannelsSwitchesConversionOff) {
  for (int c = 0; c < 4; ++c) FillBands(c, 204, 9);
  // 362 is the first value above the neutral 361, and this one band outweighs the 36 codes in the
  // front channels.
  image.ch[3].filter[9].freq = 362;
  Sanitize();
  EXPECT_EQ(modes.imageCodeMode, 0);
  EXPECT_EQ(modes.imageHzMode, 1);
  EXPECT_EQ(image.ch[0].filter[0].freq, 204);
}

TEST_F(ParamImageTest, ImagesWithoutEvidenceKeepTheLastUnit) {
  modes.imageCodeMode = 1;
  for (int c = 0; c < CHANNEL_COUNT; ++c) FillBands(c, 361);  // neither code nor hertz
  Sanitize();
  EXPECT_EQ(modes.imageCodeMode, 1);
  EXPECT_EQ(modes.imageHzMode, 0);
}

TEST_F(ParamImageTest, DetectionOfTheAmplifiersUnit) {
  EXPECT_EQ(DetectFreqCodeMode(image, 1), 0) << "factory bands are hertz";
  FillBands(5, 100, 9);
  for (int c = 0; c < 5; ++c) FillBands(c, 361);
  EXPECT_EQ(DetectFreqCodeMode(image, 0), 1) << "any channel, even a sub channel, counts";
  FillBands(2, 361, 8);
  EXPECT_EQ(DetectFreqCodeMode(image, 1), 1) << "361 is no evidence";
  image.ch[2].filter[SLOT_LOW_PASS].freq = 20000;
  EXPECT_EQ(DetectFreqCodeMode(image, 1), 1) << "crossover slots are not looked at";
  // Channel 5 still holds nine codes of 100; a single hertz band outweighs them.
  image.ch[4].filter[0].freq = 21000;
  EXPECT_EQ(DetectFreqCodeMode(image, 1), 0);
}

TEST_F(ParamImageTest, UploadCopyCarriesCodesWithoutTouchingTheSource) {
  image.ch[0].filter[5].freq = 1000;
  image.ch[0].filter[SLOT_LOW_PASS].q = 12;
  image.ch[4].mix = {0, 0, 0, 100};  // the marker survives the range check only in word 3
  const ParamImage source = image;
  ParamImage out{};
  PrepareUploadImage(image, out, /*freqCodeMode=*/true, mixOn);

  EXPECT_EQ(std::memcmp(&source, &image, sizeof image), 0);
  EXPECT_EQ(out.ch[0].filter[5].freq, 204);
  EXPECT_EQ(out.ch[0].filter[SLOT_HIGH_PASS].freq, 1);
  EXPECT_EQ(out.ch[0].filter[SLOT_LOW_PASS].freq, 360);
  EXPECT_EQ(out.ch[0].filter[SLOT_LOW_PASS].q, 1) << "the upload's type default is 1";
  // Sanitize turns the same row into four times -6; here the marker moves from word 3 to word 0
  // instead.
  EXPECT_EQ(out.ch[4].mix, (Mix{100, 0, 0, 0})) << "a sub channel keeps its marker";

  PrepareUploadImage(image, out, /*freqCodeMode=*/false, mixOn);
  EXPECT_EQ(out.ch[0].filter[5].freq, 1000);
  EXPECT_EQ(out.ch[0].filter[SLOT_LOW_PASS].freq, 20000);
}

TEST(ClampOrDefault, InclusiveBounds) {
  // The default 1 lies outside 5 to 9, so a fallback cannot be mistaken for a bound.
  EXPECT_EQ(ClampOrDefault(5, 5, 9, 1), 5);
  EXPECT_EQ(ClampOrDefault(9, 5, 9, 1), 9);
  EXPECT_EQ(ClampOrDefault(4, 5, 9, 1), 1);
  EXPECT_EQ(ClampOrDefault(10, 5, 9, 1), 1);
}
