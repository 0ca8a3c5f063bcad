// The main of every test program: Google Test's own, but for its printer of results, which is
// handed each failure with its wide texts readable (tests/readable_texts.h).
#include <gtest/gtest.h>

#include <memory>

#include "tests/readable_texts.h"

namespace {

// Google Test's printer, given every event as it comes, and each failure's message rewritten.
class ReadableFailures : public ::testing::TestEventListener {
 public:
  explicit ReadableFailures(std::unique_ptr<::testing::TestEventListener> printer) : m_printer(std::move(printer)) {}

  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    const std::string message = ReadableWideTexts(result.message());
    m_printer->OnTestPartResult(
        ::testing::TestPartResult(result.type(), result.file_name(), result.line_number(), message.c_str()));
  }

  void OnTestProgramStart(const ::testing::UnitTest& u) override { m_printer->OnTestProgramStart(u); }
  void OnTestIterationStart(const ::testing::UnitTest& u, int i) override { m_printer->OnTestIterationStart(u, i); }
  void OnEnvironmentsSetUpStart(const ::testing::UnitTest& u) override { m_printer->OnEnvironmentsSetUpStart(u); }
  void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& u) override { m_printer->OnEnvironmentsSetUpEnd(u); }
  void OnTestSuiteStart(const ::testing::TestSuite& s) override { m_printer->OnTestSuiteStart(s); }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
  void OnTestCaseStart(const ::testing::TestCase& s) override { m_printer->OnTestCaseStart(s); }
#endif
  void OnTestStart(const ::testing::TestInfo& t) override { m_printer->OnTestStart(t); }
  void OnTestDisabled(const ::testing::TestInfo& t) override { m_printer->OnTestDisabled(t); }
  void OnTestEnd(const ::testing::TestInfo& t) override { m_printer->OnTestEnd(t); }
  void OnTestSuiteEnd(const ::testing::TestSuite& s) override { m_printer->OnTestSuiteEnd(s); }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
  void OnTestCaseEnd(const ::testing::TestCase& s) override { m_printer->OnTestCaseEnd(s); }
#endif
  void OnEnvironmentsTearDownStart(const ::testing::UnitTest& u) override { m_printer->OnEnvironmentsTearDownStart(u); }
  void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& u) override { m_printer->OnEnvironmentsTearDownEnd(u); }
  void OnTestIterationEnd(const ::testing::UnitTest& u, int i) override { m_printer->OnTestIterationEnd(u, i); }
  void OnTestProgramEnd(const ::testing::UnitTest& u) override { m_printer->OnTestProgramEnd(u); }

 private:
  std::unique_ptr<::testing::TestEventListener> m_printer;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  // The listeners take what they are given, as a plain pointer, and delete it at the end.
  std::unique_ptr<::testing::TestEventListener> printer(listeners.Release(listeners.default_result_printer()));
  if (printer) listeners.Append(std::make_unique<ReadableFailures>(std::move(printer)).release());
  return RUN_ALL_TESTS();
}
