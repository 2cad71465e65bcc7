// For the tests of replacing a file on Windows: saves the file named by the
// first argument over and over, two contents in turn, until it is killed.
#include <cstdint>
#include <vector>

#include "iff/file_io.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const std::vector<std::uint8_t> contents[] = {std::vector<std::uint8_t>(3000, 0x41),
                                                std::vector<std::uint8_t>(5000, 0x42)};
  for (unsigned round = 0;; ++round) {
    const std::vector<std::uint8_t>& bytes = contents[round % 2];
    if (!WriteWholeFile(argv[1], bytes.data(), bytes.size())) return 1;
  }
}
