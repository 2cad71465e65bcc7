#include "hardpoints/orientation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>

#include "hardpoints/forward_axis.h"
#include "hardpoints/hardpoint_table.h"
#include "hardpoints/number_text.h"

// Readable case names in test output (found by argument lookup, so global).
void PrintTo(const EditorValues& v, std::ostream* os) {
  *os << v.x << ", " << v.y << ", " << v.z << ", " << v.yaw << ", " << v.pitch << ", " << v.roll;
}

namespace {

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float FromBits(std::uint32_t b) { return std::bit_cast<float>(b); }

// Float steps between two finite floats of one sign.
int Steps(float from, float to) { return int(std::int64_t(Bits(to)) - std::int64_t(Bits(from))); }

// An independent evaluation of the step-by-step rule, written as three plane
// rotations of each row (u' = u c - v s, v' = u s + v c) followed by the move.
// Yaw turns the plane (2, 0), pitch (1, 2) and roll (0, 1).
namespace reference {

float Round(double d) { return static_cast<float>(d); }

void Turn(float* row, int u, int v, float s, float c) {
  const float nu = row[u] * c - row[v] * s;
  const float nv = row[u] * s + row[v] * c;
  row[u] = nu;
  row[v] = nv;
}

Matrix4 Build(const EditorValues& e) {
  const float degToRad = 0.017453294f;
  const float a = -e.yaw * degToRad, b = e.pitch * degToRad, c = -e.roll * degToRad;
  Matrix4 m = Identity();
  for (auto& row : m.m) {
    Turn(row, 2, 0, Round(std::sin(double(a))), Round(std::cos(double(a))));
    Turn(row, 1, 2, Round(std::sin(double(b))), Round(std::cos(double(b))));
    Turn(row, 0, 1, Round(std::sin(double(c))), Round(std::cos(double(c))));
    const float w = row[3];
    row[0] = row[0] + w * e.x;
    row[1] = row[1] + w * e.y;
    row[2] = row[2] + w * e.z;
  }
  return m;
}

}  // namespace reference

// The rotation in exact arithmetic (the product Yaw * Pitch * Roll), to check
// that the reference and the code share the right conventions, not just bits.
void ExpectNearClosedForm(const EditorValues& e, const Matrix4& m) {
  const double k = std::numbers::pi / 180;
  const double sy = std::sin(e.yaw * k), cy = std::cos(e.yaw * k);
  const double sp = std::sin(e.pitch * k), cp = std::cos(e.pitch * k);
  const double sr = std::sin(e.roll * k), cr = std::cos(e.roll * k);
  const double expected[3][3] = {
      {cy * cr - sy * sp * sr, -cy * sr - sy * sp * cr, sy * cp},
      {cp * sr, cp * cr, sp},
      {-sy * cr - cy * sp * sr, sy * sr - cy * sp * cr, cy * cp},
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-5) << r << "," << c;
  EXPECT_EQ(m.m[3][0], e.x);
  EXPECT_EQ(m.m[3][1], e.y);
  EXPECT_EQ(m.m[3][2], e.z);
}

void ExpectSameBits(const Matrix4& got, const Matrix4& want) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(Bits(got.m[r][c]), Bits(want.m[r][c]))
          << "m[" << r << "][" << c << "] = " << got.m[r][c] << ", want " << want.m[r][c];
}

class TransformFromValuesTest : public ::testing::TestWithParam<EditorValues> {};

