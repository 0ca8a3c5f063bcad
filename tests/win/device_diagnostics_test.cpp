// The diagnostic probe written through the HID transport to an emulated amplifier, and its
// notice when the write fails.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/diagnostics_win.h"
#include "device/hid_backend.h"
#include "device/hid_transport.h"
#include "emulator/emulated_hid_backend.h"

namespace {

using ::testing::ElementsAre;

// Shared by the tests of this file through a plain function, so SetUp empties it; notices left by
// one test would otherwise count in the next.
std::vector<std::wstring> g_notices;
void RecordNotice(const wchar_t* text) { g_notices.emplace_back(text); }

class HexProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_notices.clear();
    // The backend goes in and the amplifier is attached before HidOpen, because the path that is
    // opened comes from the emulated amplifier.
    HidSetBackend(&m_backend);
    m_backend.Attach();
    m_device.Reset(HidOpen(m_backend.AmplifierPath(0).c_str()));
    ASSERT_TRUE(m_device.Valid());
  }
  void TearDown() override {
    // The handle is closed while the backend that opened it is still installed; left to the
    // member's destructor, the close would come after the backend was taken out.
    m_device.Reset();
    HidSetBackend(nullptr);
  }

  EmulatedHidBackend m_backend;
  UniqueHidHandle m_device;
};

TEST_F(HexProbeTest, GoesOutAsOneReportThatTheAmplifierAnswers) {
  EXPECT_EQ(SendHexProbe(m_device.Get(), RecordNotice), 1);
  EXPECT_TRUE(g_notices.empty());
  m_backend.WithAmplifier(0, [](EmulatedAmplifier& amplifier) {
    ASSERT_EQ(amplifier.ReceivedFrames().size(), 1u);
    EXPECT_THAT(amplifier.ReceivedFrames().back().bytes,
                ElementsAre(0x55, 0xAA, 0x06, 0x88, 0x00, 0xFF));
    EXPECT_EQ(amplifier.RepliesSent(ReplyKind::Image), 1u);
  });
}

TEST_F(HexProbeTest, AFailedWriteTellsTheUser) {
  // The handle stays open here, so the write itself fails.
  m_backend.Unplug(0);
  EXPECT_EQ(SendHexProbe(m_device.Get(), RecordNotice), 0);
  EXPECT_EQ(SendHexProbe(INVALID_HANDLE_VALUE, RecordNotice), 0);
  EXPECT_THAT(g_notices, ElementsAre(L"发送数失败", L"发送数失败"));
}

}  // namespace
