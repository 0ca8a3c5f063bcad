/*
 * Checks CreateRegionFromBitmap by itself and then CImageButton, with pictures made in code and
 * results read back as region hits, canvas pixels and GDI object counts. InBody is the shared
 * definition of the shape: the mask, the state pictures and the region expectations all use it, so
 * a change there moves pictures and expectations together. The fixture registers pictures by id,
 * then creates the parent and the button. SetUpLikeTheConsole loads the background, region, mask
 * and states, after which Draw passes the button a drawing request for a canvas, so these tests
 * don't read the screen.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "base/unique_gdi.h"
#include "controls/image_button.h"
#include "tests/win/controls_test_support.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A 28 x 20 shape: a white border of 3 pixels around a black body with cut corners.
bool InBody(int x, int y) {
  if (x < 3 || x >= 25 || y < 3 || y >= 17) return false;
  // dx and dy count inwards from the nearest edge of the body, so one test serves all four
  // corners. At the top left (3,3), (4,3) and (3,4) give a sum below 2 and fall outside; (5,3),
  // (4,4) and (3,5) give 2 and stay in.
  const int dx = x < 14 ? x - 3 : 24 - x;
  const int dy = y < 10 ? y - 3 : 16 - y;
  return dx + dy >= 2;  // two pixels cut off each corner
}

HBITMAP ShapePicture() {
  return ctest::MakeBitmap(28, 20, [](int x, int y) { return InBody(x, y) ? kBlack : kWhite; });
}

TEST(RegionFromBitmap, FollowsTheOpaquePixels) {
  const UniqueBitmap shape(ShapePicture());
  // The second argument is the transparent colour and the third a tolerance per channel. Black
  // here means a tolerance of zero, so just exact white is left out of the region.
  CRgn region = CreateRegionFromBitmap(shape.Get(), kWhite, kBlack);
  ASSERT_NE(region.GetSafeHandle(), nullptr);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 28; ++x) EXPECT_EQ(region.PtInRegion(x, y) != FALSE, InBody(x, y)) << x << "," << y;
  }
}

TEST(RegionFromBitmap, EmptyAndMissingPictures) {
  const UniqueBitmap white(ctest::MakeSolidBitmap(10, 10, kWhite));
  CRgn empty = CreateRegionFromBitmap(white.Get(), kWhite, kBlack);
  ASSERT_NE(empty.GetSafeHandle(), nullptr) << "an empty region, not none";
  RECT box;
  // GetRgnBox returns NULLREGION for a valid region that covers nothing, which tells the all-white
  // picture apart from the missing bitmap below, where there is no handle at all.
  EXPECT_EQ(empty.GetRgnBox(&box), NULLREGION);

  EXPECT_EQ(CreateRegionFromBitmap(nullptr, kWhite, kBlack).GetSafeHandle(), nullptr);
}

TEST(RegionFromBitmap, ToleranceWidensTheTransparentColoursPerChannel) {
  struct Case {
    const char* name;
    COLORREF pixel, transparent, tolerance;
    bool inside;
  };
  // The tolerance reaches upwards from the transparent colour. With 200,100,50 and 5,3,1 the
  // transparent range is 200 to 205, 100 to 103 and 50 to 51, so green 104 or red 199 makes the
  // pixel opaque. In the last case 250 + 200 has to stop at 255 and not wrap round.
  const Case cases[] = {
      {"exact colour", RGB(200, 100, 50), RGB(200, 100, 50), RGB(0, 0, 0), false},
      {"one off without tolerance", RGB(201, 100, 50), RGB(200, 100, 50), RGB(0, 0, 0), true},
      {"within every channel's tolerance", RGB(205, 103, 51), RGB(200, 100, 50), RGB(5, 3, 1), false},
      {"one channel beyond", RGB(205, 104, 51), RGB(200, 100, 50), RGB(5, 3, 1), true},
      {"below the colour", RGB(199, 100, 50), RGB(200, 100, 50), RGB(5, 3, 1), true},
      {"upper limit capped at 255", RGB(255, 255, 255), RGB(250, 250, 250), RGB(200, 200, 200), false},
  };
  for (const Case& c : cases) {
    const UniqueBitmap picture(ctest::MakeSolidBitmap(4, 4, c.pixel));
    CRgn region = CreateRegionFromBitmap(picture.Get(), c.transparent, c.tolerance);
    ASSERT_NE(region.GetSafeHandle(), nullptr) << c.name;
    EXPECT_EQ(region.PtInRegion(2, 2) != FALSE, c.inside) << c.name;
  }
}

// The checkerboard keeps neighbouring pixels from joining into longer runs, while row 57 is opaque
// throughout and gives a single run 120 pixels wide between the broken rows.
TEST(RegionFromBitmap, ManyRunsMergeIntoOneRegion) {
  // Every other pixel opaque: 60 runs a row, 6000 in all, several batches of rectangles.
  const auto opaque = [](int x, int y) { return (x + y) % 2 == 0 || y == 57; };
  const UniqueBitmap picture(
      ctest::MakeBitmap(120, 100, [&](int x, int y) { return opaque(x, y) ? kBlack : kWhite; }));
  // Taken once the picture exists, so the picture is in both counts. The second count is made
  // while the region is still alive, hence the one object more.
  const int before = ctest::GdiObjectCount();
  {
    CRgn region = CreateRegionFromBitmap(picture.Get(), kWhite, kBlack);
    ASSERT_NE(region.GetSafeHandle(), nullptr);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 120; ++x) ASSERT_EQ(region.PtInRegion(x, y) != FALSE, opaque(x, y)) << x << "," << y;
    }
    EXPECT_EQ(ctest::GdiObjectCount(), before + 1) << "only the result is left: no chunk, DC or DIB";
  }
}

// Pictures of a button: shape 207, the four states, the parent's background 252.
class ImageButtonTest : public ::testing::Test {
 protected:
  static constexpr UINT kShape = 207, kBackground = 252;
  static constexpr UINT kCheckedUp = 301, kUncheckedUp = 302, kCheckedDown = 303, kUncheckedDown = 304;
  // Four different colours, none of them white, so one pixel of the body tells which state picture
  // was drawn.
  static constexpr COLORREF kCheckedUpColor = RGB(200, 0, 0), kUncheckedUpColor = RGB(0, 200, 0),
                            kCheckedDownColor = RGB(0, 0, 200), kUncheckedDownColor = RGB(200, 200, 0);
  // The two offsets differ and are not zero, so a background piece cut from the wrong place, or
  // with x and y swapped, shows in its colour.
  static constexpr int kLeft = 40, kTop = 30;

  void SetUp() override {
    pictures.Add(kShape, ShapePicture);
    pictures.Add(kBackground, [] {
      // Red holds the column and green the row, so a pixel tells where in the background it came
      // from. Both stay below 256 at this size.
      return ctest::MakeBitmap(120, 80, [](int x, int y) { return RGB(x, y, 128); });
    });
    const std::pair<UINT, COLORREF> states[] = {{kCheckedUp, kCheckedUpColor},
                                                {kUncheckedUp, kUncheckedUpColor},
                                                {kCheckedDown, kCheckedDownColor},
                                                {kUncheckedDown, kUncheckedDownColor}};
    for (const auto& [id, color] : states) {
      // White where the mask is white, as the button artwork is.
      pictures.Add(id, [color = color] {
        return ctest::MakeBitmap(28, 20, [color](int x, int y) { return InBody(x, y) ? color : kWhite; });
      });
    }
    ASSERT_TRUE(fwtest::CreateTopLevel(parent));
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(kLeft, kTop, kLeft + 28, kTop + 20),
                              &parent, 1339));
  }
  // A failed ASSERT in here leaves this helper but not the test that called it, so later checks
  // can still run and fail as a consequence.
  void SetUpLikeTheConsole() {
    ASSERT_TRUE(button.SetBackgroundBitmap(kBackground, kLeft, kTop, kLeft + 28, kTop + 20));
    button.SetRegionBitmap(kShape, TRUE);
    ASSERT_TRUE(button.SetMaskBitmap(kShape, TRUE));
    ASSERT_TRUE(button.SetStateBitmaps(kCheckedUp, kUncheckedUp, kCheckedDown, kUncheckedDown));
  }
  void Draw(const ctest::Canvas& canvas, UINT state) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = 1339;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = button;
    item.hDC = canvas.dc();
    item.rcItem = RECT{0, 0, 28, 20};
    button.DrawItem(&item);
  }

  // Declared ahead of the windows and therefore destroyed after them, so the pictures stay
  // registered as long as the button exists.
  ctest::BitmapResources pictures;
  CWnd parent;
  CImageButton button;
};

TEST_F(ImageButtonTest, BecomesOwnerDrawnWhenAttached) {
  // The button type is a number in the low bits of the style, not a flag, so it is compared under
  // the whole mask. SetUp asks for BS_PUSHBUTTON, so the change comes from the control.
  EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
}

TEST_F(ImageButtonTest, ShowsTheStatePictureThroughTheMaskOverTheBackground) {
  SetUpLikeTheConsole();
  struct Case {
    const char* name;
    int checked;
    UINT state;
    COLORREF body;
    int down;
  };
  // Focus, pressed and default each select the down picture, and m_checked selects which of the
  // two down pictures it is.
  const Case cases[] = {
      {"unchecked", 0, 0, kUncheckedUpColor, 0},
      {"checked", 1, 0, kCheckedUpColor, 0},
      {"checked with the focus", 1, ODS_FOCUS, kCheckedDownColor, 1},
      {"unchecked and pressed", 0, ODS_SELECTED, kUncheckedDownColor, 1},
      {"checked default button", 1, ODS_DEFAULT, kCheckedDownColor, 1},
  };
  for (const Case& c : cases) {
    ctest::Canvas canvas(28, 20, RGB(1, 2, 3));
    button.m_checked = c.checked;
    Draw(canvas, c.state);
    EXPECT_EQ(button.m_down, c.down) << c.name;
    EXPECT_EQ(canvas.Pixel(14, 10), c.body) << c.name;
    // Pixel (1,1) lies in the white border, so the background at (41,31) shows there, with the
    // colour 41,31,128. The next check reads (66,48) the same way.
    EXPECT_EQ(canvas.Pixel(1, 1), RGB(kLeft + 1, kTop + 1, 128)) << c.name << ": the background's piece";
    EXPECT_EQ(canvas.Pixel(26, 18), RGB(kLeft + 26, kTop + 18, 128)) << c.name;
  }
}

TEST_F(ImageButtonTest, DrawsNothingWithoutAllItsPictures) {
  SetUpLikeTheConsole();
  // The full set was loaded before, so this also checks that a failed reload does not go on
  // drawing with the old pictures. The missing one is not even the one that state 0 needs.
  pictures.Remove(kCheckedDown);
  EXPECT_FALSE(button.SetStateBitmaps(kCheckedUp, kUncheckedUp, kCheckedDown, kUncheckedDown))
      << "one picture missing is a failure, wherever it is";
  ctest::Canvas canvas(28, 20, RGB(1, 2, 3));
  Draw(canvas, 0);
  EXPECT_EQ(canvas.Pixel(14, 10), RGB(1, 2, 3));
  EXPECT_EQ(canvas.Pixel(1, 1), RGB(1, 2, 3));
}

TEST_F(ImageButtonTest, StatePicturesFailWhenAnyIsMissing) {
  const UINT ids[] = {kCheckedUp, kUncheckedUp, kCheckedDown, kUncheckedDown};
  for (int missing = 0; missing < 4; ++missing) {
    UINT use[4];
    for (int i = 0; i < 4; ++i) use[i] = i == missing ? 999 : ids[i];
    EXPECT_FALSE(button.SetStateBitmaps(use[0], use[1], use[2], use[3])) << "missing " << missing;
  }
  EXPECT_TRUE(button.SetStateBitmaps(ids[0], ids[1], ids[2], ids[3]));
}

TEST_F(ImageButtonTest, RegionIsTheWindowsOnlyWhenApplied) {
  CRgn probe;
  // GetWindowRgn copies into a region that must already exist. It is created before the count so
  // that it does not disturb it.
  ASSERT_TRUE(probe.CreateRectRgn(0, 0, 0, 0));
  const int before = ctest::GdiObjectCount();
  for (int i = 0; i < 50; ++i) button.SetRegionBitmap(kShape, FALSE);
  EXPECT_EQ(::GetWindowRgn(button, probe), ERROR) << "no window region";
  EXPECT_EQ(ctest::GdiObjectCount(), before) << "regions not applied are not kept";

  button.SetRegionBitmap(kShape, TRUE);
  ASSERT_NE(::GetWindowRgn(button, probe), ERROR);
  EXPECT_FALSE(probe.PtInRegion(0, 0));
  EXPECT_TRUE(probe.PtInRegion(14, 10));

  button.SetRegionBitmap(999, TRUE);
  EXPECT_EQ(::GetWindowRgn(button, probe), ERROR) << "a shape that does not load takes the shape away";
}

TEST_F(ImageButtonTest, RepaintsReleaseEveryGdiObject) {
  SetUpLikeTheConsole();
  ctest::Canvas canvas(28, 20, RGB(1, 2, 3));
  // The first drawing comes before the count, so anything the button creates once and keeps is not
  // taken for a leak.
  Draw(canvas, 0);
  const int before = ctest::GdiObjectCount();
  for (int i = 0; i < 300; ++i) {
    // With i % 2 and i % 3 the first four passes already use all four state pictures.
    button.m_checked = i % 2;
    Draw(canvas, i % 3 == 0 ? ODS_FOCUS : 0);
  }
  EXPECT_EQ(ctest::GdiObjectCount(), before);
}

}  // namespace
