// The library's window layer under Wine: windows open centred with the client size asked for,
// their messages reach the handler's operations decoded, they draw through the library, close,
// and leave nothing registered behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/unique_gdi.h"
#include "graphics/dib_win.h"
#include "graphics/init.h"
#include "graphics/render_buffer.h"
#include "graphics/window_win.h"

namespace {

// Opens real windows through the library, sends them messages and compares the log of a recording
// handler with the expected text. Recorder writes operations to calls and raw messages to seen,
// and tests empty the log with Take before the step they measure. The fixture and most other tests
// register the same class name, so a window must be gone and its class unregistered before the
// next creation can succeed. Painting goes through a DIB section into the window, where one test
// reads the pixels back.
constexpr wchar_t CLASS_NAME[] = L"LWindowTestClass";

// Records each operation it receives as text, with its arguments.
class Recorder : public LWindowMessage {
 public:
  std::vector<std::string> calls;
  std::vector<UINT> seen;        // every message OnMessage was shown, in order
  // With both fields at 0 OnMessage returns 0 for everything, and the message goes on to its
  // operation. A non-zero result ends it there.
  UINT claimMessage = 0;         // OnMessage answers this message itself ...
  LRESULT claimResult = 0;       // ... with this result
  // While this is null, as during creation, OnPaint logs its call and draws nothing.
  LWindow* window = nullptr;     // set once the window exists, for drawing

  // Records before answering, so a claimed message still appears in seen although no operation is
  // called for it.
  LRESULT OnMessage(HWND, UINT message, WPARAM, LPARAM) override {
    seen.push_back(message);
    return message == claimMessage ? claimResult : 0;
  }
  void OnClose() override { Log("OnClose"); }
  void OnActivate() override { Log("OnActivate"); }
  // Logs only whether a pointer came, as 1 or 0, because an address could not be written into an
  // expected text.
  void OnGetMinMaxInfo(MINMAXINFO* info) override { Log("OnGetMinMaxInfo", info != nullptr); }
  void OnSizeBegin() override { Log("OnSizeBegin"); }
  void OnSize(unsigned width, unsigned height) override { Log("OnSize", width, height); }
  void OnSizeEnd() override { Log("OnSizeEnd"); }
  void OnSetFocus() override { Log("OnSetFocus"); }
  void OnKillFocus() override { Log("OnKillFocus"); }
  void OnPaint(std::uint32_t flags) override;
  int OnEraseBkgnd() override {
    Log("OnEraseBkgnd");
    return 1;
  }
  void OnKeyDown(unsigned key, unsigned repeat, unsigned keyFlags) override {
    Log("OnKeyDown", key, repeat, keyFlags);
  }
  void OnKeyUp(unsigned key, unsigned repeat, unsigned keyFlags) override {
    Log("OnKeyUp", key, repeat, keyFlags);
  }
  void OnLButtonDblClk(unsigned k, int x, int y) override { Log("OnLButtonDblClk", k, x, y); }
  void OnLButtonDown(unsigned k, int x, int y) override { Log("OnLButtonDown", k, x, y); }
  void OnLButtonUp(unsigned k, int x, int y) override { Log("OnLButtonUp", k, x, y); }
  void OnMButtonDblClk(unsigned k, int x, int y) override { Log("OnMButtonDblClk", k, x, y); }
  void OnMButtonDown(unsigned k, int x, int y) override { Log("OnMButtonDown", k, x, y); }
  void OnMButtonUp(unsigned k, int x, int y) override { Log("OnMButtonUp", k, x, y); }
  void OnMouseMove(unsigned k, int x, int y) override { Log("OnMouseMove", k, x, y); }
  int OnMouseWheel(unsigned k, int delta, int x, int y) override {
    Log("OnMouseWheel", k, delta, x, y);
    return 0;
  }
  void OnRButtonDblClk(unsigned k, int x, int y) override { Log("OnRButtonDblClk", k, x, y); }
  void OnRButtonDown(unsigned k, int x, int y) override { Log("OnRButtonDown", k, x, y); }
  void OnRButtonUp(unsigned k, int x, int y) override { Log("OnRButtonUp", k, x, y); }
  void OnTimer(UINT_PTR id) override { Log("OnTimer", static_cast<unsigned long long>(id)); }

