/*
 * Creates GDI objects through the Win32 calls and keeps each handle in the wrapper that owns it.
 * The create and load methods pass the API's result to Attach, which deletes the handle held
 * before, so one wrapper can be filled again. When the API returns null, the wrapper ends up empty
 * and the method returns FALSE. Bitmap loading asks a process-wide hook first, and methods given a
 * null CDC borrow the screen's DC for the call.
 */
#include "framework/gdi_objects.h"

#include <utility>

#include "base/unique_gdi.h"
#include "framework/dc.h"
#include "framework/win_app.h"

// The handle must not be the one already held, since that one is deleted before the new one is
// stored.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  DeleteObject();
  m_hObject = object;
  return object != nullptr;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

// Forgets the handle even when GDI refuses to delete it, as it does for a pen or brush still
// selected into a DC.
BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  const BOOL ok = ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return ok;
}

int CGdiObject::GetObject(int size, void* out) const { return ::GetObjectW(m_hObject, size, out); }

namespace {

// The DC an object is made for: the caller's, or else the screen's, lent to screen.
HDC TargetDc(const CDC* dc, UniqueWindowDc& screen) {
  // The result is only borrowed: the caller keeps screen alive until it has finished with the DC.
  if (dc != nullptr) return dc->m_hDC;
  screen = AcquireWindowDc(nullptr);
  return screen.Get().dc;
}

BitmapResourceHook& BitmapResourceHookSlot() {
  static BitmapResourceHook hook;
  return hook;
}

}  // namespace

void SetBitmapResourceHook(BitmapResourceHook hook) { BitmapResourceHookSlot() = std::move(hook); }

BOOL CBitmap::LoadBitmap(UINT resourceId) {
  // An installed hook has the last word: its null makes the load fail instead of falling back to
  // the resources.
  if (const BitmapResourceHook& hook = BitmapResourceHookSlot()) return Attach(hook(resourceId));
  return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  UniqueWindowDc screen;
  return Attach(::CreateCompatibleBitmap(TargetDc(dc, screen), width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreatePixelSection(HDC dc, int width, int height, std::uint32_t** pixels) {
  *pixels = nullptr;
  // Refused before Attach, so the bitmap held before survives a bad size.
  if (width <= 0 || height <= 0) return FALSE;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  // At four bytes a pixel the rows need no padding, so pixel (x, y) is at y * width + x: with
  // width 3, (1, 2) is index 7.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  if (!Attach(::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0))) return FALSE;
  if (bits == nullptr) {
    DeleteObject();
    return FALSE;
  }
  *pixels = static_cast<std::uint32_t*>(bits);
  return TRUE;
}

int CBitmap::GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }

CSize CBitmap::GetSize() const {
  BITMAP info{};
  if (GetBitmap(&info) == 0) return CSize();
  return CSize(info.bmWidth, info.bmHeight);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }

BOOL CBrush::CreatePatternBrush(const CBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->GetHandle() == nullptr) return FALSE;
  return Attach(::CreatePatternBrush(bitmap->GetHandle()));
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const wchar_t* faceName) {
  return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                              charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }

// The divisor 720 is 72 points per inch times ten: 90 tenths at 96 pixels per inch give 90 * 96 /
// 720 = 12, so lfHeight is -12.
BOOL CFont::CreatePointFont(int pointSizeTenths, const wchar_t* faceName, CDC* dc) {
  UniqueWindowDc screen;
  const HDC target = TargetDc(dc, screen);
  LOGFONTW font{};
  font.lfCharSet = DEFAULT_CHARSET;
  // A character height (negative) of the size in points at the DC's pixels per inch.
  font.lfHeight = -::MulDiv(pointSizeTenths, ::GetDeviceCaps(target, LOGPIXELSY), 720);
  if (faceName != nullptr) ::lstrcpynW(font.lfFaceName, faceName, LF_FACESIZE);
  screen.Reset();
  return CreateFontIndirect(&font);
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  return Attach(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }

BOOL CRgn::CreateFromData(const XFORM* transform, int count, const RGNDATA* data) {
  return Attach(::ExtCreateRegion(transform, static_cast<DWORD>(count), data));
}

// Changes the region already held instead of attaching a new one; b may be null for RGN_COPY,
// which reads only a.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  return ::CombineRgn(GetHandle(), a != nullptr ? a->GetHandle() : nullptr, b != nullptr ? b->GetHandle() : nullptr,
                      mode);
}

BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(GetHandle(), x, y); }

int CRgn::GetRgnBox(RECT* rect) const { return ::GetRgnBox(GetHandle(), rect); }