TEST_P(TransformFromValuesTest, MatchesStepByStepRuleBitForBit) {
  const Matrix4 m = TransformFromValues(GetParam());
  ExpectSameBits(m, reference::Build(GetParam()));
  ExpectNearClosedForm(GetParam(), m);
  EXPECT_EQ(Bits(m.m[0][3]), 0u);
  EXPECT_EQ(Bits(m.m[1][3]), 0u);
  EXPECT_EQ(Bits(m.m[2][3]), 0u);
  EXPECT_EQ(m.m[3][3], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransformFromValuesTest,
    ::testing::Values(EditorValues{0, 0, 0, 0, 0, 0}, EditorValues{1, 2, 3, 10, 20, 30},
                      EditorValues{-1, 0, 0, 0, 0, -90}, EditorValues{1, 0, 0, 0, 0, -90},
                      EditorValues{0, -5, 0, 180, 0, 0}, EditorValues{0, 0, -7, -180, 0, 180},
                      EditorValues{0, 0, 0, 190, 0, -190}, EditorValues{0, 0, 0, 30, 100, 20},
                      EditorValues{0, 0, 0, 30, 88, 20}, EditorValues{0, 0, 0, 30, -88, 20},
                      EditorValues{0, 0, 0, 30, 90, 20}, EditorValues{0, 0, 0, 30, -90, 20},
                      EditorValues{-100.5f, 2e6f, -0.0f, 359, -45, 721},
                      EditorValues{0.25f, -0.25f, 12, -33.3f, 86.3f, 12.5f}));

// What the README tells users: the angles turn a hardpoint about the mesh's
// axes, Yaw about Y first, then Pitch about X, then Roll about Z; its +Z axis
// is the way it points (so Pitch -90 alone is straight up), +Y its up.
TEST(TransformFromValuesTest, AnglesTurnTheAxesAsTheReadmeSays) {
  struct Case {
    const char* name;
    float yaw, pitch, roll;
    double forward[3], up[3];
  } cases[] = {
      {"straight up", 0, -90, 0, {0, 1, 0}, {0, 0, -1}},
      {"straight down", 0, 90, 0, {0, -1, 0}, {0, 0, 1}},
      {"yaw left", 90, 0, 0, {-1, 0, 0}, {0, 1, 0}},
      {"yaw right", -90, 0, 0, {1, 0, 0}, {0, 1, 0}},
      {"roll", 0, 0, 90, {0, 0, 1}, {1, 0, 0}},
      // The order shows: pitch about the mesh's X leaves a forward yawed
      // onto X where it is, and roll about Z swings an upward forward to +X.
      {"yaw then pitch", 90, -90, 0, {-1, 0, 0}, {0, 0, -1}},
      {"pitch then roll", 0, -90, 90, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorValues v;
    v.yaw = c.yaw;
    v.pitch = c.pitch;
    v.roll = c.roll;
    const Matrix4 m = TransformFromValues(v);
    double forward[3];
    ForwardOf(m, ForwardAxis::PlusZ, forward);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(forward[k], c.forward[k], 1e-6) << "forward " << k;
      EXPECT_NEAR(m.m[1][k], c.up[k], 1e-6) << "up " << k;
    }
  }
}

TEST(TransformFromValuesTest, ZeroValuesGiveIdentity) {
  ExpectSameBits(TransformFromValues({}), Identity());
}

// Rows 0-2 are moved by 0 * X, which is -0 for a negative X: a -0 left by the
// rotation steps stays -0, while a positive X turns it into +0. The closed form
// cannot tell these two apart.
TEST(TransformFromValuesTest, SignOfXReachesTheZerosOfTheOrientationRows) {
  const Matrix4 negative = TransformFromValues({-1, 0, 0, 0, 0, -90});
  const Matrix4 positive = TransformFromValues({1, 0, 0, 0, 0, -90});
  int differing = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (Bits(negative.m[r][c]) != Bits(positive.m[r][c])) {
        ++differing;
        EXPECT_EQ(negative.m[r][c], 0.0f);
        EXPECT_EQ(c, 0);
        EXPECT_TRUE(std::signbit(negative.m[r][c]));
        EXPECT_FALSE(std::signbit(positive.m[r][c]));
      }
  EXPECT_GT(differing, 0);
  // Pinned: roll -90 leaves -0 in row 2's first element; +X moves it to +0.
  EXPECT_EQ(Bits(positive.m[2][0]), 0x00000000u);
  EXPECT_EQ(Bits(negative.m[2][0]), 0x80000000u);
}

// Pinned so that a change of math library or compiler flags shows up here.
TEST(TransformFromValuesTest, PinnedBitsOfAGeneralTransform) {
  const Matrix4 m = TransformFromValues({1, 2, 3, 10, 20, 30});
  const std::uint32_t expected[3][3] = {{0x3F52BB76, 0xBF0B38FB, 0x3E271798},
                                        {0x3EF08FB4, 0x3F50550B, 0x3EAF1D45},
                                        {0xBEA33935, 0xBE51CA86, 0x3F6CE819}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Bits(m.m[r][c]), expected[r][c]) << r << "," << c;
  const EditorValues v = ValuesFromTransform(m);
  EXPECT_EQ(Bits(v.yaw), 0x41200002u);
  EXPECT_EQ(Bits(v.pitch), 0x41A00001u);
  EXPECT_EQ(Bits(v.roll), 0x41F00001u);
}

// ---- Read-back -------------------------------------------------------------

EditorValues RoundTrip(const EditorValues& v) {
  return ValuesFromTransform(TransformFromValues(v));
}

TEST(ValuesFromTransformTest, IdentityReadsBackAsPositiveZeros) {
  const EditorValues v = ValuesFromTransform(Identity());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Bits(v.At(i)), 0u) << i;
}

