/*
 * Feeds byte streams into the reply parser and compares the effects it reports with the expected
 * list. The recording sink turns reply callbacks into lines of text, and a probe reply often
 * follows the bytes under test as a marker: if it shows up, the parser was ready for a new frame
 * again. The parser keeps a partly collected frame and the processor status history from one Feed
 * call to the next, so tests that compare several streams build a new parser for each. Received
 * bytes also go into a log, which has its own tests.
 */
#include "device/reply_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "device/frames.h"
#include "device/param_image.h"
#include "device/rx_log.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Events = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes every effect as a line of text, so that a failing case shows what arrived.
class RecordingSink : public ReplySink {
 public:
  Events events;
  std::vector<Bytes> images;

  void OnProbeReply() override { events.push_back("probe"); }
  void OnHeartbeatReply(DspChange change) override {
    events.push_back(change == DspChange::Off  ? "heartbeat off"
                     : change == DspChange::On ? "heartbeat on"
                                               : "heartbeat");
  }
  void OnShortLevelReply(std::int16_t level) override { events.push_back("level " + std::to_string(level)); }
  void OnLevelReply(std::int16_t level, std::int16_t level2) override {
    events.push_back("level " + std::to_string(level) + " " + std::to_string(level2));
  }
  void OnGateReply(std::int8_t exitDb, std::int8_t entryDb) override {
    events.push_back("gate " + std::to_string(exitDb) + " " + std::to_string(entryDb));
  }
  void OnMixerReply(const MixerFlags& f) override {
    events.push_back("mixer " + std::to_string(f.ch4[0]) + std::to_string(f.ch4[1]) +
                     std::to_string(f.ch5[0]) + std::to_string(f.ch5[1]));
  }
  void OnNavReply(const NavSettings& settings) override {
    std::string line = "nav";
    for (std::uint16_t w : settings) line += " " + std::to_string(w);
    events.push_back(line);
  }
  void OnVersionReply(const VersionReplyInfo& info) override {
    events.push_back(std::string("version slope ") +
                     (info.threeSlope ? std::to_string(*info.threeSlope) : "unchanged") +
                     (info.prefixMatches ? " ours" : " foreign"));
  }
  void OnImageDump(const std::uint8_t* image) override {
    events.push_back("image");
    images.emplace_back(image, image + PARAM_IMAGE_SIZE);
  }
};

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Lo16(int v) {
  // Low byte first; masking also works for negative values, so -30 becomes E2 FF.
  return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)};
}

