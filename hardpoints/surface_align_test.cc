#include "hardpoints/surface_align.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Row(const Matrix4& m, int row, double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = m.m[row][k];
}

void Unit(double v[3]) {
  const double length = std::sqrt(Dot(v, v));
  for (int k = 0; k < 3; ++k) v[k] /= length;
}

// Every convention, from several orientations, onto normals every way
// (along the old up as well): forward follows the normal, up stays as near
// as it can, the position and the frame's handedness stay, and the values
// are those ValuesFromTransform reads.
TEST(AlignToNormal, ForwardFollowsTheNormalAndUpStaysAsNearAsItCan) {
  const ForwardAxis conventions[] = {ForwardAxis::PlusZ, ForwardAxis::MinusZ, ForwardAxis::PlusX,
                                     ForwardAxis::MinusX, ForwardAxis::PlusY, ForwardAxis::MinusY};
  const EditorValues starts[] = {
      {1.5f, -2, 3, 0, 0, 0}, {0, 0, 0, 45, 10, -30}, {-7, 8, 0.25f, 170, -80, 5}};
  const double normals[][3] = {{0, 1, 0},  {0, -1, 0}, {1, 0, 0}, {0, 0, -1},
                               {1, 1, 1},  {-0.2, 0.9, 0.3}, {0, 0, 5}, {3, -4, 0}};
  for (ForwardAxis convention : conventions) {
    const int up = UpRowFor(convention);
    for (const EditorValues& start : starts) {
      const Matrix4 before = TransformFromValues(start);
      for (const auto& n : normals) {
        SCOPED_TRACE(testing::Message() << "convention " << int(convention) << " start yaw "
                                        << start.yaw << " normal " << n[0] << ' ' << n[1] << ' '
                                        << n[2]);
        const std::optional<EditorValues> aligned = AlignToNormal(start, n, convention);
        ASSERT_TRUE(aligned);
        EXPECT_EQ(aligned->x, start.x);
        EXPECT_EQ(aligned->y, start.y);
        EXPECT_EQ(aligned->z, start.z);
        const Matrix4 after = TransformFromValues(*aligned);
        double forward[3], unit[3] = {n[0], n[1], n[2]};
        ForwardOf(after, convention, forward);
        Unit(unit);
        EXPECT_GT(Dot(forward, unit), 1 - 1e-5);
        // Up: the old one less its part along the normal, where any is left.
        double oldUp[3], newUp[3];
        Row(before, up, oldUp);
        Row(after, up, newUp);
        const double along = Dot(oldUp, unit);
        double wanted[3];
        for (int k = 0; k < 3; ++k) wanted[k] = oldUp[k] - along * unit[k];
        if (std::sqrt(Dot(wanted, wanted)) > 1e-3) {
          Unit(wanted);
          // Within a few degrees of Z the values can't hold a roll: there
          // the nearest up that needs none.
          EXPECT_GT(Dot(newUp, wanted), std::fabs(wanted[2]) > 0.99 ? 0.99 : 1 - 1e-4);
        }
        EXPECT_NEAR(Dot(newUp, newUp), 1, 1e-5);
        // Handedness: the same sign of (row 0 x row 1) . row 2.
        auto handed = [](const Matrix4& m) {
          double a[3], b[3], c[3];
          Row(m, 0, a);
          Row(m, 1, b);
          Row(m, 2, c);
          const double x[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                               a[0] * b[1] - a[1] * b[0]};
          return Dot(x, c);
        };
        EXPECT_NEAR(handed(after), handed(before), 1e-4);
      }
    }
  }
}

// Where the normal lies along the old up, the hardpoint tips over its
// forward axis as a pitch would: up goes to where forward came from.
TEST(AlignToNormal, ANormalAlongTheOldUpTipsForwardOver) {
  const EditorValues level{0, 0, 0, 0, 0, 0};
  struct Case {
    double normal[3];
    float pitch;      // the turn that points +Z that way
    double newUp[3];  // where +Y goes
  } cases[] = {{{0, 1, 0}, -90, {0, 0, -1}}, {{0, -1, 0}, 90, {0, 0, 1}}};
  for (const Case& c : cases) {
    const std::optional<EditorValues> aligned = AlignToNormal(level, c.normal, ForwardAxis::PlusZ);
    ASSERT_TRUE(aligned);
    EXPECT_NEAR(aligned->pitch, c.pitch, 1e-3);
    const Matrix4 after = TransformFromValues(*aligned);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(after.m[1][k], c.newUp[k], 1e-5);
  }
}

TEST(AlignToNormal, NoDirectionOrValuesThatAreNotFiniteGiveNothing) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double normal[3];
    bool turns;
  } cases[] = {{{0, 0, 0}, false}, {{kNaN, 0, 1}, false}, {{kInf, 0, 0}, false},
               {{1e-320, 0, 0}, true}, {{1e300, 1e300, 0}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.normal[0] << ' ' << c.normal[1]);
    const std::optional<EditorValues> aligned = AlignToNormal({}, c.normal, ForwardAxis::PlusZ);
    ASSERT_EQ(aligned.has_value(), c.turns);
    if (!aligned) continue;
    for (int i = 0; i < EditorValues::kCount; ++i) EXPECT_TRUE(std::isfinite(aligned->At(i)));
  }
  const double up[3] = {0, 1, 0};
  EXPECT_FALSE(AlignToNormal({std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 0, 0}, up,
                             ForwardAxis::PlusZ));
}

}  // namespace
