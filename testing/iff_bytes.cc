/*
 * Builds IFF and hardpoint bytes in layers, each a string handed to the next. ChunkClaiming and
 * FormClaiming join a header to its contents without checking the length; Chunk and Form pass them
 * the true one, and the hardpoint builders turn floats into words and wrap these in both.
 */
#include "testing/iff_bytes.h"

#include <bit>

namespace test_support {

std::string Be32(std::uint32_t value) {
  return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string Le32(std::uint32_t value) {
  return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

std::string ChunkClaiming(std::string_view id, std::int64_t length, std::string_view data) {
  std::string bytes(id);
  bytes += Be32(std::uint32_t(length));
  bytes += data;
  return bytes;
}

std::string FormClaiming(std::string_view type, std::int64_t length, std::string_view children) {
  std::string bytes = "FORM" + Be32(std::uint32_t(length));
  bytes += type;
  bytes += children;
  return bytes;
}

std::string Chunk(std::string_view id, std::string_view data, bool pad) {
  std::string bytes = ChunkClaiming(id, std::int64_t(data.size()), data);
  // Added after the length is written, so not counted in it: 3 data bytes claim 3 and take 12 with
  // header and pad.
  if (pad && data.size() % 2) bytes += '\0';
  return bytes;
}

std::string Form(std::string_view type, std::string_view children) {
  // The 4 is the type's size, so type must have four characters; without children the length is 4.
  return FormClaiming(type, std::int64_t(children.size()) + 4, children);
}

Words WordsOf(const std::array<float, 12>& floats) {
  Words words;
  for (std::size_t k = 0; k < words.size(); ++k) words[k] = std::bit_cast<std::uint32_t>(floats[k]);
  return words;
}

Words At(float x, float y, float z) { return WordsOf({1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z}); }

std::string HardpointData(const Words& words, std::string_view tail) {
  std::string data;
  for (std::uint32_t word : words) data += Le32(word);
  data += tail;
  return data;
}

std::string HardpointData(const std::array<float, 12>& floats, std::string_view tail) {
  return HardpointData(WordsOf(floats), tail);
}

std::string HardpointChunk(const Words& words, std::string_view name) {
  std::string tail(name);
  tail += '\0';
  // The name "ab" and its NUL make 3 bytes, so a second zero follows and the chunk claims 48 + 4 =
  // 52; Chunk then adds no pad.
  if (tail.size() % 2) tail += '\0';
  return Chunk("HARD", HardpointData(words, tail));
}

std::string HardpointChunk(const std::array<float, 12>& floats, std::string_view name) {
  return HardpointChunk(WordsOf(floats), name);
}

std::string HardForm(const std::vector<Point>& points) {
  std::string children;
  for (const Point& point : points) children += HardpointChunk(point.words, point.name);
  return Form("HARD", children);
}

}  // namespace test_support