// The amplifier's replies, written out here independently of the parser.
Bytes WithSum(Bytes b) {
  // The sum covers the two header bytes as well and is appended as 16 bits, low byte first.
  // Gate(-73, -75) adds 55 AA 08 71 B7 B5 to 0x2E4, so E4 02 follows and the frame reaches the 8
  // bytes its third byte states.
  int sum = 0;
  for (std::uint8_t x : b) sum += x;
  return Cat({b, Lo16(sum)});
}
Bytes Probe() { return {0x55, 0xAA, 0x06, 0x12, 0x00, 0xFF}; }
// Shares command byte 0x6A with Level below; the length byte, 6 or 8, tells the two apart. Neither
// carries a sum.
Bytes ShortLevel(int level) { return Cat({{0x55, 0xAA, 0x06, 0x6A}, Lo16(level)}); }
Bytes Heartbeat(std::uint8_t status, std::uint8_t sig0 = DEVICE_SIGNATURE[0]) {
  return {0x55, 0xAA, 0x08, 0x13, sig0, DEVICE_SIGNATURE[1], DEVICE_SIGNATURE[2], status};
}
Bytes Gate(int exitDb, int entryDb) {
  return WithSum(
      {0x55, 0xAA, 0x08, 0x71, static_cast<std::uint8_t>(exitDb), static_cast<std::uint8_t>(entryDb)});
}
Bytes Level(int a, int b) { return Cat({{0x55, 0xAA, 0x08, 0x6A}, Lo16(a), Lo16(b)}); }
Bytes Mixer(int a, int b, int c, int d) {
  return {0x55,
          0xAA,
          0x08,
          0x68,
          static_cast<std::uint8_t>(a),
          static_cast<std::uint8_t>(b),
          static_cast<std::uint8_t>(c),
          static_cast<std::uint8_t>(d)};
}
// Fifteen bytes plus the sum make 17, the 0x11 in the length byte. The ten bytes from 1 to 250
// come back as the settings; the 0x33 after them is covered by the sum but not reported.
Bytes Nav() { return WithSum({0x55, 0xAA, 0x11, 0x67, 1, 2, 0, 0, 9, 0, 0, 0, 0, 250, 0x33}); }
// The model code starts at byte 12, behind four head bytes, four prefix bytes and "-01-"; X fills
// the rest up to len. A len below 12 plus the model's length would leave the frame longer than its
// length byte says. No sum is written, and the parser is expected to accept the reply without one.
Bytes Version(std::size_t len, const char* prefix, const char* model) {
  Bytes b = {0x55, 0xAA, static_cast<std::uint8_t>(len), 0x56};
  b.insert(b.end(), prefix, prefix + 4);
  for (const char* p = "-01-"; *p; ++p) b.push_back(static_cast<std::uint8_t>(*p));
  for (const char* p = model; *p; ++p) b.push_back(static_cast<std::uint8_t>(*p));
  while (b.size() < len) b.push_back('X');
  return b;
}
const char kPrefix[] = {MODEL_PREFIX[0], MODEL_PREFIX[1], MODEL_PREFIX[2], MODEL_PREFIX[3], 0};

ParamImage SomeImage() {
  ParamImage image{};
  LoadFactoryImage(image, 3);
  image.ch[1].filter[4].gain = -55;
  image.ch[5].delay = 200;
  image.tail = {0x1616, 0x55AA};  // bytes that look like frame markers inside the image
  return image;
}
Bytes Dump(const ParamImage& image) {
  // Dumps are built with BuildImageFrame and not by hand, so these tests check that the parser
  // agrees with that builder. Only the filled part of the buffer is returned.
  TxBuffer buf{};
  const std::size_t len = BuildImageFrame(buf, image);
  return Bytes(buf.begin(), buf.begin() + static_cast<long>(len));
}
Bytes Encoded(const ParamImage& image) {
  const ParamImageBytes b = EncodeParamImage(image);
  return Bytes(b.begin(), b.end());
}

class ReplyParserTest : public ::testing::Test {
 protected:
  // One input report's payload.
  void Feed(const Bytes& b) { parser.Feed(b.data(), b.size(), sink); }
  // The bytes cut into reports of reportSize bytes.
  void FeedReports(const Bytes& b, std::size_t reportSize) {
    for (std::size_t at = 0; at < b.size(); at += reportSize) {
      parser.Feed(b.data() + at, std::min(reportSize, b.size() - at), sink);
    }
  }
  Bytes LoggedBytes() const {
    Bytes out;
    // Reads from index 0 to the current length, which gives the whole stream only as long as the
    // log has not wrapped; the length then starts again at 0.
    for (int i = 0; i < log.Length(); ++i) out.push_back(log.At(static_cast<std::size_t>(i)));
    return out;
  }

  RxLog log;
  // Built from log, which has to be declared first, since members are initialised in the order of
  // declaration.
  ReplyParser parser{log};
  RecordingSink sink;
};

