#include "hardpoints/orientation.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// Written as exact binary values so no decimal parsing can shift them. They
// are deliberately one float step off the nearest values of pi/180 and 180/pi:
// files and users depend on the read-back values these produce.
constexpr float kDegToRad = 0x1.1df46cp-6f;     // 0.017453294
constexpr float kRadToDeg = 0x1.ca5dcp+5f;      // 57.295776
constexpr float kGimbalLimit = 0x1.fef9dcp-1f;  // 0.998
constexpr float kSnapLimit = 0x1.0624dep-10f;   // 0.001

static_assert(kDegToRad == 0.017453294f && kRadToDeg == 57.295776f);
static_assert(kGimbalLimit == 0.998f && kSnapLimit == 0.001f);

// Every NaN the conversion makes is this one, the quiet NaN with no sign
// and no payload: which NaN an operation on a NaN gives differs between
// platforms' libraries (Windows' gives one with its sign set), and the bits
// are written to files and the sign shown as "-nan".
constexpr std::uint32_t kQuietNaNBits = 0x7FC00000;
float OneNaN(float v) { return std::isnan(v) ? std::bit_cast<float>(kQuietNaNBits) : v; }

// Double precision on the widened argument, rounded to float once at the end:
// a float libm would round differently on different platforms.
float Sin(float v) { return OneNaN(static_cast<float>(std::sin(static_cast<double>(v)))); }
float Cos(float v) { return OneNaN(static_cast<float>(std::cos(static_cast<double>(v)))); }
float Asin(float v) { return OneNaN(static_cast<float>(std::asin(static_cast<double>(v)))); }
float Atan2(float y, float x) {
  return OneNaN(static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))));
}

// Strict bounds: the limit itself is kept. NaN fails both comparisons and
// stays NaN; a negative zero is replaced by +0.
float Snap(float v) { return (-kSnapLimit < v && v < kSnapLimit) ? 0.0f : v; }

}  // namespace

// Every value in EditorValues order. A value added to the struct fails the
// size check in the header until kCount counts it, and then the check below
// until it is listed here, so no index can stand for another value.
constexpr float EditorValues::*kValueMembers[] = {&EditorValues::x,     &EditorValues::y,
                                                  &EditorValues::z,     &EditorValues::yaw,
                                                  &EditorValues::pitch, &EditorValues::roll};
static_assert(std::size(kValueMembers) == EditorValues::kCount);

float& EditorValues::At(int i) {
  assert(i >= 0 && i < kCount);
  return this->*kValueMembers[i];
}

float EditorValues::At(int i) const { return const_cast<EditorValues&>(*this).At(i); }

Matrix4 TransformFromValues(const EditorValues& values) {
  const float a = (-values.yaw) * kDegToRad;
  const float b = values.pitch * kDegToRad;
  const float c = (-values.roll) * kDegToRad;
  const float sa = Sin(a), ca = Cos(a);
  const float sb = Sin(b), cb = Cos(b);
  const float sc = Sin(c), cc = Cos(c);

  // Each row of the identity is turned by yaw, pitch and roll and then moved,
  // one rounded float operation at a time in this fixed order: the closed-form
  // products would round differently (including the signs of zeros).
  Matrix4 m = Identity();
  for (auto& row : m.m) {
    const float r0 = row[0], r1 = row[1], r2 = row[2], r3 = row[3];
    const float x1 = r2 * sa + r0 * ca;
    const float z1 = r2 * ca - r0 * sa;
    const float y1 = r1 * cb - z1 * sb;
    const float z2 = r1 * sb + z1 * cb;
    const float x2 = x1 * cc - y1 * sc;
    const float y2 = x1 * sc + y1 * cc;
    row[0] = OneNaN(x2 + r3 * values.x);
    row[1] = OneNaN(y2 + r3 * values.y);
    row[2] = OneNaN(z2 + r3 * values.z);
    row[3] = r3;
  }
  return m;
}

EditorValues ValuesFromTransform(const Matrix4& transform) {
  const auto& m = transform.m;
  EditorValues v;
  v.x = m[3][0];
  v.y = m[3][1];
  v.z = m[3][2];
  float yaw, roll;
  if (m[1][2] > kGimbalLimit || m[1][2] < -kGimbalLimit) {
    // Near vertical: yaw and roll turn about almost the same axis, so yaw
    // carries the whole turn.
    yaw = Atan2(-m[2][0], m[0][0]);
    roll = 0.0f;
  } else {
    yaw = Atan2(m[0][2], m[2][2]);
    roll = Atan2(m[1][0], m[1][1]);
  }
  const float pitch = Asin(m[1][2]);
  // X, Y and Z are the stored floats as they are; the angles are made here.
  v.yaw = OneNaN(yaw * kRadToDeg);
  v.pitch = OneNaN(pitch * kRadToDeg);
  v.roll = OneNaN(roll * kRadToDeg);
  for (int i = 0; i < EditorValues::kCount; ++i) v.At(i) = Snap(v.At(i));
  return v;
}
