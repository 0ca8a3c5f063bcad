/*
 * Puts a picture-skinned slider through real window messages and checks the position it stores,
 * the messages its parent receives and the keys it claims. The fixture registers generated
 * pictures under resource ids, subclasses a plain trackbar window and then loads those pictures
 * into it, so a test begins with a working control. The drag test feeds mouse events to the slider
 * and afterwards takes the posted messages off the parent's queue, comparing them in order.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "controls/bitmap_slider.h"
#include "tests/win/controls_test_support.h"

namespace {

constexpr UINT kTrack = 296, kActiveTrack = 297, kThumb = 268, kActiveThumb = 269;
constexpr int kSliderId = 2000;

// An EQ gain slider as the console sets it up: 0..360 over a 128-pixel track, a 16-pixel thumb
// with a transparent ring, margins 11 left and 5 on top, vertical.
class BitmapSliderTest : public ::testing::Test {
 protected:
  // The trackbar window class belongs to the common controls and has to be registered before SetUp
  // can create one.
  static void SetUpTestSuite() { ctest::InitCommonControls(); }
  void SetUp() override {
    // The pictures have to stand under their ids before the load calls further down look them up.
    pictures.Solid(kTrack, 35, 128, RGB(64, 64, 64));
    pictures.Solid(kActiveTrack, 35, 128, RGB(0, 128, 192));
    pictures.Add(kThumb, [] { return ThumbPicture(RGB(255, 0, 0)); });
    pictures.Add(kActiveThumb, [] { return ThumbPicture(RGB(0, 255, 0)); });
    ASSERT_TRUE(fwtest::CreateTopLevel(parent));
    // The window starts at 20 by 80, unlike the 35 by 128 track, so a client area of the track's
    // size shows that the slider resized itself.
    HWND hwnd = ::CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | TBS_VERT | TBS_BOTH | TBS_NOTICKS,
                                  10, 10, 20, 80, parent, reinterpret_cast<HMENU>(kSliderId), nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(slider.SubclassWindow(hwnd));
    slider.SetValueRange(0, 360, FALSE);
    slider.SetPageStep(1);
    ASSERT_TRUE(slider.LoadTrackBitmaps(kTrack, kActiveTrack, FALSE, SKINSLIDER_COLOR_FROM_PIXEL, 0, 0));
    ASSERT_TRUE(slider.LoadThumbBitmaps(kThumb, kActiveThumb, TRUE, SKINSLIDER_COLOR_FROM_PIXEL, 0, 0));
    slider.ShowFocusRect(FALSE, FALSE);
    slider.SetTrackMargins(11, 5, 0, 0);
    slider.SetVertical(TRUE);
  }
  // The ring is one pixel wide, so point (0, 0), which SetUp passes along with
  // SKINSLIDER_COLOR_FROM_PIXEL, falls on its magenta and not on the body.
  static HBITMAP ThumbPicture(COLORREF body) {
    return ctest::MakeBitmap(15, 16, [body](int x, int y) {
      return x == 0 || y == 0 || x == 14 || y == 15 ? RGB(255, 0, 255) : body;
    });
  }

  // Members are destroyed in reverse order: the slider goes before its parent, and the pictures go
  // last.
  ctest::BitmapResources pictures;
  CWnd parent;
  CBitmapSlider slider;
};

TEST_F(BitmapSliderTest, TakesTheTrackSizeAndKeepsPositionsInRange) {
  CRect client;
  slider.GetClientRect(&client);
  EXPECT_EQ(client.Size(), CSize(35, 128)) << "the window follows the track picture";
  struct Case {
    int set, stored;
  };
  // Values past either end are pulled to the nearest limit, not refused: 361 is stored as 360 and
  // -1 as 0.
  for (const Case& c : {Case{120, 120}, Case{361, 360}, Case{5000, 360}, Case{-1, 0}, Case{0, 0}}) {
    slider.SetPosition(c.set);
    EXPECT_EQ(slider.GetPos(), c.stored) << c.set;
  }
  EXPECT_EQ(slider.SetPageStep(7), 1) << "the previous step";
}

// One mouse event on the slider, in its client coordinates.
struct MouseEvent {
  UINT message;
  int x, y;
};

// A press at 80 is 67 pixels below the first thumb centre, and 67 * 360 / 107 gives 225. A press
// on the thumb keeps its grip: from 16 to 36 is 20 pixels, and 20 * 360 / 107 gives 67, wherever
// on the thumb it was taken. A move that leaves the position unchanged posts nothing, so going on
// from 400 to 500 adds no second message.
TEST_F(BitmapSliderTest, DragsPostTheirPositionsToTheParent) {
  const auto down = [](int y) { return MouseEvent{WM_LBUTTONDOWN, 18, y}; };
  const auto move = [](int y, int x = 18) { return MouseEvent{WM_MOUSEMOVE, x, y}; };
  const auto up = [](int y) { return MouseEvent{WM_LBUTTONUP, 18, y}; };
  const auto moving = [](LPARAM pos) { return ctest::Posted{WM_SKINSLIDER_MOVING, kSliderId, pos}; };
  const auto released = [](LPARAM pos) { return ctest::Posted{WM_SKINSLIDER_RELEASED, kSliderId, pos}; };
  struct Case {
    const char* name;
    int start;
    bool enabled;
    std::vector<MouseEvent> events;
    std::vector<ctest::Posted> posted;
  };
  // The thumb centre of position 0 is at 13, of 360 at 120; 107 pixels of travel.
  const Case cases[] = {
      {"a press on the track jumps there", 0, true, {down(80), up(80)}, {moving(225), released(225)}},
      {"a press on the thumb does not move it", 0, true, {down(16), move(36), up(36)}, {moving(67), released(67)}},
      {"a drag stops at the end of the travel", 0, true, {down(13), move(400), move(500), up(500)},
       {moving(360), released(360)}},
      {"a drag above the top stops at the minimum", 200, true, {down(72), move(-30), up(-30)},
       {moving(0), released(0)}},
      {"moving across the slider moves nothing", 120, true, {down(48), move(48, 3), up(48)}, {released(120)}},
      {"moving without the button moves nothing", 0, true, {move(80), move(90)}, {}},
      {"a disabled slider ignores the mouse", 0, false, {down(80), move(90), up(90)}, {}},
  };
  for (const Case& c : cases) {
    slider.EnableSlider(c.enabled);
    // Setting the position from code posts neither message; otherwise the cases that expect an
    // empty list would fail.
    slider.SetPosition(c.start);
    for (const MouseEvent& e : c.events) {
      // Moves carry MK_LBUTTON even in the case without a press, so there it is the missing
      // button-down that keeps the slider still. A negative y survives the packing as a signed
      // 16-bit half.
      slider.SendMessage(e.message, e.message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(e.x, e.y));
    }
    // Taking the messages also empties the queue of them for the next case.
    EXPECT_EQ(ctest::TakePosted(parent, WM_SKINSLIDER_MOVING, WM_SKINSLIDER_RELEASED), c.posted) << c.name;
    ::ReleaseCapture();
  }
}

TEST_F(BitmapSliderTest, FailedLoadsLeaveNoPicture) {
  struct Case {
    const char* name;
    UINT id, activeId;
  };
  // No picture is registered under 999, so each case breaks one of the two ids and leaves the
  // other good.
  const Case cases[] = {{"missing picture", 999, kActiveTrack}, {"missing active picture", kTrack, 999}};
  for (const Case& c : cases) {
    // Both pictures are loaded again first, so a missing one afterwards is the failed call's
    // doing: the old picture is not kept.
    ASSERT_TRUE(slider.LoadTrackBitmaps(kTrack, kActiveTrack, FALSE));
    ASSERT_TRUE(slider.LoadThumbBitmaps(kThumb, kActiveThumb, TRUE));
    EXPECT_FALSE(slider.LoadTrackBitmaps(c.id, c.activeId, FALSE)) << c.name;
    EXPECT_FALSE(slider.HasTrack()) << c.name;
    // Turns the track ids of the case into the matching thumb ids and lets 999 through.
    EXPECT_FALSE(slider.LoadThumbBitmaps(c.id == kTrack ? kThumb : c.id, c.activeId == kActiveTrack ? kActiveThumb : c.activeId, TRUE))
        << c.name;
    EXPECT_FALSE(slider.HasThumb()) << c.name;
  }
  EXPECT_TRUE(slider.LoadTrackBitmaps(0)) << "id 0 takes the picture away";
  EXPECT_FALSE(slider.HasTrack());
}

TEST_F(BitmapSliderTest, WantsEveryKeyButTab) {
  BYTE keys[256] = {};
  ASSERT_TRUE(::GetKeyboardState(keys));
  EXPECT_EQ(slider.SendMessage(WM_GETDLGCODE), static_cast<LRESULT>(DLGC_WANTALLKEYS));
  // The high bit of a key's byte marks it as held down; the slider's answer to WM_GETDLGCODE
  // depends on it.
  keys[VK_TAB] = 0x80;
  ASSERT_TRUE(::SetKeyboardState(keys));
  EXPECT_NE(slider.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS, static_cast<LRESULT>(DLGC_WANTALLKEYS))
      << "Tab goes to the dialog";
  // The key state belongs to the thread and would outlast this test, so Tab is let go again.
  keys[VK_TAB] = 0;
  ::SetKeyboardState(keys);
}

}  // namespace