struct StreamCase {
  const char* name;
  Bytes stream;
  Events events;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class ReplyKinds : public ReplyParserTest, public ::testing::WithParamInterface<StreamCase> {};

// Each reply kind followed by a probe reply: the probe shows whether the reply was consumed.
const StreamCase kReplyCases[] = {
    {"probe", Probe(), {"probe"}},
    {"short level", Cat({ShortLevel(-30), Probe()}), {"level -30", "probe"}},
    {"heartbeat from a fresh register turns the processor on",
     Cat({Heartbeat(0), Probe()}),
     {"heartbeat on", "probe"}},
    {"heartbeat with a foreign signature is consumed without effect",
     Cat({Heartbeat(0, static_cast<std::uint8_t>(DEVICE_SIGNATURE[0] ^ 1)), Probe()}),
     {"probe"}},
    {"gate", Cat({Gate(-73, -75), Probe()}), {"gate -73 -75", "probe"}},
    {"gate with a wrong sum is consumed without effect",
     [] {
       Bytes g = Gate(-20, -30);
       g[6] ^= 0x01;
       return Cat({g, Probe()});
     }(),
     {"probe"}},
    {"level", Cat({Level(-20, -600), Probe()}), {"level -20 -600", "probe"}},
    {"mixer at -80 is on, at -81 off", Cat({Mixer(-80, -81, 0, -100), Probe()}), {"mixer 1010", "probe"}},
    {"navigation", Cat({Nav(), Probe()}), {"nav 1 2 0 0 9 0 0 0 0 250", "probe"}},
    {"navigation with a wrong sum is consumed without effect",
     [] {
       Bytes n = Nav();
       // Byte 14 is the 0x33 behind the settings: a change there alters no setting, but the sum no
       // longer fits.
       n[14] ^= 0x40;
       return Cat({n, Probe()});
     }(),
     {"probe"}},
    {"long version of a two-slope model",
     Cat({Version(34, kPrefix, "TQ2561"), Probe()}),
     {"version slope 0 ours", "probe"}},
    {"short version with a five-letter model code",
     Cat({Version(29, kPrefix, "TQ2589"), Probe()}),
     {"version slope 1 ours", "probe"}},
    {"version of a foreign prefix still sets the slopes",
     Cat({Version(34, "ABCD", "TQ3796"), Probe()}),
     {"version slope 1 foreign", "probe"}},
    {"version of an unknown model",
     Cat({Version(29, kPrefix, "TQ2560"), Probe()}),
     {"version slope unchanged ours", "probe"}},
    {"version whose length byte is not its count is not consumed",
     [] {
       Bytes v = Version(29, kPrefix, "TQ2562");
       // The frame states 30 bytes but has 29. The probe's first byte brings the count to 30, and
       // even then nothing is reported; the frame stays open and swallows the probe.
       v[2] = 30;
       return Cat({v, Probe()});
     }(),
     {}},
    {"six bytes of an unknown command are not consumed",
     Cat({{0x55, 0xAA, 0x06, 0x88, 0x00, 0xFF}, Probe()}),
     {}},
    {"eight bytes of an unknown command are not consumed",
     Cat({{0x55, 0xAA, 0x08, 0x14, 0, 0, 0, 0}, Probe()}),
     {}},
};

std::string CaseName(const char* text) {
  std::string name;
  // Test names may hold only letters, digits and underscores, so other characters become '_': "a,
  // b" gives "a__b". Texts in one table must still differ after that, as the names have to be
  // unique. The cast matters because isalnum is undefined for negative char values.
  for (const char* p = text; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

}  // namespace

TEST_P(ReplyKinds, AreRecognisedCheckedAndConsumed) {
  Feed(GetParam().stream);
  EXPECT_EQ(sink.events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyKinds, ::testing::ValuesIn(kReplyCases),
                         [](const auto& testInfo) { return CaseName(testInfo.param.name); });

TEST_F(ReplyParserTest, AnyReportSplitGivesTheSameReplies) {
  const Bytes stream = Cat({Heartbeat(1), Gate(-10, -12), Nav(), Version(34, kPrefix, "TQ2563"),
                            Mixer(0, -100, -6, 5), ShortLevel(-7), Level(1, -1), Probe()});
  Feed(stream);
  const Events whole = sink.events;
  ASSERT_EQ(whole.size(), 8u);

  // The stream has 95 bytes. The cuts at 0 and at the end feed one empty part, which must change
  // nothing.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    RxLog splitLog;
    // A new parser per cut, because the status history would carry over: the stream holds one
    // Heartbeat(1), and the third in a row would be reported as "heartbeat off".
    ReplyParser split(splitLog);
    RecordingSink splitSink;
    split.Feed(stream.data(), cut, splitSink);
    split.Feed(stream.data() + cut, stream.size() - cut, splitSink);
    EXPECT_EQ(splitSink.events, whole) << "cut at " << cut;
  }
  for (std::size_t size : {1u, 2u, 3u, 5u, 7u, 31u}) {
    RxLog splitLog;
    ReplyParser split(splitLog);
    RecordingSink splitSink;
    for (std::size_t at = 0; at < stream.size(); at += size) {
      split.Feed(stream.data() + at, std::min(size, stream.size() - at), splitSink);
    }
    EXPECT_EQ(splitSink.events, whole) << "reports of " << size;
  }
}

TEST_F(ReplyParserTest, DumpOverTwentyThreeReportsIsReassembled) {
  const ParamImage image = SomeImage();
  FeedReports(Dump(image), HID_MAX_PAYLOAD);
  EXPECT_THAT(sink.events, ElementsAre("image"));
  ASSERT_EQ(sink.images.size(), 1u);
  EXPECT_EQ(sink.images[0], Encoded(image));
}

TEST_F(ReplyParserTest, DumpSplitAnywhereIsReassembled) {
  const Bytes dump = Dump(SomeImage());
  for (std::size_t cut = 1; cut < dump.size(); cut += 7) {
    RxLog splitLog;
    ReplyParser split(splitLog);
    RecordingSink splitSink;
    split.Feed(dump.data(), cut, splitSink);
    split.Feed(dump.data() + cut, dump.size() - cut, splitSink);
    EXPECT_THAT(splitSink.events, ElementsAre("image")) << "cut at " << cut;
  }
}

TEST_F(ReplyParserTest, DumpWithOneByteWrongDeliversNothing) {
  for (std::size_t at : {std::size_t{3}, std::size_t{4}, std::size_t{350}, std::size_t{707}, std::size_t{708},
                         std::size_t{709}, std::size_t{710}}) {
    RxLog badLog;
    ReplyParser bad(badLog);
    RecordingSink badSink;
    Bytes dump = Dump(SomeImage());
    // Bytes 3 and 4 are the length, 350 lies inside the image and 707 to 710 towards the end of
    // the frame; one flipped bit in any of them is enough to refuse the dump.
    dump[at] ^= 0x04;
    // Cut into reports of full payload size, so the dump's end closes its last report and a wrong
    // sum has no following bytes to take along.
    for (std::size_t i = 0; i < dump.size(); i += HID_MAX_PAYLOAD) {
      bad.Feed(dump.data() + i, std::min(HID_MAX_PAYLOAD, dump.size() - i), badSink);
    }
    EXPECT_THAT(badSink.events, IsEmpty()) << "byte " << at;
    // The frame was consumed either way: the next reply is read from its start.
    const Bytes probe = Probe();
    bad.Feed(probe.data(), probe.size(), badSink);
    EXPECT_THAT(badSink.events, ElementsAre("probe")) << "byte " << at;
  }
}

TEST_F(ReplyParserTest, DumpWithWrongSumDropsTheRestOfItsReport) {
  Bytes dump = Dump(SomeImage());
  dump[100] ^= 0x01;
  // One Feed call stands for one report. After a wrong sum the rest of that report is given up, so
  // the probe has to come in a later one to be read.
  Feed(Cat({dump, Probe()}));
  EXPECT_THAT(sink.events, IsEmpty());
  EXPECT_EQ(log.Length(), static_cast<int>(IMAGE_FRAME_LEN));  // the probe was neither parsed nor logged

  Feed(Probe());
  EXPECT_THAT(sink.events, ElementsAre("probe"));
}

TEST_F(ReplyParserTest, DumpWithoutEndByteDropsOnlyItself) {
  Bytes dump = Dump(SomeImage());
  // The sum still fits here. A wrong end byte costs only the dump, so the probe in the same report
  // is read, unlike after a wrong sum.
  dump.back() = 0x17;
  Feed(Cat({dump, Probe()}));
  EXPECT_THAT(sink.events, ElementsAre("probe"));
}

TEST_F(ReplyParserTest, ValidDumpAndAReplyInOneReport) {
  const ParamImage image = SomeImage();
  Feed(Cat({Dump(image), Heartbeat(1)}));
  EXPECT_THAT(sink.events, ElementsAre("image", "heartbeat"));
}

TEST_F(ReplyParserTest, UnrecognisedFrameIsCutAtDumpLength) {
  // A headed frame that matches no reply grows until the dump's length and is dropped there.
  Bytes junk(IMAGE_FRAME_LEN, 0x00);
  junk[0] = 0x55;
  junk[1] = 0xAA;
  junk[2] = 0x07;
  Feed(Cat({junk, Probe()}));
  EXPECT_THAT(sink.events, ElementsAre("probe"));

  // One byte short of the limit the probe would be swallowed instead.
  RecordingSink shortSink;
  RxLog shortLog;
  ReplyParser shortParser(shortLog);
  // The probe's 0x55 becomes the last byte of the full-length frame and is dropped with it. What
  // is left starts with 0xAA, which cannot open a frame.
  const Bytes shortStream = Cat({Bytes(junk.begin(), junk.end() - 1), Probe()});
  shortParser.Feed(shortStream.data(), shortStream.size(), shortSink);
  EXPECT_THAT(shortSink.events, IsEmpty());
}

struct ResyncCase {
  const char* name;
  Bytes prefix;
  Events events;  // after the prefix and two probe replies
};
void PrintTo(const ResyncCase& c, std::ostream* os) { *os << c.name; }

class Resync : public ReplyParserTest, public ::testing::WithParamInterface<ResyncCase> {};

const ResyncCase kResyncCases[] = {
    {"stray zero", {0x00}, {"probe", "probe"}},
    {"stray run", {0xFF, 0xFF, 0xFF}, {"probe", "probe"}},
    {"stray second header byte", {0xAA}, {"probe", "probe"}},
    {"header start then garbage", {0x55, 0x00}, {"probe", "probe"}},
    // 55 55 AA 06 12 00 FF: the second 0x55 fails the header test, the 0xAA then lands at
    // position 0 and the probe is lost; the next 0x55 at position 0 starts over.
    {"doubled header start loses one reply", {0x55}, {"probe"}},
    {"tripled header start loses nothing", {0x55, 0x55}, {"probe", "probe"}},
    {"a started frame swallows what follows", {0x55, 0xAA, 0x00}, {}},
};

TEST_P(Resync, StrayBytesBeforeAFrame) {
  // Two probes tell a short loss from a lasting one: with the prefix 55 one is lost and the other
  // read, with 55 AA 00 both disappear into a frame that stays open.
  Feed(Cat({GetParam().prefix, Probe(), Probe()}));
  EXPECT_EQ(sink.events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Streams, Resync, ::testing::ValuesIn(kResyncCases),
                         [](const auto& testInfo) { return CaseName(testInfo.param.name); });

TEST_F(ReplyParserTest, DspStatusNeedsThreeOffReportsAndOneOnReport) {
  struct Case {
    std::vector<std::uint8_t> statuses;
    Events events;
  };
  // In the last row a fresh parser reports "on" at the first 0, and after that it takes three more
  // in a row to report it again. In the second row the 2 breaks the run of 1s, so the last 1
  // starts a new one.
  const Case cases[] = {
      // Three "off" set it, one "on" clears it at once, and the register then holds 1, so two
      // further "off" suffice.
      {{1, 1, 1, 0, 1, 1},
       {"heartbeat", "heartbeat", "heartbeat off", "heartbeat on", "heartbeat", "heartbeat off"}},
      // Only the value 1 counts as off.
      {{1, 1, 2, 1}, {"heartbeat", "heartbeat", "heartbeat", "heartbeat"}},
      {{0, 0, 0, 0}, {"heartbeat on", "heartbeat", "heartbeat", "heartbeat on"}},
  };
  for (const Case& c : cases) {
    RxLog caseLog;
    ReplyParser p(caseLog);
    RecordingSink s;
    for (std::uint8_t status : c.statuses) {
      const Bytes hb = Heartbeat(status);
      p.Feed(hb.data(), hb.size(), s);
    }
    EXPECT_EQ(s.events, c.events);
  }
}

TEST_F(ReplyParserTest, AlternatingDspStatusNeverDecides) {
  // Begins with 1, because a fresh parser would take a first 0 as "on" at once.
  for (int i = 0; i < 100; ++i) Feed(Heartbeat(static_cast<std::uint8_t>(i & 1 ? 0 : 1)));
  EXPECT_EQ(sink.events, Events(100, "heartbeat"));
  // The alternation ended on 0; two more make three in a row.
  Feed(Heartbeat(0));
  Feed(Heartbeat(0));
  EXPECT_EQ(sink.events.back(), "heartbeat on");
}

TEST_F(ReplyParserTest, RestartRequestedMidFrameStartsTheNextByteAfresh) {
  const Bytes partial = {0x55, 0xAA, 0x08};
  Feed(partial);
  // At eight bytes the open frame reads 55 AA 08 55 AA 06 12 00, whose command byte 0x55 matches
  // no reply, so it stays open.
  Feed(Probe());
  EXPECT_THAT(sink.events, IsEmpty());  // without the restart the probe joins the old frame

  RxLog restartLog;
  ReplyParser restarted(restartLog);
  restarted.Feed(partial.data(), partial.size(), sink);
  restarted.RequestRestart();
  const Bytes probe = Probe();
  restarted.Feed(probe.data(), probe.size(), sink);
  restarted.Feed(probe.data(), probe.size(), sink);  // the request is used up once
  EXPECT_THAT(sink.events, ElementsAre("probe", "probe"));
}

// The console asks for the image again when one is lost on its way: cut off by a restart (a
// report went out meanwhile) or damaged. Nothing else counts as a lost image.
TEST_F(ReplyParserTest, ADumpCutOffOrDamagedIsToldAsLost) {
  // RecordingSink does not override OnDumpLost, so the tests above see no event for a damaged
  // dump; here the call is recorded too.
  class LossSink : public RecordingSink {
   public:
    void OnDumpLost() override { events.push_back("image lost"); }
  };
  const auto prefix = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
  const Bytes dump = Dump(SomeImage());
  Bytes badSum = dump;
  badSum[100] ^= 0x01;
  Bytes noEnd = dump;
  noEnd.back() = 0x17;
  struct Case {
    const char* name;
    Bytes before;           // fed before the restart (none: no restart)
    Bytes after;
    Events events;
  };
  // The length sits in bytes 3 and 4. Five bytes are therefore enough to know that a dump is under
  // way, and a restart then reports the loss; after three bytes, or inside a heartbeat, no loss is
  // reported.
  const Case cases[] = {
      {"cut after its length", prefix(dump, 5), Probe(), {"image lost", "probe"}},
      {"cut in its last report", prefix(dump, dump.size() - 3), Probe(), {"image lost", "probe"}},
      {"a restart before it has its length", prefix(dump, 3), Probe(), {"probe"}},
      {"a restart in another reply", prefix(Heartbeat(0), 5), Probe(), {"probe"}},
      {"a wrong sum", {}, badSum, {"image lost"}},
      {"no end byte", {}, Cat({noEnd, Probe()}), {"image lost", "probe"}},
      {"whole", {}, dump, {"image"}},
  };
  for (const Case& c : cases) {
    RxLog caseLog;
    ReplyParser caseParser(caseLog);
    LossSink losses;
    caseParser.Feed(c.before.data(), c.before.size(), losses);
    if (!c.before.empty()) caseParser.RequestRestart();
    caseParser.Feed(c.after.data(), c.after.size(), losses);
    EXPECT_EQ(losses.events, c.events) << c.name;
  }
}

TEST_F(ReplyParserTest, ClearFrameForgetsThePartlyCollectedFrameButNotTheDspHistory) {
  Feed(Heartbeat(1));
  Feed(Heartbeat(1));
  Feed({0x55, 0xAA, 0x06});
  parser.ClearFrame();
  // Without ClearFrame these three bytes would complete 55 AA 06 into a probe reply. Now they are
  // strays, and the third Heartbeat(1) still completes the run begun before the clear.
  Feed({0x12, 0x00, 0xFF});
  Feed(Heartbeat(1));
  EXPECT_THAT(sink.events, ElementsAre("heartbeat", "heartbeat", "heartbeat off"));
}

TEST_F(ReplyParserTest, EveryReceivedByteIsLoggedInOrder) {
  const Bytes stream = Cat({{0x00, 0x13}, Probe(), {0x55, 0xAA, 0x08}});
  FeedReports(stream, 4);
  EXPECT_EQ(LoggedBytes(), stream);
}

TEST(RxLog, WrapsAfterIndex1020) {
  RxLog log;
  // Fills indices 0 to 1020, 1021 bytes in all. The index then returns to 0, so Length() cannot
  // tell a full log from an empty one.
  for (int i = 0; i <= RX_LOG_LAST_INDEX; ++i) log.Append(static_cast<std::uint8_t>(i));
  EXPECT_EQ(log.Length(), 0);
  EXPECT_EQ(log.At(RX_LOG_LAST_INDEX), static_cast<std::uint8_t>(RX_LOG_LAST_INDEX));
  EXPECT_EQ(log.At(RX_LOG_LAST_INDEX + 1), 0);  // never written
  log.Append(0xAB);
  EXPECT_EQ(log.Length(), 1);
  EXPECT_EQ(log.At(0), 0xAB);
}

TEST(RxLog, ResetClearAndSetAsTheFirmwareUpdateUsesThem) {
  RxLog log;
  for (std::uint8_t b : {0x55, 0xAA, 0x1D, 0x56}) log.Append(b);
  log.ResetIndex();
  EXPECT_EQ(log.Length(), 0);
  EXPECT_EQ(log.At(1), 0xAA);  // a reset moves only the index
  log.Clear(2);
  EXPECT_EQ(log.At(0), 0);
  EXPECT_EQ(log.At(1), 0);
  EXPECT_EQ(log.At(2), 0x1D);
  log.Set(0, 0xFF);
  EXPECT_EQ(log.At(0), 0xFF);
  // A count beyond the log's size is accepted and clears from the start, and a Set at RX_LOG_SIZE
  // reads back as 0, not as the 1 passed in.
  log.Clear(RX_LOG_SIZE + 100);
  EXPECT_EQ(log.At(0), 0);
  log.Set(RX_LOG_SIZE, 1);
  EXPECT_EQ(log.At(RX_LOG_SIZE), 0);
}

TEST(InputReport, PayloadFollowsTheLengthByteWithZerosBeyondTheReport) {
  std::array<std::uint8_t, HID_REPORT_SIZE> report{};
  for (std::size_t i = 2; i < HID_REPORT_SIZE; ++i) report[i] = static_cast<std::uint8_t>(0x80 + i);
  for (std::size_t len : {0u, 1u, 10u, 31u, 32u, 40u, 255u}) {
    report[1] = static_cast<std::uint8_t>(len);
    const InputPayload payload = InputReportPayload(report);
    // The size stays as stated even where it exceeds the report: at 255 the payload holds
    // HID_MAX_PAYLOAD report bytes and then zeros up to index 254.
    ASSERT_EQ(payload.size, len);
    for (std::size_t i = 0; i < len; ++i) {
      const std::uint8_t expected = i < HID_MAX_PAYLOAD ? report[2 + i] : 0;
      ASSERT_EQ(payload.bytes[i], expected) << "length " << len << ", byte " << i;
    }
  }
}
