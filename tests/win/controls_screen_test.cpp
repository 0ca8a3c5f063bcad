// Controls on screen: what they paint, where the mouse reaches them, and that painting them
// again and again holds on to no GDI object.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <iterator>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "controls/bitmap_slider.h"
#include "controls/color_button.h"
#include "controls/color_controls.h"
#include "controls/image_button.h"
#include "controls/minor_controls.h"
#include "controls/status_line.h"
#include "controls/theme.h"
#include "controls/transparent_edit.h"
#include "framework/message_entries.h"
#include "tests/win/controls_test_support.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
// The track and thumb colours all differ, so one screen pixel tells which picture is showing at
// that point.
constexpr COLORREF kTrackColor = RGB(64, 64, 64), kActiveTrackColor = RGB(0, 128, 192);
constexpr COLORREF kThumbColor = RGB(255, 0, 0), kActiveThumbColor = RGB(0, 255, 0);

// A shown top-level window that counts the clicks of its buttons.
class Panel : public CWnd {
 public:
  int clicks = 0;
  void OnClicked() { ++clicks; }
  static const MessageMap& GetThisMessageMap() {
    // Built on the first call and chained to the base class map, so messages without an entry here
    // are still looked up in CWnd's.
    static const MessageMap map(&CWnd::GetThisMessageMap(), {On::BnClicked(1339, &Panel::OnClicked)});
    return map;
  }
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
};

class ScreenTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, because the trackbar window class has to be
  // registered before a slider can be created.
  static void SetUpTestSuite() { ctest::InitCommonControls(); }
  void SetUp() override {
    // A popup without frame or caption has its client area start at its window corner, here the
    // screen's top left, so the children's positions are screen positions too.
    ASSERT_TRUE(panel.CreateEx(0, fwtest::PlainClass(), L"controls", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                               nullptr));
    ::UpdateWindow(panel);
  }
  // RDW_UPDATENOW has the window painted before the call returns, so a test can read the pixels
  // straight after it.
  void Repaint(CWnd& wnd) { wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }
  // A real click. The press and the release each carry the point themselves: a report of an
  // earlier pointer move that the display sends back late may move the cursor between them,
  // and each then puts it back on the point before its button goes. The call returns once the
  // click has been handled: the release carries a mark of its own, and the input queue keeps
  // its order, so when the marked release has been taken from the queue and dispatched, so has
  // everything the click made.
  static void Click(CPoint screen) {
    ::SetCursorPos(screen.x, screen.y);
    // Absolute mouse input spans the primary screen in units of 1/65536, whatever its resolution,
    // so the pixel position has to be scaled by the screen's size.
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[2] = {};
    for (INPUT& in : inputs) {
      in.type = INPUT_MOUSE;
      // Rounded up: the input's 1/65536 units are truncated back to pixels.
      in.mi.dx = (screen.x * 65536 + width - 1) / width;
      // On a screen 1080 high, row 60 becomes 3641, which truncates back to 60. Rounded down it
      // would be 3640 and come back as row 59, one pixel off, enough to miss the edge of a shape.
      in.mi.dy = (screen.y * 65536 + height - 1) / height;
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
    static ULONG_PTR clicks = 0;
    // The counter gives each click a different mark, so a late release from an earlier click
    // cannot end the wait for this one.
    const ULONG_PTR mark = kClickMark + ++clicks;
    inputs[1].mi.dwExtraInfo = mark;
    ASSERT_EQ(::SendInput(2, inputs, sizeof(INPUT)), 2u);
    // The limit only keeps a lost click from hanging the run.
    const DWORD start = ::GetTickCount();
    // The unsigned difference of tick counts stays right even when the counter wraps past zero
    // during the wait.
    for (DWORD waited = 0; waited < kGiveUpMs; waited = ::GetTickCount() - start) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The extra info belongs to the message last retrieved, so it is read before dispatching,
        // as a handler may retrieve messages of its own. The non-client release counts as well,
        // since the click may land on a window's frame.
        const bool release = (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) &&
                             static_cast<ULONG_PTR>(::GetMessageExtraInfo()) == mark;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        if (release) {
          fwtest::PumpPending();  // what handling the release posted
          return;
        }
      }
      ::MsgWaitForMultipleObjectsEx(0, nullptr, kGiveUpMs - waited, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    ADD_FAILURE() << "the click at " << screen.x << "," << screen.y << " never reached a window of this thread";
  }
  static constexpr ULONG_PTR kClickMark = 0x5C1C0000;
  static constexpr DWORD kGiveUpMs = 10000;
  // Where the cursor is for the messages posted now.
  static CPoint PostedCursor() {
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
    // The window value -1 limits the peek to messages posted to the thread itself. Once the
    // WM_NULL is taken out, GetMessagePos gives the cursor position recorded with that message.
    MSG msg;
    while (!::PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_NULL, WM_NULL, PM_REMOVE)) fwtest::PumpPending();
    const DWORD pos = ::GetMessagePos();
    // The halves are signed: on a monitor left of the primary one the low word 0xFFF6 means -10,
    // and without the cast it would read as 65526.
    return CPoint(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
  }
  CPoint OnScreen(CWnd& wnd, int x, int y) {
    CPoint point(x, y);
    wnd.ClientToScreen(&point);
    return point;
  }

  // Destroyed after the panel and after the controls in the derived fixtures, so the pictures
  // outlast the windows that use them.
  ctest::BitmapResources pictures;
  Panel panel;
};

