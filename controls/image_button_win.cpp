#include "controls/image_button.h"

#include "controls/memdc.h"
#include "framework/dc.h"
#include "framework/message_entries.h"

CImageButton::CImageButton() = default;

CImageButton::~CImageButton() = default;

BOOL CImageButton::SetBackgroundBitmap(UINT bitmapId, int left, int top, int right, int bottom) {
  m_hasBackground = 1;
  m_bgRect = CRect(left, top, right, bottom);
  return m_background.LoadBitmap(bitmapId);
}

void CImageButton::SetRegionBitmap(UINT bitmapId, BOOL apply) {
  CBitmap picture;
  picture.LoadBitmap(bitmapId);
  // Pure white is outside the shape. A picture that did not load gives no region, which
  // takes any shape away.
  CRgn region = CreateRegionFromBitmap(picture.GetHandle(), RGB(255, 255, 255), RGB(0, 0, 0));
  m_useRegion = apply ? 1 : 0;
  if (apply && m_hWnd != nullptr) {
    // The window owns the region once it is set; otherwise it goes with `region`.
    if (::SetWindowRgn(m_hWnd, region.GetHandle(), TRUE)) region.Detach();
  }
}

BOOL CImageButton::SetMaskBitmap(UINT bitmapId, BOOL use) {
  m_useMask = use ? 1 : 0;
  return m_mask.LoadBitmap(bitmapId);
}

BOOL CImageButton::SetStateBitmaps(UINT checkedUpId, UINT uncheckedUpId, UINT checkedDownId, UINT uncheckedDownId) {
  const bool checkedUp = m_checkedUp.LoadBitmap(checkedUpId);
  const bool uncheckedUp = m_uncheckedUp.LoadBitmap(uncheckedUpId);
  const bool checkedDown = m_checkedDown.LoadBitmap(checkedDownId);
  const bool uncheckedDown = m_uncheckedDown.LoadBitmap(uncheckedDownId);
  return checkedUp && uncheckedUp && checkedDown && uncheckedDown;
}

void CImageButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CImageButton::DrawItem(DRAWITEMSTRUCT* item) {
  if (item == nullptr) return;
  const CBitmap* all[] = {&m_mask, &m_background, &m_checkedUp, &m_checkedDown, &m_uncheckedUp, &m_uncheckedDown};
  for (const CBitmap* bitmap : all) {
    if (bitmap->GetSafeHandle() == nullptr) return;
  }
  CDC dc(item->hDC);
  const int saved = dc.SaveDC();
  const int width = item->rcItem.right - item->rcItem.left;
  const int height = item->rcItem.bottom - item->rcItem.top;
  // A focused button is drawn pressed, as a default one is.
  m_down = (item->itemState & (ODS_FOCUS | ODS_SELECTED | ODS_DEFAULT)) != 0 ? 1 : 0;
  const CBitmap& picture = m_checked ? (m_down ? m_checkedDown : m_checkedUp) : (m_down ? m_uncheckedDown : m_uncheckedUp);
  {
    // Built off screen and shown in one copy, so the button never flashes its mask.
    CbMemDC memory(&dc, &item->rcItem, FALSE);
    CDC source;
    if (source.CreateCompatibleDC(&memory)) {
      if (m_useMask == 1) {
        if (m_hasBackground == 1) {
          SelectionScope selected(source, m_background);
          memory.BitBlt(0, 0, width, height, &source, m_bgRect.left, m_bgRect.top, SRCCOPY);
        }
        CRgn clip;
        if (clip.CreateRectRgn(0, 0, 0, 0) && ::GetWindowRgn(m_hWnd, clip.GetHandle()) != ERROR) {
          memory.SelectClipRgn(&clip);
        }
        // A monochrome mask takes the DC's colours: black text and white background keep it
        // as drawn.
        memory.SetTextColor(RGB(0, 0, 0));
        memory.SetBkColor(RGB(255, 255, 255));
        {
          SelectionScope selected(source, m_mask);
          memory.BitBlt(0, 0, width, height, &source, 0, 0, MERGEPAINT);
        }
        SelectionScope selected(source, picture);
        memory.BitBlt(0, 0, width, height, &source, 0, 0, SRCAND);
      } else {
        SelectionScope selected(source, picture);
        memory.BitBlt(0, 0, width, height, &source, 0, 0, SRCCOPY);
      }
    }
  }
  dc.RestoreDC(saved);
}

const MessageMap& CImageButton::GetThisMessageMap() {
  // Erasing is the button's default; the pictures cover the whole shape.
  static const MessageMap map(&CWnd::GetThisMessageMap(), {});
  return map;
}

const MessageMap& CImageButton::GetMessageMap() const { return GetThisMessageMap(); }
