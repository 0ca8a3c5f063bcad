// Both ends of the link together: frames from the console's own builders go into the emulated
// amplifier report by report, and its input reports go through the console's reply parser.
// What the console concludes from each answer must be what the amplifier meant.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/amplifier.h"
#include "device/frames.h"
#include "device/param_image.h"
#include "device/protocol.h"
#include "device/reply_parser.h"
#include "device/rx_log.h"

namespace {

// Runs the console's frame builders against the emulated amplifier in one process and records what
// the console's parser concludes. A frame is cut into reports for the amplifier, and only after
// the last one are the queued input reports popped and fed to the parser, whose callbacks append
// to the shared Heard record through Sink. This happens synchronously, so a test can check the
// record right after sending. The record accumulates across sends: a test that repeats an exchange
// has to clear it or expect the total.
struct Heard {
  int probes = 0;
  int heartbeats = 0;
  std::vector<DspChange> dspChanges;
  std::vector<std::int16_t> levels;
  std::vector<std::pair<int, int>> gates;
  std::vector<MixerFlags> mixers;
  std::vector<NavSettings> navs;
  std::vector<VersionReplyInfo> versions;
  std::vector<ParamImage> images;
};

class Sink : public ReplySink {
 public:
  explicit Sink(Heard& heard) : heard_(heard) {}
  void OnProbeReply() override { ++heard_.probes; }
  void OnHeartbeatReply(DspChange change) override {
    ++heard_.heartbeats;
    if (change != DspChange::None) heard_.dspChanges.push_back(change);
  }
  void OnShortLevelReply(std::int16_t level) override { heard_.levels.push_back(level); }
  // Both values go into the one list in order, so a long reply adds two entries where a short one
  // adds one.
  void OnLevelReply(std::int16_t level, std::int16_t level2) override {
    heard_.levels.push_back(level);
    heard_.levels.push_back(level2);
  }
  void OnGateReply(std::int8_t exitDb, std::int8_t entryDb) override {
    heard_.gates.emplace_back(exitDb, entryDb);
  }
  void OnMixerReply(const MixerFlags& flags) override { heard_.mixers.push_back(flags); }
  void OnNavReply(const NavSettings& settings) override { heard_.navs.push_back(settings); }
  void OnVersionReply(const VersionReplyInfo& info) override { heard_.versions.push_back(info); }
  void OnImageDump(const std::uint8_t* image) override { heard_.images.push_back(DecodeParamImage(image)); }

 private:
  Heard& heard_;
};

// Member order matters: parser refers to log and sink to heard, so each is declared after what it
// is bound to. GoogleTest builds a new fixture for each test, so amplifier settings and parser
// state do not carry over.
class EmulatorLink : public ::testing::Test {
 protected:
  EmulatedAmplifier amp;
  RxLog log;
  ReplyParser parser{log};
  Heard heard;
  Sink sink{heard};

