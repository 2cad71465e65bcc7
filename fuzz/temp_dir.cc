#include "fuzz/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_support.h"

namespace {

// Kept in a plain array: the exit handler that removes the directory runs
// after static strings are gone.
char directory[4096];

const char* Directory() {
  if (directory[0] == '\0') {
    const std::string pattern =
        (std::filesystem::temp_directory_path() / "hardpoint-fuzz-XXXXXX").string();
    FUZZ_CHECK(pattern.size() < sizeof directory);
    pattern.copy(directory, pattern.size());
    FUZZ_CHECK(mkdtemp(directory) != nullptr);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(directory, ignored);
    });
  }
  return directory;
}

}  // namespace

std::string TempPath(const std::string& name) { return std::string(Directory()) + "/" + name; }

void WriteFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(std::fclose(file) == 0);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  FUZZ_CHECK(in.good());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
