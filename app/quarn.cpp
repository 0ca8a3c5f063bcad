#include "app/quarn.h"

#include <commctrl.h>
#include <objidl.h>  // GDI+ needs it, and the lean Windows headers leave it out
#include <gdiplus.h>

#include "app/main_dialog/mic.h"
#include "base/unique_handle.h"

CQuarnApp theApp;

namespace {

constexpr wchar_t kRegistryKey[] = L"应用程序向导生成的本地应用程序";

// GDI+ for the lifetime of the main dialog.
class GdiplusSession {
 public:
  GdiplusSession() { Gdiplus::GdiplusStartup(&m_token, &m_input, nullptr); }
  ~GdiplusSession() { Gdiplus::GdiplusShutdown(m_token); }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

 private:
  Gdiplus::GdiplusStartupInput m_input;
  ULONG_PTR m_token = 0;
};

}  // namespace

CQuarnApp::CQuarnApp() : CWinApp(nullptr) {}

BOOL CQuarnApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  SetRegistryKey(kRegistryKey);

  // The dialog object is destroyed after GDI+ has shut down, when this routine ends.
  std::unique_ptr<CMic> dialog;
  {
    const GdiplusSession gdiplus;
    const UniqueHandle runningCopy(MarkRunningCopy());
    dialog = std::make_unique<CMic>(nullptr);
    m_pMainWnd = dialog.get();
    if (dialog->DoModal() == -1) {
      OutputDebugStringW(L"警告: 对话框创建失败，应用程序将意外终止。\n");
      OutputDebugStringW(L"警告: 如果您在对话框上使用 MFC 控件，则无法 #define _AFX_NO_MFC_CONTROLS_IN_DIALOGS。\n");
    }
    m_pMainWnd = nullptr;
  }
  return FALSE;
}
