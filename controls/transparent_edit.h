// The delay edits: edit boxes whose text is drawn transparently over a solid erase colour, and
// which repaint themselves whole on every change and every key (the dialog manager asks for
// their dialog code on each).
#pragma once

#include <windows.h>

#include "framework/controls.h"

class CDC;

class CTransparentEdit : public CEdit {
 public:
  explicit CTransparentEdit(COLORREF eraseColor) : m_eraseColor(eraseColor) {}
  ~CTransparentEdit() override;
  COLORREF GetEraseColor() const { return m_eraseColor; }

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 protected:
  HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  void OnChange();
  BOOL OnEraseBkgnd(CDC* dc);
  UINT OnGetDlgCode();

 private:
  COLORREF m_eraseColor;
};

// The delay edits of the six channels.
class fEdit : public CTransparentEdit {
 public:
  static constexpr COLORREF ERASE_COLOR = 0xCCCCCC;
  fEdit() : CTransparentEdit(ERASE_COLOR) {}
};

// The edit of the fifth channel's delay, on a slightly darker ground.
class TEdit : public CTransparentEdit {
 public:
  static constexpr COLORREF ERASE_COLOR = 0xBEBEBE;
  TEdit() : CTransparentEdit(ERASE_COLOR) {}
};