TEST(ValuesFromTransformTest, GeneralAnglesComeBackJustAbove) {
  const EditorValues v = RoundTrip({1, 2, 3, 10, 20, 30});
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, 2.0f);
  EXPECT_EQ(v.z, 3.0f);
  for (auto [got, want] : {std::pair{v.yaw, 10.0f}, {v.pitch, 20.0f}, {v.roll, 30.0f}}) {
    EXPECT_GE(Steps(want, got), 1) << got;
    EXPECT_LE(Steps(want, got), 2) << got;
  }
}

struct AngleCase {
  EditorValues in;
  float yaw, pitch, roll;  // approximately
  double tolerance;
};

void PrintTo(const AngleCase& c, std::ostream* os) { PrintTo(c.in, os); }

class ReadBackTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(ReadBackTest, FoldsAngles) {
  const AngleCase& c = GetParam();
  const EditorValues v = RoundTrip(c.in);
  EXPECT_NEAR(v.yaw, c.yaw, c.tolerance);
  EXPECT_NEAR(v.pitch, c.pitch, c.tolerance);
  EXPECT_NEAR(v.roll, c.roll, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBackTest,
    ::testing::Values(AngleCase{{0, 0, 0, 190, 0, 0}, -170, 0, 0, 1e-4},
                      AngleCase{{0, 0, 0, 0, 0, 190}, 0, 0, -170, 1e-4},
                      AngleCase{{0, 0, 0, 30, 100, 20}, -150, 80, -160, 1e-4},
                      AngleCase{{0, 0, 0, 30, 86.3f, 20}, 30, 86.3f, 20, 1e-3},
                      // Near vertical: roll is dropped, yaw carries yaw +/- roll.
                      AngleCase{{0, 0, 0, 30, 86.4f, 20}, 50, 86.4f, 0, 0.5},
                      AngleCase{{0, 0, 0, 30, 88, 20}, 50, 88, 0, 0.5},
                      AngleCase{{0, 0, 0, 30, -88, 20}, 10, -88, 0, 0.5},
                      AngleCase{{0, 0, 0, 30, 90, 20}, 50, 90, 0, 1e-4},
                      AngleCase{{0, 0, 0, 30, -90, 20}, 10, -90, 0, 1e-4}));

TEST(ValuesFromTransformTest, HalfTurnFoldsToTheOtherEnd) {
  struct {
    float in, out;
    int lowSteps, highSteps;  // how far past `out` towards zero the result lies
  } cases[] = {{180, -180, 1, 2}, {-180, 180, 1, 2}};
  for (const auto& c : cases) {
    const EditorValues yaw = RoundTrip({0, 0, 0, c.in, 0, 0});
    const EditorValues roll = RoundTrip({0, 0, 0, 0, 0, c.in});
    for (float got : {yaw.yaw, roll.roll}) {
      // Float steps count away from zero for either sign: both lie just inside.
      EXPECT_GE(Steps(got, c.out), c.lowSteps) << c.in << " -> " << got;
      EXPECT_LE(Steps(got, c.out), c.highSteps) << c.in << " -> " << got;
    }
  }
}

TEST(ValuesFromTransformTest, NearVerticalBandStartsBetween86_3And86_4) {
  EXPECT_NE(RoundTrip({0, 0, 0, 30, 86.3f, 20}).roll, 0.0f);
  EXPECT_EQ(Bits(RoundTrip({0, 0, 0, 30, 86.4f, 20}).roll), 0u);
  const EditorValues up = RoundTrip({0, 0, 0, 30, 88, 20});
  EXPECT_LT(up.yaw, 50.0f);
  const EditorValues down = RoundTrip({0, 0, 0, 30, -88, 20});
  EXPECT_GT(down.yaw, 10.0f);
}

TEST(ValuesFromTransformTest, ApplyingNearVerticalReadBackChangesTheOrientation) {
  const EditorValues in{0, 0, 0, 30, 88, 20};
  const Matrix4 first = TransformFromValues(in);
  const Matrix4 second = TransformFromValues(ValuesFromTransform(first));
  bool differs = false;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) differs |= Bits(first.m[r][c]) != Bits(second.m[r][c]);
  EXPECT_TRUE(differs);
}

