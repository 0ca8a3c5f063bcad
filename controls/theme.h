// CUxTheme: the visual-styles library bound at run time, so that the program also runs where
// it is missing or switched off. Without it (or without an open theme) the drawing calls do
// nothing and IsThemed is FALSE.
#pragma once

#include <windows.h>

#include "base/unique_handle.h"

class CUxTheme {
 public:
  CUxTheme();
  ~CUxTheme();
  CUxTheme(const CUxTheme&) = delete;
  CUxTheme& operator=(const CUxTheme&) = delete;

  // Visual styles are in use: Windows 5 or later and an appearance scheme other than
  // "Windows Standard" (read from the user's "Control Panel\Appearance" key).
  static BOOL CanUseThemes();

  // Loads the library when themes can be used and every entry point is there.
  void Load();
  // Opens the button theme of the window.
  void OpenTheme(HWND window);
  void Attach(HWND window) {
    Load();
    OpenTheme(window);
  }
  // Closes an open theme and frees the library.
  void Unload();

  BOOL IsThemed() const { return m_usable && m_module.Valid(); }
  BOOL IsAvailable() const { return m_available; }
  BOOL IsOpen() const { return m_open; }

  // The theme's background of a part in a state over the rectangle grown by one pixel.
  void DrawBackground(HDC dc, const RECT* rect, int part, int state, const RECT* clip);
  void GetContentRect(HDC dc, int part, int state, const RECT* bounds, RECT* content);

 private:
  using ThemeHandle = HANDLE;
  using OpenThemeDataFn = ThemeHandle(WINAPI*)(HWND, LPCWSTR);
  using DrawThemeBackgroundFn = HRESULT(WINAPI*)(ThemeHandle, HDC, int, int, const RECT*, const RECT*);
  using CloseThemeDataFn = HRESULT(WINAPI*)(ThemeHandle);
  using DrawThemeEdgeFn = HRESULT(WINAPI*)(ThemeHandle, HDC, int, int, const RECT*, UINT, UINT, RECT*);
  using DrawThemeIconFn = HRESULT(WINAPI*)(ThemeHandle, HDC, int, int, const RECT*, HANDLE, int);
  using DrawThemeTextFn = HRESULT(WINAPI*)(ThemeHandle, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*);
  using GetThemeBackgroundContentRectFn = HRESULT(WINAPI*)(ThemeHandle, HDC, int, int, const RECT*, RECT*);
  using GetThemeBackgroundRegionFn = HRESULT(WINAPI*)(ThemeHandle, HDC, int, int, const RECT*, HRGN*);
  using GetThemeBackgroundExtentFn = HRESULT(WINAPI*)(ThemeHandle, HDC, int, int, const RECT*, RECT*);

  BOOL m_usable = FALSE;
  BOOL m_open = FALSE;
  BOOL m_available = FALSE;
  UniqueModule m_module;
  ThemeHandle m_theme = nullptr;
  HWND m_window = nullptr;
  OpenThemeDataFn m_openThemeData = nullptr;
  DrawThemeBackgroundFn m_drawThemeBackground = nullptr;
  CloseThemeDataFn m_closeThemeData = nullptr;
  DrawThemeEdgeFn m_drawThemeEdge = nullptr;
  DrawThemeIconFn m_drawThemeIcon = nullptr;
  DrawThemeTextFn m_drawThemeText = nullptr;
  GetThemeBackgroundContentRectFn m_getThemeBackgroundContentRect = nullptr;
  GetThemeBackgroundRegionFn m_getThemeBackgroundRegion = nullptr;
  GetThemeBackgroundExtentFn m_getThemeBackgroundExtent = nullptr;
};
