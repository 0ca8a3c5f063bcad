// The legacy link over a scripted host: the port writer, the acknowledge wait (switched off as the
// console has it, and switched on to reach its retries) and the piecewise image download.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include "device/legacy_link.h"
#include "device/wire.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

Bytes Frame(std::uint8_t command, const Bytes& payload) {
  LegacyFrame frame{};
  const std::size_t length = BuildLegacyFrame(frame, command, payload.data(), payload.size());
  return Bytes(frame.begin(), frame.begin() + static_cast<long>(length));
}

// Records what the link does and answers polls through a script: reply(sent frames, poll number)
// gives the reply that has arrived by then, or nothing.
class ScriptedHost : public LegacyLinkHost {
 public:
  using Script = std::function<Bytes(const std::vector<Bytes>& sent, int poll)>;

  LegacyLink link{*this};
  int repaints = 0;
  std::vector<unsigned> sleeps;
  std::vector<Bytes> sent;  // each frame the port took, in order
  Script script = [](const std::vector<Bytes>&, int) { return Bytes{}; };

  void Repaint() override {
    TakePort();  // the previous frame is still in the port
    ++repaints;
    m_portPending = true;
  }
  void Sleep(unsigned milliseconds) override {
    TakePort();
    sleeps.push_back(milliseconds);
  }
  bool NewestReply(const std::uint8_t*& bytes, std::size_t& length) override {
    TakePort();
    m_reply = script(sent, m_polls++);
    bytes = m_reply.data();
    length = m_reply.size();
    return !m_reply.empty();
  }
  // The frame the port holds once the link is done with a call.
  void Settle() { TakePort(); }

 private:
  // The port's frame is read after the writer took it: at the next repaint, sleep or poll.
  void TakePort() {
    if (!m_portPending) return;
    m_portPending = false;
    sent.emplace_back(link.PortBytes(), link.PortBytes() + link.PortLength());
  }

  bool m_portPending = false;
  int m_polls = 0;
  Bytes m_reply;
};

// The acknowledge wait as the console has it: off.
class LegacyLinkTest : public ::testing::Test {
 protected:
  ScriptedHost host;
};

// The same with the wait switched on, restored afterwards.
class LegacyAckTest : public LegacyLinkTest {
 protected:
  void SetUp() override { g_ackWaitEnabled = 1; }
  void TearDown() override { g_ackWaitEnabled = 0; }
};

TEST_F(LegacyLinkTest, PortWriterTakesFramesUpToTheLongestLegacyFrame) {
  const Bytes longest(LEGACY_MAX_FRAME, 0x42);
  EXPECT_EQ(host.link.WriteLegacyPort(longest.data(), longest.size()), 1);
  host.Settle();
  EXPECT_EQ(host.repaints, 1);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0], longest);

  // One byte more would not fit the port's buffer: refused whole, nothing repainted or copied.
  const Bytes tooLong(LEGACY_MAX_FRAME + 1, 0x17);
  EXPECT_EQ(host.link.WriteLegacyPort(tooLong.data(), tooLong.size()), 0);
  EXPECT_EQ(host.repaints, 1);
  EXPECT_EQ(host.link.PortLength(), LEGACY_MAX_FRAME);
  EXPECT_EQ(host.link.PortBytes()[0], 0x42);
}

TEST_F(LegacyLinkTest, SendBuildsTheFrameHandsItToThePortAndSleepsWhenAsked) {
  const std::uint8_t payload[] = {0x01, 0x02, 0x03};
  EXPECT_EQ(host.link.SendLegacyFrame(3, 0x41, payload, 0), 1);
  EXPECT_EQ(host.link.SendLegacyFrame(0, 0x20, nullptr, 30), 1);
  host.Settle();
  EXPECT_THAT(host.sent, ElementsAre(ElementsAreArray({0x06, 0x41, 0xF5, 0xBC, 0x01, 0x02, 0x03}),
                                     ElementsAreArray({0x03, 0x20, 0xFC, 0xDF})));
  EXPECT_THAT(host.sleeps, ElementsAre(30u));

  const Bytes tooLong(LEGACY_MAX_PAYLOAD + 1, 0);
  EXPECT_EQ(host.link.SendLegacyFrame(tooLong.size(), 0x41, tooLong.data(), 30), 0);
  EXPECT_EQ(host.repaints, 2);
}