// Pinned results of the rule at exactly vertical pitch: the yaw at -90 lies two
// float steps above 10 (rounding in sin/cos of the constants), not one.
TEST(ValuesFromTransformTest, PinnedVerticalResults) {
  const EditorValues up = RoundTrip({0, 0, 0, 30, 90, 20});
  EXPECT_EQ(up.yaw, 50.0f);
  EXPECT_EQ(up.pitch, 90.0f);
  EXPECT_EQ(Bits(up.roll), 0u);
  const EditorValues down = RoundTrip({0, 0, 0, 30, -90, 20});
  EXPECT_EQ(Bits(down.yaw), 0x41200002u);
  EXPECT_EQ(down.pitch, -90.0f);
  EXPECT_EQ(Bits(down.roll), 0u);
}

TEST(ValuesFromTransformTest, SnapBoundsAreStrict) {
  struct {
    float in;
    std::uint32_t out;
  } cases[] = {
      {0.0005f, 0},
      {-0.0005f, 0},
      {-0.0f, 0},
      {FromBits(0x3A83126E), 0},  // one step below 0.001
      {FromBits(0xBA83126E), 0},
      {0.001f, Bits(0.001f)},
      {-0.001f, Bits(-0.001f)},
      {FromBits(0x7FC00123), 0x7FC00123},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) {
      Matrix4 m = Identity();
      m.m[3][i] = c.in;
      EXPECT_EQ(Bits(ValuesFromTransform(m).At(i)), c.out) << "position " << i << ": " << c.in;
    }
  }
  // Angles snap too: a yaw of half a thousandth of a degree.
  for (float a : {0.0005f, -0.0005f}) {
    const EditorValues v = RoundTrip({0, 0, 0, a, a, a});
    for (int i = 3; i < 6; ++i) EXPECT_EQ(Bits(v.At(i)), 0u) << i;
  }
  EXPECT_EQ(RoundTrip({0, 0, 0.001f, 0, 0, 0}).z, 0.001f);
}

TEST(ValuesFromTransformTest, OrientationOutsideRotationGivesNanPitch) {
  Matrix4 m = Identity();
  m.m[1][2] = 1.5f;
  const EditorValues v = ValuesFromTransform(m);
  EXPECT_TRUE(std::isnan(v.pitch));
  EXPECT_EQ(Bits(v.roll), 0u);
  EXPECT_EQ(Bits(v.yaw), 0u);
}

