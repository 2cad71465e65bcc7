// Mesh file bytes for tests, built by hand rather than by the code under
// test: big-endian IFF headers, little-endian hardpoint floats, chunk lengths
// as the writer stores them.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace mesh_bytes {

inline std::string Be32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline std::string Le32(std::uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A chunk with its pad byte when the length is odd.
inline std::string Chunk(const std::string& id, const std::string& data) {
  std::string bytes = id + Be32(static_cast<std::uint32_t>(data.size())) + data;
  if (data.size() % 2) bytes += '\0';
  return bytes;
}

inline std::string Form(const std::string& type, const std::string& children) {
  return "FORM" + Be32(static_cast<std::uint32_t>(4 + children.size())) + type + children;
}

using Words = std::array<std::uint32_t, 12>;  // f0..f11 as bit patterns

// f0..f11 of an unrotated hardpoint at (x, y, z).
inline Words At(float x, float y, float z) {
  auto b = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  return {b(1), 0, 0, b(x), 0, b(1), 0, b(y), 0, 0, b(1), b(z)};
}

// A hardpoint chunk as the editor writes it: floats, name, NUL, and one more
// zero byte when that makes the length even.
inline std::string Hardpoint(const std::string& name, const Words& words) {
  std::string data;
  for (std::uint32_t w : words) data += Le32(w);
  data += name;
  data += '\0';
  if (data.size() % 2) data += '\0';
  return Chunk("HARD", data);
}

struct Point {
  std::string name;
  Words words;
};

inline std::string HardForm(const std::vector<Point>& points) {
  std::string children;
  for (const Point& p : points) children += Hardpoint(p.name, p.words);
  return Form("HARD", children);
}

// Data of even length, which a save copies byte for byte.
inline std::string Even(std::string data) {
  if (data.size() % 2) data += '.';
  return data;
}

// A mesh with some other content around the hardpoint form; a file the
// editor's save reproduces byte for byte.
inline std::string Mesh(const std::vector<Point>& points, const std::string& tag = "mesh") {
  return Form("DETA", Chunk("INFO", Even(tag + "-info")) + HardForm(points) +
                          Form("GEOM", Chunk("VERT", Even(std::string(24, '\x11') + tag))));
}

}  // namespace mesh_bytes
