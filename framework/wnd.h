// CWnd: a window object over an HWND. A window is "attached" to its object when the object
// subclassed it (SubclassWindow, SubclassDlgItem, dialog data exchange) or created it (Create,
// CreateEx, dialogs); from then on its messages go through the object's WindowProc and message
// map, and the original window procedure does the default processing. Other windows are reached
// through lasting wrapper objects (FromHandle, GetDlgItem) that only forward calls.
//
// A wrapper called on an object with no window attached is a mistake: it asserts in debug
// builds and does nothing (returning 0, FALSE, null or an empty text) in release builds, rather
// than let Win32 read the null window as the desktop or every window.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/geometry.h"
#include "framework/message_map.h"

class CDC;
class CFont;
class CMenu;

// Told of every SetTimer and KillTimer of a CWnd, after the real call, so that tests can see
// which periods were set without waiting for them.
struct TimerEvent {
  enum class Kind { Set, Kill };
  Kind kind;
  HWND window;
  UINT_PTR id;
  UINT periodMs;  // 0 for Kill
};
using TimerObserver = std::function<void(const TimerEvent&)>;
// Installs the observer for the whole process; an empty function removes it.
void SetTimerObserver(TimerObserver observer);

class CWnd {
 public:
  CWnd();
  // An attached window that the object created is destroyed with it; a subclassed one is given
  // back its own window procedure.
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // The object attached to the window, or null.
  static CWnd* FromHandlePermanent(HWND hwnd);
  // The attached object, else a wrapper that lasts as long as the window (null for null).
  static CWnd* FromHandle(HWND hwnd);
  // The same, typed: the attached object when it is a T, else a lasting T wrapper.
  template <class T>
  static T* FromHandleAs(HWND hwnd);

