/*
 * Ties C++ objects to Win32 windows and routes the windows' messages to the objects' message maps.
 * Attach names the object in a window property and installs a comctl32 subclass; SubclassProc then
 * records the current message and calls WindowProc, and OnWndMsg looks for a handler, offering
 * WM_COMMAND and WM_NOTIFY to the sending child first. What no handler takes goes to
 * DefWindowProc, and Default sends the recorded message the same way. WM_NCDESTROY undoes the
 * attachment and destroys objects handed to their windows. Pending attachments, wrappers and
 * window-owned objects are kept per thread, so objects belong on their window's thread.
 */
#include "framework/wnd.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <map>
#include <typeindex>

#include "base/unique_handle.h"
#include "framework/gdi_objects.h"
#include "framework/menu.h"
#include "framework/message_box.h"
#include "framework/message_entries.h"
#include "framework/win_app.h"

namespace {

// Win32 reads a null window as "the desktop" or "every window" in many calls (InvalidateRect
// repaints the whole desktop, PostMessage posts to the thread), so a wrapper called on an
// object with no window attached would act far beyond it. That is a caller's mistake: debug
// builds stop at it, release builds do nothing.
bool Attached(HWND window) {
  assert(window != nullptr && "CWnd wrapper called without a window attached");
  return window != nullptr;
}

// Our subclass in the window's chain of comctl32 subclasses; its reference data is the object,
// which a window property also names for lookups from outside the window procedure.
constexpr UINT_PTR kSubclassId = 0x43576E64;
constexpr const wchar_t* kObjectProperty = L"framework.CWnd";

// The function-local static is built on first use, so an observer can be set during static
// initialisation of another file. There is one slot for the whole process, unlike the per-thread
// state below.
TimerObserver& TimerObserverSlot() {
  static TimerObserver observer;
  return observer;
}

// The object waiting to be attached to the next window this thread creates.
thread_local CWnd* t_pendingAttach = nullptr;
// Set by CbtHook once the attachment has succeeded; CreateAttached reads it to learn whether its
// object got a window.
thread_local HWND t_pendingCreated = nullptr;

// Lasting wrappers of windows without an object, per window and wrapper type. Entries of
// windows that are gone are pruned now and then; a pointer handed out stays valid while its
// window lives.
using WrapperKey = std::pair<HWND, std::type_index>;
// The type is part of the key, so one window can have a plain CWnd wrapper and wrappers of derived
// types side by side. A wrapper has m_hWnd set but neither property nor subclass, so it receives
// no messages and FromHandlePermanent does not find it.
thread_local std::map<WrapperKey, std::unique_ptr<CWnd>> t_wrappers;
constexpr std::size_t kWrapperPruneSize = 128;

// Objects handed over to their windows (GiveToWindow), destroyed after the window's last message.
thread_local std::vector<std::unique_ptr<CWnd>> t_windowOwned;

}  // namespace

void SetTimerObserver(TimerObserver observer) { TimerObserverSlot() = std::move(observer); }

CWnd::CWnd() = default;

// A wrapper fails the first test, because the window's property does not name it, and so leaves
// its window alone. Destroying an owned window sends WM_NCDESTROY through SubclassProc, which
// clears m_hWnd; the last test then detaches only what is still attached, such as a window taken
// over with SubclassWindow.
CWnd::~CWnd() {
  if (m_hWnd == nullptr || FromHandlePermanent(m_hWnd) != this) return;
  if (m_ownsWindow) {
    // The derived parts are gone already; the window's last messages see only this base.
    ::DestroyWindow(m_hWnd);
  }
  if (m_hWnd != nullptr) UnsubclassWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  return static_cast<CWnd*>(::GetPropW(hwnd, kObjectProperty));
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  if (CWnd* attached = FromHandlePermanent(hwnd)) return attached;
  return WrapperFor(hwnd, typeid(CWnd), [] { return std::make_unique<CWnd>(); });
}