// The EQ slider of the console, shown.
class SliderScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    pictures.Solid(296, 35, 128, kTrackColor);
    pictures.Solid(297, 35, 128, kActiveTrackColor);
    // Takes a body colour and returns a picture function that holds its own copy of it. The
    // picture is 15 x 16 with a one-pixel magenta ring, which leaves a body of 13 x 14.
    const auto thumb = [](COLORREF body) {
      return [body] {
        return ctest::MakeBitmap(15, 16, [body](int x, int y) {
          return x == 0 || y == 0 || x == 14 || y == 15 ? RGB(255, 0, 255) : body;
        });
      };
    };
    pictures.Add(268, thumb(kThumbColor));
    pictures.Add(269, thumb(kActiveThumbColor));
    // Created at 20 x 80, smaller than the 35 x 128 track pictures. The tests read rows as far
    // down as 127, so they depend on the control having the track's size once it is set up.
    HWND hwnd = ::CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | TBS_VERT | TBS_BOTH | TBS_NOTICKS,
                                  50, 20, 20, 80, panel, reinterpret_cast<HMENU>(2000), nullptr, nullptr);
    ASSERT_TRUE(slider.SubclassWindow(hwnd));
    slider.SetValueRange(0, 360, FALSE);
    slider.SetPageStep(1);
    ASSERT_TRUE(slider.LoadTrackBitmaps(296, 297, FALSE, SKINSLIDER_COLOR_FROM_PIXEL, 0, 0));
    ASSERT_TRUE(slider.LoadThumbBitmaps(268, 269, TRUE, SKINSLIDER_COLOR_FROM_PIXEL, 0, 0));
    slider.ShowFocusRect(FALSE, FALSE);
    // With 11 on the left and 5 at the top the thumb covers columns 11 to 25 and its top row is 5
    // at the minimum. Its centre then travels from row 13 to row 120, which is 107 rows.
    slider.SetTrackMargins(11, 5, 0, 0);
    slider.SetVertical(TRUE);
  }
  COLORREF At(int x, int y) { return ctest::ScreenPixel(slider, x, y); }

  CBitmapSlider slider;
};

