// Test-only byte builders for mesh files, written independently of the IFF
// writer so layout checks are not circular, and a scratch directory.
#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>

#include "hardpoints/matrix4.h"

namespace test_mesh {

std::string BigEndian32(std::uint32_t v);
// A chunk as stored: ID, the given length field, the data, a pad byte after
// odd data (pass pad = false to leave it out).
std::string Chunk(const std::string& id, const std::string& data, bool pad = true);
std::string Form(const std::string& type, const std::string& children);

// Hardpoint chunk data: the twelve floats little-endian, then `tail` (the
// name bytes and whatever follows them, as the test wants it).
std::string HardpointData(const FileFloats& floats, const std::string& tail);
// As this system writes it: name, NUL, and a zero byte to even length.
std::string HardpointChunk(const FileFloats& floats, const std::string& name);

// Twelve distinct floats with awkward bit patterns (-0, NaN payloads,
// subnormals, infinities), shifted by `seed` so records differ.
FileFloats OddFloats(std::uint32_t seed = 0);
bool SameBits(const FileFloats& a, const FileFloats& b);

// Names a parameterised case by its `what` text.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
      name += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
    return name;
  }
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// A fresh directory, removed with everything in it when destroyed.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
  const std::filesystem::path& Path() const { return path; }

 private:
  std::filesystem::path path;
};

}  // namespace test_mesh
