// Tests driven through files by tests/tools/wine_runner_test.py, in the folder it names in
// QUARN_RUNNER_PROBE_DIR (a path of the host, reached through Wine's Z: drive). A holding test
// makes the file held-NAME once it runs and waits for the file release, so that the runner's
// test knows when a run is under way and decides when it may end.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/unique_handle.h"

namespace {

// Long enough for any run to reach its end; only a runner's test that failed leaves it waiting.
constexpr DWORD kReleaseWaitMs = 120000;
constexpr DWORD kPollMs = 10;

std::wstring ProbeDir() {
  wchar_t dir[MAX_PATH];
  const DWORD n = ::GetEnvironmentVariableW(L"QUARN_RUNNER_PROBE_DIR", dir, MAX_PATH);
  return n > 0 && n < MAX_PATH ? L"Z:" + std::wstring(dir) + L"/" : std::wstring();
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void HoldTheRun(const wchar_t* name) {
  const std::wstring dir = ProbeDir();
  ASSERT_FALSE(dir.empty()) << "run only by tests/tools/wine_runner_test.py, which names the folder";
  {
    const UniqueHandle held(::CreateFileW((dir + L"held-" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held.Valid());
  }
  for (DWORD waited = 0; !Exists(dir + L"release"); waited += kPollMs) {
    ASSERT_LT(waited, kReleaseWaitMs) << "never released";
    ::Sleep(kPollMs);
  }
}

TEST(WineRunnerProbe, HoldsTheRun) { HoldTheRun(L"HoldsTheRun"); }

TEST(WineRunnerProbe, HoldsTheRunToo) { HoldTheRun(L"HoldsTheRunToo"); }

TEST(WineRunnerProbe, Passes) {
  EXPECT_FALSE(ProbeDir().empty()) << "run only by tests/tools/wine_runner_test.py, which names the folder";
}

}  // namespace
