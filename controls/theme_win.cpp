/*
 * Binds the theme library at run time and forwards drawing calls to it. The order is Load,
 * OpenTheme, drawing, Unload: Load sets m_available only when the whole set of entry points was
 * found, OpenTheme needs that flag, and drawing needs the m_open flag that OpenTheme sets. The
 * destructor unloads too.
 */
#include "controls/theme.h"

#include <string>
#include <utility>

namespace {

template <class Fn>
Fn EntryPoint(HMODULE module, const char* name) {
  // Null when the library lacks the name; Load checks for that.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// The user's appearance scheme; empty when it cannot be read.
std::wstring AppearanceScheme(HKEY key) {
  wchar_t text[100] = {};
  DWORD size = sizeof(text);
  DWORD type = 0;
  // A value too long for the buffer also fails here and gives an empty scheme, which CanUseThemes
  // counts as a scheme other than the standard one.
  if (::RegQueryValueExW(key, L"Current", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS) {
    return std::wstring();
  }
  // The stored value need not end in a terminator: take exactly what was read.
  std::wstring scheme(text, size / sizeof(wchar_t));
  // The size read usually includes the terminator: 34 bytes for "Windows Standard" make 17
  // characters. Uncut, the string would never equal the 16-character literal.
  const std::size_t end = scheme.find(L'\0');
  if (end != std::wstring::npos) scheme.resize(end);
  return scheme;
}

}  // namespace

CUxTheme::CUxTheme() = default;

CUxTheme::~CUxTheme() { Unload(); }

BOOL CUxTheme::CanUseThemes() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!::GetVersionExW(&version) || version.dwMajorVersion < 5) return FALSE;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Appearance", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return FALSE;
  }
  const UniqueRegistryKey appearance(key);
  return AppearanceScheme(appearance.Get()) != L"Windows Standard";
}

void CUxTheme::Load() {
  if (m_module.Valid()) return;  // bound already
  m_usable = CanUseThemes();
  if (!m_usable) return;
  // Held locally until all nine entry points are found. On an early or incomplete end it frees the
  // library and m_module stays invalid, so a later Load tries again. Pointers fetched by then
  // remain set, so use them only behind m_available or m_open.
  UniqueModule library(::LoadLibraryW(L"UXTHEME.DLL"));
  if (!library.Valid()) return;
  const HMODULE module = library.Get();
  m_openThemeData = EntryPoint<OpenThemeDataFn>(module, "OpenThemeData");
  m_drawThemeBackground = EntryPoint<DrawThemeBackgroundFn>(module, "DrawThemeBackground");
  m_closeThemeData = EntryPoint<CloseThemeDataFn>(module, "CloseThemeData");
  m_drawThemeText = EntryPoint<DrawThemeTextFn>(module, "DrawThemeText");
  m_drawThemeEdge = EntryPoint<DrawThemeEdgeFn>(module, "DrawThemeEdge");
  m_drawThemeIcon = EntryPoint<DrawThemeIconFn>(module, "DrawThemeIcon");
  m_getThemeBackgroundContentRect =
      EntryPoint<GetThemeBackgroundContentRectFn>(module, "GetThemeBackgroundContentRect");
  m_getThemeBackgroundRegion = EntryPoint<GetThemeBackgroundRegionFn>(module, "GetThemeBackgroundRegion");
  m_getThemeBackgroundExtent = EntryPoint<GetThemeBackgroundExtentFn>(module, "GetThemeBackgroundExtent");
  if (m_openThemeData != nullptr && m_drawThemeBackground != nullptr && m_closeThemeData != nullptr &&
      m_drawThemeText != nullptr && m_drawThemeEdge != nullptr && m_drawThemeIcon != nullptr &&
      m_getThemeBackgroundContentRect != nullptr && m_getThemeBackgroundRegion != nullptr &&
      m_getThemeBackgroundExtent != nullptr) {
    m_module = std::move(library);
    m_available = TRUE;
  }
}

void CUxTheme::OpenTheme(HWND window) {
  if (!m_available || window == nullptr) return;
  m_window = window;
  m_theme = m_openThemeData(window, L"Button");
  m_open = m_theme != nullptr;
}

void CUxTheme::Unload() {
  // The theme handle belongs to the library: close it while the library is still there.
  if (m_open && m_closeThemeData != nullptr) m_closeThemeData(m_theme);
  m_theme = nullptr;
  // Calling Unload again does no harm: m_open is FALSE by then, so the theme isn't closed twice.
  m_module.Reset();
  m_available = FALSE;
  m_usable = FALSE;
  m_open = FALSE;
}

void CUxTheme::DrawBackground(HDC dc, const RECT* rect, int part, int state, const RECT* clip) {
  if (!m_open || rect == nullptr) return;
  // Grows a copy, leaving the caller's rectangle alone: 10,10,50,30 is drawn as 9,9,51,31.
  RECT grown = *rect;
  ::InflateRect(&grown, 1, 1);
  m_drawThemeBackground(m_theme, dc, part, state, &grown, clip);
}

void CUxTheme::GetContentRect(HDC dc, int part, int state, const RECT* bounds, RECT* content) {
  // Without an open theme content isn't written, so the caller has to give it a usable value
  // beforehand.
  if (!m_open) return;
  m_getThemeBackgroundContentRect(m_theme, dc, part, state, bounds, content);
}
