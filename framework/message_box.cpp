#include "framework/message_box.h"

#include "framework/win_app.h"
#include "framework/wnd.h"

namespace {

MessageBoxHook& HookSlot() {
  static MessageBoxHook hook;
  return hook;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { HookSlot() = std::move(hook); }

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  if (const MessageBoxHook& hook = HookSlot()) return hook(text, caption, type);
  return ::MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

int AfxMessageBox(const std::wstring& text, UINT type) {
  HWND owner = nullptr;
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && ::IsWindow(main->m_hWnd)) {
    // The pop-up the user works in (a modal dialog over the main window, say) owns the box.
    owner = ::GetLastActivePopup(main->m_hWnd);
  }
  return ShowMessageBox(owner, text, AfxGetAppName(), type);
}
