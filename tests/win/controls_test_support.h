// Helpers of the skinned controls' tests: pictures drawn by the test and served in place of
// bitmap resources, the process's GDI object count, a parent window, and the notices a control
// posted to it.
#pragma once

#include <windows.h>

#include <winternl.h>

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "base/unique_gdi.h"
#include "framework/gdi_objects.h"
#include "tests/win/framework_test_support.h"

namespace ctest {

// A 32-bit top-down DIB section (0x00RRGGBB pixels, rows top down) and where its pixels lie;
// the caller owns it.
inline HBITMAP MakeDib(int width, int height, uint32_t** pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  *pixels = static_cast<uint32_t*>(bits);
  return bitmap;
}

// A 32-bit top-down DIB section painted pixel by pixel; the caller owns it.
inline HBITMAP MakeBitmap(int width, int height, const std::function<COLORREF(int x, int y)>& color) {
  uint32_t* pixels = nullptr;
  HBITMAP bitmap = MakeDib(width, height, &pixels);
  if (bitmap == nullptr) return nullptr;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = color(x, y);
      pixels[y * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  return bitmap;
}

inline HBITMAP MakeSolidBitmap(int width, int height, COLORREF color) {
  return MakeBitmap(width, height, [color](int, int) { return color; });
}

// Serves pictures for bitmap resource ids while it lives; ids it does not know fail to load.
class BitmapResources {
 public:
  using Painter = std::function<HBITMAP()>;
  BitmapResources() {
    SetBitmapResourceHook([this](UINT id) -> HBITMAP {
      auto it = painters_.find(id);
      return it != painters_.end() ? it->second() : nullptr;
    });
  }
  ~BitmapResources() { SetBitmapResourceHook(nullptr); }
  BitmapResources(const BitmapResources&) = delete;
  BitmapResources& operator=(const BitmapResources&) = delete;

  void Add(UINT id, Painter painter) { painters_[id] = std::move(painter); }
  void Solid(UINT id, int width, int height, COLORREF color) {
    Add(id, [=] { return MakeSolidBitmap(width, height, color); });
  }
  void Remove(UINT id) { painters_.erase(id); }

 private:
  std::map<UINT, Painter> painters_;
};

// GDI objects this process holds. Windows counts them for us; Wine does not, but keeps the
// process's GDI handle table where the process environment block points (as Windows does).
inline int GdiObjectCount() {
  const DWORD counted = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  if (counted != 0) return static_cast<int>(counted);
  struct HandleEntry {
    uint64_t object;
    uint32_t owner;
    uint16_t unique;
    uint8_t type;
    uint8_t flags;
    uint64_t user;
  };
  static_assert(sizeof(HandleEntry) == 24, "the table's entry layout");
  constexpr std::size_t kTableOffset = 0xF8;  // GdiSharedHandleTable in the 64-bit PEB
  constexpr int kEntries = 0x10000;
  using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic{};
  if (query == nullptr || query(::GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0) {
    return -1;
  }
  const auto* peb = reinterpret_cast<const unsigned char*>(basic.PebBaseAddress);
  const auto* table = *reinterpret_cast<const HandleEntry* const*>(peb + kTableOffset);
  if (table == nullptr) return -1;
  int used = 0;
  for (int i = 0; i < kEntries; ++i) used += table[i].type != 0 ? 1 : 0;
  return used;
}

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Posted& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

// Takes the posted messages of a range from a window's queue, in order.
inline std::vector<Posted> TakePosted(HWND window, UINT first, UINT last) {
  std::vector<Posted> taken;
  MSG msg;
  while (::PeekMessageW(&msg, window, first, last, PM_REMOVE)) taken.push_back({msg.message, msg.wParam, msg.lParam});
  return taken;
}

inline void InitCommonControls() {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
}

// The colour of a pixel in a window's client area as it is on screen.
inline COLORREF ScreenPixel(HWND window, int x, int y) {
  const UniqueWindowDc lent = AcquireWindowDc(window);
  return ::GetPixel(lent.Get().dc, x, y);
}

// A memory DC over a 32-bit bitmap, for drawing a control's picture without a screen.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill) {
    bitmap_.Reset(MakeSolidBitmap(width, height, fill));
    dc_.Reset(::CreateCompatibleDC(nullptr));
    old_ = ::SelectObject(dc_.Get(), bitmap_.Get());
  }
  ~Canvas() { ::SelectObject(dc_.Get(), old_); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_.Get(); }
  COLORREF Pixel(int x, int y) const { return ::GetPixel(dc_.Get(), x, y); }

 private:
  UniqueBitmap bitmap_;  // declared first: deleted after the DC
  UniqueMemoryDc dc_;
  HGDIOBJ old_ = nullptr;
};

}  // namespace ctest
