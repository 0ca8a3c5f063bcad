/*
 * Checks the thin control wrappers against real Windows controls, created as children of a fresh
 * top-level window for each test. Values go in through a wrapper and are read back through it or
 * straight from Win32, so a wrapper that sends the wrong message shows up. Further tests cover who
 * owns fonts and menus, client coordinates, and window objects that have no window attached.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <memory>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "tests/win/framework_test_resource.h"
#include "tests/win/framework_test_support.h"
#include "framework/gdi_objects.h"
#include "framework/menu.h"

namespace {

class ControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Progress bars and tooltips come from the common controls library, whose classes must be
    // registered before a test creates one.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
  }
  void SetUp() override { ASSERT_TRUE(fwtest::CreateTopLevel(parent)); }
  CWnd parent;
};

TEST_F(ControlsTest, ComboBoxKeepsItsItemsAndSelection) {
  CComboBox combo;
  // The style has no CBS_SORT, so items keep the order in which they were added and AddString
  // returns 0, 1, 2.
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), &parent, 1));
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.GetCurSel(), CB_ERR);
  EXPECT_EQ(combo.AddString(L"宁克"), 0);
  EXPECT_EQ(combo.AddString(L"贝塞尔"), 1);
  EXPECT_EQ(combo.AddString(L"巴特沃斯"), 2);
  EXPECT_EQ(combo.GetCount(), 3);
  EXPECT_EQ(combo.GetLBText(1), L"贝塞尔");
  EXPECT_EQ(combo.GetLBText(3), L"") << "out of range";
  EXPECT_EQ(combo.GetLBText(-1), L"");

  EXPECT_EQ(combo.SetCurSel(2), 2);
  EXPECT_EQ(combo.GetCurSel(), 2);
  EXPECT_EQ(combo.SetCurSel(7), CB_ERR);
  // CB_ERR is the answer here even though clearing works, so the return value cannot tell success
  // from failure; the selection is read back instead.
  EXPECT_EQ(combo.SetCurSel(-1), CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), CB_ERR) << "-1 clears the selection";

  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.AddString(L"毫秒"), 0);
  // A start index of -1 searches the list from its first item.
  EXPECT_EQ(combo.FindStringExact(-1, L"毫秒"), 0);
  EXPECT_EQ(combo.FindStringExact(-1, L"厘米"), CB_ERR);
}

TEST_F(ControlsTest, ButtonsCheckAndUncheck) {
  CButton box;
  ASSERT_TRUE(box.Create(L"Check2", WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 0, 50, 20), &parent, 2));
  EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);
  box.SetCheck(BST_CHECKED);
  EXPECT_EQ(box.GetCheck(), BST_CHECKED);
  // The automatic style makes the box toggle itself on a click, so checked becomes unchecked
  // without a handler in the parent.
  box.SendMessage(BM_CLICK);
  EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);
}

TEST_F(ControlsTest, ProgressBarReportsThePreviousPosition) {
  CProgressCtrl progress;
  ASSERT_TRUE(progress.CreateEx(0, PROGRESS_CLASSW, nullptr, WS_CHILD, CRect(0, 0, 100, 10), &parent, 3));
  progress.SetRange(0, 2);
  int lower = -1;
  int upper = -1;
  progress.GetRange(lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 2);
  // SetPos and OffsetPos return the position before the change: 0, then 1, while the bar goes to 1
  // and 2. A further step stays at 2, the top of the range.
  EXPECT_EQ(progress.SetPos(1), 0);
  EXPECT_EQ(progress.OffsetPos(1), 1);
  EXPECT_EQ(progress.GetPos(), 2);
  progress.OffsetPos(1);
  EXPECT_EQ(progress.GetPos(), 2) << "not past the range";
}

TEST_F(ControlsTest, ToolTipsTakeOneToolPerControl) {
  CButton first;
  CButton second;
  ASSERT_TRUE(first.Create(L"a", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 4));
  ASSERT_TRUE(second.Create(L"b", WS_CHILD | WS_VISIBLE, CRect(30, 0, 50, 20), &parent, 5));
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&parent));
  EXPECT_EQ(::GetWindow(tips.m_hWnd, GW_OWNER), parent.m_hWnd);
  EXPECT_TRUE(tips.AddTool(&first, L"Shift+↓"));
  EXPECT_TRUE(tips.AddTool(&second, L"Ctrl+→"));
  // A null control is refused and must not be counted, so the tool count below stays 2.
  EXPECT_FALSE(tips.AddTool(nullptr, L"none"));
  tips.SetDelayTime(80);
  tips.SetTipTextColor(RGB(0, 0, 255));
  tips.SetTipBkColor(RGB(255, 255, 255));
  tips.Activate(TRUE);
  EXPECT_EQ(tips.GetToolCount(), 2);
  EXPECT_EQ(::SendMessageW(tips.m_hWnd, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 80);
  EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(tips.m_hWnd, TTM_GETTIPTEXTCOLOR, 0, 0)), RGB(0, 0, 255));
}

TEST_F(ControlsTest, CreatedStaticKeepsTheFontItsOwnerKeepsAlive) {
  CDialog box;
  ASSERT_TRUE(box.Create(IDD_FW_MODELESS, &parent));
  // A control does not copy the font it is given, so the font has to live as long as the label
  // uses it. The dialog holds both objects, and the references stay usable after the unique_ptrs
  // are handed over.
  CFont& font = box.KeepAlive(std::make_unique<CFont>());
  ASSERT_TRUE(font.CreatePointFont(100, L"宋体"));
  CStatic& label = box.KeepAlive(std::make_unique<CStatic>());
  ASSERT_TRUE(label.Create(L"静态文本框", WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_LEFTNOWORDWRAP,
                           CRect(10, 10, 400, 260), &box));
  label.SetFont(&font);
  label.SetWindowText(L"帮助");
  EXPECT_EQ(label.GetFont(), font.GetHandle());
  // Create was given no id, and 0xFFFF is what such a label gets.
  EXPECT_EQ(label.GetDlgCtrlID(), 0xFFFF);
  EXPECT_EQ(label.GetWindowText(), L"帮助");
  // Saved before the dialog goes, because the check needs the raw handle and the label object may
  // have let go of it by then.
  HWND labelWindow = label.m_hWnd;
  box.DestroyWindow();
  EXPECT_FALSE(::IsWindow(labelWindow));
}

TEST_F(ControlsTest, AWindowTakesItsMenuOver) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDM_FW_MENU));
  HMENU handle = menu.m_hMenu;
  HMENU popup = ::GetSubMenu(handle, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(::GetMenuState(popup, IDM_FW_SECOND, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(::GetMenuState(popup, IDM_FW_FIRST, MF_BYCOMMAND) & MF_GRAYED);

  // The window destroys its menu along with itself, so the CMenu has to give up the handle;
  // otherwise it would be destroyed twice. The null m_hMenu below shows that it did.
  ASSERT_TRUE(parent.SetMenu(std::move(menu)));
  EXPECT_EQ(menu.m_hMenu, nullptr);
  EXPECT_EQ(parent.GetMenu(), handle);
  EXPECT_FALSE(CMenu().LoadMenu(4321));
}

}  // namespace

namespace {

// A window object with no window attached must not reach Win32 with a null window, which many
// calls read as "the thread", "the desktop" or "every window".
// A child's place in its parent's client area, wherever the parent's client area lies on the
// screen: read back as it was given; nothing for an id no child has.
TEST_F(ControlsTest, AChildsRectangleIsInItsParentsClientCoordinates) {
  // Moves the client area away from the screen's origin; at (0, 0) a rectangle left in screen
  // coordinates could pass by chance.
  parent.MoveWindow(40, 30, 300, 200);
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(12, 7, 112, 30), &parent, 5));
  CRect placed;
  combo.GetWindowRect(&placed);
  parent.ScreenToClient(&placed);
  EXPECT_EQ(parent.GetDlgItemRect(5), placed);
  // Only the corner is compared with fixed numbers, since a drop-down list chooses its own closed
  // height and does not keep the 23 pixels asked for.
  EXPECT_EQ(placed.left, 12);
  EXPECT_EQ(placed.top, 7);
  EXPECT_TRUE(parent.GetDlgItemRect(6).IsRectNull());
}

TEST(UnattachedWindow, WrappersDoNothing) {
  // A visible window with nothing left to paint. Invalidating with a null window handle would
  // reach every window, and this one would then have an update region.
  CWnd witness;
  ASSERT_TRUE(fwtest::CreateTopLevel(witness));
  ::ShowWindow(witness.m_hWnd, SW_SHOWNA);
  ::UpdateWindow(witness.m_hWnd);
  ::ValidateRect(witness.m_hWnd, nullptr);
  fwtest::PumpPending();
  constexpr UINT kProbe = WM_APP + 77;

  CWnd nobody;
  EXPECT_FALSE(nobody.PostMessage(kProbe));
  MSG msg;
  // PostMessage with a null window puts the message in the thread's own queue, so it is looked for
  // there.
  EXPECT_FALSE(::PeekMessageW(&msg, nullptr, kProbe, kProbe, PM_REMOVE)) << "posted to the thread instead";
  nobody.Invalidate();
  nobody.InvalidateRect(nullptr);
  EXPECT_FALSE(nobody.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN));
  EXPECT_FALSE(::GetUpdateRect(witness.m_hWnd, nullptr, FALSE)) << "other windows were invalidated";
  EXPECT_EQ(nobody.SendMessage(WM_GETTEXTLENGTH), 0);
  EXPECT_EQ(nobody.GetWindowText(), L"");
  EXPECT_EQ(nobody.GetParent(), nullptr);
  EXPECT_EQ(nobody.GetStyle(), 0u);
  EXPECT_FALSE(nobody.ShowWindow(SW_HIDE));
  EXPECT_TRUE(::IsWindowVisible(witness.m_hWnd));
  witness.DestroyWindow();
}

}  // namespace
