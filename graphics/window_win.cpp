/*
 * Creates Win32 windows centred on the screen and turns their messages into calls on an
 * LWindowMessage handler. The handler travels as the creation parameter, is stored in the window's
 * user data on WM_CREATE, and LWindowProc fetches it from there for later messages. Creation
 * registers a window class, makes the window and then wraps it in an LWindow that holds its DC and
 * a copy of its class. LDestroyWindow undoes this: DC, window, then class. The drag-sizing state
 * lives in the handler's flags, the fullscreen state in the LWindow.
 */
#include "graphics/window_win.h"

#include <cwchar>
#include <new>

#include "graphics/memory.h"

namespace {

// AdjustWindowRectEx grows this rectangle by the frame; what it adds on each side is the inset.
constexpr RECT INSET_PROBE = {0, 0, 100, 100};

// Style bits a fullscreen window goes without: the caption and the sizing frame.
constexpr DWORD FRAME_STYLES = WS_CAPTION | WS_THICKFRAME;

LWindowAllocator g_windowAllocator = MemAlloc;

// The probe is a client rectangle, so whatever sticks out after the call is frame. If it comes
// back as {-8, -31, 108, 108}, the insets are 8 left, 31 top, 8 right and 8 bottom. A menu bar is
// not counted, as the FALSE argument says.
RECT FrameInsets(DWORD style, DWORD exStyle) {
  RECT probe = INSET_PROBE;
  AdjustWindowRectEx(&probe, style, FALSE, exStyle);
  return RECT{-probe.left, -probe.top, probe.right - INSET_PROBE.right,
              probe.bottom - INSET_PROBE.bottom};
}

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// Registers the class and creates a window of the given client size centred on the screen. On
// any failure nothing is left behind: no window, and the class unregistered again.
HWND CreateCentred(DWORD exStyle, DWORD style, const WNDCLASSEXW& windowClass,
                   const wchar_t* title, int clientWidth, int clientHeight, void* param) {
  // Registration fails when the module already has a class of this name, so a second window under
  // a name still in use gives null.
  if (RegisterClassExW(&windowClass) == 0) return nullptr;
  const RECT insets = FrameInsets(style, exStyle);
  const int width = clientWidth + insets.left + insets.right;
  const int height = clientHeight + insets.top + insets.bottom;
  // With the insets 8, 31, 8 and 8, a 640 x 480 client needs a 656 x 519 window; on a 1920 x 1080
  // screen its corner is at (632, 280). A window larger than the screen gets a negative corner, so
  // the excess is shared between both sides.
  const int x = (ScreenWidth() - width) / 2;
  const int y = (ScreenHeight() - height) / 2;
  HWND window = CreateWindowExW(exStyle, windowClass.lpszClassName, title, style, x, y, width,
                                height, nullptr, nullptr, windowClass.hInstance, param);
  if (window == nullptr) {
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
  }
  return window;
}

// Fields not set here stay zero, so the class has no background brush and default erasing paints
// nothing. The two redraw styles invalidate the whole client area when its width or height
// changes.
WNDCLASSEXW PlainClass(WNDPROC windowProc, HICON icon, const wchar_t* className) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = className;
  return windowClass;
}

// The mouse messages' position: two signed 16-bit words.
int LowSigned(LPARAM value) { return static_cast<short>(LOWORD(value)); }
int HighSigned(LPARAM value) { return static_cast<short>(HIWORD(value)); }
unsigned LowWord(std::uintptr_t value) { return LOWORD(value); }
unsigned HighWord(std::uintptr_t value) { return HIWORD(value); }

