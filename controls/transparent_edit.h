// The delay edits: edit boxes whose text is drawn transparently over a solid erase colour, and
// which repaint themselves whole on every change and every key (the dialog manager asks for
// their dialog code on each).
#pragma once

#include <windows.h>

#include <climits>
#include <string>

#include "framework/controls.h"

class CDC;

// Its caret stands clear of the glyphs, beside the digits and no lower: the narrow face of the
// delay boxes draws each digit from the first column of its cell, where the edit would draw the
// caret over the digit's left stroke, and leaves the last column blank; the line is taller than
// the digits, and a caret down to their foot would touch a decimal point beside it.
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
  // The first and last rows of the box where a text drawn in the edit's font from origin has
  // pixels (bottom < top when nothing was drawn).
  struct InkRows {
    int top = INT_MAX;
    int bottom = -1;
  };
  InkRows Rows(const std::wstring& text, POINT origin);

  COLORREF m_eraseColor;
  bool m_ownCaret = false;
  POINT m_caretAt{};  // where this class last put it
  int m_caretTop = 0;  // the digits' top row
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
