// Conversion between a stored transform and the six numbers the user edits.
// Every step is a 32-bit float operation in a fixed order, so results are
// bit-exact on every platform.
#pragma once

#include "hardpoints/matrix4.h"

// X, Y, Z in mesh units; Yaw, Pitch, Roll in degrees.
struct EditorValues {
  float x = 0, y = 0, z = 0, yaw = 0, pitch = 0, roll = 0;
  static constexpr int kCount = 6;

  // 0..kCount-1 in the order above.
  float& At(int i);
  float At(int i) const;
};
// Only the values, so that kCount, and At's list of them, count every one.
static_assert(sizeof(EditorValues) == EditorValues::kCount * sizeof(float));

// A NaN either conversion makes (from a NaN value or stored float) is the
// quiet NaN 0x7FC00000 on every platform; X, Y and Z read back are the
// stored floats, bits and all.
Matrix4 TransformFromValues(const EditorValues& values);
EditorValues ValuesFromTransform(const Matrix4& transform);
