/*
 * Gives the fuzz targets real files to work on: names passed to TempPath land in one scratch
 * directory kept for the whole process, and a failed write or an absent file fails a check.
 */
#include "fuzz/temp_dir.h"

#include <filesystem>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "testing/scratch_dir.h"

namespace {

const test_support::ScratchDir& Directory() {
  // Made at first use, removed when the process exits normally.
  static const test_support::ScratchDir directory;
  // Checked on each call, so no path is built on an empty directory name.
  FUZZ_CHECK(!directory.Path().empty());
  return directory;
}

}  // namespace

std::string TempPath(const std::string& name) { return Directory().File(name); }

void WriteFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FUZZ_CHECK(
      test_support::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size)));
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  FUZZ_CHECK(std::filesystem::is_regular_file(path));
  const std::string bytes = test_support::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}
