// Builders of message map entries, one per kind of message, each taking the handler as a member
// function pointer whose signature fits the message. A class lists them in its map:
//
//   const MessageMap& CMyDialog::GetThisMessageMap() {
//     static const MessageMap map(&CDialog::GetThisMessageMap(), {
//         On::Message(WM_APP + 1, &CMyDialog::OnAppMessage),
//         On::BnClicked(IDC_GO, &CMyDialog::OnGo),
//         On::Timer(&CMyDialog::OnTimer),
//     });
//     return map;
//   }
//   const MessageMap& CMyDialog::GetMessageMap() const { return GetThisMessageMap(); }
//
// A handler runs on the object whose map (or a base map) holds the entry, so the entries of a
// class may only name members of that class or of its bases.
#pragma once

#include <windows.h>

#include <utility>

#include "framework/dc.h"
#include "framework/geometry.h"
#include "framework/message_map.h"
#include "framework/wnd.h"

namespace On {
namespace detail {

inline CPoint PointOf(LPARAM lParam) {
  return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

inline MessageEntry MessageRange(UINT first, UINT last, MessageThunk call) {
  return MessageEntry{EntryKind::Message, first, last, 0, 0, 0, std::move(call)};
}

inline MessageEntry Single(UINT message, MessageThunk call) {
  return MessageRange(message, message, std::move(call));
}

template <class T, class Fn>
MessageEntry MouseEntry(UINT message, Fn fn) {
  return Single(message, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    (static_cast<T&>(w).*fn)(static_cast<UINT>(m.wParam), PointOf(m.lParam));
    r = 0;
    return true;
  });
}

template <class T>
MessageEntry CommandEntry(UINT code, UINT first, UINT last, void (T::*fn)()) {
  return MessageEntry{EntryKind::Command, 0, 0, code, first, last,
                      [fn](CWnd& w, const MessageArgs&, LRESULT& r) {
                        (static_cast<T&>(w).*fn)();
                        r = 0;
                        return true;
                      }};
}

}  // namespace detail

// Any message: LRESULT Handler(WPARAM, LPARAM).
template <class T>
MessageEntry Message(UINT message, LRESULT (T::*fn)(WPARAM, LPARAM)) {
  return detail::Single(message, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    r = (static_cast<T&>(w).*fn)(m.wParam, m.lParam);
    return true;
  });
}

// WM_COMMAND from a menu, an accelerator or a button click (notification code 0): void Handler().
template <class T>
MessageEntry Command(UINT id, void (T::*fn)()) {
  return detail::CommandEntry(0, id, id, fn);
}

// A WM_COMMAND notification of a control: void Handler().
template <class T>
MessageEntry Control(UINT code, UINT id, void (T::*fn)()) {
  return detail::CommandEntry(code, id, id, fn);
}

// The same notification from any control whose id lies in firstId..lastId: one handler for a
// row of controls that do the same work, told which one: void Handler(UINT id).
template <class T>
MessageEntry ControlRange(UINT code, UINT firstId, UINT lastId, void (T::*fn)(UINT)) {
  return MessageEntry{EntryKind::Command, 0, 0, code, firstId, lastId,
                      [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
                        (static_cast<T&>(w).*fn)(LOWORD(m.wParam));
                        r = 0;
                        return true;
                      }};
}

// Commands of a range of ids (menus, accelerators, button clicks): void Handler(UINT id).
template <class T>
MessageEntry CommandRange(UINT firstId, UINT lastId, void (T::*fn)(UINT)) {
  return ControlRange(0, firstId, lastId, fn);
}
template <class T>
MessageEntry BnClickedRange(UINT firstId, UINT lastId, void (T::*fn)(UINT)) {
  return ControlRange(BN_CLICKED, firstId, lastId, fn);
}
template <class T>
MessageEntry EnUpdateRange(UINT firstId, UINT lastId, void (T::*fn)(UINT)) {
  return ControlRange(EN_UPDATE, firstId, lastId, fn);
}
template <class T>
MessageEntry BnClicked(UINT id, void (T::*fn)()) {
  return Control(BN_CLICKED, id, fn);
}
template <class T>
MessageEntry CbnSelChange(UINT id, void (T::*fn)()) {
  return Control(CBN_SELCHANGE, id, fn);
}
template <class T>
MessageEntry EnChange(UINT id, void (T::*fn)()) {
  return Control(EN_CHANGE, id, fn);
}
template <class T>
MessageEntry EnUpdate(UINT id, void (T::*fn)()) {
  return Control(EN_UPDATE, id, fn);
}
template <class T>
MessageEntry EnKillFocus(UINT id, void (T::*fn)()) {
  return Control(EN_KILLFOCUS, id, fn);
}

