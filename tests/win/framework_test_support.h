// Helpers shared by the framework tests: a plain window class to build windows from, message
// pumping, and scoped installation of the framework's test hooks.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

#include "framework/dialog.h"
#include "framework/message_box.h"
#include "framework/wnd.h"

namespace fwtest {

inline const wchar_t* PlainClass() {
  static const wchar_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FrameworkTestPlain";
    ::RegisterClassExW(&wc);
    return L"FrameworkTestPlain";
  }();
  return name;
}

// A hidden top-level window of the plain class, attached to `object`.
inline bool CreateTopLevel(CWnd& object, const wchar_t* title = L"") {
  return object.CreateEx(0, PlainClass(), title, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr) != FALSE;
}

// Dispatches what is queued now (posted messages, and the sent ones on the way), through the
// framework's pre-translation like the real loops.
inline void PumpPending() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (!AfxPreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

// Waits for messages and dispatches them until the condition holds.
inline void PumpUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (!AfxPumpMessage()) return;
  }
}

// Installs a hook for the scope and removes it afterwards.
class ScopedMessageBoxHook {
 public:
  explicit ScopedMessageBoxHook(MessageBoxHook hook) { SetMessageBoxHook(std::move(hook)); }
  ~ScopedMessageBoxHook() { SetMessageBoxHook(nullptr); }
};

class ScopedModalHook {
 public:
  explicit ScopedModalHook(ModalDialogHook hook) { SetModalDialogHook(std::move(hook)); }
  ~ScopedModalHook() { SetModalDialogHook(nullptr); }
};

class ScopedTimerObserver {
 public:
  explicit ScopedTimerObserver(TimerObserver observer) { SetTimerObserver(std::move(observer)); }
  ~ScopedTimerObserver() { SetTimerObserver(nullptr); }
};

}  // namespace fwtest
