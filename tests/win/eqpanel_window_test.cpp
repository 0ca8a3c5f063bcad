// The EQ panel window standalone inside a test parent window.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "eqpanel/eq_panel_win.h"
#include "eqpanel/eqpanel_messages.h"
#include "framework/message_entries.h"
#include "graphics/init.h"
#include "tests/win/framework_test_support.h"

namespace {

// The plot is 972 - 42 = 930 pixels wide and 233 - 36 = 197 high. HandleOf puts its origin at (36,
// 16), which leaves 6 pixels at the right and 20 at the bottom.
constexpr int kWidth = 972;
constexpr int kHeight = 233;
constexpr int kPlotW = kWidth - 42;
constexpr int kPlotH = kHeight - 36;

// Packs two 16-bit halves into the int that SetBand takes, type low and frequency high:
// TypeFreq(0, 1000) is 0x03E80000. The shift is done unsigned so that a large frequency does not
// overflow a signed int.
int TypeFreq(int type, int freq) { return static_cast<int>(static_cast<unsigned>(type) | static_cast<unsigned>(freq) << 16); }
// Q is in tenths in the low half and gain in tenths of a dB in the high half, so QGain(10, 30)
// means 1.0 and 3 dB. The mask keeps a negative Q from spilling into the gain.
int QGain(int q, int gain) {
  return static_cast<int>((static_cast<unsigned>(q) & 0xFFFFu) | static_cast<unsigned>(gain) << 16);
}

// What the parent heard, copied while the pointers were valid.
struct Notice {
  UINT message;
  int selected;          // selection notices
  const void* slot;      // band changes
  EqPeqRecord record{};  // band changes
};

// Stands in for the dialog that owns the panel and lists the notices in the order they arrive. Its
// map handles just the panel's three messages and chains to CWnd's map for the rest.
class NoticeParent : public CWnd {
 public:
  std::vector<Notice> notices;

  static const MessageMap& GetThisMessageMap() {
    static const MessageMap map(&CWnd::GetThisMessageMap(), {
        On::Message(WM_EQPANEL_BANDCHANGED, &NoticeParent::OnBandChanged),
        On::Message(WM_EQPANEL_EMPTYCLICK, &NoticeParent::OnEmptyClick),
        On::Message(WM_EQPANEL_BANDSELECTED, &NoticeParent::OnBandSelected),
    });
    return map;
  }
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 private:
  // lParam is dereferenced during the call and the record copied by value, while wParam is kept as
  // a bare address that a test compares with the panel's own band slot.
  LRESULT OnBandChanged(WPARAM wParam, LPARAM lParam) {
    notices.push_back({WM_EQPANEL_BANDCHANGED, 0, reinterpret_cast<const void*>(wParam),
                       *reinterpret_cast<const EqPeqRecord*>(lParam)});
    return 0;
  }
  LRESULT OnEmptyClick(WPARAM wParam, LPARAM) {
    notices.push_back({WM_EQPANEL_EMPTYCLICK, *reinterpret_cast<const int*>(wParam), nullptr});
    return 0;
  }
  LRESULT OnBandSelected(WPARAM wParam, LPARAM) {
    notices.push_back({WM_EQPANEL_BANDSELECTED, *reinterpret_cast<const int*>(wParam), nullptr});
    return 0;
  }
};

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class EqPanelWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LInit();
    ASSERT_TRUE(fwtest::CreateTopLevel(parent));
    ::SetWindowPos(parent, nullptr, 0, 0, kWidth + 100, kHeight + 100, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(panel.Create(&parent, RECT{0, 0, kWidth, kHeight}));
  }

  // Where the handle of `slot` is, in client pixels, after a frame.
  POINT HandleOf(int slot) {
    // The handle's position is worked out when a frame is drawn, so without this redraw a band
    // that was just set would still have its old position. The result is in plot coordinates and
    // needs the plot's origin added.
    panel.Redraw();
    const LVec2f pos = panel.m_bands[slot].pos;
    return POINT{static_cast<int>(pos.x) + 36, static_cast<int>(pos.y) + 16};
  }

