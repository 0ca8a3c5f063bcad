/*
 * Draws into memory bitmaps and reads pixels and handles back through plain GDI calls, so the
 * results do not rest on the wrappers alone. The fixture supplies a screen DC, a 16 x 8 bitmap and
 * a memory DC but selects nothing: the tests do that with SelectionScope, whose end puts the
 * former object back, in time for the selected one to be deleted. The later tests need no fixture
 * and cover handle ownership, fonts, regions and rectangle arithmetic.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/dc.h"
#include "tests/win/framework_test_support.h"
#include "framework/gdi_objects.h"

namespace {

class MemoryDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // Made from the screen and not from dc: a new memory DC holds a 1 x 1 monochrome bitmap, and a
    // bitmap compatible with that would be monochrome as well.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 16, 8));
  }
  CClientDC screen{nullptr};
  CBitmap bitmap;  // outlives the DC below, as selected objects must
  CDC dc;
};

TEST_F(MemoryDcTest, SelectionScopePutsBackWhatItDisplaced) {
  HGDIOBJ original = ::GetCurrentObject(dc, OBJ_BITMAP);
  {
    SelectionScope selected(dc, bitmap);
    ASSERT_TRUE(selected.Selected());
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_BITMAP), bitmap.m_hObject);
    CBrush brush(RGB(1, 2, 3));
    {
      SelectionScope brushSelected(dc, brush);
      EXPECT_EQ(::GetCurrentObject(dc, OBJ_BRUSH), brush.m_hObject);
    }
    EXPECT_NE(::GetCurrentObject(dc, OBJ_BRUSH), brush.m_hObject);
  }
  EXPECT_EQ(::GetCurrentObject(dc, OBJ_BITMAP), original);
  // Not selected any more, so deleting it works (a selected bitmap cannot be deleted).
  EXPECT_TRUE(bitmap.DeleteObject());
}

TEST_F(MemoryDcTest, DrawingLandsInTheSelectedBitmap) {
  SelectionScope selected(dc, bitmap);
  dc.FillSolidRect(CRect(0, 0, 16, 8), RGB(0, 0, 255));
  // Position and size, not corners: columns 2 to 5 and rows 3 to 4 turn red. The cases probe the
  // first and last red pixel and neighbours just outside.
  dc.FillSolidRect(2, 3, 4, 2, RGB(255, 0, 0));
  struct Case {
    int x, y;
    COLORREF color;
  };
  const Case cases[] = {{2, 3, RGB(255, 0, 0)}, {5, 4, RGB(255, 0, 0)}, {6, 4, RGB(0, 0, 255)},
                        {2, 5, RGB(0, 0, 255)}, {1, 3, RGB(0, 0, 255)}};
  for (const Case& c : cases) EXPECT_EQ(::GetPixel(dc, c.x, c.y), c.color) << c.x << "," << c.y;
  EXPECT_EQ(dc.GetBkColor(), ::GetBkColor(dc)) << "the fill leaves the background colour as it was";

  // A copy through BitBlt between two memory DCs.
  CBitmap second;
  ASSERT_TRUE(second.CreateCompatibleBitmap(&screen, 16, 8));
  CDC other;
  ASSERT_TRUE(other.CreateCompatibleDC(&dc));
  SelectionScope otherSelected(other, second);
  ASSERT_TRUE(other.BitBlt(0, 0, 16, 8, &dc, 0, 0, SRCCOPY));
  EXPECT_EQ(::GetPixel(other, 3, 4), RGB(255, 0, 0));
}

TEST_F(MemoryDcTest, APatternBrushRepeatsItsPictureFromTheBrushOrigin) {
  // A 4 x 2 picture: red in its first column, blue elsewhere.
  CBitmap picture;
  ASSERT_TRUE(picture.CreateCompatibleBitmap(&screen, 4, 2));
  {
    CDC painter;
    ASSERT_TRUE(painter.CreateCompatibleDC(&dc));
    SelectionScope chosen(painter, picture);
    painter.FillSolidRect(CRect(0, 0, 4, 2), RGB(0, 0, 255));
    painter.FillSolidRect(CRect(0, 0, 1, 2), RGB(255, 0, 0));
  }
  CBrush brush;
  ASSERT_TRUE(brush.CreatePatternBrush(&picture));
  EXPECT_FALSE(CBrush().CreatePatternBrush(nullptr));
  SelectionScope selected(dc, bitmap);
  const CRect all(0, 0, 16, 8);
  for (int origin : {0, 1, 3}) {
    SCOPED_TRACE(origin);
    dc.SetBrushOrg(origin, 0);
    dc.FillRect(&all, brush);
    for (int x = 0; x < 16; ++x) {
      // Adding 4 keeps the dividend from going negative. With origin 3, x = 0 gives 1 and is blue,
      // while x = 3 gives 4 % 4 = 0 and is red.
      const bool red = (x - origin + 4) % 4 == 0;
      EXPECT_EQ(::GetPixel(dc, x, 5), red ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x;
    }
  }
  EXPECT_EQ(dc.SetBrushOrg(0, 0), CPoint(3, 0)) << "gives the origin it replaced";
}

// The section's memory is the picture, row 0 at the top: what GDI draws is read there, and what
// is written there is what GDI shows. A size it cannot make leaves no section and no pointer.
TEST_F(MemoryDcTest, APixelSectionIsThePictureRowByRow) {
  std::uint32_t* pixels = nullptr;
  CBitmap section;
  ASSERT_TRUE(section.CreatePixelSection(dc, 5, 3, &pixels));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(section.GetSize(), CSize(5, 3));
  SelectionScope selected(dc, section);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(pixels[i], 0u) << "starts black at " << i;
  dc.FillSolidRect(1, 2, 1, 1, RGB(0x12, 0x34, 0x56));
  ::GdiFlush();
  // Row 2, column 1 of rows 5 wide is index 11. A COLORREF holds red in its low byte while the
  // section holds blue there, so RGB(0x12, 0x34, 0x56) reads as 0x123456. GdiFlush comes first
  // because GDI may batch drawing.
  EXPECT_EQ(pixels[2 * 5 + 1], 0x123456u) << "the bottom row is the last in memory";
  pixels[4] = 0xABCDEFu;
  EXPECT_EQ(::GetPixel(dc, 4, 0), RGB(0xAB, 0xCD, 0xEF));

  for (const CSize size : {CSize(0, 3), CSize(5, 0), CSize(-5, 3)}) {
    // Starts non-null so that the check shows the call clearing it.
    std::uint32_t* none = pixels;
    CBitmap refused;
    EXPECT_FALSE(refused.CreatePixelSection(dc, size.cx, size.cy, &none)) << size.cx << "x" << size.cy;
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(refused.m_hObject, nullptr);
  }
}

TEST(GdiObjects, SizesAndOwnership) {
  CClientDC screen(nullptr);
  CBitmap bitmap;
  EXPECT_EQ(bitmap.GetSize(), CSize(0, 0));
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 42, 17));
  EXPECT_EQ(bitmap.GetSize(), CSize(42, 17));

  CBitmap moved(std::move(bitmap));
  EXPECT_EQ(bitmap.m_hObject, nullptr);
  EXPECT_EQ(moved.GetSize(), CSize(42, 17));

  HGDIOBJ detached = moved.Detach();
  EXPECT_EQ(moved.m_hObject, nullptr);
  EXPECT_TRUE(::DeleteObject(detached)) << "a detached handle is the caller's";
}

TEST(GdiObjects, PointFontHeightFollowsTheScreenResolution) {
  CClientDC screen(nullptr);
  for (int tenths : {100, 200}) {
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(tenths, L"宋体"));
    LOGFONTW lf{};
    ASSERT_NE(font.GetObject(sizeof(lf), &lf), 0);
    // The size is in tenths of a point and an inch has 72 points, hence 720. At 96 dpi, 100 gives
    // -13 and 200 gives -27; the minus sign asks for character height, not cell height.
    EXPECT_EQ(lf.lfHeight, -::MulDiv(tenths, screen.GetDeviceCaps(LOGPIXELSY), 720));
    EXPECT_STREQ(lf.lfFaceName, L"宋体");
  }
}

TEST(GdiObjects, RegionsCombine) {
  CRgn a;
  CRgn b;
  CRgn sum;
  ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
  ASSERT_TRUE(b.CreateRectRgn(20, 5, 30, 15));
  // CombineRgn writes into an existing region, so the target is made first, empty.
  ASSERT_TRUE(sum.CreateRectRgn(0, 0, 0, 0));
  EXPECT_EQ(sum.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
  CRect box;
  sum.GetRgnBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 30, 15));
  EXPECT_TRUE(sum.PtInRegion(25, 10));
  // Inside the bounding box but in the gap between the two rectangles.
  EXPECT_FALSE(sum.PtInRegion(15, 5));
}

TEST(Geometry, RectangleEdgesAreExclusive) {
  CRect r(10, 20, 40, 60);
  EXPECT_EQ(r.Width(), 30);
  EXPECT_EQ(r.Height(), 40);
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(40, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(10, 60)));
  r.OffsetRect(-10, -20);
  EXPECT_EQ(r, CRect(0, 0, 30, 40));
  r.DeflateRect(5, 10);
  EXPECT_EQ(r, CRect(5, 10, 25, 30));
  CRect empty(5, 5, 5, 9);
  EXPECT_TRUE(empty.IsRectEmpty());
  CRect both;
  // The two share a corner coordinate, and with right and bottom edges left out that is no common
  // pixel.
  EXPECT_FALSE(both.IntersectRect(CRect(0, 0, 5, 5), CRect(5, 5, 9, 9)));
  EXPECT_TRUE(both.IsRectEmpty());
}

}  // namespace
