// A render buffer over the DIB section that LCreateDIB makes, as the EQ panel uses it.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/unique_gdi.h"
#include "graphics/dib_win.h"
#include "graphics/init.h"
#include "graphics/render_buffer.h"

namespace {

// Checks that LCreateDIB returns a memory context with its bitmap selected, and that a render
// buffer over the same bits looks upright to GDI. Dib keeps the results of that one call and gives
// them back in order: the displaced object is reselected, then the context goes, then the bitmap.
// The tests draw through the buffer and read back with GetPixel.
class Dib {
 public:
  Dib(int width, int height) {
    HBITMAP bitmap = nullptr;
    m_dc.Reset(LCreateDIB(nullptr, width, height, &m_bits, &bitmap, &m_previous));
    m_bitmap.Reset(bitmap);
  }
  // GDI does not delete a bitmap that is still selected, so the old object goes back before the
  // members are destroyed.
  ~Dib() {
    if (m_dc.Valid()) SelectObject(m_dc.Get(), m_previous);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  HDC Dc() const { return m_dc.Get(); }
  void* Bits() const { return m_bits; }
  HBITMAP Bitmap() const { return m_bitmap.Get(); }

 private:
  UniqueBitmap m_bitmap;  // declared first: deleted after the DC
  UniqueMemoryDc m_dc;
  void* m_bits = nullptr;
  HGDIOBJ m_previous = nullptr;
};

TEST(LCreateDIBTest, MakesA32BitBottomUpSectionSelectedIntoAMemoryContext) {
  Dib dib(16, 8);
  ASSERT_NE(dib.Dc(), nullptr);
  ASSERT_NE(dib.Bits(), nullptr);
  EXPECT_EQ(GetCurrentObject(dib.Dc(), OBJ_BITMAP), dib.Bitmap());
  DIBSECTION section{};
  ASSERT_EQ(GetObjectW(dib.Bitmap(), sizeof section, &section), static_cast<int>(sizeof section));
  EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
  EXPECT_EQ(section.dsBmih.biHeight, 8);  // positive: bottom-up rows
  EXPECT_EQ(section.dsBmih.biCompression, static_cast<DWORD>(BI_RGB));
}

TEST(LCreateDIBTest, RenderBufferRowZeroIsTheTopOfThePicture) {
  LInit();
  Dib dib(16, 8);
  LRenderBuffer buffer;
  // Rows lie -64 bytes apart, so row 0 is the last in memory, which a bottom-up section shows at
  // the top.
  ASSERT_EQ(buffer.Attach(dib.Bits(), 16, 8, -4 * 16), 0);
  buffer.SetLinear(1);
  buffer.Clear(0xFF0000FFu);                          // blue
  buffer.FillRect(LRect(0, 0, 16, 1), 0xFFFF0000u);   // top row red
  buffer.FillRect(LRect(15, 7, 16, 8), 0xFF00FF00u);  // bottom-right pixel green
  GdiFlush();
  EXPECT_EQ(GetPixel(dib.Dc(), 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dib.Dc(), 5, 3), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dib.Dc(), 15, 7), RGB(0, 255, 0));
}

}  // namespace