  // The recorded calls joined with spaces, and the record cleared.
  std::string Take() {
    std::string all;
    // A space goes before each call except the first, so two calls read "OnSize(40000,300)
    // OnSizeEnd()".
    for (const std::string& call : calls) all += (all.empty() ? "" : " ") + call;
    calls.clear();
    return all;
  }

 private:
  // Builds name(arg,arg). The separator is empty for the first argument and a comma from then on,
  // so Log("OnSize", 650, 480) records "OnSize(650,480)" and a call without arguments records
  // "OnClose()".
  template <typename... Args>
  void Log(const char* name, Args... args) {
    std::ostringstream text;
    text << name << '(';
    const char* separator = "";
    ((text << separator << args, separator = ","), ...);
    (void)separator;  // no arguments: nothing separated
    text << ')';
    calls.push_back(text.str());
  }
};

// The picture the paint handler draws through the library: a blue field with a red bar across
// its top rows and a green square in its lower right corner.
constexpr int PICTURE_W = 64;
constexpr int PICTURE_H = 48;
// These values hold red above green above blue, while a GDI COLORREF has red in its lowest byte.
// RED, 0xFFFF0000, is therefore compared with RGB(255, 0, 0) and not with the same number.
constexpr LArgb BLUE = 0xFF0000FFu;
constexpr LArgb RED = 0xFFFF0000u;
constexpr LArgb GREEN = 0xFF00FF00u;

// Draws the picture in a temporary DIB section and copies it to the window's context in one blit.
// The call is logged before the null check, so paints without a window to draw in are recorded
// too.
void Recorder::OnPaint(std::uint32_t flags) {
  Log("OnPaint", flags);
  if (window == nullptr) return;
  void* bits = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  const UniqueMemoryDc memoryDc(LCreateDIB(nullptr, PICTURE_W, PICTURE_H, &bits, &bitmap, &previous));
  const UniqueBitmap picture(bitmap);
  LRenderBuffer buffer;
  // A row takes 4 * 64 = 256 bytes. The negative stride makes row 0 the last one in memory, which
  // is the top row of a bottom-up section.
  if (buffer.Attach(bits, PICTURE_W, PICTURE_H, -4 * PICTURE_W) == 0) {
    buffer.SetLinear(1);
    buffer.Clear(BLUE);
    buffer.FillRect(LRect(0, 0, PICTURE_W, 4), RED);
    buffer.FillRect(LRect(PICTURE_W - 8, PICTURE_H - 8, PICTURE_W, PICTURE_H), GREEN);
    GdiFlush();
    BitBlt(window->Dc(), 0, 0, PICTURE_W, PICTURE_H, memoryDc.Get(), 0, 0, SRCCOPY);
  }
  // Must come before the locals are destroyed. They go in reverse order, the bitmap ahead of the
  // context, and GDI does not delete a bitmap that is still selected.
  SelectObject(memoryDc.Get(), previous);
}

// Looks the name up for this module. The structure's size has to be filled in first, or the call
// fails whether or not the class exists.
bool ClassRegistered(const wchar_t* name) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  return GetClassInfoExW(GetModuleHandleW(nullptr), name, &info) != FALSE;
}

// Counts the calling thread's top-level windows, hidden ones included. The system may own some of
// them, so tests compare a count from before with one from after and do not expect a fixed number.
int ThreadWindowCount() {
  int count = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND, LPARAM param) -> BOOL {
        // The parameter carries the address of count; returning TRUE keeps the enumeration going
        // to the last window.
        ++*reinterpret_cast<int*>(param);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// Gives the outer rectangle in screen coordinates, frame included, or all zeros if the call fails.
RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Returns as soon as the queue is empty and does not wait for new messages.
void PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Gives each test an open window with a 640 by 480 client area and a log already emptied of the
// calls made during creation.
class LWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window.reset(LCreateWindow(0, WS_OVERLAPPEDWINDOW, &m_handler, L"LWindow test", CLASS_NAME,
                                 640, 480));
    ASSERT_NE(m_window, nullptr);
    m_handler.window = m_window.get();
    m_handler.Take();
  }

  HWND Hwnd() const { return m_window->Hwnd(); }
  // The window belongs to this thread, so SendMessageW runs its procedure directly. The log is
  // complete when this returns, without pumping.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(Hwnd(), message, wParam, lParam);
  }

  // Declared before the window so that it outlives it: destroying the window still sends messages
  // to its handler.
  Recorder m_handler;
  LWindowPtr m_window;
};

