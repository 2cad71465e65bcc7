// A fresh folder for a test's files, and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A new folder under the system's temporary folder, removed with everything
// in it when destroyed (also when a test left parts of it read-only). Its
// name is random, so processes running at the same time never share one.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Empty when no folder could be made.
  const std::filesystem::path& Path() const { return path; }
  std::filesystem::path operator/(std::string_view name) const { return path / name; }
  std::string File(std::string_view name) const { return (path / name).string(); }
  std::vector<std::string> Names() const;  // sorted

 private:
  std::filesystem::path path;
};

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// False when the file could not be written whole.
bool WriteFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace test_support
