#include "hardpoints/matrix4.h"

// Plain element copies: the file's bit patterns (negative zeros, NaN payloads)
// must survive unchanged, so nothing here does arithmetic.

Matrix4 TransformFromFileFloats(const FileFloats& f) {
  Matrix4 m = Identity();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.m[r][c] = f[4 * r + c];
    m.m[3][r] = f[4 * r + 3];
  }
  return m;
}

FileFloats FileFloatsFromTransform(const Matrix4& m) {
  FileFloats f{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) f[4 * r + c] = m.m[r][c];
    f[4 * r + 3] = m.m[3][r];
  }
  return f;
}
