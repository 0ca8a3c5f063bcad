// The scene file, the firmware file and the version reply text: the formats the console reads
// from disk and from the amplifier's loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/firmware_file.h"
#include "device/param_image.h"
#include "device/scene_file.h"
#include "device/version_text.h"
#include "device/wire.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

ParamImage Tuned() {
  ParamImage image{};
  LoadFactoryImage(image, 0);
  image.ch[1].level = -77;
  image.ch[4].filter[2].gain = -35;
  image.ch[5].delay = 123;
  image.masterLevel = -250;
  image.scene = 4;
  return image;
}

Bytes FileOf(const ParamImage& image) {
  const SceneFileBytes file = EncodeSceneFile(image);
  return Bytes(file.begin(), file.end());
}

// --- Scene file -------------------------------------------------------------------------------

TEST(SceneFile, RoundTripKeepsEveryByteOfTheImage) {
  const ParamImage image = Tuned();
  const Bytes file = FileOf(image);
  // 711 bytes are 5 of magic, 704 of image and 2 of sum. The sum covers the first 709 bytes, magic
  // included, and is stored low byte first.
  ASSERT_EQ(file.size(), 711u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 5), "KT730");
  EXPECT_EQ(GetLE16(&file[709]), Sum16(file.data(), 709));

  ParamImage back{};
  ASSERT_EQ(DecodeSceneFile(file.data(), file.size(), back), SceneFileCheck::Ok);
  EXPECT_EQ(EncodeParamImage(back), EncodeParamImage(image));
}

TEST(SceneFile, ImageBytesSitBehindTheMagic) {
  const ParamImage image = Tuned();
  const Bytes file = FileOf(image);
  const ParamImageBytes raw = EncodeParamImage(image);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), file.begin() + 5));
}

TEST(SceneFile, OutOfRangeValuesAreTakenAsTheyStandWhenTheSumIsRight) {
  ParamImage wild = Tuned();
  wild.ch[0].level = 3000;
  wild.scene = 77;
  // The encoder does not check ranges either and writes a sum that fits the wild values, so both
  // the magic and the sum pass.
  const Bytes file = FileOf(wild);
  ParamImage back{};
  ASSERT_EQ(DecodeSceneFile(file.data(), file.size(), back), SceneFileCheck::Ok);
  EXPECT_EQ(back.ch[0].level, 3000) << "sanitizing is the caller's";
  EXPECT_EQ(back.scene, 77);
}

TEST(SceneFile, RefusedFilesSayWhyAndLeaveTheImageAlone) {
  const Bytes good = FileOf(Tuned());
  struct Case {
    const char* name;
    Bytes bytes;
    SceneFileCheck expected;
  };
  Bytes wrongMagic = good;
  // This also upsets the sum, yet the answer is NotSceneFile and not Damaged: a wrong magic takes
  // precedence.
  wrongMagic[2] = '8';
  Bytes wrongSum = good;
  // Byte 400 lies in the image; the sum stays as it was and no longer fits. Byte 710 below is the
  // sum's high byte.
  wrongSum[400] ^= 0x01;
  Bytes sumByte = good;
  sumByte[710] ^= 0x80;
  // A file too short for the magic is compared as far as it goes: the first three magic bytes
  // count as a scene file cut short, while 'P', 'K', 3 differs at once and is no scene file.
  const std::vector<Case> cases = {
      {"empty", {}, SceneFileCheck::Empty},
      {"wrong magic", wrongMagic, SceneFileCheck::NotSceneFile},
      {"other file, short", {'P', 'K', 3}, SceneFileCheck::NotSceneFile},
      {"wrong sum in the image", wrongSum, SceneFileCheck::Damaged},
      {"wrong sum byte", sumByte, SceneFileCheck::Damaged},
      {"magic only", Bytes(good.begin(), good.begin() + 5), SceneFileCheck::Damaged},
      {"first magic bytes only", Bytes(good.begin(), good.begin() + 3), SceneFileCheck::Damaged},
      {"one byte short", Bytes(good.begin(), good.end() - 1), SceneFileCheck::Damaged},
  };
  for (const Case& c : cases) {
    ParamImage out = Tuned();
    // out otherwise equals the image the good file was made from, so this level is what would
    // reveal a write by a refused decode.
    out.ch[3].level = -11;
    const ParamImageBytes before = EncodeParamImage(out);
    EXPECT_EQ(DecodeSceneFile(c.bytes.data(), c.bytes.size(), out), c.expected) << c.name;
    EXPECT_EQ(EncodeParamImage(out), before) << c.name;
  }
}

