#include "hardpoints/mirror.h"

#include <bit>
#include <cstdint>

namespace {

// Negation by the sign bit alone: exact for every pattern, NaN included.
float Negated(float value) {
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) ^ 0x80000000u);
}

}  // namespace

FileFloats MirrorFloats(const FileFloats& floats, MirrorPlane plane) {
  const int axis = static_cast<int>(plane);
  FileFloats out = floats;
  // f[4r + c] is orientation row r, column c; f[4r + 3] is position r. With
  // S the reflection, S·R·S flips the entries where exactly one of r, c is
  // the reflected axis, and S·p flips that axis's position.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if ((r == axis) != (c == axis)) out[4 * r + c] = Negated(floats[4 * r + c]);
    }
  }
  out[4 * axis + 3] = Negated(floats[4 * axis + 3]);
  return out;
}
