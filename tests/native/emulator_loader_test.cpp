// The emulated amplifier's firmware loader: the handshake, the payload counted byte by byte
// with an acknowledge for each block, the check of the stated length and sum, the version read
// in both forms, and the injected faults (a late or lost acknowledge, a lost report).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/firmware_file.h"
#include "device/version_text.h"
#include "emulator/amplifier.h"
#include "tests/firmware_test_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
const Bytes kAck{LOADER_BLOCK_ACK};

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

  // Wakes the loader and has its header taken.
  void Begin(const Bytes& file) {
    Hello();
    Header(file);
    ASSERT_EQ(Received(), Bytes({LOADER_HELLO[0], LOADER_HELLO[1], LOADER_MARKER_ANSWER[0], LOADER_MARKER_ANSWER[1]}));
  }

  // Sends the file's payload from byte `from` on in reports of `size` bytes, whatever the
  // blocks: the answers that came after each report, by report.
  std::vector<Bytes> SendPayloadIn(const Bytes& file, std::size_t size, std::size_t from = 0) {
    std::vector<Bytes> answers;
    for (std::size_t at = FW_HEADER_SIZE + from; at < file.size(); at += size) {
      const std::size_t n = std::min(size, file.size() - at);
      Send(Bytes(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + n)));
      answers.push_back(Received());
    }
    return answers;
  }

  // Sends the reports of block index as the console cuts them; the answer after the block.
  Bytes Block(const Bytes& file, std::size_t index) {
    const std::size_t payload = file.size() - FW_HEADER_SIZE;
    const std::size_t from = FW_HEADER_SIZE + index * FW_BLOCK_SIZE;
    const std::size_t size = FirmwareBlockSize(payload, index);
    for (std::size_t at = 0; at < size; at += FW_BLOCK_REPORT_BYTES) {
      const std::size_t n = std::min(FW_BLOCK_REPORT_BYTES, size - at);
      Send(Bytes(file.begin() + static_cast<long>(from + at), file.begin() + static_cast<long>(from + at + n)));
    }
    return Received();
  }

  bool Probe() {
    const std::size_t probes = amp_.RepliesSent(ReplyKind::Probe);
    Send(Bytes{0x55, 0xAA, 0x06, CMD_PROBE, 0x00, 0xFF});
    Received();
    return amp_.RepliesSent(ReplyKind::Probe) == probes + 1;
  }

  EmulatedAmplifier amp_;
};

// The loader counts bytes: reports of any size carry the payload, and each block's acknowledge
// comes with the report that brings the block's last byte, never before.
TEST_F(Loader, CountsThePayloadInReportsOfAnySizeAndAcknowledgesEachBlockAtItsLastByte) {
  for (std::size_t payload : {std::size_t{100}, std::size_t{2048}, std::size_t{2049}}) {
    for (std::size_t reportSize : {FW_BLOCK_REPORT_BYTES, std::size_t{31}, std::size_t{7}, std::size_t{1}}) {
      SCOPED_TRACE(std::to_string(payload) + " bytes in reports of " + std::to_string(reportSize));
      EmulatedAmplifier fresh;
      std::swap(amp_, fresh);
      const Bytes file = FirmwareFileOf(payload);
      Begin(file);
      const std::vector<Bytes> answers = SendPayloadIn(file, reportSize);
      std::size_t sent = 0;
      for (const Bytes& answer : answers) {
        const std::size_t before = sent;
        sent = std::min(sent + reportSize, payload);
        // Whole blocks ended by this report, and the last, shorter one.
        std::size_t ends = sent / FW_BLOCK_SIZE - before / FW_BLOCK_SIZE;
        if (sent == payload && payload % FW_BLOCK_SIZE != 0) ++ends;
        EXPECT_EQ(answer, Bytes(ends, LOADER_BLOCK_ACK)) << "after byte " << sent;
      }
      EXPECT_EQ(amp_.Loader().BlocksAcknowledged(), FirmwareBlockCount(payload));
      EXPECT_EQ(amp_.Loader().Downloaded(), file);
      EXPECT_EQ(amp_.Loader().PayloadBytesReceived(), payload);
      EXPECT_FALSE(amp_.Loader().Running());
      EXPECT_TRUE(amp_.ReceivedFrames().empty()) << "loader traffic is not frames";
      EXPECT_TRUE(Probe()) << "the new firmware answers";
    }
  }
}

