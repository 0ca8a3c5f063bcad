// Tests driven through files by tests/tools/wine_runner_test.py, in the folder it names in
// QUARN_RUNNER_PROBE_DIR (a path of the host, reached through Wine's Z: drive). A holding test
// makes the file held-NAME once it runs and waits for the file release, so that the runner's
// test knows when a run is under way and decides when it may end.
#include <gtest/gtest.h>

#include "tests/tools/probe_files.h"

namespace {

void HoldTheRun(const wchar_t* name) {
  const std::wstring dir = probe_files::Dir();
  ASSERT_FALSE(dir.empty()) << "run only by tests/tools/wine_runner_test.py, which names the folder";
  ASSERT_TRUE(probe_files::Make(dir + L"held-" + name));
  ASSERT_TRUE(probe_files::WaitFor(dir + L"release")) << "never released";
}

TEST(WineRunnerProbe, HoldsTheRun) { HoldTheRun(L"HoldsTheRun"); }

TEST(WineRunnerProbe, HoldsTheRunToo) { HoldTheRun(L"HoldsTheRunToo"); }

// Dies of a page fault when the test asks for it (the file crash), as a test of the console
// might: the run must report it at once, with Wine's backtrace.
TEST(WineRunnerProbe, DiesOfAPageFault) {
  const std::wstring dir = probe_files::Dir();
  ASSERT_FALSE(dir.empty()) << "run only by tests/tools/wine_runner_test.py, which names the folder";
  if (!probe_files::Exists(dir + L"crash")) return;
  volatile int* const nowhere = nullptr;
  *nowhere = 1;
}

TEST(WineRunnerProbe, Passes) {
  EXPECT_FALSE(probe_files::Dir().empty()) << "run only by tests/tools/wine_runner_test.py, which names the folder";
}

}  // namespace
