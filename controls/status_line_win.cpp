/*
 * Paints the status text with its visible ink centred vertically in the face. Each paint fills the
 * face, fetches font and text from the window and asks Ink for the rows the glyphs really occupy;
 * Ink draws the text off screen to find them and remembers the last answer.
 */
#include "controls/status_line.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/dc.h"
#include "framework/gdi_objects.h"
#include "framework/message_entries.h"

CStatusLine::CStatusLine() = default;

CStatusLine::~CStatusLine() = default;

const MessageMap& CStatusLine::GetThisMessageMap() {
  static const MessageMap map(&CColorEdit::GetThisMessageMap(), {
                                                                    On::Paint(&CStatusLine::OnPaint),
                                                                });
  return map;
}

const MessageMap& CStatusLine::GetMessageMap() const { return GetThisMessageMap(); }

CStatusLine::InkRows CStatusLine::Ink(HFONT font, const std::wstring& text) {
  // Paints with the same font handle and text reuse the measurement. The key is stored before
  // measuring, so a failed attempt is remembered as no ink and isn't repeated.
  if (font == m_inkFont && text == m_inkText) return m_ink;
  m_inkFont = font;
  m_inkText = text;
  m_ink = InkRows{};
  // Drawn as the face draws it, white on black: the rows holding a lit pixel are the ink's.
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) return m_ink;
  SelectionScope selected(memory, font);
  SIZE extent{};
  ::GetTextExtentPoint32W(memory, text.c_str(), static_cast<int>(text.size()), &extent);
  std::uint32_t* pixels = nullptr;
  CBitmap line;
  // Empty text has no width, so it ends up without ink whether or not a section is made.
  if (!line.CreatePixelSection(memory, extent.cx, extent.cy, &pixels)) return m_ink;
  {
    SelectionScope drawn(memory, line);
    ::SetBkMode(memory, TRANSPARENT);
    ::SetTextColor(memory, RGB(255, 255, 255));
    ::TextOutW(memory, 0, 0, text.c_str(), static_cast<int>(text.size()));
    ::GdiFlush();
  }
  for (int y = 0; y < extent.cy; ++y) {
    for (int x = 0; x < extent.cx; ++x) {
      if ((pixels[static_cast<std::size_t>(y) * extent.cx + x] & 0xFFFFFFu) == 0) continue;
      // The first lit row sets the top; later ones only move the bottom, so gaps inside a glyph
      // count as ink. Lit rows 3 and 5 to 12 give top 3, bottom 13.
      if (m_ink.bottom <= m_ink.top) m_ink.top = y;
      m_ink.bottom = y + 1;
      break;
    }
  }
  return m_ink;
}

void CStatusLine::OnPaint() {
  CPaintDC dc(this);
  const HDC hdc = dc.GetSafeHdc();
  CRect face;
  GetClientRect(&face);
  ::FillRect(hdc, &face, CurrentColors(hdc));
  const auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  SelectionScope selected(dc, font);
  const std::wstring text = GetWindowText();
  // As many rows of the face above the glyphs' ink as below (one more below when they cannot be
  // shared evenly); a line without ink keeps to the top.
  const InkRows ink = Ink(font, text);
  // With a face of 20 rows and ink from 3 to 13, top is (20 - 10) / 2 - 3 = 2: the ink fills rows
  // 5 to 14, with five rows free on either side.
  const int top = ink.bottom > ink.top ? (face.Height() - (ink.bottom - ink.top)) / 2 - ink.top : 0;
  ::SetBkMode(hdc, TRANSPARENT);
  ::ExtTextOutW(hdc, 0, top, ETO_CLIPPED, &face, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

LRESULT CStatusLine::StoreText(WPARAM wParam, LPARAM lParam) { return ::DefWindowProcW(m_hWnd, WM_SETTEXT, wParam, lParam); }