  NoticeParent parent;
  CEqPanel panel;
};

TEST_F(EqPanelWindowTest, IsAChildOfItsOwnClass) {
  wchar_t name[64] = {};
  GetClassNameW(panel, name, 64);
  EXPECT_EQ(std::wstring(name), L"Vask_EQPanel");
  EXPECT_NE(GetClassLongPtrW(panel, GCL_STYLE) & CS_OWNDC, 0u);
  EXPECT_EQ(GetWindowLongPtrW(panel, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), static_cast<LONG_PTR>(WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(GetParent(panel), parent.m_hWnd);
  // A second panel finds the class registered.
  CEqPanel second;
  // The window class is shared by the panels of the process, so a second Create must succeed
  // although the class already exists.
  EXPECT_TRUE(second.Create(&parent, RECT{0, 0, 100, 50}));
}

TEST_F(EqPanelWindowTest, LeftDragChangesFrequencyAndGainInTheirSteps) {
  panel.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 0), 0);
  const POINT h = HandleOf(0);
  panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(h.x, h.y));
  ASSERT_EQ(parent.notices.size(), 1u);
  EXPECT_EQ(parent.notices[0].message, WM_EQPANEL_BANDSELECTED);
  EXPECT_EQ(parent.notices[0].selected, 0);
  EXPECT_EQ(GetCapture(), panel.m_hWnd);

  // 93 pixels right is 0.34 decades up; 33 pixels down is about 6 dB down.
  panel.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(h.x + 93, h.y + 33));
  // The press gave one notice and the move one more. A drag reports its change at once, not at the
  // release.
  ASSERT_EQ(parent.notices.size(), 2u);
  const Notice& n = parent.notices[1];
  EXPECT_EQ(n.message, WM_EQPANEL_BANDCHANGED);
  EXPECT_EQ(n.slot, &panel.m_bands[0]);
  // Takes off the plot's origin and the offset the panel noted at the press, which gives the
  // handle's new place in the plot. Without the offset the expected values could be a pixel's
  // worth off.
  const int px = h.x + 93 - 36 - panel.m_dragOffX;
  const int py = h.y + 33 - 16 - panel.m_dragOffY;
  // The axis runs 3.4 decades from 10 Hz over 930 pixels, so 93 pixels multiply the frequency by
  // 10^0.34, about 2.188: 1000 Hz becomes about 2188. The cast drops the fraction, as the record
  // holds whole hertz.
  EXPECT_EQ(n.record.freq, static_cast<std::uint16_t>(10.0 * std::pow(10.0, 3.4 * px / kPlotW)));
  EXPECT_NEAR(n.record.freq, 2188, 10);
  // The plot spans 36 dB, from +12 at the top to -24 at the bottom, and the record counts 0.2 dB
  // steps from -24: 0 dB is 120, +12 dB is 180. The check below turns the steps back into dB, so
  // the band must hold the rounded gain, not the exact one.
  EXPECT_EQ(n.record.gain, static_cast<int>((12.0 - 36.0 * (static_cast<float>(py) / kPlotH) + 24.0) / 0.2));
  EXPECT_FLOAT_EQ(panel.m_bands[0].gain, 0.2f * n.record.gain - 24.0f);
  EXPECT_EQ(panel.m_bands[0].freq, n.record.freq);

  panel.SendMessage(WM_LBUTTONUP, 0, At(h.x + 93, h.y + 33));
  EXPECT_EQ(panel.m_leftDrag, 0);
  EXPECT_NE(GetCapture(), panel.m_hWnd);
  // With the drag over, a move must not add a third notice.
  panel.SendMessage(WM_MOUSEMOVE, 0, At(h.x, h.y));
  EXPECT_EQ(parent.notices.size(), 2u);
  EXPECT_EQ(panel.m_selected, 0);  // the selection outlasts the release
}