  // Attaching. SubclassWindow fails for a window that already has an object.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // Creating a window of a registered class; the object is attached before the window's first
  // message and owns the window.
  BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
              CWnd* parent, UINT id);
  BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
  // Same, for a top-level or owned pop-up (owner may be null).
  BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                int x, int y, int width, int height, HWND parentOrOwner, HMENU menuOrId,
                void* param = nullptr);
  virtual BOOL DestroyWindow();

  // Hands an attached object over to its window: the object is destroyed right after the
  // window's last message. For windows created for one use that nobody keeps a reference to.
  static CWnd* GiveToWindow(std::unique_ptr<CWnd> object);

  // Keeps an object alive as long as this window object (fonts of created child controls, ...).
  template <class T>
  T& KeepAlive(std::unique_ptr<T> object) {
    T& ref = *object;
    m_kept.push_back(std::shared_ptr<void>(std::move(object)));
    return ref;
  }

  // Messages.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // Default processing of the message being handled (the original window procedure).
  LRESULT Default();
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Called for messages of this window and its children before they are dispatched, from the
  // innermost window out to the top-level one; TRUE consumes the message.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Every message of an attached window passes here: the message map, else default processing.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // A parent offers this control the notifications and WM_CTLCOLOR*, WM_DRAWITEM, WM_HSCROLL,
  // WM_VSCROLL ... that the control caused. TRUE takes the message with *result.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Called before the object is attached to an existing or new window.
  virtual void PreSubclassWindow();
  // Called after the window's last message; the object is detached by then.
  virtual void PostNcDestroy();

  // Text.
  void SetWindowText(const std::wstring& text);
  std::wstring GetWindowText() const;
  int GetWindowTextLength() const;
  void SetDlgItemText(int id, const std::wstring& text);
  std::wstring GetDlgItemText(int id) const;
  // ShowWindowText on the item: true when the text was written.
  bool ShowDlgItemText(int id, const std::wstring& text);

  // Family.
  CWnd* GetDlgItem(int id) const;
  template <class T>
  T* GetDlgItemAs(int id) const {
    return FromHandleAs<T>(::GetDlgItem(m_hWnd, id));
  }
  // The child's window rectangle in this window's client coordinates; empty when there is no
  // such child.
  CRect GetDlgItemRect(int id) const;
  int GetDlgCtrlID() const;
  CWnd* GetParent() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetCapture();

  // Timers.
  UINT_PTR SetTimer(UINT_PTR id, UINT periodMs, TIMERPROC proc = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // State and placement.
  BOOL IsWindow() const;
  BOOL ShowWindow(int cmd);
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsWindowVisible() const;
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  void ValidateRect(const RECT* rect);
  void UpdateWindow();
  BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void GetClientRect(RECT* rect) const;
  void GetWindowRect(RECT* rect) const;
  void ScreenToClient(POINT* point) const;
  void ScreenToClient(RECT* rect) const;
  void ClientToScreen(POINT* point) const;
  void ClientToScreen(RECT* rect) const;
  void MapDialogRect(RECT* rect) const;

  // Style.
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // Removes, then adds; flags other than 0 also apply the change to the frame (SetWindowPos).
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

  // Face.
  void SetFont(CFont* font, BOOL redraw = TRUE);
  HFONT GetFont() const;
  HICON SetIcon(HICON icon, BOOL big);
  // The window takes the menu over and destroys it with itself.
  BOOL SetMenu(CMenu&& menu);
  BOOL SetMenu(HMENU menu);
  HMENU GetMenu() const;

  // Buttons of a dialog.
  void CheckRadioButton(int firstId, int lastId, int checkId);
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;

  // A message box owned by this window; no caption means the application's name.
  int MessageBox(const std::wstring& text, const wchar_t* caption = nullptr, UINT type = MB_OK);

  // The map of this class; every class with handlers defines its own pair.
  static const MessageMap& GetThisMessageMap();
  virtual const MessageMap& GetMessageMap() const;

 protected:
  // The map dispatch: TRUE when a handler took the message, with its result.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Looks up this object's reflected handlers for a message its parent offers back.
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Offers a message to the attached object of a child window (not to wrappers).
  BOOL ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The same with the message being handled.
  BOOL ReflectCurrentToChild(HWND child, LRESULT* result);

  // Default handlers that message map entries of derived classes can call as base processing.
  // Those for messages a child causes offer the message to the child first.
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnDrawItem(int id, DRAWITEMSTRUCT* item);
  void OnMeasureItem(int id, MEASUREITEMSTRUCT* item);
  void OnHScroll(UINT code, UINT pos, CWnd* bar);
  void OnVScroll(UINT code, UINT pos, CWnd* bar);
  int OnCreate(CREATESTRUCTW* create);
  void OnDestroy();
  void OnClose();
  void OnTimer(UINT_PTR id);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  BOOL OnDeviceChange(UINT event, DWORD_PTR data);
  void OnSetFocus(CWnd* oldWnd);
  void OnKillFocus(CWnd* newWnd);
  UINT OnGetDlgCode();
  void OnChar(UINT ch, UINT repeat, UINT flags);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);

  // Runs a call that creates a window (CreateWindowExW, CreateDialogIndirectParamW, ...) so
  // that the first window it creates is attached to this object before its first message and
  // owned by it. Returns what the call returned.
  HWND CreateAttached(const std::function<HWND()>& create);

 private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR refData);
  static LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam);
  static CWnd* WrapperFor(HWND hwnd, const std::type_info& type, std::unique_ptr<CWnd> (*make)());
  BOOL Attach(HWND hwnd);
  // After WM_NCDESTROY: detaches and returns the object when its window owned it.
  std::unique_ptr<CWnd> FinishDestroy();

  bool m_ownsWindow = false;
  MessageArgs m_current{0, 0, 0};
  std::vector<std::shared_ptr<void>> m_kept;
};

template <class T>
T* CWnd::FromHandleAs(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  if (T* attached = dynamic_cast<T*>(FromHandlePermanent(hwnd))) return attached;
  return static_cast<T*>(WrapperFor(hwnd, typeid(T), [] { return std::unique_ptr<CWnd>(std::make_unique<T>()); }));
}

// A window's whole text.
std::wstring WindowTextOf(HWND hwnd);
// Writes a window's text unless it shows that text already: a control lays its text out again
// and repaints on every write, so a view that writes all its texts after each change costs only
// the writes that change something. The shown text is read in one message where it is short
// (under Wine every message is a round trip to the window server). True when it was written.
bool ShowWindowText(HWND hwnd, const std::wstring& text);

// Registers a window class for this module; a class of that name that exists already counts as
// registered. The record's hInstance is filled in when null.
BOOL AfxRegisterClass(WNDCLASSEXW wc);

// The one message pump of the framework, which the application's loop and modal dialogs turn:
// waits for one message of this thread's queue and runs it through PreTranslateMessage and
// dispatch. Returns PUMP_DISPATCHED, PUMP_QUIT when the message was WM_QUIT (taken from the
// queue; its exit code goes to quitCode), or PUMP_FAILED when GetMessage failed.
enum PumpResult { PUMP_DISPATCHED, PUMP_QUIT, PUMP_FAILED };
PumpResult PumpOneMessage(int& quitCode);
// The same, FALSE when the message was WM_QUIT or GetMessage failed.
BOOL AfxPumpMessage();
// The PreTranslateMessage walk alone: TRUE when a window object consumed the message.
BOOL AfxPreTranslateMessage(MSG* msg);
