/*
 * Drives one modeless dialog through UpdateData in both directions: FALSE writes the members into
 * the controls, TRUE reads the controls back. DataDialog binds an edit control, an integer, a
 * string and a radio group in its DoDataExchange, and the tests compare its members with what the
 * controls show. Create must come first, as it makes the controls and runs the first exchange.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "tests/win/framework_test_resource.h"
#include "tests/win/framework_test_support.h"

namespace {

class DataDialog : public CDialog {
 public:
  int number = 0;
  std::wstring text;
  int radio = 0;
  CEdit edit;
  // Off while the dialog is created, so the first exchange succeeds; a test turns it on later to
  // make an exchange fail.
  bool bind_missing_control = false;
  CEdit missing;

  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FW_EDIT, edit);
    DDX_Text(dx, IDC_FW_NUMBER, number);
    DDX_Text(dx, IDC_FW_TEXT, text);
    DDX_Radio(dx, IDC_FW_RADIO_A, radio);
    if (bind_missing_control) DDX_Control(dx, 4321, missing);
  }
};

class DataExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dialog.Create(IDD_FW_DATA)); }
  void TearDown() override { dialog.DestroyWindow(); }

  std::wstring TextOf(int id) { return dialog.GetDlgItemText(id); }
  bool Checked(int id) { return dialog.IsDlgButtonChecked(id) == BST_CHECKED; }

  DataDialog dialog;
};

TEST_F(DataExchangeTest, InitialisationWritesTheMembersIntoTheControls) {
  // Create ran OnInitDialog, which exchanges toward the controls.
  EXPECT_EQ(TextOf(IDC_FW_NUMBER), L"0");
  EXPECT_TRUE(Checked(IDC_FW_RADIO_A));
  EXPECT_FALSE(Checked(IDC_FW_RADIO_B));
  ASSERT_NE(dialog.edit.m_hWnd, nullptr);
  EXPECT_EQ(dialog.edit.m_hWnd, ::GetDlgItem(dialog.m_hWnd, IDC_FW_EDIT));
  EXPECT_EQ(CWnd::FromHandlePermanent(dialog.edit.m_hWnd), &dialog.edit);
}

TEST_F(DataExchangeTest, IntegersRoundTripAsDecimalText) {
  for (int value : {0, 7, -5, INT_MAX, INT_MIN}) {
    dialog.number = value;
    ASSERT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(TextOf(IDC_FW_NUMBER), std::to_wstring(value));
    // Overwrites the member, so the value checked below can only have come from the control's
    // text. INT_MAX and INT_MIN show that the whole int range survives.
    dialog.number = 12345;
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.number, value);
  }
}

TEST_F(DataExchangeTest, TextThatIsNoWholeNumberFailsAndKeepsTheMember) {
  struct Case {
    const wchar_t* text;
    bool ok;
    int value;
  };
  // Leading spaces and a sign are accepted; an empty text, trailing letters and a decimal point
  // are not. 2147483648 and -2147483649 lie one past the ends of int and must fail rather than
  // wrap around.
  const Case cases[] = {
      {L"42", true, 42},          {L"  -3 ", true, -3},     {L"+8", true, 8},
      {L"", false, 0},            {L"12a", false, 0},       {L"a12", false, 0},
      {L"1.5", false, 0},         {L"2147483648", false, 0}, {L"-2147483649", false, 0},
      {L"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    dialog.number = 555;
    dialog.SetDlgItemText(IDC_FW_NUMBER, c.text);
    EXPECT_EQ(dialog.UpdateData(TRUE) != FALSE, c.ok) << std::wstring(c.text).size();
    // 555 is set before each case, so a failed exchange has to leave it there and not store a
    // half-read number such as the 12 of "12a".
    EXPECT_EQ(dialog.number, c.ok ? c.value : 555);
  }
}

TEST_F(DataExchangeTest, StringsRoundTrip) {
  dialog.text = L"毫秒";
  ASSERT_TRUE(dialog.UpdateData(FALSE));
  EXPECT_EQ(TextOf(IDC_FW_TEXT), L"毫秒");
  dialog.SetDlgItemText(IDC_FW_TEXT, L"厘米");
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.text, L"厘米");
}

TEST_F(DataExchangeTest, RadioGroupEndsAtTheNextGroup) {
  struct Case {
    int value;
    bool a, b, c;
  };
  // The member is the index of the checked button counted from the group's first, and -1 means
  // that none is checked.
  const Case cases[] = {{0, true, false, false}, {2, false, false, true}, {-1, false, false, false}};
  for (const Case& c : cases) {
    // Checked anew in each round, because an exchange that ran past the end of the group would
    // clear it.
    dialog.CheckDlgButton(IDC_FW_AFTER_GROUP, BST_CHECKED);
    dialog.radio = c.value;
    ASSERT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(Checked(IDC_FW_RADIO_A), c.a);
    EXPECT_EQ(Checked(IDC_FW_RADIO_B), c.b);
    EXPECT_EQ(Checked(IDC_FW_RADIO_C), c.c);
    EXPECT_TRUE(Checked(IDC_FW_AFTER_GROUP)) << "the button of the next group is not part of it";
    dialog.radio = 99;
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.radio, c.value);
  }
  // The user's choice comes back.
  dialog.CheckRadioButton(IDC_FW_RADIO_A, IDC_FW_RADIO_C, IDC_FW_RADIO_B);
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.radio, 1);
}

TEST_F(DataExchangeTest, ControlsAreBoundOnceAndAMissingControlFailsTheExchange) {
  HWND bound = dialog.edit.m_hWnd;
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  ASSERT_TRUE(dialog.UpdateData(FALSE));
  // The handle must be the same after two more exchanges: a control that is already bound is left
  // as it is.
  EXPECT_EQ(dialog.edit.m_hWnd, bound);

  dialog.bind_missing_control = true;
  EXPECT_FALSE(dialog.UpdateData(FALSE));
  EXPECT_EQ(dialog.missing.m_hWnd, nullptr);
}

TEST_F(DataExchangeTest, OkKeepsTheDialogOpenWhenTheExchangeFails) {
  dialog.SetDlgItemText(IDC_FW_NUMBER, L"x");
  dialog.ShowWindow(SW_SHOW);
  // SendMessage returns after the OK handler has run, so visibility can be checked at once. The
  // text "x" is no number, so the exchange fails and the dialog stays open; with "9" the same
  // command stores the value and hides it.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(dialog.IsWindowVisible());
  dialog.SetDlgItemText(IDC_FW_NUMBER, L"9");
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_FALSE(dialog.IsWindowVisible()) << "a modeless dialog is hidden by OK";
  EXPECT_EQ(dialog.number, 9);
}

}  // namespace
