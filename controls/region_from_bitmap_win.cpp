#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "controls/image_button.h"
#include "framework/dc.h"

namespace {

// Rectangles gathered before they are turned into a region and merged into the result.
constexpr std::size_t kRectsPerChunk = 2000;

class RegionBuilder {
 public:
  void Add(int left, int top, int right, int bottom) {
    rects_.push_back(RECT{left, top, right, bottom});
    bound_.left = std::min<LONG>(bound_.left, left);
    bound_.top = std::min<LONG>(bound_.top, top);
    bound_.right = std::max<LONG>(bound_.right, right);
    bound_.bottom = std::max<LONG>(bound_.bottom, bottom);
    if (rects_.size() == kRectsPerChunk) Flush();
  }

  // Merges the gathered rectangles into the result.
  bool Flush() {
    if (rects_.empty()) return true;
    std::vector<unsigned char> data(sizeof(RGNDATAHEADER) + rects_.size() * sizeof(RECT));
    RGNDATAHEADER header{};
    header.dwSize = sizeof(RGNDATAHEADER);
    header.iType = RDH_RECTANGLES;
    header.nCount = static_cast<DWORD>(rects_.size());
    header.nRgnSize = static_cast<DWORD>(rects_.size() * sizeof(RECT));
    header.rcBound = bound_;
    std::memcpy(data.data(), &header, sizeof(header));
    std::memcpy(data.data() + sizeof(header), rects_.data(), rects_.size() * sizeof(RECT));
    rects_.clear();
    bound_ = kEmptyBound;
    CRgn chunk;
    if (!chunk.CreateFromData(nullptr, static_cast<int>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()))) {
      failed_ = true;
      return false;
    }
    if (result_.GetSafeHandle() == nullptr) {
      result_ = std::move(chunk);
    } else if (result_.CombineRgn(&result_, &chunk, RGN_OR) == ERROR) {
      failed_ = true;
      return false;
    }
    return true;
  }

  // The region, empty when no rectangle was added; none when building it failed.
  CRgn Finish() {
    Flush();
    if (failed_) return CRgn();
    if (result_.GetSafeHandle() == nullptr) result_.CreateRectRgn(0, 0, 0, 0);
    return std::move(result_);
  }

 private:
  static constexpr RECT kEmptyBound{0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
  std::vector<RECT> rects_;
  RECT bound_ = kEmptyBound;
  CRgn result_;
  bool failed_ = false;
};

}  // namespace

CRgn CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent, COLORREF tolerance) {
  if (bitmap == nullptr) return CRgn();
  BITMAP info{};
  if (::GetObjectW(bitmap, sizeof(info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) return CRgn();
  const int width = info.bmWidth;
  const int height = info.bmHeight;

  CDC pixelsDc;
  CDC bitmapDc;
  if (!pixelsDc.CreateCompatibleDC(nullptr) || !bitmapDc.CreateCompatibleDC(nullptr)) return CRgn();
  BITMAPINFO dibInfo{};
  dibInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  dibInfo.bmiHeader.biWidth = width;
  dibInfo.bmiHeader.biHeight = -height;  // top-down: row 0 first
  dibInfo.bmiHeader.biPlanes = 1;
  dibInfo.bmiHeader.biBitCount = 32;
  dibInfo.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  CBitmap dib;
  if (!dib.Attach(::CreateDIBSection(pixelsDc, &dibInfo, DIB_RGB_COLORS, &bits, nullptr, 0)) || bits == nullptr) {
    return CRgn();
  }
  {
    SelectionScope dibSelected(pixelsDc, dib);
    SelectionScope bitmapSelected(bitmapDc, bitmap);
    if (!dibSelected.Selected() || !bitmapSelected.Selected()) return CRgn();
    pixelsDc.BitBlt(0, 0, width, height, &bitmapDc, 0, 0, SRCCOPY);
    ::GdiFlush();
  }

  const auto limit = [](BYTE low, BYTE extra) { return std::min(255, low + extra); };
  const int lowR = GetRValue(transparent), highR = limit(GetRValue(transparent), GetRValue(tolerance));
  const int lowG = GetGValue(transparent), highG = limit(GetGValue(transparent), GetGValue(tolerance));
  const int lowB = GetBValue(transparent), highB = limit(GetBValue(transparent), GetBValue(tolerance));
  const auto isTransparent = [&](uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF;
    const int g = (pixel >> 8) & 0xFF;
    const int b = pixel & 0xFF;
    return r >= lowR && r <= highR && g >= lowG && g <= highG && b >= lowB && b <= highB;
  };

  RegionBuilder builder;
  const auto* pixels = static_cast<const uint32_t*>(bits);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
    int x = 0;
    while (x < width) {
      while (x < width && isTransparent(row[x])) ++x;
      const int start = x;
      while (x < width && !isTransparent(row[x])) ++x;
      if (x > start) builder.Add(start, y, x, y + 1);
    }
  }
  return builder.Finish();
}
