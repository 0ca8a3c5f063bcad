// Owning wrappers of GDI objects: each object deletes the handle it holds. Stock objects are
// not wrapped; pass their handles straight to CDC::SelectObject.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "framework/geometry.h"

class CDC;

class CGdiObject {
 public:
  CGdiObject() = default;
  ~CGdiObject() { DeleteObject(); }
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  CGdiObject(CGdiObject&& other) noexcept : m_hObject(other.Detach()) {}
  CGdiObject& operator=(CGdiObject&& other) noexcept {
    if (this != &other) {
      DeleteObject();
      m_hObject = other.Detach();
    }
    return *this;
  }

  HGDIOBJ m_hObject = nullptr;

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // Takes ownership of a handle (deleting the one held before).
  BOOL Attach(HGDIOBJ object);
  // Gives up ownership.
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int size, void* out) const;
};

// Where CBitmap::LoadBitmap takes its pictures from while installed: the hook answers every
// resource id (null for none). Tests draw their own pictures this way; an empty function
// brings the program's resources back.
using BitmapResourceHook = std::function<HBITMAP(UINT resourceId)>;
void SetBitmapResourceHook(BitmapResourceHook hook);

class CBitmap : public CGdiObject {
 public:
  BOOL LoadBitmap(UINT resourceId);
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  // A 32-bit section, row 0 first, whose pixels (0x00RRGGBB, black at first) the caller reads
  // and writes at *pixels: width * height of them. Fails, leaving *pixels null, when it cannot be
  // made.
  BOOL CreatePixelSection(HDC dc, int width, int height, std::uint32_t** pixels);
  int GetBitmap(BITMAP* out) const;
  CSize GetSize() const;
  HBITMAP GetHandle() const { return static_cast<HBITMAP>(m_hObject); }
  operator HBITMAP() const { return GetHandle(); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color);
  // A brush that repeats the bitmap's picture from the brush origin of the DC it fills in.
  BOOL CreatePatternBrush(const CBitmap* bitmap);
  HBRUSH GetHandle() const { return static_cast<HBRUSH>(m_hObject); }
  operator HBRUSH() const { return GetHandle(); }
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color);
  HPEN GetHandle() const { return static_cast<HPEN>(m_hObject); }
  operator HPEN() const { return GetHandle(); }
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                  BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                  BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const wchar_t* faceName);
  BOOL CreateFontIndirect(const LOGFONTW* font);
  // Size in tenths of a point, turned into a height for the given DC (the screen when null).
  BOOL CreatePointFont(int pointSizeTenths, const wchar_t* faceName, CDC* dc = nullptr);
  HFONT GetHandle() const { return static_cast<HFONT>(m_hObject); }
  operator HFONT() const { return GetHandle(); }
};

class CRgn : public CGdiObject {
 public:
  BOOL CreateRectRgn(int left, int top, int right, int bottom);
  BOOL CreateRectRgnIndirect(const RECT* rect);
  BOOL CreateFromData(const XFORM* transform, int count, const RGNDATA* data);
  // Combines a and b into this region, which must exist already; returns the region's kind.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  BOOL PtInRegion(int x, int y) const;
  int GetRgnBox(RECT* rect) const;
  HRGN GetHandle() const { return static_cast<HRGN>(m_hObject); }
  operator HRGN() const { return GetHandle(); }
};
