// Fails on purpose: the test failure_output (tests/CMakeLists.txt) runs it and reads how the
// tests' main printed the failure, the console's status text written as text.
#include <gtest/gtest.h>

#include <string>

TEST(FailureOutput, ComparesAWideText) {
  const std::wstring shown = L"  连接 失败   ";
  EXPECT_EQ(shown, L" M1 连接成功 ");
}
