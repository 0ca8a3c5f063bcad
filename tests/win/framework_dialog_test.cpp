/*
 * Runs real dialogs made from resource templates and checks how they end, which window owns them
 * and when their objects go. In the modal tests a callback installed through ScopedModalHook runs
 * inside DoModal, so it has to be in place before that call, and it sends or posts whatever ends
 * the dialog. What the callback sees travels through locals captured by reference to the checks
 * after DoModal. The modeless tests call Create and DestroyWindow themselves, and the last test
 * answers message boxes from a hook that keeps their arguments.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "tests/win/framework_test_resource.h"
#include "tests/win/framework_test_support.h"
#include "framework/message_entries.h"
#include "framework/win_app.h"

namespace {

using ::testing::ElementsAre;

// Values from WM_APP up are left to applications, so the system messages do not use this number.
constexpr UINT WM_END_WITH = WM_APP + 10;  // wParam: the result to end with

// Counts and records what the dialog goes through, for checks after DoModal has returned. Nothing
// resets the members, so a second run of the same object adds to the counts of the first.
class ModalDialog : public CDialog {
 public:
  explicit ModalDialog(CWnd* parent = nullptr, UINT templateId = IDD_FW_MODAL) : CDialog(templateId, parent) {}

  int init_calls = 0;
  std::vector<UINT> keys_seen;     // WM_KEYDOWN keys pre-translated, in order
  std::vector<HWND> key_windows;   // and the window each was for
  UINT end_on_key = 0;             // a key that ends the dialog with 1000 + key
  int button_clicks = 0;

  BOOL OnInitDialog() override {
    ++init_calls;
    return CDialog::OnInitDialog();
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) {
      keys_seen.push_back(static_cast<UINT>(msg->wParam));
      key_windows.push_back(msg->hwnd);
      // The key is recorded before this test, so the one that ends the dialog appears in keys_seen
      // too. VK_F5 is 116 and gives the result 1116, well clear of IDOK and IDCANCEL. TRUE marks
      // the message as consumed, so it is not dispatched.
      if (msg->wParam == end_on_key) {
        EndDialog(1000 + static_cast<int>(msg->wParam));
        return TRUE;
      }
    }
    return CDialog::PreTranslateMessage(msg);
  }
  LRESULT OnEndWith(WPARAM result, LPARAM) {
    EndDialog(static_cast<int>(result));
    return 0;
  }
  void OnButton() { ++button_clicks; }

  static const MessageMap& GetThisMessageMap() {
    // The map is built once, on the first call, and links to the map of CDialog, where the search
    // goes on for messages without an entry here, such as the IDOK and IDCANCEL commands.
    static const MessageMap map(&CDialog::GetThisMessageMap(), {
                                                                   On::Message(WM_END_WITH, &ModalDialog::OnEndWith),
                                                                   On::BnClicked(IDC_FW_BUTTON, &ModalDialog::OnButton),
                                                               });
    return map;
  }
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
};

TEST(ModalDialog, EndsWithTheResultOfHowItWasClosed) {
  struct Case {
    const char* how;
    std::function<void(CDialog&)> close;
    INT_PTR result;
  };
  // SendMessage runs the handler while the hook is still on the stack, so the dialog is ended
  // before its loop goes on; PostMessage leaves the message in the queue for the loop to fetch.
  const Case cases[] = {
      {"OK button", [](CDialog& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }, IDOK},
      {"Cancel button", [](CDialog& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }, IDCANCEL},
      {"EndDialog later in the loop", [](CDialog& d) { d.PostMessage(WM_END_WITH, 42); }, 42},
      {"close box", [](CDialog& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL},
      {"Esc key", [](CDialog& d) { d.GetDlgItem(IDC_FW_EDIT)->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
      {"Enter key", [](CDialog& d) { d.GetDlgItem(IDC_FW_EDIT)->PostMessage(WM_KEYDOWN, VK_RETURN, 0); }, IDOK},
  };
  for (const Case& c : cases) {
    // A new dialog for each case keeps init_calls at 1, and the hook, being local to the
    // iteration, does not reach into the next case.
    ModalDialog dialog;
    int hookCalls = 0;
    fwtest::ScopedModalHook hook([&](CDialog& d) {
      ++hookCalls;
      EXPECT_EQ(&d, &dialog);
      EXPECT_EQ(dialog.init_calls, 1) << "the hook runs after OnInitDialog";
      EXPECT_TRUE(d.IsWindowVisible());
      c.close(d);
    });
    EXPECT_EQ(dialog.DoModal(), c.result) << c.how;
    EXPECT_EQ(hookCalls, 1) << c.how;
    EXPECT_EQ(dialog.m_hWnd, nullptr) << c.how << ": the window is gone after DoModal";
  }
}

TEST(ModalDialog, PreTranslateMessageSeesKeysOfItsControlsFirst) {
  ModalDialog dialog;
  dialog.end_on_key = VK_F5;
  HWND edit = nullptr;
  fwtest::ScopedModalHook hook([&](CDialog& d) {
    // Kept because the control can no longer be looked up once DoModal has returned; after that
    // the handle serves just as a value to compare with key_windows.
    edit = d.GetDlgItem(IDC_FW_EDIT)->m_hWnd;
    ::PostMessageW(edit, WM_KEYDOWN, 'X', 0);
    ::PostMessageW(edit, WM_KEYDOWN, VK_F5, 0);
  });
  EXPECT_EQ(dialog.DoModal(), 1000 + VK_F5);
  EXPECT_THAT(dialog.keys_seen, ElementsAre(UINT{'X'}, UINT{VK_F5}));
  EXPECT_THAT(dialog.key_windows, ElementsAre(edit, edit));
}

TEST(ModalDialog, MissingTemplateFailsWithoutRunning) {
  ModalDialog dialog(nullptr, IDD_FW_MISSING);
  int hookCalls = 0;
  fwtest::ScopedModalHook hook([&](CDialog&) { ++hookCalls; });
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(hookCalls, 0);
  EXPECT_EQ(dialog.init_calls, 0);
}

TEST(ModalDialog, DisablesItsOwnerWhileItRunsAndIsTheMainWindowWithoutAnApplication) {
  ASSERT_EQ(AfxGetApp(), nullptr) << "test programs have no application object";
  CWnd owner;
  ASSERT_TRUE(fwtest::CreateTopLevel(owner));
  ModalDialog dialog(&owner);
  // These start with values that differ from the expected ones, so a hook that never ran makes the
  // checks fail.
  bool ownerEnabledInside = true;
  CWnd* mainInside = nullptr;
  HWND ownerOfDialog = nullptr;
  fwtest::ScopedModalHook hook([&](CDialog& d) {
    ownerEnabledInside = owner.IsWindowEnabled();
    mainInside = AfxGetMainWnd();
    ownerOfDialog = ::GetWindow(d.m_hWnd, GW_OWNER);
    d.PostMessage(WM_END_WITH, 3);
  });
  EXPECT_EQ(dialog.DoModal(), 3);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_EQ(ownerOfDialog, owner.m_hWnd);
  EXPECT_EQ(mainInside, &dialog);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(ModalDialog, NestedDialogsOwnedByTheMainWindowEndInOrder) {
  ModalDialog outer;
  ModalDialog inner;  // no parent: owned by the main window, here the outer dialog
  INT_PTR innerResult = 0;
  bool innerOwnedByOuter = false;
  bool outerEnabledInside = true;
  int depth = 0;
  fwtest::ScopedModalHook hook([&](CDialog& d) {
    // The one hook serves both dialogs, and the inner DoModal re-enters it before the outer call
    // has finished. Depth 1 starts the inner dialog, depth 2 posts result 2 and returns to the
    // inner loop, innerResult becomes 2, and then depth 1 posts 1 to end the outer dialog.
    if (++depth == 1) {
      innerResult = inner.DoModal();
      EXPECT_TRUE(outer.IsWindowEnabled()) << "the owner is back once the inner dialog ended";
      d.PostMessage(WM_END_WITH, 1);
    } else {
      innerOwnedByOuter = ::GetWindow(d.m_hWnd, GW_OWNER) == outer.m_hWnd;
      outerEnabledInside = outer.IsWindowEnabled();
      d.PostMessage(WM_END_WITH, 2);
    }
  });
  EXPECT_EQ(outer.DoModal(), 1);
  EXPECT_EQ(innerResult, 2);
  EXPECT_TRUE(innerOwnedByOuter);
  EXPECT_FALSE(outerEnabledInside);
}

TEST(ModalDialog, ClickingAControlRunsItsHandlerAndTheDialogCanRunAgain) {
  ModalDialog dialog;
  for (int run = 1; run <= 2; ++run) {
    fwtest::ScopedModalHook hook([&](CDialog& d) {
      // BM_CLICK is sent, not posted, so BN_CLICKED has reached OnButton before the next line ends
      // the dialog.
      d.GetDlgItem(IDC_FW_BUTTON)->SendMessage(BM_CLICK);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.button_clicks, run);
    EXPECT_EQ(dialog.init_calls, run);
  }
}

// Modeless dialogs.

class ModelessDialog : public CDialog {
 public:
  // The flag belongs to the test and must outlive the dialog, whose destructor writes to it; null
  // means that nobody asks.
  explicit ModelessDialog(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  ~ModelessDialog() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }

 private:
  bool* destroyed_;
};

TEST(ModelessDialog, OkHidesItAndDestroyWindowEndsIt) {
  CWnd owner;
  ASSERT_TRUE(fwtest::CreateTopLevel(owner));
  ModelessDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_FW_MODELESS, &owner));
  HWND hwnd = dialog.m_hWnd;
  EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), owner.m_hWnd);
  dialog.ShowWindow(SW_SHOW);
  EXPECT_TRUE(owner.IsWindowEnabled()) << "a modeless dialog leaves its owner alone";

  // OK ends a modeless dialog by hiding it: the window and its handle stay until DestroyWindow,
  // which is what clears m_hWnd.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(::IsWindow(hwnd));
  EXPECT_FALSE(::IsWindowVisible(hwnd));

  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_FALSE(dialog.Create(IDD_FW_MISSING, &owner));
}

TEST(ModelessDialog, ATemplateInMemoryMakesTheSameDialog) {
  CWnd owner;
  ASSERT_TRUE(fwtest::CreateTopLevel(owner));
  // A copy of the template resource, taken apart from the resource itself.
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(IDD_FW_MODELESS), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  // LockResource gives a pointer into the loaded module, which needs no freeing. The bytes are
  // copied since the test overwrites them later.
  const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
  std::vector<BYTE> copy(data, data + ::SizeofResource(module, found));

  ModelessDialog fromMemory;
  ASSERT_TRUE(fromMemory.CreateIndirect(copy.data(), &owner));
  copy.assign(copy.size(), 0);  // read during the call only
  ModelessDialog fromResource;
  ASSERT_TRUE(fromResource.Create(IDD_FW_MODELESS, &owner));
  EXPECT_EQ(::GetWindow(fromMemory.m_hWnd, GW_OWNER), owner.m_hWnd);
  EXPECT_EQ(fromMemory.GetWindowText(), L"非模态");
  RECT a, b;
  ::GetWindowRect(::GetDlgItem(fromMemory.m_hWnd, IDCANCEL), &a);
  ::GetWindowRect(::GetDlgItem(fromResource.m_hWnd, IDCANCEL), &b);
  EXPECT_EQ(a.right - a.left, b.right - b.left);
  EXPECT_EQ(a.bottom - a.top, b.bottom - b.top);
  EXPECT_FALSE(fromMemory.CreateIndirect(copy.data(), &owner)) << "a dialog is created once";
  ModelessDialog none;
  EXPECT_FALSE(none.CreateIndirect(nullptr, &owner));
}

TEST(ModelessDialog, DialogsGivenToTheirWindowsGoWithTheirOwner) {
  auto owner = std::make_unique<CWnd>();
  ASSERT_TRUE(fwtest::CreateTopLevel(*owner));
  bool destroyed[2] = {false, false};
  HWND windows[2] = {};
  for (int i = 0; i < 2; ++i) {
    auto dialog = std::make_unique<ModelessDialog>(&destroyed[i]);
    ASSERT_TRUE(dialog->Create(IDD_FW_MODELESS, owner.get()));
    dialog->SetDlgItemText(IDC_FW_LABEL, L"关于");
    // Taken before the move below, which leaves dialog empty. From then on the window keeps the
    // object alive, so the flags must still be false when the loop is over.
    windows[i] = dialog->m_hWnd;
    ASSERT_NE(CWnd::GiveToWindow(std::move(dialog)), nullptr);
  }
  EXPECT_EQ(::GetWindowTextLengthW(::GetDlgItem(windows[1], IDC_FW_LABEL)), 2);
  EXPECT_FALSE(destroyed[0] || destroyed[1]);
  owner.reset();  // destroys the owner window, and with it the dialogs it owns
  EXPECT_TRUE(destroyed[0]);
  EXPECT_TRUE(destroyed[1]);
  EXPECT_FALSE(::IsWindow(windows[0]));
  EXPECT_FALSE(::IsWindow(windows[1]));
}

// Message boxes.

TEST(MessageBoxHook, CapturesTextCaptionAndTypeAndAnswers) {
  struct Seen {
    std::wstring text;
    std::wstring caption;
    UINT type;
  };
  std::vector<Seen> seen;
  fwtest::ScopedMessageBoxHook hook([&](const std::wstring& text, const std::wstring& caption, UINT type) {
    seen.push_back({text, caption, type});
    // The whole type is compared, so MB_YESNO joined with an icon flag would be answered IDOK.
    return type == MB_YESNO ? IDNO : IDOK;
  });
  CWnd window;
  ASSERT_TRUE(fwtest::CreateTopLevel(window));

  EXPECT_EQ(AfxMessageBox(L"设备尚未连接!"), IDOK);
  EXPECT_EQ(AfxMessageBox(L"确定吗?", MB_YESNO), IDNO);
  EXPECT_EQ(window.MessageBox(L"创建文件出错!", L"提示", MB_OK), IDOK);
  EXPECT_EQ(window.MessageBox(L"无标题"), IDOK);

  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].text, L"设备尚未连接!");
  EXPECT_EQ(seen[0].caption, AfxGetAppName());
  EXPECT_EQ(seen[0].type, static_cast<UINT>(MB_OK));
  EXPECT_EQ(seen[1].type, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(seen[2].caption, L"提示");
  EXPECT_EQ(seen[3].caption, AfxGetAppName());
  EXPECT_EQ(AfxGetAppName(), L"framework_tests");
}

}  // namespace
