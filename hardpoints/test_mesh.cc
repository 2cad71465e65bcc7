#include "hardpoints/test_mesh.h"

#include <bit>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace test_mesh {

std::string BigEndian32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string Chunk(const std::string& id, const std::string& data, bool pad) {
  std::string out = id + BigEndian32(std::uint32_t(data.size())) + data;
  if (pad && data.size() % 2) out += '\0';
  return out;
}

std::string Form(const std::string& type, const std::string& children) {
  return "FORM" + BigEndian32(std::uint32_t(4 + children.size())) + type + children;
}

std::string HardpointData(const FileFloats& floats, const std::string& tail) {
  std::string out;
  for (float f : floats) {
    const auto bits = std::bit_cast<std::uint32_t>(f);
    out += {char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
  }
  return out + tail;
}

std::string HardpointChunk(const FileFloats& floats, const std::string& name) {
  std::string tail = name + '\0';
  if (tail.size() % 2) tail += '\0';
  return Chunk("HARD", HardpointData(floats, tail));
}

FileFloats OddFloats(std::uint32_t seed) {
  const std::uint32_t bits[12] = {0x80000000, 0x7FC01234, 0xFFA00001, 0x00000001,
                                  0x3F800000, 0xBF000000, 0x7F800000, 0xFF800000,
                                  0x80000001, 0x42C80000, 0x3DCCCCCD, 0xC479F99A};
  FileFloats f;
  for (int k = 0; k < 12; ++k) f[k] = std::bit_cast<float>(bits[k] ^ (seed << 4));
  return f;
}

bool SameBits(const FileFloats& a, const FileFloats& b) {
  for (int k = 0; k < 12; ++k)
    if (std::bit_cast<std::uint32_t>(a[k]) != std::bit_cast<std::uint32_t>(b[k])) return false;
  return true;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

ScratchDir::ScratchDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  do {
    std::ostringstream name;
    name << "hardpoints-test-" << std::hex << random() << random();
    path = base / name.str();
  } while (!std::filesystem::create_directory(path));
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

}  // namespace test_mesh
