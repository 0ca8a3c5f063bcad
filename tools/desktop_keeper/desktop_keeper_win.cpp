// Keeps Wine's virtual desktop in use until the session's wineserver ends it.
//
// Wine closes the desktop a second after the last window of any program has gone, and the next
// program that needs a window starts it again as a child that keeps that program's output
// pipe. A test runner reading the pipe then waits for the desktop, not for the test, until the
// desktop is idle for a second again, which on a busy run may be never. Started once at the start
// of a session with its output going nowhere, this program holds a hidden window for the whole
// session, so that the desktop is started here and stays.
//
// Usage: desktop_keeper.exe READY_FILE   (a path without spaces; made once the window exists)
#include <windows.h>

#include "base/unique_handle.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR readyFile, int) {
  const HWND window =
      ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return 1;
  const UniqueHandle ready(
      ::CreateFileW(readyFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!ready.Valid()) return 1;
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
  return 0;
}
