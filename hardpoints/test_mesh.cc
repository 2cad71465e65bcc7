/*
 * Builds floats from raw bit patterns and compares them the same way, without float arithmetic.
 */
#include "hardpoints/test_mesh.h"

#include <bit>

namespace test_mesh {

FileFloats OddFloats(std::uint32_t seed) {
  const std::uint32_t bits[12] = {0x80000000, 0x7FC01234, 0xFFA00001, 0x00000001,
                                  0x3F800000, 0xBF000000, 0x7F800000, 0xFF800000,
                                  0x80000001, 0x42C80000, 0x3DCCCCCD, 0xC479F99A};
  FileFloats f;
  // The shift leaves the low four bits alone: seed 1 turns 0x80000000 into 0x80000010.
  for (int k = 0; k < 12; ++k) f[k] = std::bit_cast<float>(bits[k] ^ (seed << 4));
  return f;
}

bool SameBits(const FileFloats& a, const FileFloats& b) {
  // Bits, since a NaN never equals itself and -0 equals 0.
  for (int k = 0; k < 12; ++k)
    if (std::bit_cast<std::uint32_t>(a[k]) != std::bit_cast<std::uint32_t>(b[k])) return false;
  return true;
}

}  // namespace test_mesh