TEST_F(SliderScreenTest, PaintsTheActiveTrackUpToTheThumb) {
  struct Case {
    const char* name;
    int position;
    bool enabled;
    int thumbCentre;  // -1: no thumb
  };
  // The centre is 13 + position * 107 / 360: position 180 gives 13 + 53 = 66, and 360 gives 13 +
  // 107 = 120.
  const Case cases[] = {
      {"minimum", 0, true, 13},
      {"middle", 180, true, 66},
      {"maximum", 360, true, 120},
      {"disabled", 180, false, -1},
  };
  for (const Case& c : cases) {
    slider.EnableSlider(c.enabled);
    slider.SetPosition(c.position);
    Repaint(slider);
    if (c.thumbCentre >= 0) {
      EXPECT_EQ(At(18, c.thumbCentre), kThumbColor) << c.name;
      // The picture starts 8 rows above the centre with its ring, so the first row of the body is
      // 7 above. For a centre of 66 the ring is at row 58 and the body starts at 59.
      EXPECT_EQ(At(11 + 7, c.thumbCentre - 7), kThumbColor) << c.name << ": the thumb's top row";
      // The thumb's transparent ring shows the track: active above the centre, normal below.
      EXPECT_EQ(At(11, c.thumbCentre - 8), kActiveTrackColor) << c.name;
      EXPECT_EQ(At(25, c.thumbCentre + 7), kTrackColor) << c.name;
      if (c.thumbCentre > 20) {
        EXPECT_EQ(At(18, c.thumbCentre - 12), kActiveTrackColor) << c.name;
      }
      // At the maximum the point would be row 132, beyond the 128 rows of the track.
      if (c.thumbCentre < 110) {
        EXPECT_EQ(At(18, c.thumbCentre + 12), kTrackColor) << c.name;
      }
    } else {
      for (int y : {10, 66, 120}) EXPECT_EQ(At(18, y), kTrackColor) << c.name << ": plain track, no thumb, at " << y;
    }
  }
}

TEST_F(SliderScreenTest, ShowsTheActiveThumbWhileDragging) {
  slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(18, 80));
  ::UpdateWindow(slider);
  // A press at row 80 is 67 rows below the first centre, and 67 * 360 / 107 gives position 225.
  // Turning that back into a row gives 13 + 66 = 79, so the thumb's centre ends one row above the
  // pointer through rounding.
  const int centre = 13 + 225 * 107 / 360;
  EXPECT_EQ(At(18, centre), kActiveThumbColor);
  slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(18, 80));
  ::UpdateWindow(slider);
  EXPECT_EQ(At(18, centre), kThumbColor);
  // The drag leaves notifications for the panel in the message queue; they are taken out here so
  // that they do not outlast the test.
  ctest::TakePosted(panel, WM_SKINSLIDER_MOVING, WM_SKINSLIDER_RELEASED);
}

TEST_F(SliderScreenTest, RepaintingAndDraggingHoldNoGdiObject) {
  Repaint(slider);
  const int before = ctest::GdiObjectCount();
  for (int i = 0; i < 200; ++i) {
    // 7 and 361 have no common factor, so the 200 passes use 200 different positions in the range
    // 0 to 360.
    slider.SetPosition(i * 7 % 361);
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(18, 20 + i % 90));
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(18, 30 + i % 80));
    // This repaint happens during the drag and the one below after the release, so both the active
    // and the normal thumb are painted in each pass.
    Repaint(slider);
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(18, 30 + i % 80));
    Repaint(slider);
  }
  EXPECT_EQ(ctest::GdiObjectCount(), before);
  ctest::TakePosted(panel, WM_SKINSLIDER_MOVING, WM_SKINSLIDER_RELEASED);
}

