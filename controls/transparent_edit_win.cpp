#include "controls/transparent_edit.h"

#include "framework/dc.h"
#include "framework/gdi_objects.h"
#include "framework/message_entries.h"

CTransparentEdit::~CTransparentEdit() = default;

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
