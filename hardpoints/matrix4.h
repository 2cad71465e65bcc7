// A hardpoint's transform and the twelve floats a mesh file stores for it.
#pragma once

#include <array>

// Sixteen floats, row-major: m[r][c]. Rows 0-2 hold the orientation, row 3
// the position X, Y, Z; column 3 is 0, 0, 0, 1.
struct Matrix4 {
  float m[4][4];
};

constexpr Matrix4 Identity() {
  return Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// f0..f11 in file order: three rows of (orientation row, position value).
using FileFloats = std::array<float, 12>;

// Both directions copy the 32-bit patterns unchanged.
Matrix4 TransformFromFileFloats(const FileFloats& f);
FileFloats FileFloatsFromTransform(const Matrix4& m);