// Only the count says how much of a file was read: a whole file's bytes may lie behind a shorter
// count (a buffer read into twice), and the file must still be taken as cut short.
TEST(SceneFile, ACountShortOfTheWholeFileIsDamagedWhateverFollowsIt) {
  const Bytes good = FileOf(Tuned());
  // Starts at 1, since a count of 0 is Empty. The buffer holds the complete, valid file
  // throughout, and out starts from factory values, so an image taken from past the count would
  // show.
  for (std::size_t n = 1; n < good.size(); ++n) {
    ParamImage out{};
    LoadFactoryImage(out, 0);
    const ParamImageBytes before = EncodeParamImage(out);
    ASSERT_EQ(DecodeSceneFile(good.data(), n, out), SceneFileCheck::Damaged) << n << " bytes";
    ASSERT_EQ(EncodeParamImage(out), before) << n << " bytes";
  }
}

TEST(SceneFile, BytesAfterTheSumDoNotCount) {
  Bytes longer = FileOf(Tuned());
  // The file has 712 bytes now; the sum is still found at 709 and the extra byte is left out of
  // it.
  longer.push_back(0x42);
  ParamImage out{};
  EXPECT_EQ(DecodeSceneFile(longer.data(), longer.size(), out), SceneFileCheck::Ok);
}

// --- Firmware file ----------------------------------------------------------------------------

Bytes Firmware(std::size_t payload) {
  Bytes file(FW_HEADER_SIZE + payload);
  // Gives 1, 8, 15 and so on, wrapping at 256. Neighbouring bytes differ, so a header or payload
  // cut one byte off would not compare equal.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return file;
}

TEST(FirmwareFile, SplitsHeaderAndPayloadIntoBlocks) {
  struct Case {
    std::size_t payload;
    std::size_t blocks;
    std::size_t lastBlock;
  };
  // Blocks hold 1024 bytes. 2048 fills two exactly with no empty third, 2049 needs a third with 1
  // byte, and the largest payload, 119991, takes 117 full blocks and one of 183.
  const Case cases[] = {{1, 1, 1}, {100, 1, 100}, {1024, 1, 1024}, {2048, 2, 1024}, {2049, 3, 1},
                        {FW_FILE_MAX_SIZE - FW_HEADER_SIZE, 118, 119991 - 117 * 1024}};
  for (const Case& c : cases) {
    const Bytes file = Firmware(c.payload);
    FirmwareFile fw;
    ASSERT_EQ(ParseFirmwareFile(file.data(), file.size(), fw), FirmwareFileCheck::Ok) << c.payload;
    EXPECT_TRUE(std::equal(fw.header.begin(), fw.header.end(), file.begin())) << c.payload;
    EXPECT_EQ(fw.payload, Bytes(file.begin() + FW_HEADER_SIZE, file.end())) << c.payload;
    EXPECT_EQ(FirmwareBlockCount(fw.payload.size()), c.blocks) << c.payload;
    if (c.blocks > 0) {
      EXPECT_EQ(FirmwareBlockSize(fw.payload.size(), c.blocks - 1), c.lastBlock) << c.payload;
      EXPECT_EQ(FirmwareBlockSize(fw.payload.size(), 0), std::min<std::size_t>(c.payload, 1024)) << c.payload;
    }
    EXPECT_EQ(FirmwareBlockSize(fw.payload.size(), c.blocks), 0u) << c.payload;
  }
}