// An output button of the console, shaped by its region bitmap.
class ImageButtonScreenTest : public ScreenTest {
 protected:
  static bool InBody(int x, int y) {
    if (x < 3 || x >= 25 || y < 3 || y >= 17) return false;
    const int dx = x < 14 ? x - 3 : 24 - x;
    const int dy = y < 10 ? y - 3 : 16 - y;
    return dx + dy >= 2;
  }
  void SetUp() override {
    ScreenTest::SetUp();
    pictures.Add(207, [] { return ctest::MakeBitmap(28, 20, [](int x, int y) { return InBody(x, y) ? kBlack : kWhite; }); });
    // Entirely white, so a region made from it is empty.
    pictures.Solid(208, 28, 20, kWhite);
    pictures.Add(252, [] { return ctest::MakeBitmap(400, 300, [](int x, int y) { return RGB(x % 256, y % 256, 90); }); });
    for (UINT id : {288u, 289u}) {
      pictures.Add(id, [id] {
        // The red channel is the id less 200, so picture 288 shows as 88 and 289 as 89.
        return ctest::MakeBitmap(28, 20, [id](int x, int y) { return InBody(x, y) ? RGB(id - 200, 10, 10) : kWhite; });
      });
    }
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(100, 50, 128, 70), &panel, 1339));
    ASSERT_TRUE(button.SetBackgroundBitmap(252, 100, 50, 128, 70));
    button.SetRegionBitmap(207, TRUE);
    ASSERT_TRUE(button.SetMaskBitmap(207, TRUE));
    // The same pair serves for up and down, so the picture depends on m_checked alone and not on
    // focus, default or pressed state, which a real click may change.
    ASSERT_TRUE(button.SetStateBitmaps(289, 288, 289, 288));
    ::UpdateWindow(panel);
  }

  CImageButton button;
};

TEST_F(ImageButtonScreenTest, TheMouseReachesTheButtonOnlyInsideItsShape) {
  struct Case {
    const char* name;
    int x, y;
    bool button;
  };
  // The body edge (3,10) is 0 columns and 6 rows from the nearest edges, so it is inside, while
  // the corner (3,3) is 0 from both and is cut off.
  const Case cases[] = {
      {"body centre", 14, 10, true},   {"body edge", 3, 10, true},        {"cut corner", 3, 3, false},
      {"white border", 1, 10, false},  {"white border below", 14, 18, false},
  };
  for (const Case& c : cases) {
    // WindowFromPoint respects a window's region, so outside the shape it finds the panel behind
    // the button even though the point is within the button's rectangle.
    EXPECT_EQ(::WindowFromPoint(OnScreen(button, c.x, c.y)) == button.m_hWnd, c.button) << c.name;
  }
  const int before = panel.clicks;
  Click(OnScreen(button, 1, 1));
  EXPECT_EQ(panel.clicks, before) << "a click outside the shape does nothing";
  Click(OnScreen(button, 14, 10));
  // The click comes back as a BN_CLICKED notification that the panel's message map sends to
  // OnClicked. Exactly one more shows that it was neither lost nor counted twice.
  EXPECT_EQ(panel.clicks, before + 1);
}

TEST_F(ImageButtonScreenTest, AWhiteShapeHidesTheButton) {
  // An empty window region contains no point, so even the centre of the button no longer belongs
  // to it. This differs from having no region, where the full rectangle would count.
  button.SetRegionBitmap(208, TRUE);
  for (CPoint p : {CPoint(14, 10), CPoint(1, 1)}) EXPECT_NE(::WindowFromPoint(OnScreen(button, p.x, p.y)), button.m_hWnd);
}

TEST_F(ImageButtonScreenTest, PaintsThroughTheShapeOnTheBackground) {
  button.m_checked = 1;
  Repaint(button);
  EXPECT_EQ(ctest::ScreenPixel(button, 14, 10), RGB(89, 10, 10));
  button.m_checked = 0;
  Repaint(button);
  EXPECT_EQ(ctest::ScreenPixel(button, 14, 10), RGB(88, 10, 10));
}

TEST_F(ImageButtonScreenTest, RepaintsHoldNoGdiObject) {
  Repaint(button);
  const int before = ctest::GdiObjectCount();
  for (int i = 0; i < 300; ++i) {
    // Alternates between the two pictures, so an object left behind when the picture changes would
    // show in the count as well.
    button.m_checked = i % 2;
    Repaint(button);
  }
  EXPECT_EQ(ctest::GdiObjectCount(), before);
}