// WM_NOTIFY of a control: void Handler(NMHDR*, LRESULT* result).
template <class T>
MessageEntry Notify(UINT code, UINT id, void (T::*fn)(NMHDR*, LRESULT*)) {
  return MessageEntry{EntryKind::Notify, 0, 0, code, id, id,
                      [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
                        r = 0;
                        (static_cast<T&>(w).*fn)(reinterpret_cast<NMHDR*>(m.lParam), &r);
                        return true;
                      }};
}

template <class T>
MessageEntry Create(int (T::*fn)(CREATESTRUCTW*)) {
  return detail::Single(WM_CREATE, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    r = (static_cast<T&>(w).*fn)(reinterpret_cast<CREATESTRUCTW*>(m.lParam));
    return true;
  });
}

template <class T>
MessageEntry Destroy(void (T::*fn)()) {
  return detail::Single(WM_DESTROY, [fn](CWnd& w, const MessageArgs&, LRESULT& r) {
    (static_cast<T&>(w).*fn)();
    r = 0;
    return true;
  });
}

template <class T>
MessageEntry Close(void (T::*fn)()) {
  return detail::Single(WM_CLOSE, [fn](CWnd& w, const MessageArgs&, LRESULT& r) {
    (static_cast<T&>(w).*fn)();
    r = 0;
    return true;
  });
}

// WM_TIMER: void Handler(UINT_PTR id).
template <class T>
MessageEntry Timer(void (T::*fn)(UINT_PTR)) {
  return detail::Single(WM_TIMER, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    (static_cast<T&>(w).*fn)(static_cast<UINT_PTR>(m.wParam));
    r = 0;
    return true;
  });
}

// WM_SIZE: void Handler(UINT type, int cx, int cy).
template <class T>
MessageEntry Size(void (T::*fn)(UINT, int, int)) {
  return detail::Single(WM_SIZE, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    (static_cast<T&>(w).*fn)(static_cast<UINT>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam));
    r = 0;
    return true;
  });
}

template <class T>
MessageEntry Paint(void (T::*fn)()) {
  return detail::Single(WM_PAINT, [fn](CWnd& w, const MessageArgs&, LRESULT& r) {
    (static_cast<T&>(w).*fn)();
    r = 0;
    return true;
  });
}

// WM_ERASEBKGND: BOOL Handler(CDC*), TRUE when erased.
template <class T>
MessageEntry EraseBkgnd(BOOL (T::*fn)(CDC*)) {
  return detail::Single(WM_ERASEBKGND, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    CDC dc(reinterpret_cast<HDC>(m.wParam));
    r = (static_cast<T&>(w).*fn)(&dc);
    return true;
  });
}

// WM_CTLCOLOR* (every kind): HBRUSH Handler(CDC*, CWnd* control, UINT CTLCOLOR_ kind).
template <class T>
MessageEntry CtlColor(HBRUSH (T::*fn)(CDC*, CWnd*, UINT)) {
  return detail::MessageRange(
      WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
        CDC dc(reinterpret_cast<HDC>(m.wParam));
        r = reinterpret_cast<LRESULT>((static_cast<T&>(w).*fn)(
            &dc, CWnd::FromHandle(reinterpret_cast<HWND>(m.lParam)), m.message - WM_CTLCOLORMSGBOX));
        return true;
      });
}

