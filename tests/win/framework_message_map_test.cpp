/*
 * Sends real messages to real windows and checks which handler answers, in what order and with
 * what result. A message is looked up in the map of the most derived class and then along the
 * chain of base maps; some are handed back to the control they concern, if it has an object. The
 * handlers write short entries to a Log owned by the parent window and shared by reference with
 * its controls, so a test clears the log, sends and compares. The later tests cover
 * pre-translation, the lifetime of window objects and class registration.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "framework/controls.h"
#include "tests/win/framework_test_support.h"
#include "framework/gdi_objects.h"
#include "framework/message_entries.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr UINT WM_ONLY_BASE = WM_APP + 1;
constexpr UINT WM_BOTH = WM_APP + 2;
constexpr UINT WM_ONLY_DERIVED = WM_APP + 3;
constexpr UINT kCmdBase = 100;
// The ranges stand apart from each other and from the single ids, so that the tests can use 199,
// 206, 209 and 214 as ids without a handler.
constexpr UINT kRangeFirst = 200;
constexpr UINT kRangeLast = 205;
constexpr UINT kEditRangeFirst = 210;
constexpr UINT kEditRangeLast = 213;
constexpr UINT kEditId = 300;
constexpr UINT kPlainEditId = 301;
constexpr UINT kButtonId = 302;
constexpr UINT kNotifyId = 400;

// Records which handler ran, in order.
using Log = std::vector<std::string>;

class BaseWindow : public CWnd {
 public:
  Log log;

  // The results of the handlers differ, 11 and 12 here against 22 and 23 in the derived class, so
  // that the answer to a message tells which one ran.
  LRESULT OnOnlyBase(WPARAM w, LPARAM) {
    log.push_back("base:only " + std::to_string(w));
    return 11;
  }
  LRESULT OnBoth(WPARAM, LPARAM) {
    log.push_back("base:both");
    return 12;
  }
  void OnCmdBase() { log.push_back("base:command"); }

  static const MessageMap& GetThisMessageMap() {
    static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                                On::Message(WM_ONLY_BASE, &BaseWindow::OnOnlyBase),
                                                                On::Message(WM_BOTH, &BaseWindow::OnBoth),
                                                                On::Command(kCmdBase, &BaseWindow::OnCmdBase),
                                                            });
    return map;
  }
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
};

class DerivedWindow : public BaseWindow {
 public:
  HBRUSH override_brush = nullptr;  // given to the plain edit after the base colouring
  HBRUSH base_brush_seen = nullptr;

  // This hides the base function and does not override it. The map decides: the entry for WM_BOTH
  // here is found before the one in BaseWindow, which then does not run.
  LRESULT OnBoth(WPARAM, LPARAM) {
    log.push_back("derived:both");
    return 22;
  }
  LRESULT OnOnlyDerived(WPARAM, LPARAM) {
    log.push_back("derived:only");
    return 23;
  }
  void OnRange(UINT id) { log.push_back("derived:range " + std::to_string(id)); }
  void OnEditRangeUpdate(UINT id) { log.push_back("derived:edit update " + std::to_string(id)); }
  void OnEditChange() { log.push_back("derived:edit change"); }
  void OnPlainEditChange() { log.push_back("derived:plain edit change"); }
  void OnButtonClicked() { log.push_back("derived:button clicked"); }
  void OnNotifyClick(NMHDR* header, LRESULT* result) {
    log.push_back("derived:notify " + std::to_string(header->idFrom));
    *result = 77;
  }
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type) {
    log.push_back("derived:ctlcolor enter");
    // Called by hand, because an entry in this map takes the message away from the base. The base
    // offers the message to the control itself, so the control's entry in the log falls between
    // the two written here.
    base_brush_seen = BaseWindow::OnCtlColor(dc, wnd, type);
    log.push_back("derived:ctlcolor after base");
    // Only the plain edit gets the replacement brush; the subclassed edit keeps the colour it
    // chose for itself.
    if (wnd != nullptr && wnd->GetDlgCtrlID() == static_cast<int>(kPlainEditId)) return override_brush;
    return base_brush_seen;
  }

  static const MessageMap& GetThisMessageMap() {
    // Linked to the map of BaseWindow, not of CWnd: with the wrong link kCmdBase and WM_ONLY_BASE
    // would find no handler.
    static const MessageMap map(&BaseWindow::GetThisMessageMap(),
                                {
                                    On::Message(WM_BOTH, &DerivedWindow::OnBoth),
                                    On::Message(WM_ONLY_DERIVED, &DerivedWindow::OnOnlyDerived),
                                    On::CommandRange(kRangeFirst, kRangeLast, &DerivedWindow::OnRange),
                                    On::EnUpdateRange(kEditRangeFirst, kEditRangeLast, &DerivedWindow::OnEditRangeUpdate),
                                    On::EnChange(kEditId, &DerivedWindow::OnEditChange),
                                    On::EnChange(kPlainEditId, &DerivedWindow::OnPlainEditChange),
                                    On::BnClicked(kButtonId, &DerivedWindow::OnButtonClicked),
                                    On::Notify(NM_CLICK, kNotifyId, &DerivedWindow::OnNotifyClick),
                                    On::CtlColor(&DerivedWindow::OnCtlColor),
                                });
    return map;
  }
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
};

// An edit that colours itself and takes its own change notices.
class SelfColouringEdit : public CEdit {
 public:
  explicit SelfColouringEdit(Log& log) : log_(log) {}
  // A member, because the returned handle is used after CtlColor has returned and the brush must
  // still exist then.
  CBrush brush{RGB(1, 2, 3)};

  HBRUSH CtlColor(CDC* dc, UINT type) {
    log_.push_back("edit:reflected ctlcolor " + std::to_string(type));
    dc->SetTextColor(RGB(9, 9, 9));
    return brush;
  }
  void OnChange() { log_.push_back("edit:reflected change"); }

  static const MessageMap& GetThisMessageMap() {
    static const MessageMap map(&CEdit::GetThisMessageMap(), {
                                                                 On::ReflectCtlColor(&SelfColouringEdit::CtlColor),
                                                                 On::ReflectCommand(EN_CHANGE, &SelfColouringEdit::OnChange),
                                                             });
    return map;
  }
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 private:
  Log& log_;
};

class OwnerDrawnButton : public CButton {
 public:
  explicit OwnerDrawnButton(Log& log) : log_(log) {}
  void DrawItem(DRAWITEMSTRUCT* item) override { log_.push_back("button:draw " + std::to_string(item->itemAction)); }

 private:
  Log& log_;
};

class MessageMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent has to exist before its children. The plain edit is made through the Windows API,
    // so that it has no object to reflect to, unlike the two controls beside it.
    ASSERT_TRUE(fwtest::CreateTopLevel(window));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &window, kEditId));
    plainEdit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, window.m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kPlainEditId)), nullptr, nullptr);
    ASSERT_NE(plainEdit, nullptr);
    ASSERT_TRUE(button.Create(L"b", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 60, 50, 80), &window, kButtonId));
  }

  LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) { return ::SendMessageW(window.m_hWnd, message, w, l); }
  // Packs a command as Windows does: id in the low word, code in the high word, control handle in
  // lParam. A null control stands for a menu or an accelerator.
  LRESULT Command(UINT id, UINT code, HWND control) {
    return Send(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
  }

  // Declared before the controls, which hold references to its log; members go in reverse order,
  // so the log outlives them.
  DerivedWindow window;
  SelfColouringEdit edit{window.log};
  OwnerDrawnButton button{window.log};
  HWND plainEdit = nullptr;
};

TEST_F(MessageMapTest, MessagesFindTheMostDerivedHandlerAlongTheChain) {
  struct Case {
    UINT message;
    LRESULT result;
    const char* handler;
  };
  // The 5 sent as wParam comes back in the entry of the base handler, which shows that the
  // arguments pass through the chain.
  const Case cases[] = {
      {WM_ONLY_BASE, 11, "base:only 5"},
      {WM_BOTH, 22, "derived:both"},
      {WM_ONLY_DERIVED, 23, "derived:only"},
  };
  for (const Case& c : cases) {
    window.log.clear();
    EXPECT_EQ(Send(c.message, 5), c.result) << c.handler;
    EXPECT_THAT(window.log, ElementsAre(c.handler));
  }
}

TEST_F(MessageMapTest, UnhandledMessagesGetDefaultProcessing) {
  window.SetWindowText(L"窗口标题");
  EXPECT_EQ(Send(WM_GETTEXTLENGTH), 4);
  wchar_t text[16] = {};
  Send(WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), L"窗口标题");
  EXPECT_THAT(window.log, IsEmpty());
}

// A command or notification sent to the window, and what its handlers logged.
struct CommandCase {
  UINT id;
  UINT code;
  std::vector<std::string> log;
};

TEST_F(MessageMapTest, CommandsFromMenusAcceleratorsAndRanges) {
  // kCmdBase has its entry in the map of BaseWindow, so its two cases also climb the chain. Both
  // ends of the range belong to it; 206 and 199 leave the log empty.
  const CommandCase cases[] = {
      {kCmdBase, 0, {"base:command"}},                    // menu
      {kCmdBase, 1, {"base:command"}},                    // accelerator
      {kRangeFirst, 0, {"derived:range 200"}},            // first of the range
      {kRangeLast, 0, {"derived:range 205"}},             // last of the range
      {kRangeLast + 1, 0, {}},                            // just outside
      {kRangeFirst - 1, 0, {}},
  };
  for (const CommandCase& c : cases) {
    window.log.clear();
    Command(c.id, c.code, nullptr);
    EXPECT_EQ(window.log, c.log) << c.id << "/" << c.code;
  }
}

// A row of controls with one handler: the notification's code and an id within the row reach
// it, told the id; another code, or an id beside the row, does not.
TEST_F(MessageMapTest, ControlRangesMatchTheCodeAndEveryIdOfTheRow) {
  const CommandCase cases[] = {
      {kEditRangeFirst, EN_UPDATE, {"derived:edit update 210"}},
      {kEditRangeFirst + 1, EN_UPDATE, {"derived:edit update 211"}},
      {kEditRangeLast, EN_UPDATE, {"derived:edit update 213"}},
      {kEditRangeFirst, EN_CHANGE, {}},
      {kEditRangeLast + 1, EN_UPDATE, {}},
      {kEditRangeFirst - 1, EN_UPDATE, {}},
  };
  for (const CommandCase& c : cases) {
    window.log.clear();
    // The control handle belongs to the plain edit, whose id is 301. The match goes by the id in
    // the message, so one window can stand in for the row.
    Command(c.id, c.code, plainEdit);
    EXPECT_EQ(window.log, c.log) << c.id << "/" << c.code;
  }
  // A real edit of the row raises it by itself.
  HWND rowEdit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 60, 30, 50, 20, window.m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditRangeLast)), nullptr, nullptr);
  ASSERT_NE(rowEdit, nullptr);
  window.log.clear();
  ::SetWindowTextW(rowEdit, L"7");
  // Setting the text also raises EN_CHANGE, but the row has no handler for that, so one entry
  // remains.
  EXPECT_THAT(window.log, ElementsAre("derived:edit update 213"));
}

TEST_F(MessageMapTest, ControlNotificationsReachTheParentUnlessTheControlTakesThem) {
  // The plain edit has no object: its change goes to the parent's handler.
  ::SetWindowTextW(plainEdit, L"1");
  EXPECT_THAT(window.log, ElementsAre("derived:plain edit change"));

  // The subclassed edit reflects its own change and the parent never hears of it.
  window.log.clear();
  edit.SetWindowText(L"2");
  EXPECT_THAT(window.log, ElementsAre("edit:reflected change"));

  // A real click on the button arrives as BN_CLICKED.
  window.log.clear();
  button.SendMessage(BM_CLICK);
  EXPECT_THAT(window.log, ElementsAre("derived:button clicked"));
}

TEST_F(MessageMapTest, NotificationsMatchCodeAndId) {
  NMHDR header{};
  header.hwndFrom = plainEdit;
  header.idFrom = kNotifyId;
  header.code = NM_CLICK;
  EXPECT_EQ(Send(WM_NOTIFY, kNotifyId, reinterpret_cast<LPARAM>(&header)), 77);
  EXPECT_THAT(window.log, ElementsAre("derived:notify 400"));

  window.log.clear();
  header.code = NM_DBLCLK;
  Send(WM_NOTIFY, kNotifyId, reinterpret_cast<LPARAM>(&header));
  header.code = NM_CLICK;
  header.idFrom = kNotifyId + 1;
  Send(WM_NOTIFY, kNotifyId + 1, reinterpret_cast<LPARAM>(&header));
  EXPECT_THAT(window.log, IsEmpty());
}

TEST_F(MessageMapTest, ColourHandlerRunsBaseReflectionFirstAndCanOverride) {
  CClientDC dc(&window);
  CBrush override(RGB(200, 0, 0));
  window.override_brush = override;

  // The subclassed edit colours itself through the reflection inside the base handler.
  const LRESULT own = Send(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(edit.m_hWnd));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(own), edit.brush.GetHandle());
  EXPECT_EQ(window.base_brush_seen, edit.brush.GetHandle());
  EXPECT_EQ(::GetTextColor(dc.m_hDC), RGB(9, 9, 9));
  EXPECT_THAT(window.log, ElementsAre("derived:ctlcolor enter", "edit:reflected ctlcolor 1", "derived:ctlcolor after base"));

  // The plain edit gets the default colouring from the base, which the parent then replaces.
  window.log.clear();
  const LRESULT plain = Send(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(plainEdit));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(plain), override.GetHandle());
  EXPECT_NE(window.base_brush_seen, nullptr);
  EXPECT_NE(window.base_brush_seen, edit.brush.GetHandle());
  EXPECT_THAT(window.log, ElementsAre("derived:ctlcolor enter", "derived:ctlcolor after base"));
}

TEST_F(MessageMapTest, DrawItemIsReflectedToTheOwnerDrawnButton) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = kButtonId;
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = button.m_hWnd;
  EXPECT_EQ(Send(WM_DRAWITEM, kButtonId, reinterpret_cast<LPARAM>(&item)), TRUE);
  EXPECT_THAT(window.log, ElementsAre("button:draw 1"));
}

// Pre-translation runs from the message's window outwards; the first that consumes it wins and
// the message is not dispatched.
class KeyWatcher : public CWnd {
 public:
  KeyWatcher(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
  bool consume = false;
  // Logs before it answers, so a window that consumes the key still leaves its entry. It does not
  // call the base, so the walk is decided by consume alone.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) log_.push_back(name_ + ":pre");
    return consume ? TRUE : FALSE;
  }
  void OnKeyDown(UINT, UINT, UINT) { log_.push_back(name_ + ":keydown"); }
  static const MessageMap& GetThisMessageMap() {
    static const MessageMap map(&CWnd::GetThisMessageMap(), {On::KeyDown(&KeyWatcher::OnKeyDown)});
    return map;
  }
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 private:
  Log& log_;
  std::string name_;
};

TEST(PreTranslate, WalksFromTheTargetToItsTopLevelWindow) {
  struct Case {
    bool childConsumes;
    bool parentConsumes;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {false, false, {"child:pre", "parent:pre", "child:keydown"}},
      {true, false, {"child:pre"}},
      {false, true, {"child:pre", "parent:pre"}},
  };
  for (const Case& c : cases) {
    // Declared before the two windows that refer to it, and the parent before the child, so the
    // child goes first.
    Log log;
    KeyWatcher parent(log, "parent");
    KeyWatcher child(log, "child");
    ASSERT_TRUE(fwtest::CreateTopLevel(parent));
    ASSERT_TRUE(child.Create(fwtest::PlainClass(), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1));
    parent.consume = c.parentConsumes;
    child.consume = c.childConsumes;
    // Posted and then pumped: pre-translation belongs to the message loop, and SendMessage would
    // go straight to the window procedure. With both flags false the key passes both windows and
    // then reaches the child's handler, not the parent's.
    child.PostMessage(WM_KEYDOWN, 'A', 0);
    fwtest::PumpPending();
    EXPECT_EQ(log, c.log) << c.childConsumes << c.parentConsumes;
  }
}

// Lifetime of window objects and of the wrappers of windows without one.
class Tracked : public CWnd {
 public:
  // The flag must outlive the object, since the destructor writes to it; the tests declare it
  // first for that reason.
  explicit Tracked(bool& destroyed) : destroyed_(destroyed) {}
  ~Tracked() override { destroyed_ = true; }
  int post_nc_destroy = 0;
  void PostNcDestroy() override { ++post_nc_destroy; }

 private:
  bool& destroyed_;
};

TEST(WindowLifetime, DestroyingTheWindowDetachesItsObject) {
  bool destroyed = false;
  Tracked object(destroyed);
  ASSERT_TRUE(fwtest::CreateTopLevel(object));
  HWND hwnd = object.m_hWnd;
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &object);
  EXPECT_TRUE(object.DestroyWindow());
  EXPECT_EQ(object.m_hWnd, nullptr);
  EXPECT_EQ(object.post_nc_destroy, 1);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST(WindowLifetime, AnObjectDestroysTheWindowItCreatedButOnlyReleasesOneItSubclassed) {
  HWND created = nullptr;
  {
    bool destroyed = false;
    Tracked object(destroyed);
    ASSERT_TRUE(fwtest::CreateTopLevel(object));
    created = object.m_hWnd;
  }
  EXPECT_FALSE(::IsWindow(created));

  HWND foreign = ::CreateWindowExW(0, fwtest::PlainClass(), L"foreign", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                   nullptr, nullptr, nullptr);
  ASSERT_NE(foreign, nullptr);
  {
    bool destroyed = false;
    Tracked object(destroyed);
    ASSERT_TRUE(object.SubclassWindow(foreign));
    // The temporary object fails to attach and dies at the end of the statement, and it must not
    // take the window with it.
    EXPECT_FALSE(Tracked(destroyed).SubclassWindow(foreign)) << "one object per window";
  }
  // The object did not create this window, so its destructor puts the former procedure back and
  // leaves the window alone.
  EXPECT_TRUE(::IsWindow(foreign));
  EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
  // Messages still work with the original procedure back in place.
  ::SetWindowTextW(foreign, L"still here");
  EXPECT_EQ(::GetWindowTextLengthW(foreign), 10);
  ::DestroyWindow(foreign);
}

TEST(WindowLifetime, AnObjectGivenToItsWindowGoesWithTheWindow) {
  bool destroyed = false;
  auto object = std::make_unique<Tracked>(destroyed);
  ASSERT_TRUE(fwtest::CreateTopLevel(*object));
  HWND hwnd = object->m_hWnd;
  // Ownership moves to the window: object is empty from here on, and destroying the handle deletes
  // the Tracked instance.
  ASSERT_NE(CWnd::GiveToWindow(std::move(object)), nullptr);
  EXPECT_FALSE(destroyed);
  ::DestroyWindow(hwnd);
  EXPECT_TRUE(destroyed);

  // An object without a window cannot be handed over and simply goes.
  bool unattachedDestroyed = false;
  // There is no later moment at which a window could delete it, so it is destroyed within this
  // statement and null is returned.
  EXPECT_EQ(CWnd::GiveToWindow(std::make_unique<Tracked>(unattachedDestroyed)), nullptr);
  EXPECT_TRUE(unattachedDestroyed);
}

TEST(WindowLifetime, WrappersOfPlainWindowsLastAndGiveWayToAttachedObjects) {
  CWnd parent;
  ASSERT_TRUE(fwtest::CreateTopLevel(parent));
  HWND child = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(7)), nullptr, nullptr);
  ASSERT_NE(child, nullptr);

  // Asking for a control without an object yields a wrapper that is kept: the same pointer comes
  // back on later calls. It is not a permanent one, so FromHandlePermanent still gives null.
  CWnd* first = parent.GetDlgItem(7);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_hWnd, child);
  EXPECT_EQ(parent.GetDlgItem(7), first);
  EXPECT_EQ(CWnd::FromHandle(child), first);
  EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
  EXPECT_EQ(parent.GetDlgItem(8), nullptr);

  // Asking by type gives edit functions to a window that has no CEdit of its own; the selection
  // from 1 to 2 covers the b of abc.
  CEdit* typed = parent.GetDlgItemAs<CEdit>(7);
  ASSERT_NE(typed, nullptr);
  typed->SetWindowText(L"abc");
  typed->SetSel(1, 2);
  int start = 0;
  int end = 0;
  typed->GetSel(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 2);

  CEdit attached;
  // Once an object is attached, lookups return it in place of the wrappers, so first and typed are
  // not used beyond this point.
  ASSERT_TRUE(attached.SubclassDlgItem(7, &parent));
  EXPECT_EQ(parent.GetDlgItem(7), &attached);
  EXPECT_EQ(parent.GetDlgItemAs<CEdit>(7), &attached);
}

TEST(WindowClasses, RegisteringAnExistingClassSucceeds) {
  WNDCLASSEXW wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.lpszClassName = L"FrameworkTestPanel";
  EXPECT_TRUE(AfxRegisterClass(wc));
  // The second call finds the class already registered and counts that as success, so callers may
  // register without checking first.
  EXPECT_TRUE(AfxRegisterClass(wc));
  CWnd parent;
  ASSERT_TRUE(fwtest::CreateTopLevel(parent));
  CWnd panel;
  // Corners, not a size: 979 - 7 = 972 and 244 - 11 = 233. The panel has no border or caption, so
  // its client area is as large as the window.
  ASSERT_TRUE(panel.Create(L"FrameworkTestPanel", L"FrameworkTestPanel", WS_CHILD | WS_VISIBLE, CRect(7, 11, 979, 244),
                           &parent, 0));
  CRect client;
  panel.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 972, 233));
  wc.lpszClassName = nullptr;
  EXPECT_FALSE(AfxRegisterClass(wc));
}

}  // namespace
