// Device contexts. CDC is a view of an HDC; it owns the DC only when it made it itself
// (CreateCompatibleDC), and then deletes it. CPaintDC and CClientDC borrow the DC of a window
// for their lifetime. SelectionScope puts back what a selection displaced.
#pragma once

#include <windows.h>

#include <string>

#include "framework/geometry.h"

class CWnd;
class CGdiObject;
class CBrush;
class CRgn;

class CDC {
 public:
  CDC() = default;
  explicit CDC(HDC dc) : m_hDC(dc) {}
  ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }

  // A memory DC compatible with dc (the screen when null), owned by this object.
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  // Stops viewing or owning the DC without deleting it.
  HDC Detach();

  // Returns the object displaced; restore it (or use SelectionScope) before the selected
  // object goes away.
  HGDIOBJ SelectObject(HGDIOBJ object);
  HGDIOBJ SelectObject(const CGdiObject* object);
  HGDIOBJ SelectStockObject(int index);

  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                  int srcHeight, DWORD rop);
  void FillSolidRect(const RECT& rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void FillRect(const RECT* rect, HBRUSH brush);
  void DrawFocusRect(const RECT* rect);
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(const RECT* rect);
  BOOL TextOut(int x, int y, const std::wstring& text);
  int DrawText(const std::wstring& text, RECT* rect, UINT format);

  int SetBkMode(int mode);
  int GetBkMode() const;
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  int SetStretchBltMode(int mode);
  int GetDeviceCaps(int index) const;

  int SaveDC();
  BOOL RestoreDC(int saved);
  int SelectClipRgn(const CRgn* region);
  int GetClipBox(RECT* rect) const;

  int GetMapMode() const;
  int SetMapMode(int mode);
  CPoint SetWindowOrg(int x, int y);
  // Where the pattern of a pattern brush starts, in device units of this DC.
  CPoint SetBrushOrg(int x, int y);
  CSize GetWindowExt() const;
  CSize SetWindowExt(const SIZE& size);
  CSize GetViewportExt() const;
  CSize SetViewportExt(const SIZE& size);
  void LPtoDP(RECT* rect) const;
  void DPtoLP(RECT* rect) const;

 protected:
  bool m_owned = false;
};

// Between BeginPaint and EndPaint of a window, for the handling of WM_PAINT.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC();
  PAINTSTRUCT m_ps{};

 private:
  HWND m_hwnd;
};

// The client-area DC of a window (GetDC / ReleaseDC).
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC();

 private:
  HWND m_hwnd;
};

// Selects an object for the scope and puts back what it displaced.
class SelectionScope {
 public:
  SelectionScope(CDC& dc, HGDIOBJ object) : m_dc(dc), m_old(dc.SelectObject(object)) {}
  SelectionScope(CDC& dc, const CGdiObject& object);
  ~SelectionScope() {
    if (m_old != nullptr && m_old != HGDI_ERROR) m_dc.SelectObject(m_old);
  }
  SelectionScope(const SelectionScope&) = delete;
  SelectionScope& operator=(const SelectionScope&) = delete;
  // False when the selection failed (nothing to put back then).
  bool Selected() const { return m_old != nullptr && m_old != HGDI_ERROR; }

 private:
  CDC& m_dc;
  HGDIOBJ m_old;
};