TEST_F(ScreenTest, StatusLineLeavesItsHoverColoursWhenTheCursorLeaves) {
  CColorEdit status;
  ASSERT_TRUE(status.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, CRect(20, 20, 100, 40), &panel, 5312));
  status.SetHoverTracking(TRUE);
  std::vector<TimerEvent> kills;
  // Records just the timers killed on the status line, so timers of other windows do not affect
  // the count at the end.
  fwtest::ScopedTimerObserver observer([&](const TimerEvent& e) {
    if (e.window == status.m_hWnd && e.kind == TimerEvent::Kind::Kill) kills.push_back(e);
  });
  const auto tick = [&] {
    // Posted rather than waiting for a real timer. A message taken from the queue also has a
    // cursor position recorded with it, the same one PostedCursor reads, while a sent message
    // leaves the earlier position in place.
    status.PostMessage(WM_TIMER, 1);
    fwtest::PumpPending();
  };
  // The cursor stays where it is; the status line moves under it and away from it.
  CPoint cursor = PostedCursor();
  panel.ScreenToClient(&cursor);
  // Puts the 80 x 20 control so that the cursor is at its point (40,10), the same point the mouse
  // message below reports.
  status.MoveWindow(cursor.x - 40, cursor.y - 10, 80, 20);
  status.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 10));
  ASSERT_TRUE(status.IsHovered());
  tick();
  EXPECT_TRUE(status.IsHovered()) << "the cursor is still over it";
  EXPECT_TRUE(kills.empty());
  // The control now starts 60 pixels right of and below the cursor, so the next tick finds the
  // cursor outside. No mouse message tells the control so.
  status.MoveWindow(cursor.x + 60, cursor.y + 60, 80, 20);
  tick();
  EXPECT_FALSE(status.IsHovered());
  // Leaving the hover state must also stop its timer, once and by the same id that tick uses.
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_EQ(kills[0].id, 1u);
}

// A colour control on a simple static, which draws only behind its text, and the status line
// the console makes of one: a shorter text in new colours, and new colours alone, show on its
// whole face, with nothing of the text or the colours before.
template <class Line>
void ExpectEachTextAndColoursOnTheWholeFace(CWnd& panel) {
  constexpr int kWidth = 160, kHeight = 18;
  HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_SIMPLE, 20, 20, kWidth, kHeight, panel,
                                  nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  Line status;
  ASSERT_TRUE(status.SubclassWindow(window));
  constexpr COLORREF kText = RGB(255, 255, 255);
  // How many pixels of the face, from column `from` on, show the colour.
  const auto shown = [&](COLORREF colour, int from = 0) {
    // Pending paints are handled first; otherwise the pixels could still be those of the previous
    // text.
    fwtest::PumpPending();
    int n = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = from; x < kWidth; ++x) n += ctest::ScreenPixel(window, x, y) == colour ? 1 : 0;
    }
    return n;
  };
  const wchar_t* const longText = L" M1 connected, long ";
  const wchar_t* const shortText = L" lost ";
  // The short text has to end before this column in the font in use, since everything from here on
  // is expected to be plain background.
  constexpr int kPastShortText = 60;
  struct Step {
    const char* name;
    const wchar_t* text;
    COLORREF background;
  };
  // The steps change the text alone, both together and the colours alone, because each kind of
  // change could leave a different part of the old face standing.
  const Step steps[] = {{"a long text", longText, RGB(0, 0, 200)},
                        {"a shorter text alone", shortText, RGB(0, 0, 200)},
                        {"the long text in new colours", longText, RGB(255, 0, 0)},
                        {"a shorter text in new colours", shortText, RGB(0, 120, 0)},
                        {"new colours alone", shortText, RGB(120, 120, 0)}};
  COLORREF before = steps[0].background;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Skipped when the background stays the same, so that in the step with a shorter text alone
    // the new text by itself has to clear the rest of the face.
    if (step.background != status.GetBkColor()) status.SetColors(kText, step.background, RGB(0, 0, 0), RGB(255, 255, 255));
    status.SetWindowText(step.text);
    EXPECT_EQ(status.GetWindowText(), step.text);
    if (before != step.background) {
      EXPECT_EQ(shown(before), 0) << "the colour before is left on the face";
    }
    EXPECT_GT(shown(kText), 0) << "the text is drawn";
    // Comparing pointers is enough, as the steps hold these same two pointers. The area checked is
    // 100 columns by 18 rows, so 1800 pixels must have exactly the background colour.
    if (step.text == shortText) {
      EXPECT_EQ(shown(step.background, kPastShortText), (kWidth - kPastShortText) * kHeight)
          << "the face past the text is not its background alone";
    }
    before = step.background;
  }
}

