// The delay edits: edit boxes whose text is drawn transparently over a solid erase colour, and
// which repaint themselves whole on every change and every key (the dialog manager asks for
// their dialog code on each).
#pragma once

#include <windows.h>

#include "framework/controls.h"

class CDC;

// Its caret stands clear of the glyphs and ends at the text's baseline: the narrow face of the
// delay boxes draws each digit from the first column of its cell, where the edit would draw the
// caret over the digit's left stroke, and leaves the last column blank; the line is taller than
// the digits.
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
  // The edit's own caret replaced by one of the text's ascent, then placed.
  void MakeCaret();
  // Moves the caret off the glyphs from where the edit last put it.
  void PlaceCaret();
  // The caret's column for the left edge of the character it stands before.
  int CaretColumn(int edge);

  COLORREF m_eraseColor;
  bool m_ownCaret = false;
  POINT m_caretAt{};  // where this class last put it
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