TEST_F(LegacyLinkTest, SwitchedOffTheWaitAndTheDownloadSendNothing) {
  host.script = [](const std::vector<Bytes>&, int) { return Frame(0x41, {}); };
  const std::uint8_t payload[] = {0x01};
  EXPECT_EQ(host.link.WaitAck(0x41, 1, payload, 500), 0);
  EXPECT_EQ(host.link.DownloadAllLegacy(ParamImage{}), 0);
  // Bit 0 alone switches the wait on.
  g_ackWaitEnabled = 2;
  EXPECT_EQ(host.link.WaitAck(0x41, 1, payload, 500), 0);
  g_ackWaitEnabled = 0;
  EXPECT_EQ(host.repaints, 0);
  EXPECT_TRUE(host.sleeps.empty());
}

TEST_F(LegacyAckTest, WaitAcceptsOnlyACheckedReplyToTheSameCommand) {
  const Bytes ack = Frame(0x41, {});
  Bytes damaged = ack;
  damaged[3] ^= 0x10;
  struct Case {
    const char* name;
    ScriptedHost::Script script;
    int result;
    std::size_t sends;
    std::size_t sleeps;
  };
  const Case cases[] = {
      {"acknowledged at the third poll", [&](const std::vector<Bytes>&, int poll) {
         return poll == 2 ? ack : Bytes{};
       }, 1, 1, 3},
      {"acknowledged in the second try", [&](const std::vector<Bytes>& sent, int) {
         return sent.size() == 2 ? ack : Bytes{};
       }, 1, 2, 5},
      {"reply to another command", [](const std::vector<Bytes>&, int) { return Frame(0x42, {}); },
       0, 3, 12},
      {"reply with a wrong check word", [&](const std::vector<Bytes>&, int) { return damaged; },
       0, 3, 12},
      {"no reply", [](const std::vector<Bytes>&, int) { return Bytes{}; }, 0, 3, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost local;
    local.script = c.script;
    const std::uint8_t payload[] = {0x07};
    EXPECT_EQ(local.link.WaitAck(0x41, 1, payload, 4), c.result);
    local.Settle();
    EXPECT_EQ(local.sent.size(), c.sends);
    EXPECT_EQ(local.sleeps.size(), c.sleeps);
    for (const unsigned ms : local.sleeps) EXPECT_EQ(ms, LEGACY_POLL_MS);
    for (const Bytes& frame : local.sent) EXPECT_EQ(frame, Frame(0x41, {0x07}));
  }
}

// An amplifier that acknowledges every frame it receives, by its command.
Bytes AckLastFrame(const std::vector<Bytes>& sent, int) { return Frame(sent.back()[1], {}); }

TEST_F(LegacyAckTest, DownloadWritesTheImagePieceByPieceAtItsOffsets) {
  ParamImage image{};
  LoadFactoryImage(image, 0);
  image.ch[5].level = -123;
  image.tail = {0xBEEF, 0x1234};
  const ParamImageBytes bytes = EncodeParamImage(image);
  host.script = AckLastFrame;

  EXPECT_EQ(host.link.DownloadAllLegacy(image), 1);
  host.Settle();

  // Tag, header words, six channel records, master fields.
  const std::size_t offsets[] = {0, 2, 10, 124, 238, 352, 466, 580, 694};
  ASSERT_EQ(host.sent.size(), std::size(offsets));
  std::size_t covered = 0;
  for (std::size_t i = 0; i < host.sent.size(); ++i) {
    SCOPED_TRACE(i);
    const Bytes& frame = host.sent[i];
    ASSERT_TRUE(CheckLegacyReply(frame.data(), frame.size()));
    EXPECT_EQ(frame[1], LEGACY_CMD_WRITE_IMAGE);
    EXPECT_EQ(GetLE16(frame.data() + 4), offsets[i]);
    const Bytes piece(frame.begin() + 6, frame.end());
    EXPECT_EQ(piece, Bytes(bytes.begin() + static_cast<long>(offsets[i]),
                           bytes.begin() + static_cast<long>(offsets[i] + piece.size())));
    covered += piece.size();
  }
  EXPECT_EQ(covered, PARAM_IMAGE_SIZE);
}

TEST_F(LegacyAckTest, DownloadStopsAtTheFirstPieceNotAcknowledged) {
  // Only the first two frames are answered.
  host.script = [](const std::vector<Bytes>& sent, int) {
    return sent.size() <= 2 ? AckLastFrame(sent, 0) : Bytes{};
  };
  EXPECT_EQ(host.link.DownloadAllLegacy(ParamImage{}), 0);
  host.Settle();
  // Two pieces, then the third sent three times, and nothing after it.
  ASSERT_EQ(host.sent.size(), 5u);
  EXPECT_EQ(GetLE16(host.sent[2].data() + 4), 10u);
  EXPECT_EQ(host.sent[4], host.sent[2]);
  EXPECT_EQ(host.sleeps.size(), 2u + 3u * LEGACY_DOWNLOAD_POLLS);
}

}  // namespace