TEST_F(ScreenTest, ColourStaticShowsEachTextAndColoursOnItsWholeFace) {
  ExpectEachTextAndColoursOnTheWholeFace<CColorEdit>(panel);
}

TEST_F(ScreenTest, StatusLineShowsEachTextAndColoursOnItsWholeFace) {
  ExpectEachTextAndColoursOnTheWholeFace<CStatusLine>(panel);
}

// The status texts in the dialog's face, on faces of several heights: the glyphs' ink has as many
// rows of the face above it as below, or one more below.
TEST_F(ScreenTest, StatusLineCentresItsTextFromTopToBottom) {
  CFont font;
  // A negative height asks for characters 11 pixels high without the font's internal leading; a
  // positive one would set the height of the whole cell.
  ASSERT_TRUE(font.CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"MS Shell Dlg"));
  constexpr COLORREF kText = RGB(255, 255, 255), kGround = RGB(0, 0, 200);
  constexpr int kWidth = 120;
  for (int height : {15, 17, 18, 24}) {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_SIMPLE, 20, 20, kWidth, height, panel,
                                    nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CStatusLine status;
    ASSERT_TRUE(status.SubclassWindow(window));
    status.SetFont(&font, FALSE);
    // Both colour pairs are the same, so whichever the control is using, a pixel that differs from
    // kGround belongs to the text.
    status.SetColors(kText, kGround, kText, kGround);
    const wchar_t* const texts[] = {L" M1 连接成功 ", L"  连接 失败   ", L"   DSP 关闭   ", L"检测设备中..."};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      SCOPED_TRACE(::testing::Message() << "a face " << height << " high, text " << i);
      status.SetWindowText(texts[i]);
      fwtest::PumpPending();
      int first = -1, last = -1;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          // Softened edge pixels count as ink too, since anything but the exact ground colour
          // passes. The loop ends with the first and last row that hold such a pixel.
          if (ctest::ScreenPixel(window, x, y) == kGround) continue;
          if (first < 0) first = y;
          last = y;
        }
      }
      ASSERT_GE(first, 0) << "no text drawn";
      // With a height of 18 and ink in rows 4 to 12 there are 4 rows above and 5 below, which is
      // accepted. The spare rows are an odd number there, and the extra one has to be below.
      const int above = first, below = height - 1 - last;
      EXPECT_TRUE(below == above || below == above + 1) << above << " rows above the ink, " << below << " below";
    }
    // The next height uses the same place on the panel, so this window has to go before the next
    // one is read from the screen.
    status.DestroyWindow();
  }
}