TEST(LWindowCreateTest, ClientAreaHasTheRequestedSizeAndTheWindowIsCentred) {
  struct Case {
    DWORD exStyle;
    DWORD style;
    int width;
    int height;
  };
  // The three styles have different frames, so a size or position that ignored the frame would
  // fail in at least one of them.
  const Case cases[] = {
      {0, WS_OVERLAPPEDWINDOW, 640, 480},
      {WS_EX_TOOLWINDOW, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 321, 123},
      {0, WS_POPUP | WS_BORDER, 200, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style << " ex " << c.exStyle);
    Recorder handler;
    // Destroyed at the end of each pass, before its handler, which frees the class name for the
    // next case.
    LWindowPtr window(LCreateWindow(c.exStyle, c.style, &handler, L"t", CLASS_NAME, c.width,
                                    c.height));
    ASSERT_NE(window, nullptr);

    int width = 0;
    int height = 0;
    window->GetClientSize(&width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);

    const RECT outer = WindowRect(window->Hwnd());
    // Half of the space left over goes to the left. With a screen 1024 wide and a window 648 wide
    // that is (1024 - 648) / 2 = 188.
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);

    // The insets are where the client area sits inside the window.
    RECT insets{};
    window->GetFrameInsets(&insets);
    POINT origin{0, 0};
    // Turns the client area's corner (0, 0) into screen coordinates, so it can be measured against
    // the outer rectangle.
    ClientToScreen(window->Hwnd(), &origin);
    EXPECT_EQ(insets.left, origin.x - outer.left);
    EXPECT_EQ(insets.top, origin.y - outer.top);
    // What remains of the outer width after the left inset and the client width is the right
    // inset.
    EXPECT_EQ(insets.right, outer.right - origin.x - c.width);
    EXPECT_EQ(insets.bottom, outer.bottom - origin.y - c.height);

    // The handler is known from WM_CREATE on; what comes before gets default processing only.
    ASSERT_FALSE(handler.seen.empty());
    EXPECT_EQ(handler.seen.front(), static_cast<UINT>(WM_CREATE));
  }
}

TEST_F(LWindowTest, MessagesReachTheirOperationsDecoded) {
  // A real structure, because default processing may write through the pointer that
  // WM_GETMINMAXINFO carries.
  MINMAXINFO minMax{};
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* calls;
  };
  // Sizes are unsigned words: 40000 must not turn into -25536. Mouse positions are signed words,
  // so -5 and -32768 have to survive. For keys the low word is the repeat count and the high word
  // the flags: 0x401E is 16414 and 0xC03F is 49215. The wheel packs the buttons in the low word
  // and the signed distance in the high word, giving 2 and -120.
  const Case cases[] = {
      {WM_ACTIVATE, WA_INACTIVE, 0, "OnActivate()"},
      {WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&minMax), "OnGetMinMaxInfo(1)"},
      {WM_SIZE, SIZE_RESTORED, MAKELPARAM(40000, 300), "OnSize(40000,300) OnSizeEnd()"},
      {WM_KILLFOCUS, 0, 0, "OnKillFocus()"},
      {WM_SETFOCUS, 0, 0, "OnSetFocus()"},
      {WM_ERASEBKGND, 0, 0, "OnEraseBkgnd()"},
      {WM_KEYDOWN, 'A', MAKELPARAM(3, 0x401E), "OnKeyDown(65,3,16414)"},
      {WM_KEYUP, VK_F5, static_cast<LPARAM>(0xC03F0001u), "OnKeyUp(116,1,49215)"},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 2), "OnLButtonDblClk(1,1,2)"},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20), "OnLButtonDown(5,10,20)"},
      {WM_LBUTTONUP, 0, MAKELPARAM(30, 40), "OnLButtonUp(0,30,40)"},
      {WM_MBUTTONDBLCLK, MK_MBUTTON, MAKELPARAM(7, 8), "OnMButtonDblClk(16,7,8)"},
      {WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(9, 10), "OnMButtonDown(16,9,10)"},
      {WM_MBUTTONUP, 0, MAKELPARAM(11, 12), "OnMButtonUp(0,11,12)"},
      // Left of and above the client area, as a captured mouse reports it.
      {WM_MOUSEMOVE, MK_CONTROL, MAKELPARAM(-5, -7), "OnMouseMove(8,-5,-7)"},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_RBUTTON, -WHEEL_DELTA), MAKELPARAM(700, -3),
       "OnMouseWheel(2,-120,700,-3)"},
      {WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(13, 14), "OnRButtonDblClk(2,13,14)"},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(15, 16), "OnRButtonDown(2,15,16)"},
      {WM_RBUTTONUP, 0, MAKELPARAM(-32768, 32767), "OnRButtonUp(0,-32768,32767)"},
      {WM_TIMER, 42, 0, "OnTimer(42)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.message);
    // Cleared for each case so that the front entry can only come from the message sent next.
    m_handler.seen.clear();
    Send(c.message, c.wParam, c.lParam);
    // The first calls are this message's; default processing may send further messages.
    const std::string calls = m_handler.Take();
    EXPECT_EQ(calls.substr(0, std::string(c.calls).size()), c.calls) << calls;
    ASSERT_FALSE(m_handler.seen.empty());
    EXPECT_EQ(m_handler.seen.front(), c.message);
  }
}

