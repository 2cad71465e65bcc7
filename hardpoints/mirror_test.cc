// Mirroring across the three planes: exact sign flips that keep a rotation a
// rotation and turn left into right.
#include "hardpoints/mirror.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "hardpoints/orientation.h"

namespace {

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// S·M·S and S·p computed by plain matrix products, as a reference.
Matrix4 ReflectedByProducts(const Matrix4& m, int axis) {
  float s[3] = {1, 1, 1};
  s[axis] = -1;
  Matrix4 out = m;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out.m[r][c] = s[r] * m.m[r][c] * s[c];
    out.m[3][r] = s[r] * m.m[3][r];
  }
  return out;
}

float Determinant(const Matrix4& t) {
  const auto& m = t.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

TEST(MirrorTest, MirroringTwiceGivesBackEveryBit) {
  FileFloats odd{};
  const std::uint32_t patterns[12] = {0x7fc00001, 0xffc00002, 0x80000000, 0x00000001,
                                      0x7f800000, 0xff800000, 0x3f800000, 0xbf000000,
                                      0x12345678, 0x80000001, 0x7f7fffff, 0x00800000};
  for (int k = 0; k < 12; ++k) odd[k] = std::bit_cast<float>(patterns[k]);
  for (MirrorPlane plane : {MirrorPlane::YZ, MirrorPlane::XZ, MirrorPlane::XY}) {
    const FileFloats once = MirrorFloats(odd, plane);
    const FileFloats twice = MirrorFloats(once, plane);
    int changed = 0;
    for (int k = 0; k < 12; ++k) {
      EXPECT_EQ(Bits(twice[k]), patterns[k]) << k;
      changed += Bits(once[k]) != patterns[k];
    }
    EXPECT_EQ(changed, 5) << "four orientation entries and one position";
  }
}

TEST(MirrorTest, MatchesTheReflectionAndStaysARotation) {
  const EditorValues values{-2.5f, 0.4f, 3, -30, 10, 5};
  const Matrix4 transform = TransformFromValues(values);
  for (int axis = 0; axis < 3; ++axis) {
    const Matrix4 mirrored = TransformFromFileFloats(
        MirrorFloats(FileFloatsFromTransform(transform), static_cast<MirrorPlane>(axis)));
    const Matrix4 expected = ReflectedByProducts(transform, axis);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ(Bits(mirrored.m[r][c]), Bits(expected.m[r][c]));
    }
    EXPECT_NEAR(Determinant(mirrored), 1.0f, 1e-5f);
  }
}

// A gun on the left wing turned outward (yaw to the left) becomes one on the
// right wing turned outward by as much; pitch stays, roll turns the other way.
TEST(MirrorTest, LeftWingGunBecomesRightWingGun) {
  const Matrix4 left = TransformFromValues({-2.5f, 0.4f, 3, -30, 10, 5});
  const EditorValues right = ValuesFromTransform(
      TransformFromFileFloats(MirrorFloats(FileFloatsFromTransform(left), MirrorPlane::YZ)));
  EXPECT_FLOAT_EQ(right.x, 2.5f);
  EXPECT_FLOAT_EQ(right.y, 0.4f);
  EXPECT_FLOAT_EQ(right.z, 3.0f);
  EXPECT_NEAR(right.yaw, 30.0f, 1e-3f);
  EXPECT_NEAR(right.pitch, 10.0f, 1e-3f);
  EXPECT_NEAR(right.roll, -5.0f, 1e-3f);
}

}  // namespace
