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
// A whole second an hour ago: a time every build can set a file to.
std::filesystem::file_time_type AnHourAgoInWholeSeconds();
// Another program's change that keeps the file's times: writes bytes over
// the file's own (the same file, cut and written again) and sets its last
// write time to time, once the file system's clock has moved on, so that
// only the file's change time can tell. Give a time of whole seconds: the
// Windows build sets no finer one. False when a step failed.
bool RewriteInPlaceAtTime(const std::filesystem::path& path, std::string_view bytes,
                          std::filesystem::file_time_type time);

}  // namespace test_support
