// A fingerprint of a file's bytes that needs no second copy of them.
#pragma once

#include <cstddef>
#include <cstdint>

// 64-bit FNV-1a of bytes: the same value on every platform, to tell whether
// a file's content is still what a program read or wrote. bytes may be null
// only when size is 0.
std::uint64_t ContentHash(const std::uint8_t* bytes, std::size_t size);
