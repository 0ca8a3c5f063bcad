// Standard controls with the colour schemes of CColorControl: an edit (or static) that shows
// its hover colours while the mouse is over it, a static, and a combo box.
#pragma once

#include <windows.h>

#include "controls/color_control.h"
#include "framework/controls.h"
#include "framework/geometry.h"

class CDC;

// A new text or new colours paint its whole face again, in the background colour: a simple
// static draws only behind its text, and would keep the end of a longer text before it, in the
// colours before.
class CColorEdit : public CEdit, public CColorControl {
 public:
  CColorEdit();
  ~CColorEdit() override;
  // The reflected WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC: disabled, hover or normal colours.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 protected:
  void OnMouseMove(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  BOOL OnEraseBkgnd(CDC* dc);
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  void OnColorsChanged() override;
  // Keeps a new text as the control keeps it (drawing it at once where the control does so).
  virtual LRESULT StoreText(WPARAM wParam, LPARAM lParam);
  // The colours of the control's state set in the DC; their background's brush.
  HBRUSH CurrentColors(HDC dc);
};

class CColorStatic : public CStatic, public CColorControl {
 public:
  CColorStatic();
  ~CColorStatic() override;

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 protected:
  HBRUSH CtlColor(CDC* dc, UINT ctlColor);
};

class CColorComboBox : public CComboBox, public CColorControl {
 public:
  CColorComboBox();
  ~CColorComboBox() override;
  // The reflected WM_CTLCOLOREDIT: hover or normal colours.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 protected:
  void OnMouseMove(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  // WM_CTLCOLOR* of the combo's own edit and list.
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
};
