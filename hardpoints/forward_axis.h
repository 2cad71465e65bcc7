// Which of a hardpoint's axes counts as the way it points. By default its
// +Z axis (row 2 of the transform), which Pitch -90 turns straight up (+Y);
// its +Y axis (row 1) is then its up and +X (row 0) its right. Users whose
// game reads another axis as forward may choose it.
#pragma once

#include "hardpoints/matrix4.h"

enum class ForwardAxis { PlusZ, MinusZ, PlusX, MinusX, PlusY, MinusY };

// The forward direction of a transform, as stored (not normalised).
inline void ForwardOf(const Matrix4& m, ForwardAxis axis, double out[3]) {
  const int row = axis == ForwardAxis::PlusX || axis == ForwardAxis::MinusX ? 0
                  : axis == ForwardAxis::PlusY || axis == ForwardAxis::MinusY ? 1
                                                                              : 2;
  const double sign = axis == ForwardAxis::MinusX || axis == ForwardAxis::MinusY ||
                              axis == ForwardAxis::MinusZ
                          ? -1.0
                          : 1.0;
  for (int k = 0; k < 3; ++k) out[k] = sign * double(m.m[row][k]);
}