TEST_F(EqPanelWindowTest, DragToTheLeftEndStoresTwentyHertz) {
  panel.SetBand(0, 0, TypeFreq(0, 100), QGain(10, 0), 0);
  const POINT h = HandleOf(0);
  panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(h.x, h.y));
  // Client x 0 lies left of the plot, whose scale starts at 10 Hz. The expected 20 is therefore a
  // lower limit on the stored frequency, not a value read off the axis.
  panel.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(0, h.y));
  ASSERT_EQ(parent.notices.back().message, WM_EQPANEL_BANDCHANGED);
  EXPECT_EQ(parent.notices.back().record.freq, 20);
  EXPECT_EQ(panel.m_bands[0].freq, 20.0f);
}

TEST_F(EqPanelWindowTest, RightDragChangesQ) {
  panel.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 30), 0);
  const POINT h = HandleOf(0);
  panel.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(h.x, h.y));
  ASSERT_EQ(parent.notices.back().message, WM_EQPANEL_BANDSELECTED);
  // Q moves by a step for each mouse message, whatever the distance: 1 pixel right takes 10 to 12,
  // 3 more take it to 14, and 1 pixel back gives 13. Frequency and gain must stay, and 3 dB is
  // sent as (3 + 24) / 0.2 = 135.
  panel.SendMessage(WM_MOUSEMOVE, MK_RBUTTON, At(h.x + 1, h.y));
  panel.SendMessage(WM_MOUSEMOVE, MK_RBUTTON, At(h.x + 4, h.y));
  panel.SendMessage(WM_MOUSEMOVE, MK_RBUTTON, At(h.x + 3, h.y));
  ASSERT_EQ(parent.notices.size(), 4u);
  EXPECT_EQ(parent.notices[1].record.q, 12);
  EXPECT_EQ(parent.notices[2].record.q, 14);
  EXPECT_EQ(parent.notices[3].record.q, 13);
  EXPECT_EQ(parent.notices[3].record.freq, 1000);
  EXPECT_EQ(parent.notices[3].record.gain, 135);  // 3 dB kept
  EXPECT_FLOAT_EQ(panel.m_bands[0].q, 1.3f);
  panel.SendMessage(WM_RBUTTONUP, 0, At(h.x + 3, h.y));
  EXPECT_EQ(panel.m_rightDrag, 0);
}

TEST_F(EqPanelWindowTest, PressBesideEveryHandleIsAnEmptyClick) {
  panel.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 0), 0);
  const POINT h = HandleOf(0);
  panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(h.x, h.y));
  panel.SendMessage(WM_LBUTTONUP, 0, At(h.x, h.y));
  // The earlier press selected band 0, so the -1 below shows that a press 40 pixels beside the
  // handle clears the selection, with the right button too. The left release between them sends
  // nothing.
  panel.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(h.x + 40, h.y));
  ASSERT_EQ(parent.notices.size(), 2u);
  EXPECT_EQ(parent.notices[1].message, WM_EQPANEL_EMPTYCLICK);
  EXPECT_EQ(parent.notices[1].selected, -1);
  panel.SendMessage(WM_MOUSEMOVE, MK_RBUTTON, At(h.x + 50, h.y));
  EXPECT_EQ(parent.notices.size(), 2u);  // no selection, no step
}

TEST_F(EqPanelWindowTest, RedrawDrawsTheFrameAndTheInvalidText) {
  panel.SetBand(0, 1, TypeFreq(0, 1000), QGain(10, 0), 0);
  panel.Redraw();
  ASSERT_TRUE(panel.Surface().Valid());
  EXPECT_EQ(panel.Surface().Width(), kWidth);
  EXPECT_EQ(panel.Surface().Height(), kHeight);
  HDC dc = panel.Surface().Dc();
  // The left border, and the font given back to the context after the text.
  EXPECT_EQ(GetPixel(dc, 36, 150), RGB(0x50, 0x50, 0x50));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  // Counts light grey pixels in a box around the middle of the plot. The three channels must be
  // equal and above 0x90, so the 0x50 grey of the border does not count.
  auto textPixels = [dc] {
    int count = 0;
    for (int y = 100; y < 130; ++y) {
      for (int x = 470; x < 540; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        if (GetRValue(c) > 0x90 && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) ++count;
      }
    }
    return count;
  };
  EXPECT_GT(textPixels(), 10);
  // The same band without the flag must leave the box empty; this proves that the pixels counted
  // before were the text and not a grid line or the curve.
  panel.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 0), 0);
  panel.Redraw();
  EXPECT_EQ(textPixels(), 0);
}