// Mouse buttons and moves: void Handler(UINT keyFlags, CPoint clientPoint).
template <class T>
MessageEntry MouseMove(void (T::*fn)(UINT, CPoint)) {
  return detail::MouseEntry<T>(WM_MOUSEMOVE, fn);
}
template <class T>
MessageEntry LButtonDown(void (T::*fn)(UINT, CPoint)) {
  return detail::MouseEntry<T>(WM_LBUTTONDOWN, fn);
}
template <class T>
MessageEntry LButtonUp(void (T::*fn)(UINT, CPoint)) {
  return detail::MouseEntry<T>(WM_LBUTTONUP, fn);
}
template <class T>
MessageEntry LButtonDblClk(void (T::*fn)(UINT, CPoint)) {
  return detail::MouseEntry<T>(WM_LBUTTONDBLCLK, fn);
}
template <class T>
MessageEntry RButtonDown(void (T::*fn)(UINT, CPoint)) {
  return detail::MouseEntry<T>(WM_RBUTTONDOWN, fn);
}
template <class T>
MessageEntry RButtonUp(void (T::*fn)(UINT, CPoint)) {
  return detail::MouseEntry<T>(WM_RBUTTONUP, fn);
}

// WM_SETCURSOR: BOOL Handler(CWnd* under the mouse, UINT hit-test code, UINT mouse message).
template <class T>
MessageEntry SetCursor(BOOL (T::*fn)(CWnd*, UINT, UINT)) {
  return detail::Single(WM_SETCURSOR, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    r = (static_cast<T&>(w).*fn)(CWnd::FromHandle(reinterpret_cast<HWND>(m.wParam)),
                                 LOWORD(m.lParam), HIWORD(m.lParam));
    return true;
  });
}

// WM_DEVICECHANGE: BOOL Handler(UINT event, DWORD_PTR data).
template <class T>
MessageEntry DeviceChange(BOOL (T::*fn)(UINT, DWORD_PTR)) {
  return detail::Single(WM_DEVICECHANGE, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    r = (static_cast<T&>(w).*fn)(static_cast<UINT>(m.wParam), static_cast<DWORD_PTR>(m.lParam));
    return true;
  });
}

// WM_HSCROLL / WM_VSCROLL: void Handler(UINT code, UINT position, CWnd* bar or null).
template <class T>
MessageEntry HScroll(void (T::*fn)(UINT, UINT, CWnd*)) {
  return detail::Single(WM_HSCROLL, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    (static_cast<T&>(w).*fn)(LOWORD(m.wParam), HIWORD(m.wParam),
                             CWnd::FromHandle(reinterpret_cast<HWND>(m.lParam)));
    r = 0;
    return true;
  });
}
template <class T>
MessageEntry VScroll(void (T::*fn)(UINT, UINT, CWnd*)) {
  return detail::Single(WM_VSCROLL, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    (static_cast<T&>(w).*fn)(LOWORD(m.wParam), HIWORD(m.wParam),
                             CWnd::FromHandle(reinterpret_cast<HWND>(m.lParam)));
    r = 0;
    return true;
  });
}

// WM_DRAWITEM: void Handler(int control id, DRAWITEMSTRUCT*).
template <class T>
MessageEntry DrawItem(void (T::*fn)(int, DRAWITEMSTRUCT*)) {
  return detail::Single(WM_DRAWITEM, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    (static_cast<T&>(w).*fn)(static_cast<int>(m.wParam), reinterpret_cast<DRAWITEMSTRUCT*>(m.lParam));
    r = TRUE;
    return true;
  });
}

// WM_MEASUREITEM: void Handler(int control id, MEASUREITEMSTRUCT*).
template <class T>
MessageEntry MeasureItem(void (T::*fn)(int, MEASUREITEMSTRUCT*)) {
  return detail::Single(WM_MEASUREITEM, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    (static_cast<T&>(w).*fn)(static_cast<int>(m.wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(m.lParam));
    r = TRUE;
    return true;
  });
}