// The operations that a message maps to, with the sizing rules. Returns nothing: whatever the
// handler did, the message goes on to default processing.
void Dispatch(LWindowMessage& handler, UINT message, WPARAM wParam, LPARAM lParam) {
  const unsigned keys = LowWord(wParam);
  // The sign matters while the mouse is captured: a cursor 5 pixels left of the client area
  // arrives as 0xFFFB and must become -5, not 65531.
  const int x = LowSigned(lParam);
  const int y = HighSigned(lParam);
  // Taken before the switch, so the cases below test the state as it was when the message arrived,
  // even after they change the flag.
  const bool sizing = (handler.m_flags & LWINDOW_SIZING) != 0;
  switch (message) {
    case WM_ACTIVATE: handler.OnActivate(); break;
    case WM_GETMINMAXINFO: handler.OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case WM_SIZE:
      handler.OnSize(LowWord(lParam), HighWord(lParam));
      // Outside a border drag, such as on maximizing, each size change is complete at once. During
      // a drag OnSizeEnd is held back until the capture is lost.
      if (!sizing) handler.OnSizeEnd();
      break;
    case WM_SIZING:
      // WM_SIZING repeats throughout a drag; the flag lets only the first one call OnSizeBegin.
      if (!sizing) {
        handler.m_flags |= LWINDOW_SIZING;
        handler.OnSizeBegin();
      }
      break;
    case WM_CAPTURECHANGED:
      if (sizing) {
        handler.m_flags &= ~LWINDOW_SIZING;
        handler.OnSizeEnd();
      }
      break;
    case WM_SETFOCUS: handler.OnSetFocus(); break;
    case WM_KILLFOCUS: handler.OnKillFocus(); break;
    case WM_PAINT:
      // Painting by the handler is suspended during a drag; default processing still validates the
      // window, so WM_PAINT does not keep coming back.
      if (!sizing) handler.OnPaint(handler.m_flags);
      break;
    case WM_ERASEBKGND: handler.OnEraseBkgnd(); break;
    case WM_KEYDOWN: handler.OnKeyDown(static_cast<unsigned>(wParam), LowWord(lParam), HighWord(lParam)); break;
    case WM_KEYUP: handler.OnKeyUp(static_cast<unsigned>(wParam), LowWord(lParam), HighWord(lParam)); break;
    case WM_LBUTTONDBLCLK: handler.OnLButtonDblClk(keys, x, y); break;
    case WM_LBUTTONDOWN: handler.OnLButtonDown(keys, x, y); break;
    case WM_LBUTTONUP: handler.OnLButtonUp(keys, x, y); break;
    case WM_MBUTTONDBLCLK: handler.OnMButtonDblClk(keys, x, y); break;
    case WM_MBUTTONDOWN: handler.OnMButtonDown(keys, x, y); break;
    case WM_MBUTTONUP: handler.OnMButtonUp(keys, x, y); break;
    case WM_MOUSEMOVE: handler.OnMouseMove(keys, x, y); break;
    case WM_MOUSEWHEEL:
      // The wheel delta is signed, negative when the wheel turns toward the user. Unlike the other
      // mouse messages, this one carries its position in screen coordinates.
      handler.OnMouseWheel(keys, static_cast<short>(HIWORD(wParam)), x, y);
      break;
    case WM_RBUTTONDBLCLK: handler.OnRButtonDblClk(keys, x, y); break;
    case WM_RBUTTONDOWN: handler.OnRButtonDown(keys, x, y); break;
    case WM_RBUTTONUP: handler.OnRButtonUp(keys, x, y); break;
    case WM_TIMER: handler.OnTimer(wParam); break;
    default: break;
  }
}

}  // namespace

LWindowAllocator LSetWindowAllocator(LWindowAllocator allocator) {
  const LWindowAllocator previous = g_windowAllocator;
  g_windowAllocator = allocator != nullptr ? allocator : MemAlloc;
  return previous;
}

LRESULT CALLBACK LWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_CREATE arrives before CreateWindowExW returns, so the handler is already receiving messages
  // before its LWindow exists. Messages sent earlier still, such as WM_NCCREATE, find no handler
  // and get default processing.
  if (message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* handler = reinterpret_cast<LWindowMessage*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (handler == nullptr) return DefWindowProcW(window, message, wParam, lParam);

  // The handler sees each message first, and a nonzero result ends processing there. Zero means
  // "not handled", so OnMessage cannot use it to suppress the default.
  const LRESULT own = handler->OnMessage(window, message, wParam, lParam);
  if (own != 0) return own;
  if (message == WM_CLOSE) {
    // Closing is the program's decision: the window stays until LDestroyWindow.
    handler->OnClose();
    return 0;
  }
  Dispatch(*handler, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND LCreatePlainWindow(DWORD exStyle, DWORD style, WNDPROC windowProc, HICON icon,
                        const wchar_t* title, const wchar_t* className, int clientWidth,
                        int clientHeight) {
  const WNDCLASSEXW windowClass = PlainClass(windowProc, icon, className);
  return CreateCentred(exStyle, style, windowClass, title, clientWidth, clientHeight, nullptr);
}

LWindow* LCreateWindow(DWORD exStyle, DWORD style, LWindowMessage* handler, const wchar_t* title,
                       const wchar_t* className, int clientWidth, int clientHeight) {
  const WNDCLASSEXW windowClass = PlainClass(LWindowProc, nullptr, className);
  return LCreateWindowEx(exStyle, style, handler, &windowClass, title, clientWidth, clientHeight);
}

LWindow* LCreateWindowEx(DWORD exStyle, DWORD style, LWindowMessage* handler,
                         const WNDCLASSEXW* windowClass, const wchar_t* title, int clientWidth,
                         int clientHeight) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr) return nullptr;
  // The object keeps its own copy of the class name. A name too long to keep could not be
  // registered either.
  const bool isAtom = IS_INTRESOURCE(windowClass->lpszClassName);
  std::size_t nameLength = 0;
  // An atom is a small integer in place of a pointer, so measuring it as a string would read an
  // invalid address.
  if (!isAtom) {
    nameLength = std::wcslen(windowClass->lpszClassName);
    if (nameLength > LWindow::MAX_CLASS_NAME) return nullptr;
  }

  HWND hwnd = CreateCentred(exStyle, style, *windowClass, title, clientWidth, clientHeight, handler);
  if (hwnd == nullptr) return nullptr;

  void* memory = g_windowAllocator(sizeof(LWindow));
  if (memory == nullptr) {
    // Without an object nobody could ever destroy the window or free its class name.
    DestroyWindow(hwnd);
    UnregisterClassW(windowClass->lpszClassName, windowClass->hInstance);
    return nullptr;
  }
  auto* window = new (memory) LWindow();
  window->m_hwnd = hwnd;
  window->m_dc = AcquireWindowDc(hwnd);
  window->m_fullscreen = 0;
  window->m_class = *windowClass;
  if (!isAtom) {
    std::wmemcpy(window->m_className, windowClass->lpszClassName, nameLength);
    window->m_className[nameLength] = L'\0';
    // The copied structure still points at the caller's string, which may be gone by the time
    // LDestroyWindow unregisters the class. An atom needs no such redirection.
    window->m_class.lpszClassName = window->m_className;
  }
  return window;
}

