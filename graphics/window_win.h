// The library's own small window layer, for programs that draw with the library and need no
// larger framework: a top-level window whose client area has a requested size, centred on the
// screen, whose messages reach a handler object through one virtual operation per event.
// Wide-character Win32 API only; everything runs on the thread that owns the window.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/unique_gdi.h"

// Set in LWindowMessage::m_flags from the first WM_SIZING of a mouse drag of the frame until the
// WM_CAPTURECHANGED that ends it.
inline constexpr std::uint32_t LWINDOW_SIZING = 0x1;

// The receiver of a window's messages, decoded. Every operation does nothing by default. Mouse
// positions are signed client coordinates (negative left of or above the client area while the
// mouse is captured); OnMouseWheel's position is in screen coordinates, as the message gives it.
class LWindowMessage {
 public:
  LWindowMessage() = default;
  virtual ~LWindowMessage() = default;
  LWindowMessage(const LWindowMessage&) = delete;
  LWindowMessage& operator=(const LWindowMessage&) = delete;

  // Sees every message once the window knows its handler, before any other operation. A non-zero
  // result is returned for the message at once: no other operation and no default processing.
  virtual LRESULT OnMessage(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/,
                            LPARAM /*lParam*/) {
    return 0;
  }
  // The close box or WM_CLOSE; the window stays until LDestroyWindow.
  virtual void OnClose() {}
  virtual void OnActivate() {}
  virtual void OnGetMinMaxInfo(MINMAXINFO* /*info*/) {}
  virtual void OnSizeBegin() {}
  virtual void OnSize(unsigned /*width*/, unsigned /*height*/) {}
  // After a size change outside a drag, and once when a drag of the frame ends.
  virtual void OnSizeEnd() {}
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  // Not called while the frame is being dragged.
  virtual void OnPaint(std::uint32_t /*flags*/) {}
  // The result is not used: the window class has no background brush, so nothing is erased.
  virtual int OnEraseBkgnd() { return 1; }
  virtual void OnKeyDown(unsigned /*key*/, unsigned /*repeat*/, unsigned /*keyFlags*/) {}
  virtual void OnKeyUp(unsigned /*key*/, unsigned /*repeat*/, unsigned /*keyFlags*/) {}
  virtual void OnLButtonDblClk(unsigned /*keys*/, int /*x*/, int /*y*/) {}
  virtual void OnLButtonDown(unsigned /*keys*/, int /*x*/, int /*y*/) {}
  virtual void OnLButtonUp(unsigned /*keys*/, int /*x*/, int /*y*/) {}
  virtual void OnMButtonDblClk(unsigned /*keys*/, int /*x*/, int /*y*/) {}
  virtual void OnMButtonDown(unsigned /*keys*/, int /*x*/, int /*y*/) {}
  virtual void OnMButtonUp(unsigned /*keys*/, int /*x*/, int /*y*/) {}
  virtual void OnMouseMove(unsigned /*keys*/, int /*x*/, int /*y*/) {}
  // The result is not used.
  virtual int OnMouseWheel(unsigned /*keys*/, int /*delta*/, int /*x*/, int /*y*/) { return 0; }
  virtual void OnRButtonDblClk(unsigned /*keys*/, int /*x*/, int /*y*/) {}
  virtual void OnRButtonDown(unsigned /*keys*/, int /*x*/, int /*y*/) {}
  virtual void OnRButtonUp(unsigned /*keys*/, int /*x*/, int /*y*/) {}
  virtual void OnTimer(UINT_PTR /*id*/) {}

  std::uint32_t m_flags = 0;  // LWINDOW_SIZING
};

// A window made by LCreateWindow or LCreateWindowEx. It is not its own handler: the window's
// messages go to the handler given at creation. Made with MemAlloc; released with LDeleteWindow.
class LWindow final : public LWindowMessage {
 public:
  // The client rectangle's width and height.
  void GetClientSize(int* width, int* height) const;
  // How far the frame reaches out of the client area on each side, for the window's current
  // styles: left, top, right and bottom, each as a positive distance.
  void GetFrameInsets(RECT* out) const;
  // 1 fills the screen without caption and sizing frame, topmost; any other value gives the
  // window back its caption, sizing frame and the rectangle it had, no longer topmost.
  void SetFullscreen(int on);
  int IsFullscreen() const { return m_fullscreen; }
  // Does nothing while fullscreen.
  void CenterOnScreen();
  BOOL Show(int command);
  BOOL Hide();
  // LDestroyWindow, then frees the object.
  void LDeleteWindow();

  HWND Hwnd() const { return m_hwnd; }
  // The window's device context, held from creation to LDestroyWindow.
  HDC Dc() const { return m_dc.Get().dc; }

 private:
  friend LWindow* LCreateWindowEx(DWORD, DWORD, LWindowMessage*, const WNDCLASSEXW*,
                                  const wchar_t*, int, int);
  friend int LDestroyWindow(LWindow*);

  // Class names are at most this long; RegisterClassExW refuses longer ones.
  static constexpr std::size_t MAX_CLASS_NAME = 256;

  LWindow() = default;
  ~LWindow() override = default;

  int m_fullscreen = 0;
  // The record the class was registered with. Its name points at m_className (or is an atom),
  // so that the class can be unregistered however long the caller's text lived.
  WNDCLASSEXW m_class{};
  wchar_t m_className[MAX_CLASS_NAME + 1] = {};
  RECT m_savedRect{};  // the window rectangle when fullscreen was switched on
  HWND m_hwnd = nullptr;
  UniqueWindowDc m_dc;
};

// Releases a window with LDeleteWindow when the owner goes.
struct LWindowDeleter {
  void operator()(LWindow* window) const { window->LDeleteWindow(); }
};
using LWindowPtr = std::unique_ptr<LWindow, LWindowDeleter>;

// Registers a class for the caller's window procedure (arrow cursor, no background brush, the
// caller's icon) and creates a window of the given client size centred on the screen. Null when
// the class cannot be registered (for instance a name that is registered already) or the window
// cannot be created; the class is then unregistered again.
HWND LCreatePlainWindow(DWORD exStyle, DWORD style, WNDPROC windowProc, HICON icon,
                        const wchar_t* title, const wchar_t* className, int clientWidth,
                        int clientHeight);

// The same for LWindowProc, whose messages go to handler (which may be null: then every message
// gets default processing). The handler must outlive the window.
LWindow* LCreateWindow(DWORD exStyle, DWORD style, LWindowMessage* handler, const wchar_t* title,
                       const wchar_t* className, int clientWidth, int clientHeight);

// Registers windowClass, creates the window with handler as its creation parameter and makes the
// LWindow. Null when the class cannot be registered, the window cannot be created, or the object
// cannot be made (then the window is destroyed and the class unregistered again).
LWindow* LCreateWindowEx(DWORD exStyle, DWORD style, LWindowMessage* handler,
                         const WNDCLASSEXW* windowClass, const wchar_t* title, int clientWidth,
                         int clientHeight);

// Hides and destroys the window, releases its device context and unregisters its class: 1. 0, and
// nothing done, for null or a window that no longer exists. The object itself stays.
int LDestroyWindow(LWindow* window);

// The window procedure of the classes LCreateWindow registers.
LRESULT CALLBACK LWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Where LCreateWindowEx takes the object's memory from: MemAlloc unless a test has put another
// allocator in place. Returns the previous one; null puts MemAlloc back.
using LWindowAllocator = void* (*)(std::size_t size);
LWindowAllocator LSetWindowAllocator(LWindowAllocator allocator);
