// Mesh file bytes built by hand rather than by the code under test, so a
// layout check is never circular: big-endian IFF headers, little-endian
// hardpoint floats.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

std::string Be32(std::uint32_t value);
std::string Le32(std::uint32_t value);

// A chunk: ID, the data's length, the data, and a pad byte after odd data
// (pad = false leaves it out).
std::string Chunk(std::string_view id, std::string_view data, bool pad = true);
// A FORM whose length counts its type and children exactly.
std::string Form(std::string_view type, std::string_view children);
// Headers that claim `length` (its low 32 bits) whatever follows them; the
// data as given, no pad.
std::string ChunkClaiming(std::string_view id, std::int64_t length, std::string_view data);
std::string FormClaiming(std::string_view type, std::int64_t length, std::string_view children);

// A hardpoint's twelve floats f0..f11, as bit patterns.
using Words = std::array<std::uint32_t, 12>;
Words WordsOf(const std::array<float, 12>& floats);
// An unrotated hardpoint at (x, y, z).
Words At(float x, float y, float z);

// Hardpoint chunk data: the twelve words little-endian, then `tail` (the
// name bytes and whatever follows them, as the test wants it).
std::string HardpointData(const Words& words, std::string_view tail);
std::string HardpointData(const std::array<float, 12>& floats, std::string_view tail);
// A hardpoint chunk as the editor writes it: the words, the name, its NUL,
// and one more zero byte, counted in the length, when that makes it even.
std::string HardpointChunk(const Words& words, std::string_view name);
std::string HardpointChunk(const std::array<float, 12>& floats, std::string_view name);

struct Point {
  std::string name;
  Words words;
};
// FORM "HARD" with one hardpoint chunk per point.
std::string HardForm(const std::vector<Point>& points);

}  // namespace test_support
