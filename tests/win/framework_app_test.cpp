/*
 * Runs the application object and its main routine inside the test process. TestApp stands in for
 * a program: its InitInstance counts the calls and either refuses to start or posts a quit
 * message, so AfxWinMain returns without user input. One application object registers at a time,
 * so each test creates its own in a local scope.
 */
#include <gtest/gtest.h>

#include "framework/dialog.h"
#include "tests/win/framework_test_resource.h"
#include "tests/win/framework_test_support.h"
#include "framework/win_app.h"

namespace {

class TestApp : public CWinApp {
 public:
  BOOL init_result = FALSE;
  int init_calls = 0;
  int quit_code = 0;  // posted from InitInstance when it returns TRUE

  BOOL InitInstance() override {
    ++init_calls;
    CWinApp::InitInstance();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");
    // Posted before the message loop starts, so the loop ends at once and its exit code is this
    // value.
    if (init_result) ::PostQuitMessage(quit_code);
    return init_result;
  }
};

TEST(Application, RegistersItselfWhileItLives) {
  EXPECT_EQ(AfxGetApp(), nullptr);
  {
    TestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.m_appName, L"framework_tests") << "no name given: the executable's";
    EXPECT_EQ(AfxGetInstanceHandle(), ::GetModuleHandleW(nullptr));

    CWnd main;
    ASSERT_TRUE(fwtest::CreateTopLevel(main));
    app.m_pMainWnd = &main;
    EXPECT_EQ(AfxGetMainWnd(), &main);
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(Application, MainRoutineEndsAtOnceWhenInitialisationReturnsFalse) {
  struct Case {
    BOOL init;
    int quit;
    int exit_code;
  };
  const Case cases[] = {{FALSE, 0, 0}, {TRUE, 3, 3}};
  for (const Case& c : cases) {
    TestApp app;
    app.init_result = c.init;
    app.quit_code = c.quit;
    EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr), SW_SHOWNORMAL), c.exit_code);
    EXPECT_EQ(app.init_calls, 1);
    EXPECT_EQ(app.GetRegistryKey(), L"应用程序向导生成的本地应用程序");
  }
  // The loop's application objects are gone by now, so there is nothing to run.
  EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr), SW_SHOWNORMAL), -1) << "no application object";
}

TEST(Application, ModalDialogsWithoutParentAreOwnedByTheMainWindow) {
  TestApp app;
  CWnd main;
  ASSERT_TRUE(fwtest::CreateTopLevel(main));
  app.m_pMainWnd = &main;
  CDialog dialog(IDD_FW_MODAL);
  HWND owner = nullptr;
  fwtest::ScopedModalHook hook([&](CDialog& d) {
    // Read inside the hook, since the dialog's window exists only while DoModal runs; EndDialog
    // then lets DoModal return.
    owner = ::GetWindow(d.m_hWnd, GW_OWNER);
    d.EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(owner, main.m_hWnd);
}

TEST(Application, MissingResourcesLoadAsNull) {
  TestApp app;
  EXPECT_EQ(app.LoadIcon(4321), nullptr);
}

}  // namespace
