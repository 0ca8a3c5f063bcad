// The emulated amplifier's firmware loader: the handshake, the block download with its
// acknowledges, the version read in both forms, and the injected faults.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "device/firmware_file.h"
#include "device/version_text.h"
#include "emulator/amplifier.h"
#include "tests/firmware_test_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class Loader : public ::testing::Test {
 protected:
  void Send(const Bytes& report) { amp_.OnOutputReport(report.data(), report.size()); }

  Bytes Received() {
    Bytes all;
    std::array<std::uint8_t, HID_REPORT_SIZE> report{};
    while (amp_.PopInputReport(report)) all.insert(all.end(), report.begin() + 2, report.begin() + 2 + report[1]);
    return all;
  }

  void Hello() { Send(Bytes(LOADER_HELLO.begin(), LOADER_HELLO.end())); }

  void Header(const Bytes& file) {
    Bytes r(LOADER_WRITE_MARKER.begin(), LOADER_WRITE_MARKER.end());
    r.insert(r.end(), file.begin(), file.begin() + FW_HEADER_SIZE);
    Send(r);
  }

  // Sends block index of the file's payload in 30-byte reports.
  void Block(const Bytes& file, std::size_t index) {
    const std::size_t payload = file.size() - FW_HEADER_SIZE;
    const std::size_t from = FW_HEADER_SIZE + index * FW_BLOCK_SIZE;
    const std::size_t size = FirmwareBlockSize(payload, index);
    for (std::size_t at = 0; at < size; at += FW_BLOCK_REPORT_BYTES) {
      const std::size_t n = std::min(FW_BLOCK_REPORT_BYTES, size - at);
      Send(Bytes(file.begin() + static_cast<long>(from + at), file.begin() + static_cast<long>(from + at + n)));
    }
  }

  bool Probe() {
    const std::size_t probes = amp_.RepliesSent(ReplyKind::Probe);
    Send(Bytes{0x55, 0xAA, 0x06, CMD_PROBE, 0x00, 0xFF});
    Received();
    return amp_.RepliesSent(ReplyKind::Probe) == probes + 1;
  }

  EmulatedAmplifier amp_;
};

TEST_F(Loader, DownloadKeepsExactlyTheFileAndAcknowledgesEachBlock) {
  for (std::size_t payload : {std::size_t{100}, std::size_t{2048}, std::size_t{2049}}) {
    EmulatedAmplifier fresh;
    std::swap(amp_, fresh);
    const Bytes file = FirmwareFileOf(payload);
    Hello();
    EXPECT_EQ(Received(), Bytes(LOADER_HELLO.begin(), LOADER_HELLO.end())) << payload;
    Header(file);
    EXPECT_EQ(Received(), Bytes(LOADER_MARKER_ANSWER.begin(), LOADER_MARKER_ANSWER.end())) << payload;
    for (std::size_t b = 0; b < FirmwareBlockCount(payload); ++b) {
      EXPECT_TRUE(Received().empty());
      Block(file, b);
      EXPECT_EQ(Received(), Bytes{LOADER_BLOCK_ACK}) << payload << " block " << b;
    }
    EXPECT_EQ(amp_.Loader().Downloaded(), file) << payload;
    EXPECT_FALSE(amp_.Loader().Running());
    EXPECT_TRUE(amp_.ReceivedFrames().empty()) << "loader traffic is not frames";
  }
}

