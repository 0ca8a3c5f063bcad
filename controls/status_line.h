// The connection status line: a colour control on a simple static, whose text stands in the
// middle of its face from top to bottom.
#pragma once

#include <windows.h>

#include <string>

#include "controls/color_controls.h"

// A simple static draws its line from the face's top, and the line's cell keeps rows for accents
// above and descenders below that the status texts do not use: their glyphs sat high in the
// face. This one draws its text so that the glyphs' ink has as much ground above it as below,
// the ink measured by drawing the text once for each new text.
class CStatusLine : public CColorEdit {
 public:
  CStatusLine();
  ~CStatusLine() override;

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 protected:
  void OnPaint();
  // Without the static's own drawing, which would put the text at the top of the face at once:
  // the face is painted whole afterwards.
  LRESULT StoreText(WPARAM wParam, LPARAM lParam) override;

 private:
  // The rows of a line's cell that hold ink, the last one excluded; none when bottom <= top.
  struct InkRows {
    int top = 0;
    int bottom = 0;
  };
  InkRows Ink(HFONT font, const std::wstring& text);

  HFONT m_inkFont = nullptr;  // what m_ink was measured for
  std::wstring m_inkText;
  InkRows m_ink;
};
