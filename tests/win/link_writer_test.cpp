// The link's writer over an emulated amplifier: frames written in order off the caller's
// thread, a stalled write that holds up only the writer, the frames a failed write cut kept
// for the owner, and a stop that ends a stalled write at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "device/frames.h"
#include "device/hid_backend.h"
#include "device/hid_device.h"
#include "device/hid_transport.h"
#include "device/link_writer.h"
#include "emulator/emulated_hid_backend.h"

namespace {

using Frame = LinkWriter::Frame;

Frame Level(std::uint8_t channel, std::uint16_t value) {
  TxBuffer b{};
  const std::size_t n = BuildCmdFrame(b, CMD_SET_LEVEL, 0, channel, value);
  return Frame(b.begin(), b.begin() + static_cast<long>(n));
}

Frame Upload() {
  ParamImage image{};
  LoadFactoryImage(image, 0);
  TxBuffer b{};
  const std::size_t n = BuildImageFrame(b, image);
  return Frame(b.begin(), b.begin() + static_cast<long>(n));
}

constexpr int kLinkTimeoutMs = 3000;  // the console's own

class LinkWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HidSetBackend(&backend_);
    backend_.Attach();
    ASSERT_TRUE(device_.Open(backend_.AmplifierPath(0).c_str()));
    device_.SetTimeouts(kLinkTimeoutMs, kLinkTimeoutMs);
    writer_.Start();
  }
  void TearDown() override {
    writer_.Stop();
    device_.Close();
    HidSetBackend(nullptr);
    g_readTimeout = 0;
    g_writeTimeout = 0;
  }

  std::vector<std::vector<std::uint8_t>> Received() {
    return backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
      std::vector<std::vector<std::uint8_t>> frames;
      for (const ConsoleFrame& f : a.ReceivedFrames()) frames.push_back(f.bytes);
      return frames;
    });
  }

  EmulatedHidBackend backend_;
  HidDevice device_;
  // Hands the frames over; true when the writer took them.
  bool Hand(std::vector<Frame> frames) { return writer_.Hand(frames); }

  std::atomic<int> reports_{0};
  LinkWriter writer_{device_, [this] { ++reports_; }};
};

TEST_F(LinkWriterTest, WritesTheFramesInOrderReportByReport) {
  ASSERT_TRUE(Hand({Level(1, 5), Upload(), Level(2, 7)}));
  writer_.WaitUntilWritten();
  EXPECT_EQ(Received(), (std::vector<Frame>{Level(1, 5), Upload(), Level(2, 7)}));
  EXPECT_EQ(reports_, 1 + 23 + 1) << "the callback runs before each report";
  std::vector<Frame> unsent;
  EXPECT_FALSE(writer_.TakeUnsent(unsent));
}

TEST_F(LinkWriterTest, AStalledWriteHoldsUpOnlyTheWriterAndKeepsWhatItCut) {
  backend_.SetWritesStall(0, true);
  ASSERT_TRUE(Hand({Level(1, 5), Upload(), Level(2, 7)}));
  backend_.WaitForStalledWrites(0, 1);  // this thread goes on meanwhile
  EXPECT_TRUE(writer_.Writing());
  std::vector<Frame> refused = {Level(3, 1)};
  EXPECT_FALSE(writer_.Hand(refused)) << "one handover at a time";
  EXPECT_EQ(refused, (std::vector<Frame>{Level(3, 1)})) << "refused frames stay with the caller";

  backend_.ExpireStalledWrites(0);  // the console's 3 s pass
  writer_.WaitUntilWritten();
  EXPECT_FALSE(Hand({Level(3, 1)})) << "not before the cut frames were taken back";
  std::vector<Frame> unsent;
  ASSERT_TRUE(writer_.TakeUnsent(unsent));
  EXPECT_EQ(unsent, (std::vector<Frame>{Level(1, 5), Upload(), Level(2, 7)}));
  EXPECT_FALSE(writer_.TakeUnsent(unsent)) << "taken once";

  // Cut inside the upload: the whole upload and what follows come back.
  backend_.SetWritesStall(0, false);
  backend_.CutAfterWrites(0, 1 + 5);
  ASSERT_TRUE(Hand({Level(1, 5), Upload(), Level(2, 7)}));
  writer_.WaitUntilWritten();
  ASSERT_TRUE(writer_.TakeUnsent(unsent));
  EXPECT_EQ(unsent, (std::vector<Frame>{Upload(), Level(2, 7)}));
  EXPECT_EQ(Received(), (std::vector<Frame>{Level(1, 5)}));
}

TEST_F(LinkWriterTest, TheStopEndsAStalledWriteAtOnceAndKeepsTheFrames) {
  backend_.SetWritesStall(0, true);
  ASSERT_TRUE(Hand({Level(1, 5), Level(2, 7)}));
  backend_.WaitForStalledWrites(0, 1);
  writer_.Stop();  // returns without the write's time-out passing
  EXPECT_FALSE(writer_.Running());
  EXPECT_EQ(backend_.WritesTimedOut(0), 0u);
  std::vector<Frame> unsent;
  ASSERT_TRUE(writer_.TakeUnsent(unsent));
  EXPECT_EQ(unsent, (std::vector<Frame>{Level(1, 5), Level(2, 7)}));
  EXPECT_FALSE(Hand({Level(3, 1)})) << "a stopped writer takes nothing";

  // Started again on a cleared stop, it writes.
  backend_.SetWritesStall(0, false);
  device_.ClearStop();
  writer_.Start();
  ASSERT_TRUE(Hand({Level(3, 1)}));
  writer_.WaitUntilWritten();
  EXPECT_EQ(Received(), (std::vector<Frame>{Level(3, 1)}));
}

}  // namespace

namespace {

// Each write is given the device's own time-out, taken when the device was given its time-outs,
// whatever the transport's global holds later (another device's, or none).
TEST_F(LinkWriterTest, EachWriteHasTheDevicesOwnTimeout) {
  EXPECT_EQ(device_.WriteTimeoutMs(), kLinkTimeoutMs);
  g_writeTimeout = 0;
  backend_.SetWritesStall(0, true);
  ASSERT_TRUE(Hand({Level(1, 5)}));
  backend_.WaitForStalledWrites(0, 1);
  EXPECT_EQ(backend_.LastStalledWriteTimeout(0), static_cast<DWORD>(kLinkTimeoutMs));
  backend_.ExpireStalledWrites(0);
  ASSERT_TRUE(writer_.WaitUntilWritten(std::chrono::seconds(20))) << "the write waits without limit";
  EXPECT_EQ(backend_.WritesTimedOut(0), 1u);
}

}  // namespace