// A file sent as the console sends it: hello, header, then each block of what the file carries
// until one is not acknowledged after the console's three sends; then its frames resume. A
// loader left waiting gives the download up when the amplifier is switched off and on.
TEST_F(Loader, CompleteOnlyWhenExactlyTheStatedLengthArrived) {
  struct Case {
    const char* name;
    std::size_t stated, carried;
    bool headerAnswered;
    std::size_t acknowledged;
    bool complete;
    bool waiting;  // for more blocks, the frames unanswered
  };
  const Case cases[] = {
      {"whole", 5000, 5000, true, 5, true, false},
      {"states the first block only", 1024, 5000, true, 1, false, false},
      {"states whole blocks, fewer", 4096, 5000, true, 4, false, false},
      {"states nothing", 0, 5000, false, 0, false, false},
      {"states more", 9000, 5000, true, 4, false, true},
      {"states a block more", 5000, 4096, true, 4, false, true},
      {"ends inside a block", 4000, 6000, true, 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedAmplifier fresh;
    std::swap(amp_, fresh);
    const Bytes file = FirmwareFileStating(c.stated, c.carried);
    Hello();
    Received();
    Header(file);
    EXPECT_EQ(!Received().empty(), c.headerAnswered);
    for (std::size_t b = 0; c.headerAnswered && b < FirmwareBlockCount(c.carried); ++b) {
      bool acknowledged = false;
      for (int send = 0; send < 3 && !acknowledged; ++send) {
        Block(file, b);
        const Bytes answer = Received();
        EXPECT_TRUE(answer.empty() || answer == Bytes{LOADER_BLOCK_ACK});
        acknowledged = !answer.empty();
      }
      if (!acknowledged) break;
    }
    EXPECT_EQ(amp_.Loader().BlocksAcknowledged(), c.acknowledged);
    EXPECT_EQ(Probe(), !c.waiting) << "the frame protocol answers";
    EXPECT_EQ(amp_.Loader().Running(), c.waiting);
    EXPECT_EQ(amp_.Loader().CompletedDownloads(), c.complete ? 1u : 0u);
    EXPECT_EQ(amp_.Loader().Downloaded(), c.complete ? file : Bytes{});
    if (c.waiting) {
      // Switched off and on, the amplifier runs the firmware it had, and keeps nothing.
      amp_.Loader().Abandon();
      EXPECT_FALSE(amp_.Loader().Running());
      EXPECT_TRUE(Probe());
      EXPECT_EQ(amp_.Loader().Downloaded(), Bytes{});
    }
  }
}

TEST_F(Loader, AfterTheDownloadTheFrameProtocolAnswersAgain) {
  const Bytes file = FirmwareFileOf(40);
  Hello();
  Header(file);
  Block(file, 0);
  Received();
  EXPECT_TRUE(Probe());
  EXPECT_EQ(amp_.Loader().CompletedDownloads(), 1u);
  EXPECT_EQ(amp_.Loader().Downloaded(), file);
}

TEST_F(Loader, AnswersTheVersionCommandInEitherForm) {
  const Bytes read = {0x55, 0xAA, 0x06, VERSION_FORM_V, 0x00, 0xFF};
  Send(read);
  Bytes reply = Received();
  auto text = FormatVersionReply(reply.data(), reply.size());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->form, VersionForm::V);
  EXPECT_EQ(text->text, "KSV52B-TQ2562-V1.0-18-01-01");

  amp_.SetLoaderVersionForm(true, "QX902A");
  Send(read);
  reply = Received();
  text = FormatVersionReply(reply.data(), reply.size());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->form, VersionForm::U);
  EXPECT_EQ(text->text, "2018-01-15  QX902A1.2");
}

TEST_F(Loader, FaultsSilenceEachStep) {
  const Bytes file = FirmwareFileOf(2048);
  amp_.Loader().SetIgnoresHello(true);
  Hello();
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(amp_.Loader().HellosSeen(), 1u);
  amp_.Loader().SetIgnoresHello(false);

  amp_.Loader().SetIgnoresHeader(true);
  Hello();
  Received();
  Header(file);
  EXPECT_TRUE(Received().empty());
  amp_.Loader().SetIgnoresHeader(false);
  Header(file);
  EXPECT_EQ(Received().size(), 2u);

  amp_.Loader().DropBlock(1, 1);
  Block(file, 0);
  EXPECT_EQ(Received(), Bytes{LOADER_BLOCK_ACK});
  Block(file, 1);
  EXPECT_TRUE(Received().empty()) << "the dropped block is not acknowledged";
  Block(file, 1);
  EXPECT_EQ(Received(), Bytes{LOADER_BLOCK_ACK}) << "its repetition is";
  EXPECT_EQ(amp_.Loader().Downloaded(), file);
}