// Calls with the same window and type get the same wrapper while the window lives, and make runs
// only when none is stored yet.
CWnd* CWnd::WrapperFor(HWND hwnd, const std::type_info& type, std::unique_ptr<CWnd> (*make)()) {
  const WrapperKey key(hwnd, std::type_index(type));
  auto it = t_wrappers.find(key);
  if (it != t_wrappers.end()) {
    // A wrapper keeps nothing but the handle, which DestroyWindow through it may have cleared.
    it->second->m_hWnd = hwnd;
    return it->second.get();
  }
  // Pruning happens only when a wrapper is about to be added, and it drops only entries whose
  // window is gone. With 128 live windows nothing is erased and the map simply grows. erase
  // returns the next iterator, so the loop must not advance after it.
  if (t_wrappers.size() >= kWrapperPruneSize) {
    for (auto i = t_wrappers.begin(); i != t_wrappers.end();) {
      i = ::IsWindow(i->first.first) ? std::next(i) : t_wrappers.erase(i);
    }
  }
  std::unique_ptr<CWnd> wrapper = make();
  wrapper->m_hWnd = hwnd;
  return t_wrappers.emplace(key, std::move(wrapper)).first->second.get();
}

// Refuses a null window, an object that already has a window and a window that already has an
// object, which keeps the pairing one to one. Each failure path undoes the earlier steps, so a
// FALSE result leaves m_hWnd as it was.
BOOL CWnd::Attach(HWND hwnd) {
  if (hwnd == nullptr || m_hWnd != nullptr || FromHandlePermanent(hwnd) != nullptr) return FALSE;
  m_hWnd = hwnd;
  // Runs with m_hWnd set but before the property and subclass exist, so messages that an override
  // sends to the window do not reach this object's message map yet.
  PreSubclassWindow();
  if (!::SetPropW(hwnd, kObjectProperty, this)) {
    m_hWnd = nullptr;
    return FALSE;
  }
  if (!::SetWindowSubclass(hwnd, &CWnd::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
    ::RemovePropW(hwnd, kObjectProperty);
    m_hWnd = nullptr;
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!::IsWindow(hwnd)) return FALSE;
  if (!Attach(hwnd)) return FALSE;
  // The window was made elsewhere, for example from a dialog template, so the object's destructor
  // must only detach from it.
  m_ownsWindow = false;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (parent == nullptr) return FALSE;
  return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

// Detaches without destroying the window and returns its handle. FinishDestroy and the destructor
// both come through here; with m_hWnd already null it does nothing.
HWND CWnd::UnsubclassWindow() {
  HWND hwnd = m_hWnd;
  if (hwnd == nullptr) return nullptr;
  ::RemoveWindowSubclass(hwnd, &CWnd::SubclassProc, kSubclassId);
  ::RemovePropW(hwnd, kObjectProperty);
  m_hWnd = nullptr;
  m_ownsWindow = false;
  return hwnd;
}

// HCBT_CREATEWND arrives before WM_NCCREATE and WM_CREATE, so attaching here lets the object
// handle both, which attaching after CreateWindowExW returns could not. The pending pointer is
// cleared before anything else, so that child windows made by those handlers are not offered to
// the same object.
LRESULT CALLBACK CWnd::CbtHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && t_pendingAttach != nullptr) {
    CWnd* object = t_pendingAttach;
    t_pendingAttach = nullptr;
    HWND hwnd = reinterpret_cast<HWND>(wParam);
    if (object->Attach(hwnd)) t_pendingCreated = hwnd;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs create with a CBT hook on this thread and attaches the first window it makes. The pending
// values are saved and put back because calls nest: a WM_CREATE handler of one object may create
// the window of another, and the inner call must not erase what the outer one still has to read.
HWND CWnd::CreateAttached(const std::function<HWND()>& create) {
  if (m_hWnd != nullptr) return nullptr;
  UniqueWindowsHook hook(::SetWindowsHookExW(WH_CBT, &CWnd::CbtHook, nullptr, ::GetCurrentThreadId()));
  if (!hook.Valid()) return nullptr;
  CWnd* const outerPending = t_pendingAttach;
  HWND const outerCreated = t_pendingCreated;
  t_pendingAttach = this;
  t_pendingCreated = nullptr;
  HWND hwnd = create();
  hook.Reset();
  const bool attached = t_pendingCreated != nullptr;
  t_pendingAttach = outerPending;
  t_pendingCreated = outerCreated;
  if (hwnd == nullptr) {
    // A window that was attached and then failed its creation has been detached already.
    return nullptr;
  }
  if (!attached || m_hWnd != hwnd) {
    // Not ours after all (should not happen); leave the window alone.
    return nullptr;
  }
  // From here on the destructor destroys the window as well, unless UnsubclassWindow releases it
  // first.
  m_ownsWindow = true;
  return hwnd;
}

BOOL CWnd::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id) {
  return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* param) {
  // Edges become position and size: left 10, top 20, right 110, bottom 70 gives 100 by 50 at 10,
  // 20. The id travels in the menu argument, which Win32 reads as a child id for WS_CHILD windows
  // and as a menu handle for others, so a top-level window needs id 0 here.
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent != nullptr ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parentOrOwner, HMENU menuOrId,
                    void* param) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  HWND hwnd = CreateAttached([&] {
    return ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parentOrOwner,
                             menuOrId, instance, param);
  });
  return hwnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  // m_hWnd stays set during the last messages and is cleared by FinishDestroy. An object given to
  // its window may be gone when ::DestroyWindow returns, so no member may be touched after it.
  if (FromHandlePermanent(m_hWnd) == this) return ::DestroyWindow(m_hWnd);
  // A wrapper: destroy the window it names.
  HWND hwnd = m_hWnd;
  // No subclass tells a wrapper that its window has ended, so its handle is cleared by hand.
  // WrapperFor sets it again if the wrapper is reused.
  m_hWnd = nullptr;
  return ::DestroyWindow(hwnd);
}

