// Start-up of the console: the running-copy marker and the program as a whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/link/device_list.h"
#include "app/quarn.h"
#include "base/unique_handle.h"

// The calls share g_secondInstance, and the test expects each one to set it afresh: 0, then 1
// while the first handle is still held, then 0 again after the inner scope has released both.
TEST(RunningCopy, TheSecondCopySeesTheFirstOnesMarker) {
  {
    const UniqueHandle first(MarkRunningCopy());
    ASSERT_TRUE(first.Valid());
    EXPECT_EQ(g_secondInstance, 0);
    const UniqueHandle second(MarkRunningCopy());
    EXPECT_EQ(g_secondInstance, 1);
  }
  // Once every copy has ended the marker is gone.
  const UniqueHandle later(MarkRunningCopy());
  EXPECT_EQ(g_secondInstance, 0);
}

namespace {

std::wstring ConsolePath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Each pass cuts one component: from C:\b\tests\win\t.exe the three passes leave C:\b\tests\win,
  // C:\b\tests and C:\b.
  std::wstring path(self);
  // tests/win/<test>.exe -> app/quarn-emu.exe in the same build tree.
  for (int up = 0; up < 3; ++up) path = path.substr(0, path.find_last_of(L"\\/"));
  return path + L"\\app\\quarn-emu.exe";
}

struct RunningConsole {
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
};

BOOL CALLBACK FindConsoleWindow(HWND hwnd, LPARAM param) {
  auto* console = reinterpret_cast<RunningConsole*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  // The process id is compared as well as the title, so a copy of the console that was already
  // open is not picked up. Returning FALSE ends the enumeration at the match.
  if (pid == console->process.dwProcessId && std::wstring(title) == L"KSV52B调音软件") {
    console->window = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Starts the emulated console and waits until its main dialog is up.
bool StartConsole(RunningConsole& console) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The quotes keep a path with spaces together as one program name. CreateProcessW may write into
  // its command line, so it gets a modifiable string.
  std::wstring command = L"\"" + ConsolePath() + L"\"";
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &console.process)) {
    return false;
  }
  // Up to 600 tries of 50 ms give about 30 seconds. Waiting on the process handle instead of
  // sleeping makes the remaining tries run out at once if the console has already exited.
  for (int attempt = 0; attempt < 600 && console.window == nullptr; ++attempt) {
    EnumWindows(FindConsoleWindow, reinterpret_cast<LPARAM>(&console));
    if (console.window == nullptr) WaitForSingleObject(console.process.hProcess, 50);
  }
  return console.window != nullptr;
}

struct Question {
  DWORD pid;
  HWND box = nullptr;
};

BOOL CALLBACK FindQuestion(HWND hwnd, LPARAM param) {
  auto* question = reinterpret_cast<Question*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t title[16] = {};
  GetWindowTextW(hwnd, title, 16);
  if (pid == question->pid && std::wstring(title) == L"提示" && IsWindowVisible(hwnd)) {
    question->box = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Answers the console's question whether to save the scene first with No.
bool AnswerNoToSaving(const RunningConsole& console) {
  Question question{console.process.dwProcessId};
  for (int attempt = 0; attempt < 600 && question.box == nullptr; ++attempt) {
    EnumWindows(FindQuestion, reinterpret_cast<LPARAM>(&question));
    if (question.box == nullptr) WaitForSingleObject(console.process.hProcess, 50);
  }
  // Posts the command a click on No would send; if no box turned up, nothing is posted and the
  // result is false.
  return question.box != nullptr && PostMessageW(question.box, WM_COMMAND, IDNO, 0) != 0;
}

}  // namespace

TEST(ConsoleProgram, TheExitCodeDoesNotDependOnHowTheDialogClosed) {
  struct Way {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool asksToSave;  // closing the window offers to save the scene first
  };
  const Way ways[] = {
      {"OK", WM_COMMAND, IDOK, false},
      {"Cancel", WM_COMMAND, IDCANCEL, false},
      {"system close", WM_SYSCOMMAND, SC_CLOSE, true},
  };
  for (const Way& way : ways) {
    RunningConsole console;
    ASSERT_TRUE(StartConsole(console)) << way.name;
    const UniqueHandle process(console.process.hProcess);
    const UniqueHandle thread(console.process.hThread);
    // Posted, not sent: a sent SC_CLOSE could block here while the save question waits for the
    // answer that this same thread has to give.
    PostMessageW(console.window, way.message, way.wParam, 0);
    if (way.asksToSave) {
      ASSERT_TRUE(AnswerNoToSaving(console)) << way.name;
    }
    ASSERT_EQ(WaitForSingleObject(process.Get(), 60000), WAIT_OBJECT_0) << way.name;
    // Starts at 1 so that a failed GetExitCodeProcess cannot pass for exit code 0.
    DWORD code = 1;
    GetExitCodeProcess(process.Get(), &code);
    EXPECT_EQ(code, 0u) << way.name;
  }
}
