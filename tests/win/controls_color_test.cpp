/*
 * Checks the colours that an edit, a static, a combo box and a button show as hover, enabled and
 * pressed state change. For the first three, a WM_CTLCOLOR message goes out with a device context
 * and the control's handle, as Windows sends it when painting, and the test examines the returned
 * brush and, for the edit and the static, the colours left in the context. The button is drawn
 * straight onto an off-screen canvas, whose pixels are then sampled. Hover is brought about by
 * sending WM_MOUSEMOVE, so no real pointer is needed.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "controls/color_button.h"
#include "controls/color_controls.h"
#include "tests/win/controls_test_support.h"

namespace {

COLORREF BrushColor(HBRUSH brush) {
  // Zeroed first, so a handle that is no brush reads as colour 0 instead of leftover memory.
  LOGBRUSH info{};
  ::GetObjectW(brush, sizeof(info), &info);
  return info.lbColor;
}

struct Scheme {
  COLORREF text, background;
  bool operator==(const Scheme& o) const { return text == o.text && background == o.background; }
};

// The status line's colours as the console sets them.
constexpr Scheme kNormal{0xA9A9A9, 0x4F503C};
// A COLORREF holds blue, green and red from high to low: 0x3C4632 is red 0x32, green 0x46, blue
// 0x3C.
constexpr Scheme kHover{0x3C4632, 0x646363};
constexpr Scheme kDisabled{0x808080, 0x202020};

class ColorEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fwtest::CreateTopLevel(parent));
    // A read-only edit asks for its colours with WM_CTLCOLORSTATIC, the message that Colors sends
    // by default.
    ASSERT_TRUE(status.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, CRect(0, 0, 80, 20), &parent, 5312));
    status.SetColors(kNormal.text, kNormal.background, kHover.text, kHover.background);
    status.SetDisabledColors(kDisabled.text, kDisabled.background);
  }
  // What the parent answers for the control's colours, as the edit's painting asks.
  Scheme Colors(UINT message = WM_CTLCOLORSTATIC) {
    ctest::Canvas canvas(4, 4, 0);
    HBRUSH brush = reinterpret_cast<HBRUSH>(
        parent.SendMessage(message, reinterpret_cast<WPARAM>(canvas.dc()), reinterpret_cast<LPARAM>(status.m_hWnd)));
    // The brush fills the area around the text and the background colour fills the cells behind
    // it, so a difference would show as blocks.
    EXPECT_EQ(BrushColor(brush), ::GetBkColor(canvas.dc())) << "the brush is the background's";
    return Scheme{::GetTextColor(canvas.dc()), ::GetBkColor(canvas.dc())};
  }

  // Declared before the control so that it is destroyed after it.
  CWnd parent;
  CColorEdit status;
};

// Disabled wins over hover, and hover counts only while tracking is on.
TEST_F(ColorEditTest, ColoursFollowHoverAndEnabledState) {
  struct Case {
    const char* name;
    bool tracking, mouseOver, enabled;
    Scheme expected;
  };
  const Case cases[] = {
      {"normal", true, false, true, kNormal},
      {"hovered while tracking", true, true, true, kHover},
      {"hovered without tracking", false, true, true, kNormal},
      {"disabled while hovered", true, true, false, kDisabled},
      {"disabled", true, false, false, kDisabled},
  };
  for (const Case& c : cases) {
    CColorEdit edit;
    // A new edit for each case, so that hover from an earlier one cannot carry over.
    ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 30, 80, 50), &parent, 100));
    edit.SetColors(kNormal.text, kNormal.background, kHover.text, kHover.background);
    edit.SetDisabledColors(kDisabled.text, kDisabled.background);
    edit.SetHoverTracking(c.tracking);
    // The move comes before the disabling, so in "disabled while hovered" the edit has already
    // seen the mouse when it is switched off.
    if (c.mouseOver) edit.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    edit.EnableWindow(c.enabled);
    // An edit asks with the first message when read-only or disabled and with the second when
    // editable; the answer has to be the same for both.
    for (UINT message : {WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT}) {
      ctest::Canvas canvas(4, 4, 0);
      HBRUSH brush = reinterpret_cast<HBRUSH>(
          parent.SendMessage(message, reinterpret_cast<WPARAM>(canvas.dc()), reinterpret_cast<LPARAM>(edit.m_hWnd)));
      EXPECT_EQ((Scheme{::GetTextColor(canvas.dc()), ::GetBkColor(canvas.dc())}), c.expected) << c.name;
      EXPECT_EQ(BrushColor(brush), c.expected.background) << c.name;
    }
  }
}

TEST_F(ColorEditTest, HoverStartsOneShortTimer) {
  std::vector<TimerEvent> events;
  // Timers of other windows are left out, so the count below is the status edit's alone.
  fwtest::ScopedTimerObserver observer([&](const TimerEvent& e) {
    if (e.window == status.m_hWnd) events.push_back(e);
  });
  status.SetHoverTracking(TRUE);
  status.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  // The edit is already hovered by now, so this move must not set the timer again.
  status.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));
  ASSERT_EQ(events.size(), 1u) << "only the first move starts it";
  EXPECT_EQ(events[0].kind, TimerEvent::Kind::Set);
  EXPECT_EQ(events[0].id, 1u);
  EXPECT_EQ(events[0].periodMs, 10u);
  EXPECT_TRUE(status.IsHovered());
}

TEST_F(ColorEditTest, NewColoursReplaceTheirBrushes) {
  // Counted after SetUp, so the brushes for the first colours are already included. One brush left
  // behind in each round would raise the count by 100.
  const int before = ctest::GdiObjectCount();
  for (int i = 0; i < 100; ++i) {
    status.SetColors(RGB(i, 0, 0), RGB(0, i, 0), RGB(0, 0, i), RGB(i, i, 0));
    status.SetDisabledColors(RGB(i, 0, i), RGB(0, i, i));
  }
  EXPECT_EQ(ctest::GdiObjectCount(), before);
  // The colours of the last round, i = 99, in the normal state, as the mouse never moved over this
  // edit.
  EXPECT_EQ(Colors(), (Scheme{RGB(99, 0, 0), RGB(0, 99, 0)}));
}

TEST(ColorStatic, ReflectsItsNormalColours) {
  CWnd parent;
  ASSERT_TRUE(fwtest::CreateTopLevel(parent));
  CColorStatic label;
  ASSERT_TRUE(label.Create(L"x", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &parent, 7));
  // The last two are the hover colours; no mouse move follows, so the first two are expected.
  label.SetColors(RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12));
  ctest::Canvas canvas(4, 4, 0);
  HBRUSH brush = reinterpret_cast<HBRUSH>(parent.SendMessage(
      WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(canvas.dc()), reinterpret_cast<LPARAM>(label.m_hWnd)));
  EXPECT_EQ(::GetTextColor(canvas.dc()), RGB(1, 2, 3));
  EXPECT_EQ(BrushColor(brush), RGB(4, 5, 6));
}

TEST(ColorComboBox, ItsOwnEditAndListTakeTheHoverColours) {
  CWnd parent;
  ASSERT_TRUE(fwtest::CreateTopLevel(parent));
  CColorComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 80, 100), &parent, 8));
  combo.SetColors(RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4));
  // The message can go to the combo box or to its parent, but the handle passed along is the combo
  // box's own in both cases.
  const auto brushFor = [&](CWnd& target, UINT message) {
    ctest::Canvas canvas(4, 4, 0);
    return BrushColor(reinterpret_cast<HBRUSH>(target.SendMessage(
        message, reinterpret_cast<WPARAM>(canvas.dc()), reinterpret_cast<LPARAM>(combo.m_hWnd))));
  };
  EXPECT_EQ(brushFor(combo, WM_CTLCOLORLISTBOX), RGB(2, 2, 2));
  EXPECT_EQ(brushFor(parent, WM_CTLCOLOREDIT), RGB(2, 2, 2));
  // No SetHoverTracking call comes before this: the combo box follows the mouse as created.
  combo.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(brushFor(combo, WM_CTLCOLORLISTBOX), RGB(4, 4, 4));
  EXPECT_EQ(brushFor(combo, WM_CTLCOLOREDIT), RGB(4, 4, 4));
  EXPECT_EQ(brushFor(parent, WM_CTLCOLOREDIT), RGB(4, 4, 4)) << "reflected from the parent as well";
}

class ColorButtonTest : public ::testing::Test {
 protected:
  // Pure primaries, so that Dominant can tell the ends of the gradient apart.
  static constexpr COLORREF kTop = RGB(255, 0, 0), kBottom = RGB(0, 0, 255), kHoverBottom = RGB(0, 255, 0);
  void SetUp() override {
    ASSERT_TRUE(fwtest::CreateTopLevel(parent));
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 60, 40), &parent, 9));
    button.SetGradientColors(255, kTop, 255, kBottom, 255, kHoverBottom);
    button.SetDisabledColors(RGB(0, 0, 0), RGB(255, 255, 255));
  }
  // The face's colour near its top and near its bottom, drawn in a state.
  std::pair<COLORREF, COLORREF> Face(UINT state) {
    // The canvas starts as a dark grey, for which Dominant gives -1, so a face that was not drawn
    // cannot pass for a coloured one.
    ctest::Canvas canvas(60, 40, RGB(9, 9, 9));
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    // Pressed and disabled reach the drawing through this field, while hover comes from the
    // button's own state.
    item.itemState = state;
    item.hwndItem = button;
    item.hDC = canvas.dc();
    item.rcItem = RECT{0, 0, 60, 40};
    button.DrawItem(&item);
    // Both rows lie a little inside the face, where the other end's colour has begun to mix in. On
    // an even run from red to blue, row 4 of 40 is about RGB(229, 0, 26), which still clears
    // Dominant's margin of 100.
    return {canvas.Pixel(30, 4), canvas.Pixel(30, 35)};
  }
  // The strongest channel of a colour: 0 red, 1 green, 2 blue, -1 for a grey.
  static int Dominant(COLORREF c) {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (r > g + 100 && r > b + 100) return 0;
    if (g > r + 100 && g > b + 100) return 1;
    if (b > r + 100 && b > g + 100) return 2;
    return -1;
  }

  CWnd parent;
  CColorButton button;
};

// Pressing turns the gradient upside down, and hover replaces the bottom colour: red to blue
// becomes blue to red when pressed, red to green when hovered, and green to red when both.
TEST_F(ColorButtonTest, GradientRunsTopToBottomByState) {
  ASSERT_TRUE(button.GdiplusStarted());
  struct Case {
    const char* name;
    UINT state;
    bool hover;
    int top, bottom;
  };
  const Case cases[] = {
      {"normal", 0, false, 0, 2},
      {"pressed", ODS_SELECTED, false, 2, 0},
      {"hovered", 0, true, 0, 1},
      {"pressed while hovered", ODS_SELECTED, true, 1, 0},
      {"disabled", ODS_DISABLED, false, 0, -1},
  };
  for (const Case& c : cases) {
    button.SetHoverTracking(c.hover);
    // The button is shared by the cases, so it may still be hovered from the one before; then no
    // further move is needed.
    if (c.hover && !button.IsHovered()) button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    const auto [top, bottom] = Face(c.state);
    EXPECT_EQ(Dominant(top), c.top) << c.name;
    EXPECT_EQ(Dominant(bottom), c.bottom) << c.name;
  }
}

TEST_F(ColorButtonTest, DoubleClickCountsAsASecondPress) {
  // Windows sends this message in place of the second WM_LBUTTONDOWN of a quick pair, so without
  // special handling fast clicking would lose a press.
  button.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(7, 8));
  MSG msg;
  // The button posts the press to itself, so it waits in the queue and has to be fetched from
  // there.
  ASSERT_TRUE(::PeekMessageW(&msg, button, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
  // The click's position is passed on, but its key flags are not.
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(msg.lParam, MAKELPARAM(7, 8));
}

}  // namespace
