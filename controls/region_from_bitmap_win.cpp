/*
 * Turns a bitmap into a region that covers its non-transparent pixels. The bitmap is first copied
 * into a 32-bit pixel section; each row is then scanned for opaque runs, and each run becomes a
 * rectangle one pixel high. A builder gathers these and merges them in chunks. The caller gets a
 * region without a handle on failure, but a valid empty region when every pixel is transparent.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "controls/image_button.h"
#include "framework/dc.h"

namespace {

// Rectangles gathered before they are turned into a region and merged into the result.
constexpr std::size_t kRectsPerChunk = 2000;

// Used once: Add for each rectangle, then Finish, which moves the result out. Coordinates must not
// be negative, since the empty bound starts its right and bottom at 0.
class RegionBuilder {
 public:
  void Add(int left, int top, int right, int bottom) {
    m_rects.push_back(RECT{left, top, right, bottom});
    m_bound.left = std::min<LONG>(m_bound.left, left);
    m_bound.top = std::min<LONG>(m_bound.top, top);
    m_bound.right = std::max<LONG>(m_bound.right, right);
    m_bound.bottom = std::max<LONG>(m_bound.bottom, bottom);
    // The result can be ignored here because a failure is kept in m_failed and makes Finish return
    // no region.
    if (m_rects.size() == kRectsPerChunk) Flush();
  }

  // Merges the gathered rectangles into the result.
  bool Flush() {
    if (m_rects.empty()) return true;
    // CreateFromData takes one block, with the header directly followed by the rectangles.
    std::vector<unsigned char> data(sizeof(RGNDATAHEADER) + m_rects.size() * sizeof(RECT));
    RGNDATAHEADER header{};
    header.dwSize = sizeof(RGNDATAHEADER);
    header.iType = RDH_RECTANGLES;
    header.nCount = static_cast<DWORD>(m_rects.size());
    header.nRgnSize = static_cast<DWORD>(m_rects.size() * sizeof(RECT));
    header.rcBound = m_bound;
    std::memcpy(data.data(), &header, sizeof(header));
    std::memcpy(data.data() + sizeof(header), m_rects.data(), m_rects.size() * sizeof(RECT));
    m_rects.clear();
    m_bound = kEmptyBound;
    CRgn chunk;
    if (!chunk.CreateFromData(nullptr, static_cast<int>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()))) {
      m_failed = true;
      return false;
    }
    // The first chunk becomes the result itself, since CombineRgn needs a destination region that
    // already exists.
    if (m_result.GetSafeHandle() == nullptr) {
      m_result = std::move(chunk);
    } else if (m_result.CombineRgn(&m_result, &chunk, RGN_OR) == ERROR) {
      m_failed = true;
      return false;
    }
    return true;
  }

  // The region, empty when no rectangle was added; none when building it failed.
  CRgn Finish() {
    Flush();
    if (m_failed) return CRgn();
    if (m_result.GetSafeHandle() == nullptr) m_result.CreateRectRgn(0, 0, 0, 0);
    return std::move(m_result);
  }

 private:
  static constexpr RECT kEmptyBound{0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
  std::vector<RECT> m_rects;
  RECT m_bound = kEmptyBound;
  CRgn m_result;
  bool m_failed = false;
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
  std::uint32_t* pixels = nullptr;
  CBitmap dib;
  if (!dib.CreatePixelSection(pixelsDc, width, height, &pixels)) return CRgn();
  {
    // Both bitmaps are out of their DCs when this block ends, while dib lives on to the end of the
    // function because it owns the memory behind pixels.
    SelectionScope dibSelected(pixelsDc, dib);
    SelectionScope bitmapSelected(bitmapDc, bitmap);
    if (!dibSelected.Selected() || !bitmapSelected.Selected()) return CRgn();
    pixelsDc.BitBlt(0, 0, width, height, &bitmapDc, 0, 0, SRCCOPY);
    ::GdiFlush();
  }

  // The tolerance widens the range upwards only: a channel of 250 with a tolerance of 16 matches
  // 250 to 255, one of 100 matches 100 to 116.
  const auto limit = [](BYTE low, BYTE extra) { return std::min(255, low + extra); };
  const int lowR = GetRValue(transparent), highR = limit(GetRValue(transparent), GetRValue(tolerance));
  const int lowG = GetGValue(transparent), highG = limit(GetGValue(transparent), GetGValue(tolerance));
  const int lowB = GetBValue(transparent), highB = limit(GetBValue(transparent), GetBValue(tolerance));
  // Section pixels hold red in bits 16-23 and blue in the low byte, the reverse of a COLORREF, so
  // the channels are taken apart by hand.
  const auto isTransparent = [&](std::uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF;
    const int g = (pixel >> 8) & 0xFF;
    const int b = pixel & 0xFF;
    return r >= lowR && r <= highR && g >= lowG && g <= highG && b >= lowB && b <= highB;
  };

  RegionBuilder builder;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
    int x = 0;
    while (x < width) {
      while (x < width && isTransparent(row[x])) ++x;
      // Right edges are exclusive: if only pixels 2, 3 and 4 are opaque, start is 2, x stops at 5
      // and the rectangle spans 2 to 5.
      const int start = x;
      while (x < width && !isTransparent(row[x])) ++x;
      if (x > start) builder.Add(start, y, x, y + 1);
    }
  }
  return builder.Finish();
}