TEST(ValuesFromTransformTest, NanPitchSineTakesTheGeneralBranch) {
  Matrix4 m = Identity();
  m.m[1][2] = FromBits(0x7FC00000);
  m.m[1][0] = 1;  // roll = atan2(1, 1): only the general branch reads it
  const EditorValues v = ValuesFromTransform(m);
  EXPECT_TRUE(std::isnan(v.pitch));
  EXPECT_NEAR(v.roll, 45.0f, 1e-4);
}

}  // namespace

// At is how every table, field and option walks the values: each index must
// reach its own member, in the order the fields and columns are listed.
TEST(EditorValuesTest, AtReachesEachValueInOrder) {
  EditorValues v;
  float EditorValues::*const members[] = {&EditorValues::x,     &EditorValues::y,
                                          &EditorValues::z,     &EditorValues::yaw,
                                          &EditorValues::pitch, &EditorValues::roll};
  ASSERT_EQ(std::size(members), std::size_t(EditorValues::kCount));
  for (int i = 0; i < EditorValues::kCount; ++i) v.At(i) = float(10 + i);
  const EditorValues& shown = v;
  for (int i = 0; i < EditorValues::kCount; ++i) {
    EXPECT_EQ(v.*members[i], float(10 + i)) << i;
    EXPECT_EQ(&v.At(i), &(v.*members[i])) << i;
    EXPECT_EQ(shown.At(i), float(10 + i)) << i;
  }
}

namespace {

// One NaN on every platform: an edit of a record that holds a NaN writes
// the same bits and shows the same text on Linux and Windows, whose
// libraries give NaNs of their own (Windows' with the sign set). Every NaN
// the conversion makes is 0x7FC00000, "nan"; a stored X, Y or Z is shown as
// it is, by its own sign bit.
TEST(OneNaNTest, TheConversionMakesTheQuietNaNAndShowsItsOwnFloatsBySign) {
  struct Case {
    const char* what;
    int word;  // the stored float set to bits, in file order
    std::uint32_t bits;
    int value;  // the value it reaches (EditorValues order)
    const char16_t* shown;
  };
  const Case cases[] = {
      {"pitch NaN", 6, 0x7FC00000, 4, u"nan"},
      {"pitch NaN with its sign set", 6, 0xFFC00000, 4, u"nan"},
      {"pitch NaN with a payload", 6, 0x7FC00001, 4, u"nan"},
      {"yaw NaN", 2, 0xFFC00000, 3, u"nan"},
      {"roll NaN", 4, 0x7FA00000, 5, u"nan"},  // signalling
      {"X NaN with its sign set", 3, 0xFFC00000, 0, u"-nan"},
      {"Z NaN", 11, 0x7FC00000, 2, u"nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileFloats stored = FileFloatsFromTransform(Identity());
    stored[std::size_t(c.word)] = FromBits(c.bits);
    HardpointTable table;
    table.AddFromFile(u"a", stored);
    EditorValues values = table.GetValues(0);
    EXPECT_EQ(FormatValue(values.At(c.value)), c.shown);
    // An angle is made by the conversion; a stored X, Y or Z is kept.
    EXPECT_EQ(Bits(values.At(c.value)), c.value >= 3 ? 0x7FC00000u : c.bits);
    // An edit of another value rebuilds every float from the six.
    values.y = 9;
    table.UpdateFromValues(0, values);
    int nans = 0;
    for (const float f : table.FileFloatsAt(0)) {
      if (!std::isnan(f)) continue;
      ++nans;
      EXPECT_EQ(Bits(f), 0x7FC00000u);
    }
    EXPECT_GT(nans, 0);
  }
  // A NaN given as a value is the same one in the floats: "-nan" too.
  EditorValues given;
  given.x = -std::numeric_limits<float>::quiet_NaN();
  given.pitch = FromBits(0xFFC00000);
  for (const float f : FileFloatsFromTransform(TransformFromValues(given))) {
    EXPECT_TRUE(!std::isnan(f) || Bits(f) == 0x7FC00000u) << std::hex << Bits(f);
  }
  EXPECT_EQ(Bits(ValuesFromTransform(TransformFromValues(given)).x), 0x7FC00000u);
}

}  // namespace
