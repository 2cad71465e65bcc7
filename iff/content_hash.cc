/*
 * Folds bytes one at a time into a 64-bit hash; XOR must precede the multiplication, or values
 * change.
 */
#include "iff/content_hash.h"

std::uint64_t ContentHash(const std::uint8_t* bytes, std::size_t size) {
  constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325u;
  constexpr std::uint64_t kPrime = 0x100000001b3u;
  std::uint64_t hash = kOffsetBasis;
  for (std::size_t k = 0; k < size; ++k) {
    hash ^= bytes[k];
    hash *= kPrime;
  }
  return hash;
}