TEST(FirmwareFile, RefusesFilesWithNothingToWriteOrThatTheBuffersCannotHold) {
  struct Case {
    std::size_t size;
    FirmwareFileCheck expected;
  };
  const Case cases[] = {{0, FirmwareFileCheck::TooShort},
                        {8, FirmwareFileCheck::TooShort},
                        {FW_HEADER_SIZE, FirmwareFileCheck::NoPayload},
                        {FW_FILE_MAX_SIZE + 1, FirmwareFileCheck::TooLong},
                        {FW_FILE_MAX_SIZE * 3, FirmwareFileCheck::TooLong}};
  for (const Case& c : cases) {
    const Bytes file(c.size, 0x11);
    FirmwareFile fw;
    fw.header.fill(0x99);
    fw.payload = {1, 2, 3};
    EXPECT_EQ(ParseFirmwareFile(file.data(), file.size(), fw), c.expected) << c.size;
    EXPECT_EQ(fw.header[0], 0x99) << c.size;
    EXPECT_EQ(fw.payload, (Bytes{1, 2, 3})) << c.size;
  }
}

TEST(FirmwareFile, ProductCodeMustBeInBothNamesOrInNeither) {
  struct Case {
    const char* file;
    const char* version;
    bool matches;
  };
  // The code need not stand at the same place in both: it opens the file name but follows the date
  // in the version. In the lower-case row the file name counts as lacking it, and since the
  // version has it, the pair is refused.
  const Case cases[] = {
      {"QX902_v2.bin", "2018-01-15  QX902A1.0", true},
      {"fw_v2.bin", "KSV52B-TQ2562-V1.0-18-01-01", true},
      {"fw_v2.bin", "2018-01-15  QX902A1.0", false},
      {"QX902_v2.bin", "KSV52B-TQ2562-V1.0-18-01-01", false},
      {"qx902_v2.bin", "2018-01-15  QX902A1.0", false},  // the code is matched as written
  };
  for (const Case& c : cases) EXPECT_EQ(FirmwareMatchesVersion(c.file, c.version), c.matches) << c.file;
}

// --- Version reply text -----------------------------------------------------------------------

// 55 AA L form, the body, and the sum: L counts everything.
Bytes Reply(std::uint8_t form, const Bytes& body) {
  // Room for the whole reply first: GCC 12 at -O3 misreads an insert that grows a four-byte
  // vector as a read past its end (-Warray-bounds).
  Bytes r;
  r.reserve(body.size() + 6);
  // Six bytes come on top of the body: four in front and the two of the sum. The length is one
  // byte, so a body may have 249 at most.
  r.assign({0x55, 0xAA, static_cast<std::uint8_t>(body.size() + 6), form});
  r.insert(r.end(), body.begin(), body.end());
  const std::uint16_t sum = Sum16(r.data(), r.size());
  r.push_back(static_cast<std::uint8_t>(sum & 0xFF));
  r.push_back(static_cast<std::uint8_t>(sum >> 8));
  return r;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The amplifier's two 'V' texts: 23 characters (fixed layout) and 28 (reassembled).
Bytes FixedV() {
  // 19 characters, then the version bytes at 19 to 22. The formatted text drops the X at 6 and the
  // five behind the model; 10 becomes 1.0 and 18, 1, 1 becomes 18-01-01.
  Bytes t = Text("KSV52BX-TQ2562XXXXX");
  const Bytes version = {10, 18, 1, 1};
  t.insert(t.end(), version.begin(), version.end());
  return Reply(VERSION_FORM_V, t);
}

Bytes LongV() {
  // Here the X stands behind the first separator, and the version bytes follow the separator at
  // position 17. The six X at the end do not reach the formatted text.
  Bytes t = Text("KSV52B-XTQ2562XXX-");
  const Bytes version = {10, 18, 1, 1};
  t.insert(t.end(), version.begin(), version.end());
  const Bytes pad = Text("XXXXXX");
  t.insert(t.end(), pad.begin(), pad.end());
  return Reply(VERSION_FORM_V, t);
}

Bytes UForm() {
  // Four date bytes, a six-character name and a version byte: 20 and 18 form the year, and 12 is
  // written as 1.2.
  Bytes t = {20, 18, 1, 15};
  const Bytes name = Text("QX902A");
  t.insert(t.end(), name.begin(), name.end());
  t.push_back(12);
  return Reply(VERSION_FORM_U, t);
}

TEST(VersionText, FormatsEachForm) {
  struct Case {
    const char* name;
    Bytes reply;
    VersionForm form;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"fixed V", FixedV(), VersionForm::V, "KSV52B-TQ2562-V1.0-18-01-01"},
      {"long V", LongV(), VersionForm::V, "KSV52B-TQ2562-V1.0-18-01-01"},
      {"U", UForm(), VersionForm::U, "2018-01-15  QX902A1.2"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.reply.size(), c.name[0] == 'U' ? 17u : (c.name[0] == 'f' ? 29u : 34u)) << c.name;
    const auto text = FormatVersionReply(c.reply.data(), c.reply.size());
    ASSERT_TRUE(text.has_value()) << c.name;
    EXPECT_EQ(text->form, c.form) << c.name;
    EXPECT_EQ(text->text, c.text) << c.name;
  }
}