// Takes ownership in every case: a null result means the object, if there was one, is destroyed on
// return. The returned pointer is good until the window's WM_NCDESTROY has been handled. Wrappers
// are turned down too, since no WM_NCDESTROY would ever reach them.
CWnd* CWnd::GiveToWindow(std::unique_ptr<CWnd> object) {
  if (!object || object->m_hWnd == nullptr || FromHandlePermanent(object->m_hWnd) != object.get()) {
    return nullptr;  // not attached: dropping the object is all that can be done
  }
  CWnd* raw = object.get();
  t_windowOwned.push_back(std::move(object));
  return raw;
}

// Detaches first, so PostNcDestroy sees a null m_hWnd. An object owned by its window is moved out
// of the list before its entry is erased, so its destructor runs when the caller drops the result
// and not in the middle of changing the vector. For other objects the result is null and their
// owner keeps them.
std::unique_ptr<CWnd> CWnd::FinishDestroy() {
  UnsubclassWindow();
  PostNcDestroy();
  auto it = std::find_if(t_windowOwned.begin(), t_windowOwned.end(),
                         [this](const std::unique_ptr<CWnd>& p) { return p.get() == this; });
  if (it == t_windowOwned.end()) return nullptr;
  std::unique_ptr<CWnd> self = std::move(*it);
  t_windowOwned.erase(it);
  return self;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR refData) {
  CWnd* self = reinterpret_cast<CWnd*>(refData);
  // Handlers nest: moving the window inside a WM_COMMAND handler brings WM_SIZE through here
  // before the first call is finished. Without saving and restoring, a later Default in the
  // WM_COMMAND handler would pass on WM_SIZE.
  const MessageArgs outer = self->m_current;
  self->m_current = MessageArgs{message, wParam, lParam};
  const LRESULT result = self->WindowProc(message, wParam, lParam);
  self->m_current = outer;
  // WM_NCDESTROY is the last message a window gets, and the object's own handler has already run.
  // The handle test skips an object that was detached while handling it.
  if (message == WM_NCDESTROY && self->m_hWnd == hwnd) {
    // Destroyed (if the window owned it) when this goes out of scope, after its last use.
    std::unique_ptr<CWnd> owned = self->FinishDestroy();
  }
  return result;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (!Attached(m_hWnd)) return 0;
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (!Attached(m_hWnd)) return FALSE;
  return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

// Passes on the message as SubclassProc recorded it, so changing a handler's decoded arguments,
// such as a point, has no effect on what the default processing sees.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

// An attached object continues down the subclass chain to the window's original procedure, which
// is what keeps a subclassed button behaving as a button. A wrapper has no place in that chain and
// goes straight to the system default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) {
    return ::DefSubclassProc(m_hWnd, message, wParam, lParam);
  }
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Default processing follows both when the map has no entry and when the entry found declines
  // the message.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const MessageMap& map = GetMessageMap();
  const MessageArgs args{message, wParam, lParam};
  const MessageEntry* entry = nullptr;
  if (message == WM_COMMAND) {
    HWND control = reinterpret_cast<HWND>(lParam);
    // The control that sent the notification has the first say.
    if (control != nullptr && ReflectToChild(control, message, wParam, lParam, result)) return TRUE;
    // The high word is 0 for a menu and 1 for an accelerator, so using 0 for both lets one entry
    // serve the two. BN_CLICKED is 0 as well, so a click on a button with the same id looks up the
    // same code.
    const UINT code = control != nullptr ? HIWORD(wParam) : 0;  // menus and accelerators alike
    entry = map.Find(EntryKind::Command, 0, code, LOWORD(wParam));
  } else if (message == WM_NOTIFY) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr) return FALSE;
    if (header->hwndFrom != nullptr && ReflectToChild(header->hwndFrom, message, wParam, lParam, result)) {
      return TRUE;
    }
    entry = map.Find(EntryKind::Notify, 0, header->code, static_cast<UINT>(header->idFrom));
  } else {
    entry = map.Find(EntryKind::Message, message, 0, 0);
  }
  if (entry == nullptr) return FALSE;
  LRESULT r = 0;
  // An entry may decline by returning false; the message then counts as unhandled and *result
  // keeps its value.
  if (!entry->call(*this, args, r)) return FALSE;
  *result = r;
  return TRUE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return ReflectChildNotify(message, wParam, lParam, result);
}