TEST_F(EqPanelWindowTest, RedrawWithoutASurfaceDrawsNothingAndTriesAgain) {
  panel.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 0), 0);
  panel.Redraw();
  ASSERT_TRUE(panel.Surface().Valid());
  // The loop starts from a valid surface, so each size must also drop the old one. An empty client
  // area gives no surface, and neither does one 5000 pixels wide. The timer and erase messages are
  // sent as well, because they must cope with the missing surface too.
  for (SIZE size : {SIZE{0, 0}, SIZE{kWidth, 0}, SIZE{5000, 100}}) {
    ::SetWindowPos(panel, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    panel.Redraw();
    panel.SendMessage(WM_TIMER, 1, 0);
    panel.SendMessage(WM_ERASEBKGND, 0, 0);
    EXPECT_FALSE(panel.Surface().Valid()) << size.cx << "x" << size.cy;
    EXPECT_EQ(panel.Surface().Width(), 0);
  }
  // A mouse step on a panel with no plot changes nothing.
  ::SetWindowPos(panel, nullptr, 0, 0, 30, 30, SWP_NOMOVE | SWP_NOZORDER);
  // At 30 x 30 the margins alone are larger than the window: 30 - 42 and 30 - 36 are both
  // negative. The handle is placed by hand so that the press at (36, 16) hits it, and the last
  // notice must still be the selection after the move.
  panel.m_bands[0].pos = LVec2f(0.0f, 0.0f);
  panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(36, 16));
  panel.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(60, 30));
  EXPECT_EQ(parent.notices.back().message, WM_EQPANEL_BANDSELECTED);
  panel.SendMessage(WM_LBUTTONUP, 0, At(60, 30));

  ::SetWindowPos(panel, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  panel.Redraw();
  EXPECT_TRUE(panel.Surface().Valid());
  EXPECT_EQ(panel.Surface().Width(), kWidth);
}

TEST(EqPanelWithoutWindowTest, RedrawDoesNothing) {
  CEqPanel panel;
  panel.SetBand(0, 0, TypeFreq(0, 1000), QGain(10, 0), 0);
  panel.Redraw();
  panel.DrawBackground();
  EXPECT_FALSE(panel.Surface().Valid());
}

TEST(EqPanelSlopeCodingTest, SetBandReadsTheBoundFlag) {
  // Declared before the panel, which keeps its address, so the flag is destroyed after the panel.
  std::atomic<std::uint8_t> threeSlope{0};
  CEqPanel panel;
  panel.SetBand(0, 0, TypeFreq(EQ_TYPE_HIGH_PASS, 100), QGain(2, 0), 0);
  EXPECT_FLOAT_EQ(panel.m_bands[0].q, 0.71f);  // plain coding without a flag
  panel.BindSlopeCoding(&threeSlope);
  panel.SetBand(0, 0, TypeFreq(EQ_TYPE_HIGH_PASS, 100), QGain(5, 0), 0);
  EXPECT_FLOAT_EQ(panel.m_bands[0].q, 0.5f);
  // Changing the flag does not touch a band already set; the next SetBand reads it. The same code
  // 5 then gives 0.58 instead of 0.5. For this filter type the Q half is a code and not tenths, as
  // code 2 gives 0.71.
  threeSlope = 1;
  panel.SetBand(0, 0, TypeFreq(EQ_TYPE_HIGH_PASS, 100), QGain(5, 0), 0);
  EXPECT_FLOAT_EQ(panel.m_bands[0].q, 0.58f);
}

}  // namespace
