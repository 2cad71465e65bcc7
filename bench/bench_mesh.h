// Meshes for the benchmarks: written to the temporary folder for the run,
// removed after.
#pragma once

#include <string>
#include <vector>

#include "testing/iff_bytes.h"
#include "testing/scratch_dir.h"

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

// A mesh file in a scratch folder of its own: `hardpoints` records at varied
// positions; with fillTo, a geometry chunk before them brings the file to
// that many bytes. Every name starts with prefix.
class ScratchMesh {
 public:
  explicit ScratchMesh(int hardpoints, std::size_t fillTo = 0, const std::string& prefix = "") {
    std::vector<test_support::Point> points;
    points.reserve(std::size_t(hardpoints));
    for (int i = 0; i < hardpoints; ++i) {
      const float f = static_cast<float>(i);
      points.push_back({prefix + NameOf(i), test_support::At(f, -f, f * 0.5f)});
    }
    const std::string hard = test_support::HardForm(points);
    std::string body = hard;
    if (fillTo > hard.size() + 20) {
      body = test_support::Chunk("GEOM", std::string(fillTo - hard.size() - 20, '\x5a')) + hard;
    }
    bytes = test_support::Form("DETA", body);
    test_support::WriteFile(path, bytes);
  }

  test_support::ScratchDir folder;
  const std::string path = folder.File("mesh.iff");
  std::string bytes;
};

}  // namespace bench