// The child's side of reflection: the search uses the reflected kinds, so a control's own entries
// cannot be confused with those for messages from its children. The id is given as 0, because the
// control is itself the sender. FALSE hands the message back to the parent.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const MessageMap& map = GetMessageMap();
  const MessageEntry* entry = nullptr;
  if (message == WM_COMMAND) {
    entry = map.Find(EntryKind::ReflectedCommand, 0, HIWORD(wParam), 0);
  } else if (message == WM_NOTIFY) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr) return FALSE;
    entry = map.Find(EntryKind::ReflectedNotify, 0, header->code, 0);
  } else {
    entry = map.Find(EntryKind::ReflectedMessage, message, 0, 0);
  }
  if (entry == nullptr) return FALSE;
  LRESULT r = 0;
  if (!entry->call(*this, MessageArgs{message, wParam, lParam}, r)) return FALSE;
  if (result != nullptr) *result = r;
  return TRUE;
}

// Only attached objects can answer; a child with just a wrapper leaves the message to the parent.
// The test against this keeps a window that names itself as sender from reflecting to itself.
BOOL CWnd::ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CWnd* object = FromHandlePermanent(child);
  if (object == nullptr || object == this) return FALSE;
  return object->OnChildNotify(message, wParam, lParam, result);
}

// For handlers that receive decoded arguments: the child gets the raw parameters of the message
// this object is handling, so it is meaningful only while a handler runs.
BOOL CWnd::ReflectCurrentToChild(HWND child, LRESULT* result) {
  return ReflectToChild(child, m_current.message, m_current.wParam, m_current.lParam, result);
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

// Text.

void CWnd::SetWindowText(const std::wstring& text) {
  if (!Attached(m_hWnd)) return;
  ::SetWindowTextW(m_hWnd, text.c_str());
}

// The extra element makes room for the terminating zero, which the final resize cuts off again.
// The length reported first may be larger than the text, so the count from the second call
// decides.
std::wstring WindowTextOf(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  if (length <= 0) return std::wstring();
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

// Writes only when the text differs, which spares the control a needless repaint, and tells
// whether it wrote. The buffer holds 63 characters and a zero: a text of 62 is compared, but one
// that reads as 63 may have been cut and is written each time.
bool ShowWindowText(HWND hwnd, const std::wstring& text) {
  std::array<wchar_t, 64> shown{};
  const int length = ::GetWindowTextW(hwnd, shown.data(), static_cast<int>(shown.size()));
  // A text that filled the buffer may be longer than what was read: it is written.
  const bool fits = length >= 0 && static_cast<std::size_t>(length) < shown.size() - 1;
  if (fits && text.compare(0, std::wstring::npos, shown.data(), static_cast<std::size_t>(length)) == 0) return false;
  ::SetWindowTextW(hwnd, text.c_str());
  return true;
}

std::wstring CWnd::GetWindowText() const {
  if (!Attached(m_hWnd)) return std::wstring();
  return WindowTextOf(m_hWnd);
}

int CWnd::GetWindowTextLength() const {
  if (!Attached(m_hWnd)) return 0;
  return ::GetWindowTextLengthW(m_hWnd);
}

void CWnd::SetDlgItemText(int id, const std::wstring& text) {
  if (!Attached(m_hWnd)) return;
  ::SetDlgItemTextW(m_hWnd, id, text.c_str());
}

// False covers an absent control as well as a text that was already shown.
bool CWnd::ShowDlgItemText(int id, const std::wstring& text) {
  if (!Attached(m_hWnd)) return false;
  HWND item = ::GetDlgItem(m_hWnd, id);
  return item != nullptr && ShowWindowText(item, text);
}

std::wstring CWnd::GetDlgItemText(int id) const {
  if (!Attached(m_hWnd)) return std::wstring();
  HWND item = ::GetDlgItem(m_hWnd, id);
  return item != nullptr ? WindowTextOf(item) : std::wstring();
}

// Family.

CWnd* CWnd::GetDlgItem(int id) const {
  if (!Attached(m_hWnd)) return nullptr;
  // Gives a wrapper when the control has no object of its own, and null when there is no such
  // control.
  return FromHandle(::GetDlgItem(m_hWnd, id));
}

// GetWindowRect answers in screen coordinates, so the result is mapped to this window's client
// area, ready for MoveWindow on the child.
CRect CWnd::GetDlgItemRect(int id) const {
  CRect r;
  if (const CWnd* item = GetDlgItem(id)) {
    item->GetWindowRect(&r);
    ScreenToClient(&r);
  }
  return r;
}

int CWnd::GetDlgCtrlID() const {
  if (!Attached(m_hWnd)) return 0;
  return ::GetDlgCtrlID(m_hWnd);
}

CWnd* CWnd::GetParent() const {
  if (!Attached(m_hWnd)) return nullptr;
  return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetFocus() {
  if (!Attached(m_hWnd)) return nullptr;
  // The result is the window that had the focus before, not this one.
  return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

CWnd* CWnd::SetCapture() {
  if (!Attached(m_hWnd)) return nullptr;
  return FromHandle(::SetCapture(m_hWnd));
}

// Timers.

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT periodMs, TIMERPROC proc) {
  // Without a window the call would make a thread timer with another id; refuse it.
  const UINT_PTR result = m_hWnd != nullptr ? ::SetTimer(m_hWnd, id, periodMs, proc) : 0;
  // The observer hears of the call whatever its outcome; without a window the event carries a null
  // handle.
  if (const TimerObserver& observer = TimerObserverSlot()) {
    observer(TimerEvent{TimerEvent::Kind::Set, m_hWnd, id, periodMs});
  }
  return result;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
  const BOOL result = m_hWnd != nullptr ? ::KillTimer(m_hWnd, id) : FALSE;
  if (const TimerObserver& observer = TimerObserverSlot()) {
    observer(TimerEvent{TimerEvent::Kind::Kill, m_hWnd, id, 0});
  }
  return result;
}

// State and placement.

BOOL CWnd::IsWindow() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }

BOOL CWnd::ShowWindow(int cmd) {
  if (!Attached(m_hWnd)) return FALSE;
  return ::ShowWindow(m_hWnd, cmd);
}

BOOL CWnd::EnableWindow(BOOL enable) {
  if (!Attached(m_hWnd)) return FALSE;
  return ::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowEnabled() const {
  if (!Attached(m_hWnd)) return FALSE;
  return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::IsWindowVisible() const {
  if (!Attached(m_hWnd)) return FALSE;
  return ::IsWindowVisible(m_hWnd);
}

void CWnd::Invalidate(BOOL erase) {
  if (!Attached(m_hWnd)) return;
  ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
  if (!Attached(m_hWnd)) return;
  ::InvalidateRect(m_hWnd, rect, erase);
}

void CWnd::ValidateRect(const RECT* rect) {
  if (!Attached(m_hWnd)) return;
  ::ValidateRect(m_hWnd, rect);
}

void CWnd::UpdateWindow() {
  if (!Attached(m_hWnd)) return;
  ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(const RECT* rect, HRGN region, UINT flags) {
  if (!Attached(m_hWnd)) return FALSE;
  return ::RedrawWindow(m_hWnd, rect, region, flags);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  if (!Attached(m_hWnd)) return;
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
  if (!Attached(m_hWnd)) return;
  ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!Attached(m_hWnd)) return FALSE;
  // A null insertAfter is the same value as HWND_TOP, so a caller that wants to keep the stacking
  // order must pass SWP_NOZORDER.
  return ::SetWindowPos(m_hWnd, insertAfter != nullptr ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::GetClientRect(RECT* rect) const {
  if (!Attached(m_hWnd)) return;
  ::GetClientRect(m_hWnd, rect);
}

void CWnd::GetWindowRect(RECT* rect) const {
  if (!Attached(m_hWnd)) return;
  ::GetWindowRect(m_hWnd, rect);
}

void CWnd::ScreenToClient(POINT* point) const {
  if (!Attached(m_hWnd)) return;
  ::ScreenToClient(m_hWnd, point);
}

// The rectangle is mapped as two points in one call. For a mirrored (right-to-left) window
// MapWindowPoints then swaps left and right, so left stays the smaller one; converting the corners
// one by one would not do that.
void CWnd::ScreenToClient(RECT* rect) const {
  if (!Attached(m_hWnd)) return;
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::ClientToScreen(POINT* point) const {
  if (!Attached(m_hWnd)) return;
  ::ClientToScreen(m_hWnd, point);
}

void CWnd::ClientToScreen(RECT* rect) const {
  if (!Attached(m_hWnd)) return;
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
}

// Turns dialog units into pixels by the dialog's font, so the window must be a dialog box.
void CWnd::MapDialogRect(RECT* rect) const {
  if (!Attached(m_hWnd)) return;
  ::MapDialogRect(m_hWnd, rect);
}

// Style.

DWORD CWnd::GetStyle() const {
  if (!Attached(m_hWnd)) return 0;
  return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const {
  if (!Attached(m_hWnd)) return 0;
  return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
}

namespace {

// Bits are removed before others are added, so a bit in both masks ends up set: old 5, remove 5,
// add 4 gives 4. FALSE means nothing changed, and then no SetWindowPos is made either. Frame
// styles are cached by the window, so changing one needs SWP_FRAMECHANGED in flags to show.
BOOL ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
  const DWORD old = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, index));
  const DWORD updated = (old & ~remove) | add;
  if (old == updated) return FALSE;
  ::SetWindowLongPtrW(hwnd, index, static_cast<LONG_PTR>(updated));
  if (flags != 0) {
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  }
  return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  if (!Attached(m_hWnd)) return FALSE;
  return ModifyLong(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  if (!Attached(m_hWnd)) return FALSE;
  return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

// Face.

void CWnd::SetFont(CFont* font, BOOL redraw) {
  if (!Attached(m_hWnd)) return;
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font != nullptr ? font->GetHandle() : nullptr),
                 MAKELPARAM(redraw, 0));
}

HFONT CWnd::GetFont() const {
  if (!Attached(m_hWnd)) return nullptr;
  return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  if (!Attached(m_hWnd)) return nullptr;
  return reinterpret_cast<HICON>(
      ::SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

// A window destroys its menu along with itself, so the CMenu must let go of the handle once the
// window has it. On failure the caller's object still owns the menu.
BOOL CWnd::SetMenu(CMenu&& menu) {
  if (!Attached(m_hWnd)) return FALSE;
  if (!::SetMenu(m_hWnd, menu.GetSafeHmenu())) return FALSE;
  menu.Detach();
  return TRUE;
}

// Leaves ownership to the caller: the menu assigned last goes with the window, while SetMenu does
// not destroy the one it replaces.
BOOL CWnd::SetMenu(HMENU menu) {
  if (!Attached(m_hWnd)) return FALSE;
  return ::SetMenu(m_hWnd, menu);
}

HMENU CWnd::GetMenu() const {
  if (!Attached(m_hWnd)) return nullptr;
  return ::GetMenu(m_hWnd);
}

// Buttons of a dialog.

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
  if (!Attached(m_hWnd)) return;
  ::CheckRadioButton(m_hWnd, firstId, lastId, checkId);
}

void CWnd::CheckDlgButton(int id, UINT check) {
  if (!Attached(m_hWnd)) return;
  ::CheckDlgButton(m_hWnd, id, check);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
  if (!Attached(m_hWnd)) return 0;
  return ::IsDlgButtonChecked(m_hWnd, id);
}

int CWnd::MessageBox(const std::wstring& text, const wchar_t* caption, UINT type) {
  // Only a null caption is replaced by the application's name; an empty one is passed on as it is.
  return ShowMessageBox(m_hWnd, text, caption != nullptr ? std::wstring(caption) : AfxGetAppName(), type);
}

// Message map and the default handlers.

const MessageMap& CWnd::GetThisMessageMap() {
  // The root map, with no base map behind it. Its handlers offer messages that Windows sends to
  // the parent to the child concerned, so a control class can draw, colour or scroll itself under
  // any parent whose map leads here.
  static const MessageMap map(nullptr, {
                                           On::CtlColor(&CWnd::OnCtlColor),
                                           On::DrawItem(&CWnd::OnDrawItem),
                                           On::MeasureItem(&CWnd::OnMeasureItem),
                                           On::HScroll(&CWnd::OnHScroll),
                                           On::VScroll(&CWnd::OnVScroll),
                                       });
  return map;
}

const MessageMap& CWnd::GetMessageMap() const { return GetThisMessageMap(); }

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT) {
  LRESULT result = 0;
  // When the child's object answers, its result is the brush; otherwise the default processing
  // supplies one.
  if (wnd != nullptr && ReflectCurrentToChild(wnd->m_hWnd, &result)) return reinterpret_cast<HBRUSH>(result);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* item) {
  LRESULT result = 0;
  // For a menu item hwndItem holds a menu handle, not a window, so it must not be looked up as a
  // child.
  if (item != nullptr && item->CtlType != ODT_MENU && ReflectCurrentToChild(item->hwndItem, &result)) return;
  Default();
}

void CWnd::OnMeasureItem(int id, MEASUREITEMSTRUCT* item) {
  LRESULT result = 0;
  // WM_MEASUREITEM carries no window handle, so the control is found by its id. If there is no
  // such child, the reflection fails and Default runs.
  if (item != nullptr && item->CtlType != ODT_MENU && ReflectCurrentToChild(::GetDlgItem(m_hWnd, id), &result)) return;
  Default();
}

void CWnd::OnHScroll(UINT, UINT, CWnd* bar) {
  LRESULT result = 0;
  // The window's own scroll bar comes without a control handle; then there is no child to ask.
  if (bar != nullptr && ReflectCurrentToChild(bar->m_hWnd, &result)) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CWnd* bar) {
  LRESULT result = 0;
  if (bar != nullptr && ReflectCurrentToChild(bar->m_hWnd, &result)) return;
  Default();
}

// Base versions for derived classes to call or inherit. Each ignores its arguments and passes the
// recorded message on through Default. The root map does not list them, so they are reached only
// through a derived class.
int CWnd::OnCreate(CREATESTRUCTW*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }

BOOL AfxRegisterClass(WNDCLASSEXW wc) {
  // wc is the function's own copy, so filling in fields does not alter the caller's structure.
  wc.cbSize = sizeof(wc);
  if (wc.hInstance == nullptr) wc.hInstance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // A class that exists already counts as success and keeps its settings, so a second call with
  // different ones changes nothing. The error test below covers another thread registering the
  // name between this check and the registration.
  if (::GetClassInfoExW(wc.hInstance, wc.lpszClassName, &existing)) return TRUE;
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The message pump.

BOOL AfxPreTranslateMessage(MSG* msg) {
  // Offers the message to the target window's object first and then to its ancestors; the first to
  // return TRUE takes it and it is not dispatched. Messages posted to the thread have no window
  // and skip the loop.
  for (HWND hwnd = msg->hwnd; hwnd != nullptr && ::IsWindow(hwnd);) {
    if (CWnd* object = CWnd::FromHandlePermanent(hwnd)) {
      if (object->PreTranslateMessage(msg)) return TRUE;
    }
    // Up to the top-level window of the message's window, and no further.
    if ((::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) == 0) break;
    hwnd = ::GetParent(hwnd);
  }
  return FALSE;
}

PumpResult PumpOneMessage(int& quitCode) {
  MSG msg;
  // GetMessageW has three outcomes: -1 for failure, 0 for WM_QUIT and another value for a message,
  // so the result cannot be tested as a plain truth value.
  const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
  if (got == -1) return PUMP_FAILED;
  if (got == 0) {
    quitCode = static_cast<int>(msg.wParam);
    return PUMP_QUIT;
  }
  if (!AfxPreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return PUMP_DISPATCHED;
}

// FALSE covers both quitting and failure, and the quit code is dropped. WM_QUIT has left the queue
// by then, so a loop that needs the code has to call PumpOneMessage.
BOOL AfxPumpMessage() {
  int quitCode = 0;
  return PumpOneMessage(quitCode) == PUMP_DISPATCHED ? TRUE : FALSE;
}