  // The console transmits one frame, in reports of at most 31 bytes, then takes whatever the
  // amplifier answered.
  void Transmit(const TxBuffer& buf, std::size_t len) {
    ForEachReportChunk(buf.data(), len, [&](const std::uint8_t* chunk, std::size_t n) {
      amp.OnOutputReport(chunk, n);
      parser.RequestRestart();  // the transmitter restarts collection after every chunk
    });
    Receive();
  }
  // Pops until the amplifier has nothing left, passing on only the payload part of each report.
  // The parser keeps its state between Feed calls, so one reply may span many reports.
  void Receive() {
    std::array<std::uint8_t, HID_REPORT_SIZE> report{};
    while (amp.PopInputReport(report)) {
      const InputPayload payload = InputReportPayload(report);
      parser.Feed(payload.bytes.data(), payload.size, sink);
    }
  }
  void Send(std::size_t (*build)(TxBuffer&, std::uint8_t), std::uint8_t cmd) {
    TxBuffer buf{};
    Transmit(buf, build(buf, cmd));
  }
  void SendCmd(std::uint8_t cmd, std::uint8_t p1, std::uint8_t p2, std::uint8_t b6, std::uint8_t b7) {
    TxBuffer buf{};
    Transmit(buf, BuildCmdFrameBytes(buf, cmd, p1, p2, b6, b7));
  }
  void SendVersionRequest() {
    TxBuffer buf{};
    const std::array<std::uint8_t, 8> request = {0x55, 0xAA, 0x08, 0x13, 0xFF, 0xFF, 0x56, 0x00};
    std::copy(request.begin(), request.end(), buf.begin());
    Transmit(buf, request.size());
  }
};

// Compares the encoded bytes, so what counts is what would go over the link, not the memory layout
// of the struct.
bool SameImage(const ParamImage& a, const ParamImage& b) {
  return EncodeParamImage(a) == EncodeParamImage(b);
}

TEST_F(EmulatorLink, HeartbeatsKeepTheLinkAliveAndCarryTheProcessorState) {
  TxBuffer buf{};
  const std::size_t len = BuildHeartbeatFrame(buf);
  Transmit(buf, len);
  amp.SetDspStatus(1);
  // The two answers with status 1 add a single entry between them, which is why four heartbeats
  // yield only three changes.
  Transmit(buf, len);
  Transmit(buf, len);
  amp.SetDspStatus(0);
  Transmit(buf, len);
  EXPECT_EQ(heard.heartbeats, 4);
  // The console's status history: on from the start, off after a run of 1s, on again.
  EXPECT_EQ(heard.dspChanges, (std::vector<DspChange>{DspChange::On, DspChange::Off, DspChange::On}));
  // A silent amplifier leaves the console counting misses.
  amp.SetSilent(true);
  Transmit(buf, len);
  EXPECT_EQ(heard.heartbeats, 4);
}

TEST_F(EmulatorLink, ProbeGateLevelAndNavigationAnswersArriveIntact) {
  Send(BuildShortFrame, CMD_PROBE);
  EXPECT_EQ(heard.probes, 1);

  // The negative values travel as raw bytes, -54 as 0xCA and -57 as 0xC7, and have to come back
  // signed.
  SendCmd(CMD_SET_GATE, 0, 0, static_cast<std::uint8_t>(-54), static_cast<std::uint8_t>(-57));
  Send(BuildSummedShortFrame, CMD_READ_GATE);
  ASSERT_EQ(heard.gates.size(), 1u);
  EXPECT_EQ(heard.gates[0], std::make_pair(-54, -57));

  amp.SetLevelReply(LevelReplyForm::Long, -61, -62);
  Send(BuildShortFrame, CMD_READ_LEVEL);
  // The short form carries one level, so the 0 given as the second never appears in the expected
  // list.
  amp.SetLevelReply(LevelReplyForm::Short, -45, 0);
  Send(BuildShortFrame, CMD_READ_LEVEL);
  EXPECT_EQ(heard.levels, (std::vector<std::int16_t>{-61, -62, -45}));

  SendCmd(CMD_SET_NAV, 0, 0, 0, 3);
  Send(BuildShortFrame, CMD_READ_NAV);
  ASSERT_EQ(heard.navs.size(), 1u);
  EXPECT_EQ(heard.navs[0][1], 3);
}

TEST_F(EmulatorLink, MixerChangeIsConfirmedByTheMixerReply) {
  TxBuffer buf{};
  // No read request follows: the mixer reply has to come in answer to the change itself.
  Transmit(buf, BuildCmdFrame(buf, CMD_SET_MIX, 1, 4, static_cast<std::uint16_t>(MIX_HALF)));
  ASSERT_EQ(heard.mixers.size(), 1u);
  EXPECT_EQ(heard.mixers[0].ch4, (std::array<std::uint8_t, 2>{1, 1}));
  EXPECT_EQ(heard.mixers[0].ch5, (std::array<std::uint8_t, 2>{0, 1}));
}

TEST_F(EmulatorLink, VersionReplyIdentifiesTheModel) {
  struct Case {
    std::string code;
    VersionReplyForm form;
    std::uint8_t threeSlope;
  };
  for (const Case& c : std::vector<Case>{{"TQ2562", VersionReplyForm::Long, 1},
                                          {"TQ2562", VersionReplyForm::Short, 1},
                                          {"TQ2561", VersionReplyForm::Long, 0},
                                          {"TQ2561", VersionReplyForm::Short, 0},
                                          {"TQ259", VersionReplyForm::Short, 1}}) {
    SCOPED_TRACE(c.code);
    heard.versions.clear();
    ASSERT_TRUE(amp.SetModelCode(c.code));
    amp.SetVersionForm(c.form);
    SendVersionRequest();
    ASSERT_EQ(heard.versions.size(), 1u);
    EXPECT_TRUE(heard.versions[0].prefixMatches);
    // threeSlope is optional, and an empty optional equals no value, so this also checks that the
    // model code was recognised.
    EXPECT_EQ(heard.versions[0].threeSlope, c.threeSlope);
  }
  // An unknown model code leaves the option alone; another prefix is not this amplifier.
  heard.versions.clear();
  ASSERT_TRUE(amp.SetModelCode("AB1234"));
  amp.SetModelPrefix({'A', 'B', 'C', 'D'});
  amp.SendVersionReply();
  Receive();
  ASSERT_EQ(heard.versions.size(), 1u);
  EXPECT_FALSE(heard.versions[0].prefixMatches);
  EXPECT_FALSE(heard.versions[0].threeSlope.has_value());
}

TEST_F(EmulatorLink, DumpArrivesWholeHoweverItIsSplit) {
  amp.SetImage([] {
    ParamImage image{};
    LoadFactoryImage(image, 3);
    image.ch[2].delay = 77;
    return image;
  }());
  // These are report sizes: with {1} each byte comes alone, so the parser cannot count on any two
  // parts of the frame arriving together.
  for (const auto& split : std::vector<std::vector<std::size_t>>{{31}, {1}, {30, 1}, {7, 13}}) {
    SCOPED_TRACE(::testing::PrintToString(split));
    heard.images.clear();
    ASSERT_TRUE(amp.SetSplitPolicy(split));
    Send(BuildSummedShortFrame, CMD_READ_IMAGE);
    ASSERT_EQ(heard.images.size(), 1u);
    EXPECT_TRUE(SameImage(heard.images[0], amp.Image()));
  }
}

TEST_F(EmulatorLink, CorruptedDumpIsDroppedAndTheNextOneIsTaken) {
  amp.CorruptNextSum();
  Send(BuildShortFrame, CMD_READ_IMAGE);
  EXPECT_TRUE(heard.images.empty());
  amp.QueueStrayBytes({0x00, 0x13, 0xAA});  // noise the console must skip
  Send(BuildShortFrame, CMD_READ_IMAGE);
  ASSERT_EQ(heard.images.size(), 1u);
}

TEST_F(EmulatorLink, RecallSendsTheNewSettingsUnasked) {
  SendCmd(CMD_SAVE_SCENE, 0, 1, 0, 0);
  // Low byte first, 0x38 and 0xFF make 0xFF38, which is -200 in tenths of a decibel. The change
  // comes after the save, so the recall has to undo it, and the dump shows level 0 again.
  SendCmd(CMD_SET_LEVEL_PAIR, 2, 2, 0x38, 0xFF);  // rear pair -20 dB
  SendCmd(CMD_RECALL_SCENE, 0, 1, 0, 0);
  ASSERT_EQ(heard.images.size(), 1u);
  EXPECT_EQ(heard.images[0].ch[2].level, 0);
  EXPECT_EQ(heard.images[0].scene, 1);
}

TEST_F(EmulatorLink, CodeModeAmplifierRoundTripsThroughTheConsole) {
  amp.SetFreqCodeMode(true);
  // The console sends a 1 kHz band as its code...
  TxBuffer buf{};
  Transmit(buf, BuildBandFrame(buf, CMD_SET_BAND, 5, 0, FilterRecord{0, 1000, 20, -30}, true));
  EXPECT_EQ(amp.Image().ch[0].filter[5].freq, 204);
  // ...and on reading the dump back recognises the unit and gets hertz again.
  Send(BuildShortFrame, CMD_READ_IMAGE);
  ASSERT_EQ(heard.images.size(), 1u);
  ParamImage image = heard.images[0];
  // Has to run before SanitizeImage, which rewrites the frequency codes in this copy as hertz and
  // so removes what is being detected.
  EXPECT_EQ(DetectFreqCodeMode(image, 0), 1);
  ImageUnitModes modes;
  MixOnRows mixOn{};
  SanitizeImage(image, modes, mixOn);
  // Going through a code gives the frequency back only roughly, so 2% is allowed: 20 Hz at 1000
  // and 320 Hz at 16000.
  EXPECT_NEAR(image.ch[0].filter[5].freq, 1000, 20);
  EXPECT_EQ(image.ch[0].filter[5].gain, -30);
  // This test never sent this band, so its value shows that the code mode covers the amplifier's
  // whole image and not just the band written above.
  EXPECT_NEAR(image.ch[3].filter[9].freq, 16000, 320);
}

// The factory image with one level changed, as the console prepares it for an upload.
ParamImage TunedUpload() {
  ParamImage image{};
  LoadFactoryImage(image, 0);
  image.ch[5].level = -123;
  ParamImage upload{};
  MixOnRows mixOn{};
  PrepareUploadImage(image, upload, false, mixOn);
  return upload;
}

TEST_F(EmulatorLink, UploadedImageBecomesTheAmplifierImage) {
  const ParamImage upload = TunedUpload();
  TxBuffer buf{};
  Transmit(buf, BuildImageFrame(buf, upload));
  EXPECT_TRUE(SameImage(amp.Image(), upload));
}

TEST_F(EmulatorLink, AnUploadCutByAReplugIsForgottenAndTheNextFramesAreAnsweredAtOnce) {
  TxBuffer buf{};
  BuildImageFrame(buf, TunedUpload());
  const ParamImage before = amp.Image();
  for (const bool replugged : {false, true}) {
    SCOPED_TRACE(replugged);
    // 15 of the upload's 23 reports, then the cable is pulled out.
    std::size_t sent = 0;
    for (int report = 0; report < 15; ++report) {
      // Goes around Transmit, which would send the whole frame and collect the answers. Fifteen
      // reports of 31 bytes make 465 bytes of the upload.
      amp.OnOutputReport(buf.data() + sent, HID_MAX_PAYLOAD);
      sent += HID_MAX_PAYLOAD;
    }
    amp.SendVersionReply();  // an answer not yet sent when the cable went
    if (replugged) amp.ResetLink();
    // Assigning to heard keeps the same object, so the reference held by sink stays valid.
    heard = Heard{};
    Receive();
    EXPECT_EQ(heard.versions.size(), replugged ? 0u : 1u) << "a reset bridge sends nothing it held";
    heard = Heard{};
    // Without a reset the amplifier still waits for the rest of the upload and takes the request's
    // bytes as part of it, so no dump comes. After a reset the same request starts a new frame.
    Send(BuildSummedShortFrame, CMD_READ_IMAGE);
    EXPECT_EQ(heard.images.size(), replugged ? 1u : 0u) << "the request is heard at once";
    EXPECT_TRUE(SameImage(amp.Image(), before)) << "nothing of the cut upload applies";
    if (!replugged) amp.ResetLink();  // leaves the second round a clean start
  }
}

}  // namespace
