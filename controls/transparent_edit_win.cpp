#include "controls/transparent_edit.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "framework/dc.h"
#include "framework/gdi_objects.h"
#include "framework/message_entries.h"

namespace {

// Between the digits' foot and the caret's bar: a blank row, so that the bar touches no glyph.
constexpr int kRowsBelowFoot = 1;
// The bar's thickness where the box has the rows for it.
constexpr int kBarRows = 2;

}  // namespace

CTransparentEdit::~CTransparentEdit() = default;

LRESULT CTransparentEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
  // The edit makes a caret of its own whenever it takes the focus or a font; it only moves,
  // shows and hides it otherwise.
  if ((message == WM_SETFOCUS || message == WM_SETFONT) && IsWindow() && ::GetFocus() == m_hWnd) MakeCaret();
  return result;
}

void CTransparentEdit::MakeCaret() {
  // The edit puts its caret at the left edge of the character after it, from the line's top.
  POINT at{};
  if (!::GetCaretPos(&at)) return;
  TEXTMETRICW metrics{};
  {
    CClientDC dc(this);
    SelectionScope font(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT, 0, 0)));
    if (!::GetTextMetricsW(dc.GetSafeHdc(), &metrics)) return;
  }
  CRect client;
  GetClientRect(&client);
  // Digits stand on the baseline, the ascent below the line's top, and have no descenders.
  const int barTop = metrics.tmAscent + kRowsBelowFoot;
  const int rows = std::min(kBarRows, static_cast<int>(client.bottom - at.y) - barTop);
  if (rows <= 0) return;  // no room below the digits: the edit's own caret stays
  // As wide as a digit's ink: its cell ends in a blank column.
  const int width = std::max(static_cast<int>(metrics.tmAveCharWidth) - 1, 1);
  const int height = barTop + rows;
  const int stride = (width + 15) / 16 * 2;  // a monochrome bitmap's rows are whole words
  std::vector<BYTE> bits(static_cast<std::size_t>(stride) * height, 0);
  for (int y = barTop; y < height; ++y) {
    for (int x = 0; x < width; ++x) bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  }
  // The set bits invert the ground under them; the clear rows above the bar leave the text be.
  CBitmap shape;
  if (!shape.CreateBitmap(width, height, 1, 1, bits.data())) return;
  if (!::CreateCaret(m_hWnd, shape, 0, 0)) return;
  m_caretShape.Attach(shape.Detach());  // the caret it replaced was the last to use the one before
  ::SetCaretPos(at.x, at.y);
  ::ShowCaret(m_hWnd);
}

const MessageMap& CTransparentEdit::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                              On::ReflectCtlColor(&CTransparentEdit::CtlColor),
                                                              On::ReflectCommand(EN_CHANGE, &CTransparentEdit::OnChange),
                                                              On::EraseBkgnd(&CTransparentEdit::OnEraseBkgnd),
                                                              On::GetDlgCode(&CTransparentEdit::OnGetDlgCode),
                                                          });
  return map;
}

const MessageMap& CTransparentEdit::GetMessageMap() const { return GetThisMessageMap(); }

HBRUSH CTransparentEdit::CtlColor(CDC* dc, UINT) {
  dc->SetTextColor(RGB(0, 0, 0));
  dc->SetBkMode(TRANSPARENT);
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CTransparentEdit::OnChange() {
  // The old text is not painted over by the transparent new one: repaint the whole edit.
  CRect rect;
  GetWindowRect(&rect);
  ScreenToClient(&rect);
  InvalidateRect(&rect, FALSE);
}

BOOL CTransparentEdit::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CBrush brush(m_eraseColor);
  SelectionScope pen(*dc, ::GetStockObject(NULL_PEN));
  SelectionScope fill(*dc, brush);
  dc->Rectangle(&client);
  return TRUE;
}

UINT CTransparentEdit::OnGetDlgCode() {
  // Asked on every key and focus change: the moment to repaint the text over a clean ground.
  RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
  return static_cast<UINT>(Default());
}