TEST(VersionText, FindsTheReplyBehindStrayBytesWithinTheFirstTen) {
  Bytes log = {0x01, 0x02, 0x03};
  const Bytes reply = FixedV();
  log.insert(log.end(), reply.begin(), reply.end());
  const auto text = FormatVersionReply(log.data(), log.size());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->text, "KSV52B-TQ2562-V1.0-18-01-01");

  // The reply now starts at index 10, just past the ten positions that are searched; above it
  // started at 3.
  Bytes far(10, 0x00);
  far.insert(far.end(), reply.begin(), reply.end());
  EXPECT_FALSE(FormatVersionReply(far.data(), far.size()).has_value());
}

TEST(VersionText, DigitCharactersOfLargeBytesAreBlank) {
  Bytes t = {200, 18, 1, 15};
  const Bytes name = Text("QX902A");
  t.insert(t.end(), name.begin(), name.end());
  t.push_back(171);
  const Bytes r = Reply(VERSION_FORM_U, t);
  const auto text = FormatVersionReply(r.data(), r.size());
  ASSERT_TRUE(text.has_value());
  // A byte is written as its tens and its ones: 200 gives 20 and 0, 171 gives 17 and 1. No single
  // digit exists for 20 or 17, so a blank stands there.
  EXPECT_EQ(text->text, " 018-01-15  QX902A .1");
}

TEST(VersionText, RefusesRepliesItCannotReadWhole) {
  Bytes wrongSum = FixedV();
  wrongSum[10] ^= 0x04;
  const Bytes fixed = FixedV();
  struct Case {
    const char* name;
    Bytes log;
  };
  // The rows made with Reply alone carry a right sum, so it is their form or their layout that is
  // refused. The row with the late separator has only two bytes after position 17 where the
  // version needs four.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"head only", {0x55, 0xAA, 0x1D}},
      {"wrong sum", wrongSum},
      {"cut before its sum", Bytes(fixed.begin(), fixed.end() - 1)},
      {"other command", Reply(0x57, Text("KSV52B-XTQ2562XXX-abcd"))},
      {"V without a separator after 17", Reply(VERSION_FORM_V, Text("KSV52B-XTQ2562XXXXXXXXXXXX"))},
      {"V with the separator too late for the version", Reply(VERSION_FORM_V, Text("KSV52B-XTQ2562XXX-ab"))},
      {"V shorter than its form byte", Reply(VERSION_FORM_V, {})},
      {"U without its version byte", Reply(VERSION_FORM_U, {20, 18, 1, 15, 'Q', 'X'})},
      {"length byte beyond the log", {0x55, 0xAA, 0xFF, 0x56, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(FormatVersionReply(c.log.data(), c.log.size()).has_value()) << c.name;
  }
}

TEST(VersionText, HexDigitCharacters) {
  // Values outside 0 to 15 give a blank, which is where the blanks for large version bytes come
  // from.
  const std::pair<int, char> cases[] = {{0, '0'}, {9, '9'}, {10, 'A'}, {15, 'F'}, {16, ' '}, {-1, ' '}};
  for (const auto& [value, c] : cases) EXPECT_EQ(HexDigitChar(value), c) << value;
}

}  // namespace
