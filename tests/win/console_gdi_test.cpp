// The shown console repainting, switching channels and flipping its status line many times
// holds no more GDI objects than before. It paints the whole dialog many times, so it runs
// alone.
#include "tests/win/console_fixture.h"
#include "tests/win/controls_test_support.h"

namespace {

using ConsoleGdiTest = ConsoleFixture;

TEST_F(ConsoleGdiTest, RepaintsAndChannelSwitchesReleaseTheirGdiObjects) {
  StartConsole();
  Console().ShowWindow(SW_SHOW);  // hidden windows do not paint
  Console().OnDeviceImage(0, 0);  // an image applied: the status line follows g_deviceOk
  auto cycle = [this] {
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      g_curChannel = c;
      Console().ShowChannel(c);
      Console().RefreshButtons();
      g_deviceOk = c % 2;  // the status line's colours flip with the link
      Console().UpdateStatusText();
      RedrawWindow(Console().m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      Pump();
    }
  };
  cycle();
  const int before = ctest::GdiObjectCount();
  ASSERT_GT(before, 0);
  for (int round = 0; round < 2; ++round) cycle();
  EXPECT_LE(ctest::GdiObjectCount(), before);
}

}  // namespace
