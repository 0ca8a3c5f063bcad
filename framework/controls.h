// Wrappers of the standard and common controls. Each works on a control it subclassed (dialog
// data exchange), created (Create) or merely wraps (GetDlgItemAs<T>).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "framework/wnd.h"

class CButton : public CWnd {
 public:
  BOOL Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL highlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);

  // Painting of an owner-drawn button, reached through its parent's WM_DRAWITEM.
  virtual void DrawItem(DRAWITEMSTRUCT* item);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // end -1 selects to the end; start -1 removes the selection.
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  void ReplaceSel(const std::wstring& text, BOOL canUndo = FALSE);
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  void LimitText(int maxChars = 0);
};

class CStatic : public CWnd {
 public:
  BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  HBITMAP SetBitmap(HBITMAP bitmap);
};

class CComboBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Index of the new item, or CB_ERR / CB_ERRSPACE.
  int AddString(const std::wstring& text);
  int InsertString(int index, const std::wstring& text);
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  // The index, or CB_ERR for -1 (which clears the selection) and for an index out of range.
  int SetCurSel(int index);
  // The item's text; empty for an index out of range.
  std::wstring GetLBText(int index) const;
  int GetLBTextLen(int index) const;
  int FindStringExact(int startAfter, const std::wstring& text) const;
  int SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
};

class CSliderCtrl : public CWnd {
 public:
  void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetPos(int position);
  int GetPos() const;
  int SetPageSize(int size);
  void GetThumbRect(RECT* rect) const;
  void GetChannelRect(RECT* rect) const;
};

class CProgressCtrl : public CWnd {
 public:
  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  // Returns the previous position.
  int SetPos(int position);
  int GetPos() const;
  int OffsetPos(int delta);
  int SetStep(int step);
  int StepIt();
};

// Tool tips of controls: each tool is a control window that the tip control watches itself.
class CToolTipCtrl : public CWnd {
 public:
  BOOL Create(CWnd* parent, DWORD style = 0);
  // The tip text for a control; the tip control keeps its own copy.
  BOOL AddTool(CWnd* tool, const std::wstring& text);
  void UpdateTipText(const std::wstring& text, CWnd* tool);
  // The initial, pop-up and reshow delays all follow from this one (TTDT_AUTOMATIC).
  void SetDelayTime(UINT delayMs);
  void SetDelayTime(DWORD which, int delayMs);
  void SetTipTextColor(COLORREF color);
  void SetTipBkColor(COLORREF color);
  void Activate(BOOL activate);
  // Hands a mouse message to the tip control (for tools it does not watch itself).
  void RelayEvent(MSG* msg);
  int GetToolCount() const;
};