// Returns 1 only when this call destroyed the window; a null object or a repeated call gives 0.
int LDestroyWindow(LWindow* window) {
  if (window == nullptr || window->m_hwnd == nullptr) return 0;
  if (!IsWindow(window->m_hwnd)) {
    // Destroyed behind the object's back: the DC went with the window, and its value may be
    // lent to another window by now.
    window->m_dc.Release();
    return 0;
  }
  ShowWindow(window->m_hwnd, SW_HIDE);
  // The DC goes back while its window still exists, and the class is unregistered last because
  // that fails while a window of the class remains.
  window->m_dc.Reset();
  DestroyWindow(window->m_hwnd);
  UnregisterClassW(window->m_class.lpszClassName, window->m_class.hInstance);
  // The handle may be reused by a later window; this object must not reach it.
  window->m_hwnd = nullptr;
  return 1;
}

// The destructor is called explicitly because the object was built with placement new. The object
// is gone on return, so the caller must not use the pointer again.
void LWindow::LDeleteWindow() {
  LDestroyWindow(this);
  this->~LWindow();
  MemFree(this);
}

void LWindow::GetClientSize(int* width, int* height) const {
  // Zeroed first, so a failed query reports a size of 0 x 0.
  RECT client{};
  GetClientRect(m_hwnd, &client);
  *width = client.right - client.left;
  *height = client.bottom - client.top;
}

void LWindow::GetFrameInsets(RECT* out) const {
  // Reads the styles in force now, so the insets change when SetFullscreen removes the frame.
  const auto style = static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_EXSTYLE));
  *out = FrameInsets(style, exStyle);
}

void LWindow::SetFullscreen(int on) {
  const auto style = static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_STYLE));
  if (on == 1) {
    // A repeated request must stop here, or the saved rectangle would be overwritten with the
    // fullscreen one and the way back lost.
    if (m_fullscreen != 0) return;
    GetWindowRect(m_hwnd, &m_savedRect);
    SetWindowLongW(m_hwnd, GWL_STYLE, static_cast<LONG>(style & ~FRAME_STYLES));
    // SWP_NOZORDER makes this call ignore HWND_TOPMOST and only move and size; the next call does
    // the raising.
    SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, ScreenWidth(), ScreenHeight(), SWP_NOZORDER);
    SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_fullscreen = 1;
    return;
  }
  if (m_fullscreen == 0) return;
  SetWindowLongW(m_hwnd, GWL_STYLE, static_cast<LONG>(style | FRAME_STYLES));
  // The saved rectangle holds screen edges of the whole window, while this call wants a width and
  // height, hence the subtractions.
  SetWindowPos(m_hwnd, HWND_NOTOPMOST, m_savedRect.left, m_savedRect.top,
               m_savedRect.right - m_savedRect.left, m_savedRect.bottom - m_savedRect.top,
               SWP_SHOWWINDOW);
  SetWindowPos(m_hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  m_fullscreen = 0;
}

void LWindow::CenterOnScreen() {
  // Moving a fullscreen window would uncover part of the screen, and the call below would also end
  // its topmost state.
  if (m_fullscreen != 0) return;
  RECT rect{};
  GetWindowRect(m_hwnd, &rect);
  const int x = (ScreenWidth() - (rect.right - rect.left)) / 2;
  const int y = (ScreenHeight() - (rect.bottom - rect.top)) / 2;
  SetWindowPos(m_hwnd, HWND_NOTOPMOST, x, y, 0, 0, SWP_NOSIZE);
}

// The result tells whether the window was visible before, not whether the call succeeded; the same
// goes for Hide.
BOOL LWindow::Show(int command) { return ShowWindow(m_hwnd, command); }

BOOL LWindow::Hide() { return ShowWindow(m_hwnd, SW_HIDE); }