// The user's appearance scheme, set for a test and put back afterwards.
class AppearanceScheme {
 public:
  AppearanceScheme() {
    HKEY key = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Appearance", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr);
    key_.Reset(key);
    DWORD size = sizeof(saved_);
    hadValue_ = ::RegQueryValueExW(key_.Get(), L"Current", nullptr, nullptr, reinterpret_cast<BYTE*>(saved_), &size) ==
                ERROR_SUCCESS;
    savedSize_ = size;
  }
  ~AppearanceScheme() {
    if (hadValue_) {
      ::RegSetValueExW(key_.Get(), L"Current", 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_), savedSize_);
    } else {
      ::RegDeleteValueW(key_.Get(), L"Current");
    }
  }
  // Stored with or without its terminating zero.
  void Set(const std::wstring& scheme, bool terminated) {
    // The registry adds a forgotten terminator when the data has one just behind the counted
    // bytes; a character there keeps the value unterminated.
    const std::wstring data = scheme + (terminated ? L'\0' : L'#');
    // The size is in bytes: the 16 characters of Windows Standard give 34 with the terminator and
    // 32 without it.
    const DWORD bytes = static_cast<DWORD>((scheme.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
    ::RegSetValueExW(key_.Get(), L"Current", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes);
  }
  void Remove() { ::RegDeleteValueW(key_.Get(), L"Current"); }

 private:
  // Closed after the destructor's body has run, so the key is still open while the old value is
  // put back.
  UniqueRegistryKey key_;
  wchar_t saved_[128] = {};
  DWORD savedSize_ = 0;
  bool hadValue_ = false;
};

TEST_F(ScreenTest, ThemesFollowTheAppearanceScheme) {
  // Its destructor runs at the end of the test, also after a failed ASSERT, so the user's scheme
  // is put back in either case.
  AppearanceScheme scheme;
  struct Case {
    const char* name;
    const wchar_t* value;  // null: no value
    bool terminated;
    BOOL usable;
  };
  // Themes are refused for the exact name alone. The unterminated cases check that the comparison
  // goes by the stored length: Windows Standardish must not match by its beginning, and the
  // shorter name must match without a zero behind it.
  const Case cases[] = {
      {"classic scheme", L"Windows Standard", true, FALSE},
      {"classic scheme stored without its terminator", L"Windows Standard", false, FALSE},
      {"another scheme", L"Windows Standard (large)", true, TRUE},
      {"a longer name that starts the same", L"Windows Standardish", false, TRUE},
      {"no scheme stored", nullptr, true, TRUE},
  };
  for (const Case& c : cases) {
    if (c.value != nullptr) {
      scheme.Set(c.value, c.terminated);
    } else {
      scheme.Remove();
    }
    EXPECT_EQ(CUxTheme::CanUseThemes(), c.usable) << c.name;
  }

  // A button under the classic scheme draws the classic frame: no theme is bound.
  scheme.Set(L"Windows Standard", true);
  // Created after the scheme has been set to the classic one, so the button meets that scheme from
  // the start.
  CColorButton classic;
  ASSERT_TRUE(classic.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &panel, 10));
  EXPECT_FALSE(classic.Theme().IsThemed());
  EXPECT_FALSE(classic.Theme().IsOpen());
}

TEST_F(ScreenTest, MinorControlsPaintWithoutHoldingGdiObjects) {
  // Registered before the slider is subclassed, so the picture is there whenever the control asks
  // for it.
  pictures.Solid(Mslider::DEFAULT_THUMB_BITMAP, 22, 26, RGB(200, 0, 0));
  Mslider thumbOnly;
  HWND hwnd = ::CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | TBS_VERT, 200, 20, 30, 120, panel,
                                reinterpret_cast<HMENU>(11), nullptr, nullptr);
  ASSERT_TRUE(thumbOnly.SubclassWindow(hwnd));
  fEdit delay;
  ASSERT_TRUE(delay.Create(WS_CHILD | WS_VISIBLE | ES_CENTER, CRect(250, 20, 283, 38), &panel, 1322));
  delay.SetWindowText(L"0.00");
  Repaint(thumbOnly);
  Repaint(delay);
  RECT thumb;
  thumbOnly.GetThumbRect(&thumb);
  // Read two pixels in from the corner of the rectangle the control itself reports, so the check
  // does not depend on where the slider puts its thumb.
  EXPECT_EQ(ctest::ScreenPixel(thumbOnly, thumb.left + 2, thumb.top + 2), RGB(200, 0, 0));
  // A COLORREF stores blue, green and red in that order, but with three equal channels the order
  // makes no difference.
  EXPECT_EQ(ctest::ScreenPixel(delay, 1, 1), 0xCCCCCC);
  const int before = ctest::GdiObjectCount();
  for (int i = 0; i < 200; ++i) {
    Repaint(thumbOnly);
    // The text is different in each pass, so the edit has something new to draw and does not just
    // repeat the same picture.
    delay.SetWindowText(std::to_wstring(i));
    delay.SendMessage(WM_GETDLGCODE);
    ::UpdateWindow(delay);
  }
  EXPECT_EQ(ctest::GdiObjectCount(), before);
}

}  // namespace