// A file sent whole as the console sends it, whatever its header states. The loader runs what
// came only when the stated length came with the stated sum; otherwise it keeps the firmware it
// had, and takes every frame for itself, until it is switched off and on.
TEST_F(Loader, RunsThePayloadOnlyWhenTheStatedLengthCameWithItsSum) {
  struct Case {
    const char* name;
    std::size_t stated, carried;
    bool headerAnswered;
    std::size_t acknowledged;
    bool complete;
  };
  const Case cases[] = {
      {"whole", 5000, 5000, true, 5, true},
      {"states nothing", 0, 5000, false, 0, false},
      {"states more", 9000, 5000, true, 4, false},
      {"states a block more", 5120, 4096, true, 4, false},
      {"states less", 4000, 6000, true, 4, false},
      {"states less by part of a report", 5000, 5010, true, 5, false},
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
    for (std::size_t b = 0; c.headerAnswered && b < FirmwareBlockCount(c.carried); ++b) Block(file, b);
    EXPECT_EQ(amp_.Loader().BlocksAcknowledged(), c.acknowledged);
    const bool inLoader = c.headerAnswered && !c.complete;
    EXPECT_EQ(amp_.Loader().Running(), inLoader);
    EXPECT_EQ(Probe(), !inLoader) << "the frame protocol answers";
    EXPECT_EQ(amp_.Loader().CompletedDownloads(), c.complete ? 1u : 0u);
    EXPECT_EQ(amp_.Loader().Downloaded(), c.complete ? file : Bytes{});
    if (inLoader) {
      // Switched off and on, the amplifier runs the firmware it had, and keeps nothing.
      amp_.Loader().Abandon();
      EXPECT_FALSE(amp_.Loader().Running());
      EXPECT_TRUE(Probe());
      EXPECT_EQ(amp_.Loader().Downloaded(), Bytes{});
    }
  }
}

// A loader waiting for payload counts whatever comes, frames too; a payload completed by them
// fails its sum and is never run.
TEST_F(Loader, FramesThatCompleteADownloadCutShortAreNeverRun) {
  const Bytes file = FirmwareFileStating(1054, 1024);
  Begin(file);
  EXPECT_EQ(Block(file, 0), kAck);
  const Bytes version = {0x55, 0xAA, 0x06, VERSION_FORM_V, 0x00, 0xFF};
  for (int read = 0; read < 4; ++read) Send(version);
  EXPECT_TRUE(Received().empty()) << "24 of the 30 bytes still wanted: no answer";
  EXPECT_TRUE(amp_.Loader().Running());
  Send(version);
  EXPECT_EQ(Received(), kAck) << "the last block is written";
  EXPECT_EQ(amp_.Loader().PayloadsRefused(), 1u);
  EXPECT_TRUE(amp_.Loader().Running()) << "and not run: it waits for its hello";
  EXPECT_FALSE(Probe());
  EXPECT_EQ(amp_.Loader().CompletedDownloads(), 0u);
  // Its hello starts it afresh, and a whole file goes down.
  const Bytes good = FirmwareFileOf(1500, 7);
  Begin(good);
  EXPECT_EQ(Block(good, 0), kAck);
  EXPECT_EQ(Block(good, 1), kAck);
  EXPECT_EQ(amp_.Loader().Downloaded(), good);
  EXPECT_TRUE(Probe());
}

// The blocks carry no index: a block sent twice is the next block to the loader, and the image
// it then holds is not the file. The test files' blocks all differ, and the check of what the
// loader received sees the repetition.
TEST_F(Loader, ABlockSentAgainIsTakenForTheNext) {
  const Bytes file = FirmwareFileOf(3000);
  Begin(file);
  EXPECT_EQ(Block(file, 0), kAck);
  EXPECT_TRUE(EachPayloadByteCameAtMostOnce(file, amp_.Loader().PayloadReports()));
  EXPECT_EQ(Block(file, 0), kAck) << "taken as block 1";
  EXPECT_FALSE(EachPayloadByteCameAtMostOnce(file, amp_.Loader().PayloadReports()));
  Block(file, 2);
  EXPECT_EQ(amp_.Loader().PayloadBytesReceived(), 2 * FW_BLOCK_SIZE + 952);
  EXPECT_EQ(amp_.Loader().PayloadsRefused(), 1u);
  EXPECT_EQ(amp_.Loader().CompletedDownloads(), 0u);
  EXPECT_TRUE(amp_.Loader().Running());
}

