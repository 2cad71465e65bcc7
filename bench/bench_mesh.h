// Meshes for the benchmarks: written to the temporary folder for the run,
// removed after.
#pragma once

#ifdef _WIN32
#include <process.h>
#define BENCH_PROCESS_ID _getpid()
#else
#include <unistd.h>
#define BENCH_PROCESS_ID getpid()
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/mesh_bytes.h"

namespace bench {

// The most hardpoints a saveable file holds with names unique to the
// thousands: 3-character names, 60 bytes a chunk, within 9,999,999 bytes.
constexpr int kLargestMesh = 166'666;

// Unique names of at least three characters, in table order.
inline std::string NameOf(int i) {
  static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string name;
  do {
    name.insert(name.begin(), kChars[i % 62]);
    i /= 62;
  } while (i > 0);
  while (name.size() < 3) name.insert(name.begin(), '_');
  return name;
}

// A mesh file of `hardpoints` records at varied positions; with fillTo, a
// geometry chunk before them brings the file to that many bytes.
class MeshFile {
 public:
  explicit MeshFile(int hardpoints, std::size_t fillTo = 0) {
    std::error_code error;
    path = (std::filesystem::temp_directory_path(error) /
            ("hardpoints-bench-" + std::to_string(BENCH_PROCESS_ID) + "-" +
             std::to_string(hardpoints) + "-" + std::to_string(fillTo) + ".iff"))
               .string();
    std::vector<mesh_bytes::Point> points;
    points.reserve(std::size_t(hardpoints));
    for (int i = 0; i < hardpoints; ++i) {
      const float f = static_cast<float>(i);
      points.push_back({NameOf(i), mesh_bytes::At(f, -f, f * 0.5f)});
    }
    const std::string hard = mesh_bytes::HardForm(points);
    std::string body = hard;
    if (fillTo > hard.size() + 20) {
      body = mesh_bytes::Chunk("GEOM", std::string(fillTo - hard.size() - 20, '\x5a')) + hard;
    }
    bytes = mesh_bytes::Form("DETA", body);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~MeshFile() {
    std::error_code error;
    std::filesystem::remove(path, error);
  }
  MeshFile(const MeshFile&) = delete;
  MeshFile& operator=(const MeshFile&) = delete;

  std::string path;
  std::string bytes;
};

}  // namespace bench