TEST_F(Loader, ABlockMustComeInReportsOfThirtyBytesTheLastCarryingTheRest) {
  const Bytes file = FirmwareFileOf(2048 + 100);
  Hello();
  Header(file);
  Received();
  EXPECT_EQ(amp_.Loader().ReportsRefused(), 0u);

  // The block cut as the console's sender would be if its report size were off by one.
  const std::size_t from = FW_HEADER_SIZE;
  for (std::size_t at = 0; at < FW_BLOCK_SIZE; at += FW_BLOCK_REPORT_BYTES + 1) {
    const std::size_t n = std::min(FW_BLOCK_REPORT_BYTES + 1, FW_BLOCK_SIZE - at);
    Send(Bytes(file.begin() + static_cast<long>(from + at), file.begin() + static_cast<long>(from + at + n)));
  }
  EXPECT_TRUE(Received().empty()) << "a block in reports of 31 bytes is not acknowledged";
  EXPECT_GT(amp_.Loader().ReportsRefused(), 0u);

  // A report of the right size cut short in the middle refuses what came before it too.
  Send(Bytes(file.begin() + static_cast<long>(from), file.begin() + static_cast<long>(from + FW_BLOCK_REPORT_BYTES)));
  Send(Bytes(file.begin() + static_cast<long>(from), file.begin() + static_cast<long>(from + 7)));
  EXPECT_TRUE(Received().empty());

  // Sent again properly, each block is taken, the short last one in 3 reports of 30 and one of 10.
  for (std::size_t b = 0; b < 3; ++b) {
    Block(file, b);
    EXPECT_EQ(Received(), Bytes{LOADER_BLOCK_ACK}) << "block " << b;
  }
  EXPECT_EQ(amp_.Loader().Downloaded(), file);
}

TEST_F(Loader, AHeaderItCannotHoldGetsNoAnswerAndTheRunningFirmwareGoesOn) {
  struct Case {
    const char* name;
    Bytes report;
  };
  const Bytes fits = FirmwareFileOf(FW_FILE_MAX_SIZE - FW_HEADER_SIZE);
  Bytes tooLong = fits;
  tooLong[0] = static_cast<std::uint8_t>(tooLong[0] + 1);  // one byte more than a file can carry
  Bytes huge = fits;
  huge[3] = 0x80;
  const auto headerReport = [](const Bytes& file, std::size_t headerBytes) {
    Bytes r(LOADER_WRITE_MARKER.begin(), LOADER_WRITE_MARKER.end());
    r.insert(r.end(), file.begin(), file.begin() + static_cast<long>(headerBytes));
    return r;
  };
  const std::vector<Case> cases = {
      {"one byte too long", headerReport(tooLong, FW_HEADER_SIZE)},
      {"far too long", headerReport(huge, FW_HEADER_SIZE)},
      {"header cut short", headerReport(fits, FW_HEADER_SIZE - 1)},
      {"no payload stated", headerReport(FirmwareFileOf(0), FW_HEADER_SIZE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hello();
    Received();
    const std::size_t refused = amp_.Loader().HeadersRefused();
    Send(c.report);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(amp_.Loader().HeadersRefused(), refused + 1);
    EXPECT_FALSE(amp_.Loader().Running());
    EXPECT_TRUE(Probe()) << "the frame protocol answers again";
  }
  // The largest payload a file can carry is taken.
  Hello();
  Received();
  Header(fits);
  EXPECT_EQ(Received(), Bytes(LOADER_MARKER_ANSWER.begin(), LOADER_MARKER_ANSWER.end()));
  EXPECT_TRUE(amp_.Loader().Running());
}

}  // namespace
