// Big-endian 32-bit fields, independent of the host's byte order.
#pragma once

#include <cstdint>

// Each byte is widened first: promoted to int, a high byte shifted by 24 could reach the sign bit.
inline std::uint32_t LoadBigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
         (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

// 0x01020304 is stored as 01, 02, 03, 04.
inline void StoreBigEndian32(std::uint8_t* bytes, std::uint32_t value) {
  bytes[0] = std::uint8_t(value >> 24);
  bytes[1] = std::uint8_t(value >> 16);
  bytes[2] = std::uint8_t(value >> 8);
  bytes[3] = std::uint8_t(value);
}