// WM_SETFOCUS / WM_KILLFOCUS: void Handler(CWnd* the other window or null).
template <class T>
MessageEntry SetFocus(void (T::*fn)(CWnd*)) {
  return detail::Single(WM_SETFOCUS, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    (static_cast<T&>(w).*fn)(CWnd::FromHandle(reinterpret_cast<HWND>(m.wParam)));
    r = 0;
    return true;
  });
}
template <class T>
MessageEntry KillFocus(void (T::*fn)(CWnd*)) {
  return detail::Single(WM_KILLFOCUS, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    (static_cast<T&>(w).*fn)(CWnd::FromHandle(reinterpret_cast<HWND>(m.wParam)));
    r = 0;
    return true;
  });
}

// WM_GETDLGCODE: UINT Handler().
template <class T>
MessageEntry GetDlgCode(UINT (T::*fn)()) {
  return detail::Single(WM_GETDLGCODE, [fn](CWnd& w, const MessageArgs&, LRESULT& r) {
    r = (static_cast<T&>(w).*fn)();
    return true;
  });
}

// WM_CHAR / WM_KEYDOWN: void Handler(UINT character or key, UINT repeat count, UINT flags).
template <class T>
MessageEntry Char(void (T::*fn)(UINT, UINT, UINT)) {
  return detail::Single(WM_CHAR, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    (static_cast<T&>(w).*fn)(static_cast<UINT>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam));
    r = 0;
    return true;
  });
}
template <class T>
MessageEntry KeyDown(void (T::*fn)(UINT, UINT, UINT)) {
  return detail::Single(WM_KEYDOWN, [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
    (static_cast<T&>(w).*fn)(static_cast<UINT>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam));
    r = 0;
    return true;
  });
}

// Handlers of a control for what it caused and its parent offers back (see
// CWnd::OnChildNotify). A reflected handler takes the message away from the parent.

// Reflected WM_CTLCOLOR* of every kind: HBRUSH Handler(CDC*, UINT CTLCOLOR_ kind); a null
// brush declines, leaving the colours to the parent.
template <class T>
MessageEntry ReflectCtlColor(HBRUSH (T::*fn)(CDC*, UINT)) {
  return MessageEntry{EntryKind::ReflectedMessage, WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC, 0, 0, 0,
                      [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
                        CDC dc(reinterpret_cast<HDC>(m.wParam));
                        HBRUSH brush = (static_cast<T&>(w).*fn)(&dc, m.message - WM_CTLCOLORMSGBOX);
                        if (brush == nullptr) return false;
                        r = reinterpret_cast<LRESULT>(brush);
                        return true;
                      }};
}

// A reflected WM_COMMAND notification (EN_CHANGE, BN_CLICKED, ...): void Handler().
template <class T>
MessageEntry ReflectCommand(UINT code, void (T::*fn)()) {
  return MessageEntry{EntryKind::ReflectedCommand, 0, 0, code, 0, 0,
                      [fn](CWnd& w, const MessageArgs&, LRESULT& r) {
                        (static_cast<T&>(w).*fn)();
                        r = 0;
                        return true;
                      }};
}

// A reflected WM_NOTIFY notification: void Handler(NMHDR*, LRESULT* result).
template <class T>
MessageEntry ReflectNotify(UINT code, void (T::*fn)(NMHDR*, LRESULT*)) {
  return MessageEntry{EntryKind::ReflectedNotify, 0, 0, code, 0, 0,
                      [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
                        r = 0;
                        (static_cast<T&>(w).*fn)(reinterpret_cast<NMHDR*>(m.lParam), &r);
                        return true;
                      }};
}

// Any other reflected message (WM_HSCROLL, WM_VSCROLL, WM_DRAWITEM ...): LRESULT Handler(WPARAM,
// LPARAM) with the parent's message parameters.
template <class T>
MessageEntry ReflectMessage(UINT message, LRESULT (T::*fn)(WPARAM, LPARAM)) {
  return MessageEntry{EntryKind::ReflectedMessage, message, message, 0, 0, 0,
                      [fn](CWnd& w, const MessageArgs& m, LRESULT& r) {
                        r = (static_cast<T&>(w).*fn)(m.wParam, m.lParam);
                        return true;
                      }};
}

}  // namespace On
