#include "controls/transparent_edit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/dc.h"
#include "framework/gdi_objects.h"
#include "framework/message_entries.h"

namespace {

// The caret before the first glyph stands this far left of it: a column of ground between.
constexpr int kBeforeTextGap = 2;
// The rows at the digits' foot that the caret leaves free: a decimal point standing there, with
// the caret in the one blank column between it and the next digit, stays apart from it.
constexpr int kPointRows = 2;

// The messages after which the edit may have made or moved its caret.
bool MayMoveCaret(UINT message) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_SIZE:
    case WM_PAINT:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_SETSEL:
    case EM_REPLACESEL:
    case EM_UNDO:
    case EM_SCROLLCARET:
    case EM_SETMARGINS:
      return true;
    default:
      return false;
  }
}

}  // namespace

CTransparentEdit::~CTransparentEdit() = default;

LRESULT CTransparentEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
  if (message == WM_SETFOCUS) {
    MakeCaret();
  } else if (message == WM_KILLFOCUS) {
    m_ownCaret = false;  // the edit destroyed it
  } else if (m_ownCaret && MayMoveCaret(message)) {
    PlaceCaret();
  }
  return result;
}

void CTransparentEdit::MakeCaret() {
  if (!IsWindow() || ::GetFocus() != m_hWnd) return;
  // Beside the digits, from their top to just above their foot: a caret that rose above them
  // would turn the digit it stands against into another letter ("0|" reads "d"), and one that
  // reached their foot would swallow a decimal point beside it.
  RECT format{};
  SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const InkRows digits = Rows(L"0123456789", POINT{format.left, format.top});
  int height = std::max(digits.bottom - digits.top + 1 - kPointRows, 1);
  m_caretTop = digits.top;
  if (digits.bottom < digits.top) {  // nothing drawn: the font's ascent from the line's top
    TEXTMETRICW metrics{};
    CClientDC dc(this);
    SelectionScope font(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT, 0, 0)));
    ::GetTextMetricsW(dc.GetSafeHdc(), &metrics);
    height = metrics.tmAscent;
    m_caretTop = format.top;
  }
  DWORD width = 1;
  ::SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &width, 0);
  if (!::CreateCaret(m_hWnd, nullptr, static_cast<int>(width), height)) return;
  m_ownCaret = true;
  m_caretAt = POINT{-1, -1};  // not placed yet
  PlaceCaret();
  ::ShowCaret(m_hWnd);
}

void CTransparentEdit::PlaceCaret() {
  POINT at{};
  if (!::GetCaretPos(&at) || (at.x == m_caretAt.x && at.y == m_caretAt.y)) return;
  m_caretAt = POINT{CaretColumn(at.x), m_caretTop};
  ::SetCaretPos(m_caretAt.x, m_caretAt.y);
}

CTransparentEdit::InkRows CTransparentEdit::Rows(const std::wstring& text, POINT origin) {
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  InkRows ink;
  if (width <= 0 || height <= 0 || text.empty()) return ink;
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) return ink;
  std::uint32_t* pixels = nullptr;
  CBitmap dib;
  if (!dib.CreatePixelSection(memory, width, height, &pixels)) return ink;
  {
    SelectionScope dibSelected(memory, dib);
    SelectionScope font(memory, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT, 0, 0)));
    if (!dibSelected.Selected()) return ink;
    // White on the section's black, where the edit draws it: every lit pixel is the text's.
    ::SetBkMode(memory, TRANSPARENT);
    ::SetTextColor(memory, RGB(255, 255, 255));
    ::TextOutW(memory, origin.x, origin.y, text.c_str(), static_cast<int>(text.size()));
    ::GdiFlush();
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu) == 0) continue;
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

int CTransparentEdit::CaretColumn(int edge) {
  const std::wstring text = GetWindowText();
  if (text.empty()) return edge;
  const int left = static_cast<short>(LOWORD(SendMessage(EM_POSFROMCHAR, 0, 0)));
  SIZE extent{};
  {
    CClientDC dc(this);
    SelectionScope font(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT, 0, 0)));
    ::GetTextExtentPoint32W(dc.GetSafeHdc(), text.c_str(), static_cast<int>(text.size()), &extent);
  }
  // Behind the text the last glyph's blank column already lies between them.
  if (edge >= left + extent.cx) return edge;
  // Before the text: one column of ground between caret and digit, where the box has it.
  if (edge <= left) return std::max(edge - kBeforeTextGap, 0);
  // Between two glyphs: in the blank column the one before leaves.
  return edge - 1;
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
