/*
 * Holds the pointer to the current application object and runs the program through it: AfxWinMain
 * stores the instance handle and calls InitInstance, Run pumps messages until quit or failure, and
 * ExitInstance supplies the exit code. The free functions read the same pointer for the main
 * window, module handle and name, and fall back to a modal dialog or the running module without
 * one. The application object must exist before AfxWinMain is called, which otherwise returns -1.
 */
#include "framework/win_app.h"

#include "framework/dialog.h"
#include "framework/wnd.h"

namespace {

CWinApp* g_app = nullptr;

std::wstring ExecutableName() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, length);
  const std::size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  // The folders are cut off first, so a dot in one of them cannot match; only the last dot counts,
  // so my.tool.exe gives my.tool.
  const std::size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name;
}

std::wstring ProgramName() {
  std::wstring title = AfxLoadString(AFX_IDS_APP_TITLE);
  return title.empty() ? ExecutableName() : title;
}

}  // namespace

CWinApp::CWinApp(const wchar_t* appName)
    : m_hInstance(::GetModuleHandleW(nullptr)), m_appName(appName != nullptr ? appName : ProgramName()) {
  // One application object per program; a second one takes over (tests build their own).
  g_app = this;
}

CWinApp::~CWinApp() {
  // A newer object may have taken the slot; destroying the older one must leave that registration
  // alone.
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_exitCode; }

int CWinApp::Run() {
  for (;;) {
    int quitCode = 0;
    const PumpResult result = PumpOneMessage(quitCode);
    if (result == PUMP_QUIT) {
      m_exitCode = quitCode;
      break;
    }
    if (result == PUMP_FAILED) {
      m_exitCode = -1;
      break;
    }
  }
  return ExitInstance();
}

void CWinApp::SetRegistryKey(const wchar_t* key) { m_registryKey = key != nullptr ? key : L""; }

HICON CWinApp::LoadIcon(UINT resourceId) const {
  return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId));
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() {
  if (g_app != nullptr && g_app->m_pMainWnd != nullptr) return g_app->m_pMainWnd;
  return CDialog::OutermostModalDialog();
}

HINSTANCE AfxGetInstanceHandle() { return g_app != nullptr ? g_app->m_hInstance : ::GetModuleHandleW(nullptr); }

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

std::wstring AfxLoadString(UINT resourceId) {
  // With a zero length LoadStringW hands out a pointer into the resource itself.
  const wchar_t* text = nullptr;
  // String table entries need not end in a zero, so the text is copied by the returned length.
  const int length = ::LoadStringW(AfxGetResourceHandle(), resourceId, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return std::wstring();
  return std::wstring(text, static_cast<std::size_t>(length));
}

std::wstring AfxGetAppName() { return g_app != nullptr ? g_app->m_appName : ProgramName(); }

int AfxWinMain(HINSTANCE instance, int) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  app->m_hInstance = instance;
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