// Claims a message with a non-zero result and expects SendMessageW to return that result, with no
// operation logged. For WM_CLOSE the window must also survive, so default processing has not run
// either.
TEST_F(LWindowTest, AnOwnResultFromOnMessageEndsTheMessage) {
  m_handler.claimMessage = WM_PAINT;
  m_handler.claimResult = 7;
  EXPECT_EQ(Send(WM_PAINT), 7);
  EXPECT_EQ(m_handler.Take(), "");

  m_handler.claimMessage = WM_CLOSE;
  m_handler.claimResult = 1;
  EXPECT_EQ(Send(WM_CLOSE), 1);
  EXPECT_EQ(m_handler.Take(), "");
  EXPECT_TRUE(IsWindow(Hwnd()));
}

TEST_F(LWindowTest, TheCloseBoxCallsOnCloseAndLeavesTheWindow) {
  // Shown first because the last check asks for visibility. The calls that showing causes are then
  // dropped from the log.
  m_window->Show(SW_SHOW);
  m_handler.Take();
  // The close box's command; default processing turns it into WM_CLOSE.
  Send(WM_SYSCOMMAND, SC_CLOSE, 0);
  PumpPending();
  // Searches the log, since other calls may surround this one. The recorder's OnClose only logs,
  // so a window still there shows that closing is left to the handler.
  EXPECT_NE(m_handler.Take().find("OnClose()"), std::string::npos);
  EXPECT_TRUE(IsWindow(Hwnd()));
  EXPECT_TRUE(IsWindowVisible(Hwnd()));
}

TEST_F(LWindowTest, DraggingTheFrameSizesWithoutPaintingAndEndsOnce) {
  // WM_SIZING carries a pointer to the drag rectangle, so a valid one is passed. The sizes sent
  // below are only message values; the window itself is not resized.
  RECT drag = WindowRect(Hwnd());
  const LPARAM dragRect = reinterpret_cast<LPARAM>(&drag);
  Send(WM_SIZING, WMSZ_RIGHT, dragRect);
  EXPECT_EQ(m_handler.m_flags, LWINDOW_SIZING);
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(650, 480));
  Send(WM_PAINT);
  Send(WM_SIZING, WMSZ_RIGHT, dragRect);
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(660, 480));
  Send(WM_PAINT);
  // The first WM_SIZING begins the drag and the second adds no new begin. Sizes inside the drag
  // come without OnSizeEnd, and neither WM_PAINT reaches OnPaint.
  EXPECT_EQ(m_handler.Take(), "OnSizeBegin() OnSize(650,480) OnSize(660,480)");

  Send(WM_CAPTURECHANGED);
  EXPECT_EQ(m_handler.Take(), "OnSizeEnd()");
  EXPECT_EQ(m_handler.m_flags, 0u);
  Send(WM_CAPTURECHANGED);  // a capture change outside a drag means nothing here
  Send(WM_PAINT);
  EXPECT_EQ(m_handler.Take(), "OnPaint(0)");
}

TEST_F(LWindowTest, MaximisingOutsideADragSizesThenEnds) {
  m_window->Show(SW_SHOWMAXIMIZED);
  PumpPending();
  const std::string calls = m_handler.Take();
  // The parenthesis keeps this from matching OnSizeBegin or OnSizeEnd. The maximised size depends
  // on the screen, so the numbers are skipped up to the closing parenthesis and only the 12
  // characters after it are compared.
  const std::string::size_type size = calls.find("OnSize(");
  ASSERT_NE(size, std::string::npos) << calls;
  const std::string::size_type end = calls.find(')', size);
  EXPECT_EQ(calls.compare(end + 1, 12, " OnSizeEnd()"), 0) << calls;
}

