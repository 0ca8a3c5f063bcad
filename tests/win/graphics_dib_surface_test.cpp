// LDibSurface: owns the DIB section, its memory context and the displaced
// object, and gives a render buffer whose row 0 is the top of the picture.
#include <gtest/gtest.h>
#include <windows.h>

#include "graphics/dib_surface_win.h"
#include "graphics/init.h"

namespace {

TEST(LDibSurfaceTest, MakesASurfaceWhoseBufferRowZeroIsTheTop) {
  LInit();
  LDibSurface surface;
  ASSERT_TRUE(surface.Create(16, 8));
  ASSERT_TRUE(surface.Valid());
  EXPECT_EQ(surface.Width(), 16);
  EXPECT_EQ(surface.Height(), 8);
  EXPECT_EQ(GetCurrentObject(surface.Dc(), OBJ_BITMAP), surface.Bitmap());
  LRenderBuffer* buffer = surface.Buffer();
  ASSERT_NE(buffer, nullptr);
  buffer->Clear(0xFF0000FFu);
  buffer->FillRect(LRect(0, 0, 16, 1), 0xFFFF0000u);
  GdiFlush();
  EXPECT_EQ(GetPixel(surface.Dc(), 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(surface.Dc(), 3, 7), RGB(0, 0, 255));
}

TEST(LDibSurfaceTest, ReleasesEverythingOnResetReplacementAndDestruction) {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  {
    LDibSurface surface;
    ASSERT_TRUE(surface.Create(32, 32));
    dc = surface.Dc();
    bitmap = surface.Bitmap();
    // Replacing: the first bitmap is deselected before it is deleted.
    ASSERT_TRUE(surface.Create(40, 20));
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(GetObjectType(dc), 0u);
    dc = surface.Dc();
    bitmap = surface.Bitmap();
    EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
  }
  EXPECT_EQ(GetObjectType(bitmap), 0u);
  EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(LDibSurfaceTest, FailedCreationLeavesItEmpty) {
  const struct {
    int width, height;
  } cases[] = {{0, 10}, {10, 0}, {-4, 10}, {4097, 10}, {10, 5000}};
  for (const auto& c : cases) {
    LDibSurface surface;
    ASSERT_TRUE(surface.Create(8, 8));
    const HBITMAP old = surface.Bitmap();
    EXPECT_FALSE(surface.Create(c.width, c.height)) << c.width << "x" << c.height;
    EXPECT_FALSE(surface.Valid());
    EXPECT_EQ(surface.Buffer(), nullptr);
    EXPECT_EQ(surface.Dc(), nullptr);
    EXPECT_EQ(surface.Width(), 0);
    EXPECT_EQ(surface.Height(), 0);
    EXPECT_EQ(GetObjectType(old), 0u);
    surface.Reset();  // harmless on an empty surface
  }
}

}  // namespace
