// The application object: one per program, registered when it is constructed, and entered
// through AfxWinMain (called by the entry routine of the separate entry library).
#pragma once

#include <windows.h>

#include <string>

class CWnd;

// The string of a program's string table that names the program: the name of an application
// object made without one, which captions the framework's message boxes.
inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;

class CWinApp {
 public:
  // No name means the program's AFX_IDS_APP_TITLE string, or, when it has none, the
  // executable's file name without its extension.
  explicit CWinApp(const wchar_t* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Returns FALSE to end the program right away (with ExitInstance's code), TRUE to run
  // the message loop until WM_QUIT.
  virtual BOOL InitInstance();
  // The process exit code.
  virtual int ExitInstance();
  virtual int Run();

  // Records the registry key for settings; nothing in the framework reads or writes under it.
  void SetRegistryKey(const wchar_t* key);
  const std::wstring& GetRegistryKey() const { return m_registryKey; }

  HICON LoadIcon(UINT resourceId) const;

  CWnd* m_pMainWnd = nullptr;
  HINSTANCE m_hInstance;
  std::wstring m_appName;

 private:
  std::wstring m_registryKey;
  int m_exitCode = 0;
};

// The application object, or null when there is none (test programs).
CWinApp* AfxGetApp();
// The application's main window; without one, the outermost modal dialog running on this
// thread; else null.
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// A string of the program's string table; empty when there is none of that id.
std::wstring AfxLoadString(UINT resourceId);
// The application's name; without an application object, the name one would take.
std::wstring AfxGetAppName();

// The framework's main routine: InitInstance of the application object, then its loop.
int AfxWinMain(HINSTANCE instance, int showCommand);