TEST_F(LWindowTest, PaintDrawsThroughTheLibraryIntoTheWindow) {
  m_window->Show(SW_SHOW);
  InvalidateRect(Hwnd(), nullptr, FALSE);
  // Sends WM_PAINT at once for the area just invalidated, so no pumping is needed before the log
  // is read.
  UpdateWindow(Hwnd());
  EXPECT_NE(m_handler.Take().find("OnPaint(0)"), std::string::npos);
  GdiFlush();

  // Read back through a context of our own: the picture is upright, row 0 at the top.
  const UniqueWindowDc lent = AcquireWindowDc(Hwnd());
  const HDC dc = lent.Get().dc;
  // The points lie on the edges of the shapes. Red fills rows 0 to 3, so row 4 is blue; green
  // starts at column 64 - 8 = 56, so column 55 is still blue.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, PICTURE_W - 1, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 4), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, PICTURE_W - 1, PICTURE_H - 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, PICTURE_W - 9, PICTURE_H - 1), RGB(0, 0, 255));
}

TEST_F(LWindowTest, DestroyingRemovesTheWindowAndItsClassOnce) {
  // Kept in a local because the old handle is checked after the window is gone.
  HWND hwnd = Hwnd();
  EXPECT_EQ(LDestroyWindow(m_window.get()), 1);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(ClassRegistered(CLASS_NAME));
  // The object is still held by m_window, so calling again is allowed; it finds nothing to destroy
  // and returns 0, as it does for null.
  EXPECT_EQ(LDestroyWindow(m_window.get()), 0);
  EXPECT_EQ(LDestroyWindow(nullptr), 0);

  // The name is free again for the next window.
  Recorder other;
  LWindowPtr again(LCreateWindow(0, WS_OVERLAPPEDWINDOW, &other, L"t", CLASS_NAME, 10, 10));
  EXPECT_NE(again, nullptr);
}

TEST_F(LWindowTest, AClassNameStillRegisteredRefusesASecondWindow) {
  // The fixture's window holds the class name, so the second creation must fail before a window
  // exists: the count stays the same and the handler sees no message.
  const int windows = ThreadWindowCount();
  Recorder other;
  EXPECT_EQ(LCreateWindow(0, WS_OVERLAPPEDWINDOW, &other, L"t", CLASS_NAME, 10, 10), nullptr);
  EXPECT_EQ(ThreadWindowCount(), windows);
  EXPECT_TRUE(other.seen.empty());
  // The first window keeps its class.
  EXPECT_TRUE(ClassRegistered(CLASS_NAME));
}

