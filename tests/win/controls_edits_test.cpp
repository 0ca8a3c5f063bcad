/*
 * Checks edits that paint their own background, an edit that takes no typing, and a device context
 * that buffers its drawing. The edits are children of a real top-level window, because their text
 * colours are asked for through the parent. Painting goes to off-screen canvases, where pixels,
 * selected objects and the process's count of GDI objects can be examined.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "controls/memdc.h"
#include "controls/minor_controls.h"
#include "controls/transparent_edit.h"
#include "tests/win/controls_test_support.h"

namespace {

class TransparentEditTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fwtest::CreateTopLevel(parent)); }
  // Outlives the edits, which are locals of the test bodies and so are destroyed first.
  CWnd parent;
};

TEST_F(TransparentEditTest, EraseFillsTheErasureColourAndRestoresTheDc) {
  fEdit delay;
  TEdit fifth;
  struct Case {
    const char* name;
    CEdit* edit;
    COLORREF color;
  };
  const Case cases[] = {{"delay edit", &delay, 0xCCCCCC}, {"fifth channel's delay edit", &fifth, 0xBEBEBE}};
  int id = 1322;
  for (const Case& c : cases) {
    ASSERT_TRUE(c.edit->Create(WS_CHILD | WS_VISIBLE | ES_CENTER, CRect(0, 0, 33, 18), &parent, id++));
    ctest::Canvas canvas(40, 20, RGB(1, 2, 3));
    // A pen and brush made here, not stock ones, so that finding them selected after the erase
    // proves they were restored.
    CPen pen(PS_SOLID, 1, RGB(9, 9, 9));
    CBrush brush(RGB(8, 8, 8));
    HGDIOBJ oldPen = ::SelectObject(canvas.dc(), pen.GetHandle());
    HGDIOBJ oldBrush = ::SelectObject(canvas.dc(), brush.GetHandle());
    EXPECT_TRUE(c.edit->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc())));
    EXPECT_EQ(canvas.Pixel(1, 1), c.color) << c.name;
    // The middle of the 33 by 18 edit; together with the corner pixel it shows that the fill
    // covers more than an edge.
    EXPECT_EQ(canvas.Pixel(16, 9), c.color) << c.name;
    EXPECT_EQ(::GetCurrentObject(canvas.dc(), OBJ_PEN), pen.GetHandle()) << c.name << ": the pen is put back";
    EXPECT_EQ(::GetCurrentObject(canvas.dc(), OBJ_BRUSH), brush.GetHandle()) << c.name << ": the brush is put back";
    ::SelectObject(canvas.dc(), oldPen);
    ::SelectObject(canvas.dc(), oldBrush);
  }
}

TEST_F(TransparentEditTest, ErasingLeavesNoGdiObjectBehind) {
  fEdit delay;
  ASSERT_TRUE(delay.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 33, 18), &parent, 1320));
  ctest::Canvas canvas(40, 20, 0);
  // One erase before counting, so that objects created on first use are not taken for a leak.
  delay.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()));
  const int before = ctest::GdiObjectCount();
  // With 300 rounds, even one object left behind per erase stands out clearly in the count.
  for (int i = 0; i < 300; ++i) delay.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()));
  EXPECT_EQ(ctest::GdiObjectCount(), before);
}

TEST_F(TransparentEditTest, TextIsBlackOnNothing) {
  fEdit delay;
  ASSERT_TRUE(delay.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 33, 18), &parent, 1317));
  ctest::Canvas canvas(4, 4, 0);
  ::SetTextColor(canvas.dc(), RGB(255, 0, 0));
  // The context starts with red text, so black after the first message must have been set by the
  // reply.
  for (UINT message : {WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC}) {
    const LRESULT brush = parent.SendMessage(message, reinterpret_cast<WPARAM>(canvas.dc()),
                                             reinterpret_cast<LPARAM>(delay.m_hWnd));
    // The null brush paints nothing, and the transparent mode leaves the cells behind the letters
    // alone, so what lies beneath stays visible.
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), ::GetStockObject(NULL_BRUSH));
    EXPECT_EQ(::GetTextColor(canvas.dc()), RGB(0, 0, 0));
    EXPECT_EQ(::GetBkMode(canvas.dc()), TRANSPARENT);
  }
}

TEST(IntEdit, SwallowsTypedCharacters) {
  CWnd parent;
  ASSERT_TRUE(fwtest::CreateTopLevel(parent));
  CIntEdit swallowing;
  CEdit plain;
  ASSERT_TRUE(swallowing.Create(WS_CHILD, CRect(0, 0, 50, 20), &parent, 1));
  ASSERT_TRUE(plain.Create(WS_CHILD, CRect(0, 0, 50, 20), &parent, 2));
  // The plain edit is the comparison: it shows that the messages do arrive as typing, so an empty
  // text in the other means they were swallowed.
  for (CEdit* edit : {static_cast<CEdit*>(&swallowing), &plain}) {
    edit->SendMessage(WM_CHAR, L'5', 1);
    edit->SendMessage(WM_CHAR, L'a', 1);
  }
  EXPECT_EQ(swallowing.GetWindowText(), L"");
  EXPECT_EQ(plain.GetWindowText(), L"5a") << "the same characters reach a plain edit";
}

TEST(MemDc, DrawsOffScreenAndCopiesBackOnlyItsRectangle) {
  constexpr COLORREF kGround = RGB(255, 255, 255), kMark = RGB(0, 0, 255), kPaint = RGB(255, 0, 0),
                     kTargetBk = RGB(0, 128, 0);
  struct Case {
    const char* name;
    BOOL copy;
    // The colour expected at (25, 25), which lies inside the rectangle but is never painted
    // through the buffer.
    COLORREF untouchedInside;
  };
  const Case cases[] = {{"copying the target in", TRUE, kMark}, {"starting from the background colour", FALSE, kTargetBk}};
  for (const Case& c : cases) {
    ctest::Canvas canvas(50, 50, kGround);
    ::SetPixel(canvas.dc(), 25, 25, kMark);
    ::SetBkColor(canvas.dc(), kTargetBk);
    CDC target(canvas.dc());
    // The right and bottom edges are exclusive, so the rectangle covers pixels 10 to 29 both ways.
    const CRect area(10, 10, 30, 30);
    {
      // The copy back to the target happens when this object is destroyed, which is why it has a
      // block of its own and the final pixels are read after it.
      CbMemDC memory(&target, &area, c.copy);
      ASSERT_TRUE(memory.IsOffScreen()) << c.name;
      memory.FillSolidRect(12, 12, 4, 4, kPaint);  // in the target's coordinates
      memory.FillSolidRect(0, 0, 5, 5, kPaint);    // outside the rectangle: lost
      EXPECT_EQ(canvas.Pixel(13, 13), kGround) << c.name << ": nothing on the target before the end";
    }
    EXPECT_EQ(canvas.Pixel(13, 13), kPaint) << c.name;
    // With the target copied in, the blue mark comes back unchanged; without it, the whole
    // rectangle is overwritten and the mark becomes the target's background colour.
    EXPECT_EQ(canvas.Pixel(25, 25), c.untouchedInside) << c.name;
    EXPECT_EQ(canvas.Pixel(2, 2), kGround) << c.name;
    EXPECT_EQ(canvas.Pixel(35, 35), kGround) << c.name;
  }
}

}  // namespace
