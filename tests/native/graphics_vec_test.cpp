// The named vectors behave as the geometry they name.
#include <gtest/gtest.h>

#include "graphics/vec.h"

namespace {

// Checks the named 2D and 3D vector constants by exact arithmetic: adding zero, projecting onto
// the axes, negating the units and summing them. The 2D test uses the operators of LVec2f itself,
// the 3D one the local Add, Neg and Dot.
bool Same(const LVec2f& a, const LVec2f& b) { return a.x == b.x && a.y == b.y; }
bool Same(const LVec3f& a, const LVec3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
LVec3f Add(const LVec3f& a, const LVec3f& b) { return LVec3f(a.x + b.x, a.y + b.y, a.z + b.z); }
// Negating a unit vector turns its 0.0f components into -0.0f; Same still matches them, since ==
// treats both zeros as equal, where a bytewise compare would not.
LVec3f Neg(const LVec3f& a) { return LVec3f(-a.x, -a.y, -a.z); }
float Dot(const LVec3f& a, const LVec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(NamedVectorsTest, TwoDimensions) {
  const LVec2f p(3.5f, -2.0f);
  EXPECT_TRUE(Same(p + LVEC2_ZERO, p));
  EXPECT_EQ(p.Dot(LVEC2_UNIT_X), p.x);
  EXPECT_EQ(p.Dot(LVEC2_UNIT_Y), p.y);
  EXPECT_EQ(LVEC2_UNIT_X.Dot(LVEC2_UNIT_Y), 0.0f);
  EXPECT_TRUE(Same(LVEC2_NEG_X, -LVEC2_UNIT_X));
  EXPECT_TRUE(Same(LVEC2_NEG_Y, -LVEC2_UNIT_Y));
  EXPECT_TRUE(Same(LVEC2_ONE, LVEC2_UNIT_X + LVEC2_UNIT_Y));
  // Checked by the compiler, so a constant that stops being constexpr breaks the build.
  static_assert(LVEC2_ONE.x == 1.0f && LVEC2_NEG_Y.y == -1.0f, "usable in constant expressions");
}

TEST(NamedVectorsTest, ThreeDimensions) {
  // The components differ, so a mixed-up axis shows: a Y unit pointing along Z would give 8, not
  // -4.
  const LVec3f p(1.5f, -4.0f, 8.0f);
  EXPECT_TRUE(Same(Add(p, LVEC3_ZERO), p));
  EXPECT_EQ(Dot(p, LVEC3_UNIT_X), p.x);
  EXPECT_EQ(Dot(p, LVEC3_UNIT_Y), p.y);
  EXPECT_EQ(Dot(p, LVEC3_UNIT_Z), p.z);
  EXPECT_EQ(Dot(LVEC3_UNIT_X, LVEC3_UNIT_Y) + Dot(LVEC3_UNIT_Y, LVEC3_UNIT_Z) + Dot(LVEC3_UNIT_Z, LVEC3_UNIT_X), 0.0f);
  EXPECT_TRUE(Same(LVEC3_NEG_X, Neg(LVEC3_UNIT_X)));
  EXPECT_TRUE(Same(LVEC3_NEG_Y, Neg(LVEC3_UNIT_Y)));
  EXPECT_TRUE(Same(LVEC3_NEG_Z, Neg(LVEC3_UNIT_Z)));
  EXPECT_TRUE(Same(LVEC3_ONE, Add(Add(LVEC3_UNIT_X, LVEC3_UNIT_Y), LVEC3_UNIT_Z)));
}

}  // namespace
