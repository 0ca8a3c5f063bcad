// A stand-in for the console in the runs of tools/run-console.sh that
// tests/tools/run_console_test.py makes: a window with the console's title, which the script
// waits for, takes a picture of and closes. It makes the file started-NAME in the test's folder
// (NAME from QUARN_RUNNER_PROBE_NAME) once it runs, and shows its window only once the file
// release-NAME is there, so that the test holds a run open for as long as it needs.
#include <windows.h>

#include <string>

#include "tests/tools/probe_files.h"

namespace {

// What tools/run-console.sh looks for among the display's windows.
constexpr wchar_t kTitle[] = L"KSV52B stand-in";
constexpr wchar_t kClass[] = L"QuarnConsoleStandIn";

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const std::wstring dir = probe_files::Dir();
  const std::wstring name = probe_files::EnvText(L"QUARN_RUNNER_PROBE_NAME");
  if (dir.empty() || name.empty()) return 2;
  if (!probe_files::Make(dir + L"started-" + name)) return 1;
  if (!probe_files::WaitFor(dir + L"release-" + name)) return 1;

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClass;
  if (::RegisterClassW(&windowClass) == 0) return 1;
  const HWND window = ::CreateWindowExW(0, kClass, kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                        nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  // Ended by the script's wineserver -k, as the console is.
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
  return 0;
}