TEST_F(LWindowTest, FullscreenSavesTheRectangleOnceAndGivesItBack) {
  const RECT before = WindowRect(Hwnd());
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};

  m_window->SetFullscreen(1);
  EXPECT_EQ(m_window->IsFullscreen(), 1);
  EXPECT_TRUE(SameRect(WindowRect(Hwnd()), screen));
  EXPECT_EQ(GetWindowLongW(Hwnd(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
  EXPECT_NE(GetWindowLongW(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  // Saving again here would store the screen's rectangle, and the comparison with before further
  // down would fail.
  m_window->SetFullscreen(1);   // already fullscreen: the saved rectangle stays
  m_window->CenterOnScreen();   // nothing while fullscreen: still topmost
  EXPECT_TRUE(SameRect(WindowRect(Hwnd()), screen));
  EXPECT_NE(GetWindowLongW(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  m_window->SetFullscreen(0);
  EXPECT_EQ(m_window->IsFullscreen(), 0);
  EXPECT_TRUE(SameRect(WindowRect(Hwnd()), before));
  EXPECT_EQ(GetWindowLongW(Hwnd(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME),
            WS_CAPTION | WS_THICKFRAME);
  EXPECT_EQ(GetWindowLongW(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // This test never calls Show, yet the window is visible after the two switches.
  EXPECT_TRUE(IsWindowVisible(Hwnd()));

  m_window->SetFullscreen(0);  // not fullscreen: nothing
  EXPECT_TRUE(SameRect(WindowRect(Hwnd()), before));
}

TEST_F(LWindowTest, CenterOnScreenMovesAWindowBackToTheMiddle) {
  const RECT centred = WindowRect(Hwnd());
  // SWP_NOSIZE makes the two zeros for the size ignored, so only the position changes and the
  // starting rectangle remains the right answer.
  SetWindowPos(Hwnd(), nullptr, 3, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_EQ(WindowRect(Hwnd()).left, 3);
  m_window->CenterOnScreen();
  EXPECT_TRUE(SameRect(WindowRect(Hwnd()), centred));
}

// An allocator that fails every request, to reach the path where the window exists but its object
// cannot be made.
void* NoMemory(std::size_t) { return nullptr; }

TEST(LWindowFailureTest, NoObjectForTheWindowLeavesNoWindowAndNoClass) {
  const int windows = ThreadWindowCount();
  Recorder handler;
  const LWindowAllocator previous = LSetWindowAllocator(NoMemory);
  LWindow* window = LCreateWindow(0, WS_OVERLAPPEDWINDOW, &handler, L"t", CLASS_NAME, 50, 50);
  // Put back before the checks, since the setting applies to later LCreateWindow calls as well.
  LSetWindowAllocator(previous);

  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(ThreadWindowCount(), windows);
  EXPECT_FALSE(ClassRegistered(CLASS_NAME));
  // The window did exist and was destroyed.
  EXPECT_NE(std::find(handler.seen.begin(), handler.seen.end(), static_cast<UINT>(WM_DESTROY)),
            handler.seen.end());
}

TEST(LWindowFailureTest, AWindowThatRefusesCreationUnregistersItsClass) {
  Recorder handler;
  // A result of -1 for WM_CREATE makes Windows destroy the window and return null from its
  // creation, after the class has already been registered.
  handler.claimMessage = WM_CREATE;
  handler.claimResult = -1;
  EXPECT_EQ(LCreateWindow(0, WS_OVERLAPPEDWINDOW, &handler, L"t", CLASS_NAME, 50, 50), nullptr);
  EXPECT_FALSE(ClassRegistered(CLASS_NAME));
}

TEST(LWindowDestroyTest, TheWindowKeepsItsOwnCopyOfTheClassName) {
  std::wstring name(255, L'n');  // the longest name the atom table takes
  name[0] = L'K';
  // An independent copy, needed to look up the real class once name has been overwritten.
  const std::wstring registered = name;
  Recorder handler;
  LWindowPtr window(LCreateWindow(0, WS_OVERLAPPEDWINDOW, &handler, L"t", name.c_str(), 50, 50));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ClassRegistered(registered.c_str()));

  // Overwrites the same buffer that was passed in. A window that kept only the pointer would now
  // try to unregister a name made of x's, and the class would stay behind.
  std::fill(name.begin(), name.end(), L'x');  // the caller's text has changed
  EXPECT_EQ(LDestroyWindow(window.get()), 1);
  EXPECT_FALSE(ClassRegistered(registered.c_str()));
}

// A caller's own procedure behind LCreatePlainWindow.
int g_plainCreates = 0;
bool g_plainRefuse = false;
// Refusing WM_NCCREATE makes window creation return null before WM_CREATE is sent, so the counter
// does not rise for a refused window.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE && g_plainRefuse) return FALSE;
  if (message == WM_CREATE) ++g_plainCreates;
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(LCreatePlainWindowTest, RegistersTheCallersProcedureAndCentresTheClientSize) {
  constexpr wchar_t name[] = L"LPlainWindowTestClass";
  g_plainCreates = 0;
  HWND window = LCreatePlainWindow(0, WS_OVERLAPPEDWINDOW, PlainProc, nullptr, L"plain", name,
                                   300, 200);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(g_plainCreates, 1);
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at (0, 0), so right and bottom are the width and height.
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  const RECT outer = WindowRect(window);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);
  // The class must hold the caller's procedure itself, with nothing put in between.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC)), PlainProc);
  // A plain handle has no owner to clean up, so the test does it: window first, because a class
  // cannot be unregistered while a window of it exists.
  DestroyWindow(window);
  UnregisterClassW(name, GetModuleHandleW(nullptr));

  // The name has just been freed, so the null result below comes from the refusal and not from a
  // class still in use. The failed call must then unregister the class itself.
  g_plainRefuse = true;
  EXPECT_EQ(LCreatePlainWindow(0, WS_OVERLAPPEDWINDOW, PlainProc, nullptr, L"plain", name, 300,
                               200),
            nullptr);
  g_plainRefuse = false;
  EXPECT_FALSE(ClassRegistered(name));
}

}  // namespace
