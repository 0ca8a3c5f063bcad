// Owners of GDI's device contexts and objects (base/unique_owner.h), each named for what it
// holds and released the way that kind is released.
#pragma once

#include <windows.h>

#include "base/unique_owner.h"

// A memory device context of CreateCompatibleDC. Whatever was selected into it must be put back
// before it goes, by its user, who knows what that was.
using UniqueMemoryDc = UniqueOwner<NullIsNoneTraits<HDC, ::DeleteDC>>;

// A GDI object (bitmap, brush, pen, font, region), deleted once no device context has it
// selected.
template <typename Object>
using UniqueGdiObject = UniqueOwner<NullIsNoneTraits<Object, ::DeleteObject>>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;

// The device context GetDC lends for a window, or for the screen (window null): given back with
// ReleaseDC, which needs the window it came from.
struct WindowDc {
  HWND window;
  HDC dc;
};
struct WindowDcTraits {
  using Type = WindowDc;
  static WindowDc Invalid() { return {nullptr, nullptr}; }
  static bool IsValid(WindowDc lent) { return lent.dc != nullptr; }
  static bool Close(WindowDc lent) { return ::ReleaseDC(lent.window, lent.dc) != 0; }
};
using UniqueWindowDc = UniqueOwner<WindowDcTraits>;

// The window's DC (null: the screen's), until the owner goes.
inline UniqueWindowDc AcquireWindowDc(HWND window) {
  return UniqueWindowDc(WindowDc{window, ::GetDC(window)});
}
