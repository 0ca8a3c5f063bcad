// The delay edits: edit boxes whose text is drawn transparently over a solid erase colour, and
// which repaint themselves whole on every change and every key (the dialog manager asks for
// their dialog code on each).
#pragma once

#include <windows.h>

#include "framework/controls.h"
#include "framework/gdi_objects.h"

class CDC;

// Its caret is a bar under the cell of the character it stands before, a blank row below the
// digits' foot: the narrow face of the delay boxes leaves one blank column between two digits,
// and an upright caret standing there would join them into another figure.
class CTransparentEdit : public CEdit {
 public:
  explicit CTransparentEdit(COLORREF eraseColor) : m_eraseColor(eraseColor) {}
  ~CTransparentEdit() override;
  COLORREF GetEraseColor() const { return m_eraseColor; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 protected:
  HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  void OnChange();
  BOOL OnEraseBkgnd(CDC* dc);
  UINT OnGetDlgCode();

 private:
  // Replaces the caret the edit has just made by the bar, where the edit put its own.
  void MakeCaret();

  COLORREF m_eraseColor;
  CBitmap m_caretShape;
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
