/*
 * Wraps GDI device contexts, passing drawing, selection and mapping calls straight to Win32 on the
 * held handle. An ownership flag beside that handle decides whether destruction deletes it. Window
 * DCs are acquired in the constructors of the derived classes and given back in their destructors,
 * which run before the base destructor. A selection scope records the displaced object when it is
 * built and reselects it at the end, so the DC must outlive the scope.
 */
#include "framework/dc.h"

#include "framework/gdi_objects.h"
#include "framework/wnd.h"

CDC::~CDC() {
  if (m_owned) DeleteDC();
}

// An owned DC is deleted first so that it does not leak; a merely viewed one is just replaced. On
// failure the object ends up empty and not owning.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
  if (m_owned) DeleteDC();
  m_hDC = ::CreateCompatibleDC(dc != nullptr ? dc->m_hDC : nullptr);
  m_owned = m_hDC != nullptr;
  return m_owned;
}

// Refuses a DC that is only viewed and leaves it in place. The fields are cleared even if GDI
// reports failure, so the destructor does not delete a second time.
BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr || !m_owned) return FALSE;
  const BOOL ok = ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  m_owned = false;
  return ok;
}

// Clearing the flag keeps the destructor away from the handle; whoever receives a DC that was
// owned must now delete it.
HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  m_owned = false;
  return dc;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }

// A null object makes the selection fail and return null, which SelectionScope reads as nothing to
// put back.
HGDIOBJ CDC::SelectObject(const CGdiObject* object) {
  return ::SelectObject(m_hDC, object != nullptr ? object->m_hObject : nullptr);
}

HGDIOBJ CDC::SelectStockObject(int index) { return ::SelectObject(m_hDC, ::GetStockObject(index)); }

// A null source suits raster operations that read no source, such as PATCOPY.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, width, height, src != nullptr ? src->m_hDC : nullptr, srcX, srcY, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                     int srcHeight, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, width, height, src != nullptr ? src->m_hDC : nullptr, srcX, srcY, srcWidth,
                      srcHeight, rop);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color) {
  // ExtTextOut with an opaque rectangle fills it in the background colour without a brush.
  const COLORREF old = ::SetBkColor(m_hDC, color);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  // Turns a size into edges: x 10 with cx 5 gives left 10 and right 15, and pixels 10 to 14 are
  // filled because the right edge is excluded.
  FillSolidRect(CRect(x, y, x + cx, y + cy), color);
}

void CDC::FillRect(const RECT* rect, HBRUSH brush) { ::FillRect(m_hDC, rect, brush); }

// Drawn by XOR, so a second call with the same rectangle erases it.
void CDC::DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }

BOOL CDC::Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }

BOOL CDC::Rectangle(const RECT* rect) { return ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom); }

BOOL CDC::TextOut(int x, int y, const std::wstring& text) {
  // The length is passed explicitly, so an embedded null does not cut the text short.
  return ::TextOutW(m_hDC, x, y, text.c_str(), static_cast<int>(text.size()));
}

int CDC::DrawText(const std::wstring& text, RECT* rect, UINT format) {
  return ::DrawTextW(m_hDC, text.c_str(), static_cast<int>(text.size()), rect, format);
}

int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

int CDC::SelectClipRgn(const CRgn* region) {
  // A null region removes the clipping. GDI works on a copy, so the caller keeps its region.
  return ::SelectClipRgn(m_hDC, region != nullptr ? region->GetHandle() : nullptr);
}

int CDC::GetClipBox(RECT* rect) const { return ::GetClipBox(m_hDC, rect); }

int CDC::GetMapMode() const { return ::GetMapMode(m_hDC); }
int CDC::SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }

CPoint CDC::SetWindowOrg(int x, int y) {
  // Starts at zero, so a failed call returns (0, 0) as the previous origin.
  POINT old{};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return CPoint(old);
}

CPoint CDC::SetBrushOrg(int x, int y) {
  POINT old{};
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return CPoint(old);
}

CSize CDC::GetWindowExt() const {
  SIZE size{};
  ::GetWindowExtEx(m_hDC, &size);
  return CSize(size);
}

// Extents take effect only in the MM_ISOTROPIC and MM_ANISOTROPIC mapping modes.
CSize CDC::SetWindowExt(const SIZE& size) {
  SIZE old{};
  ::SetWindowExtEx(m_hDC, size.cx, size.cy, &old);
  return CSize(old);
}

CSize CDC::GetViewportExt() const {
  SIZE size{};
  ::GetViewportExtEx(m_hDC, &size);
  return CSize(size);
}

CSize CDC::SetViewportExt(const SIZE& size) {
  SIZE old{};
  ::SetViewportExtEx(m_hDC, size.cx, size.cy, &old);
  return CSize(old);
}

// A RECT is laid out as two POINTs, left/top then right/bottom, hence the count of 2.
void CDC::LPtoDP(RECT* rect) const { ::LPtoDP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }
void CDC::DPtoLP(RECT* rect) const { ::DPtoLP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }

CPaintDC::CPaintDC(CWnd* wnd) : m_hwnd(wnd->m_hWnd) { m_hDC = ::BeginPaint(m_hwnd, &m_ps); }

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hwnd, &m_ps);
  // EndPaint has already released the DC, so no stale handle is left for the base destructor.
  m_hDC = nullptr;
}

// A null window gives the DC of the whole screen, and the null m_hwnd later releases it correctly.
CClientDC::CClientDC(CWnd* wnd) : m_hwnd(wnd != nullptr ? wnd->m_hWnd : nullptr) { m_hDC = ::GetDC(m_hwnd); }

CClientDC::~CClientDC() {
  if (m_hDC != nullptr) ::ReleaseDC(m_hwnd, m_hDC);
  m_hDC = nullptr;
}

SelectionScope::SelectionScope(CDC& dc, const CGdiObject& object) : m_dc(dc), m_old(dc.SelectObject(&object)) {}