// Told to, the loader acknowledges each block that long after it came, on the time it is given.
TEST_F(Loader, AcknowledgesLateOnTheTimeItIsGiven) {
  for (std::int64_t delay : {std::int64_t{0}, std::int64_t{60}, std::int64_t{500}}) {
    SCOPED_TRACE(delay);
    EmulatedAmplifier fresh;
    std::swap(amp_, fresh);
    amp_.Loader().SetAckDelay(delay);
    const Bytes file = FirmwareFileOf(2500);
    const std::int64_t start = 1000000;
    amp_.PassTimeTo(start);
    Begin(file);
    EXPECT_EQ(Block(file, 0), delay == 0 ? kAck : Bytes{});
    if (delay > 0) {
      amp_.PassTimeTo(start + delay - 1);
      EXPECT_TRUE(Received().empty());
      amp_.PassTimeTo(start + delay);
      EXPECT_EQ(Received(), kAck);
    }
    // Two blocks written before the first acknowledge is due: both come, in order, each on time.
    amp_.PassTimeTo(start + 1000);
    const Bytes afterFirst = Block(file, 1);
    amp_.PassTimeTo(start + 1010);
    const Bytes afterSecond = Block(file, 2);
    if (delay == 0) {
      EXPECT_EQ(afterFirst, kAck);
      EXPECT_EQ(afterSecond, kAck);
    } else {
      EXPECT_TRUE(afterFirst.empty());
      EXPECT_TRUE(afterSecond.empty());
      amp_.PassTimeTo(start + 1000 + delay);
      EXPECT_EQ(Received(), kAck);
      amp_.PassTimeTo(start + 1010 + delay);
      EXPECT_EQ(Received(), kAck);
    }
    EXPECT_EQ(amp_.Loader().Downloaded(), file);
  }
}

TEST_F(Loader, ALostAcknowledgeLeavesTheBlockWritten) {
  const Bytes file = FirmwareFileOf(3000);
  amp_.Loader().LoseAck(1);
  Begin(file);
  EXPECT_EQ(Block(file, 0), kAck);
  EXPECT_TRUE(Block(file, 1).empty());
  EXPECT_EQ(Block(file, 2), kAck);
  EXPECT_EQ(amp_.Loader().Downloaded(), file);
  EXPECT_TRUE(Probe());
}

// A report lost on the way leaves the loader short: every later block ends a report further on,
// and the last never does until more bytes come.
TEST_F(Loader, ALostReportLeavesTheLoaderShort) {
  const Bytes file = FirmwareFileOf(3000);
  amp_.Loader().DropReport(5);
  Begin(file);
  EXPECT_TRUE(Block(file, 0).empty());
  EXPECT_EQ(Block(file, 1), kAck) << "block 0's acknowledge, with block 1's first report";
  EXPECT_EQ(Block(file, 2), kAck) << "block 1's";
  EXPECT_TRUE(amp_.Loader().Running());
  EXPECT_EQ(amp_.Loader().PayloadBytesReceived(), 3000u - FW_BLOCK_REPORT_BYTES);
  EXPECT_TRUE(EachPayloadByteCameAtMostOnce(file, amp_.Loader().PayloadReports()));
  EXPECT_FALSE(Probe()) << "the probe is counted as payload";
  EXPECT_EQ(amp_.Loader().CompletedDownloads(), 0u);
}

// The hello is recognised wherever it comes: a download cut short in the middle of a block
// starts afresh, and goes down whole.
TEST_F(Loader, TheHelloStartsADownloadAfreshWhereverItComes) {
  const Bytes first = FirmwareFileOf(3000, 1);
  Begin(first);
  Block(first, 0);
  SendPayloadIn(Bytes(first.begin(), first.begin() + static_cast<long>(FW_HEADER_SIZE + FW_BLOCK_SIZE + 100)), 30,
                FW_BLOCK_SIZE);
  Hello();
  EXPECT_EQ(Received(), Bytes(LOADER_HELLO.begin(), LOADER_HELLO.end()));
  const Bytes second = FirmwareFileOf(2100, 2);
  Header(second);
  EXPECT_EQ(Received(), Bytes(LOADER_MARKER_ANSWER.begin(), LOADER_MARKER_ANSWER.end()));
  for (std::size_t b = 0; b < 3; ++b) EXPECT_EQ(Block(second, b), kAck) << b;
  EXPECT_EQ(amp_.Loader().Downloaded(), second);
  EXPECT_EQ(amp_.Loader().PayloadBytesReceived(), 2100u) << "counted from the last header";
  EXPECT_EQ(amp_.Loader().HellosSeen(), 2u);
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
  EXPECT_TRUE(Probe()) << "the firmware runs on";
  amp_.Loader().SetIgnoresHello(false);

  amp_.Loader().SetIgnoresHeader(true);
  Hello();
  Received();
  Header(file);
  EXPECT_TRUE(Received().empty());
  EXPECT_FALSE(Probe()) << "the loader waits for a header, deaf to frames";
  amp_.Loader().SetIgnoresHeader(false);
  Header(file);
  EXPECT_EQ(Received().size(), 2u);
  EXPECT_EQ(Block(file, 0), kAck);
  EXPECT_EQ(Block(file, 1), kAck);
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
