// Meshes for the benchmarks: written to the temporary folder for the run,
// removed after.
#pragma once

#include <cmath>
#include <random>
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

// Where a benchmark mesh puts its hardpoints.
enum class Layout {
  // Spread over a ship-like volume (about 50 x 12 x 160 units), most of them
  // turned: values with all their digits, as a modelling tool leaves them.
  kSpread,
  // Hardpoint i at (i, -i, i/2), unrotated: small whole numbers and halves.
  kLine,
};

// The twelve words of hardpoint i of a spread table: the same for every run
// (a fixed seed, and only integer steps of the standard's mt19937, whose
// sequence the standard fixes). One in five is unrotated, one in five turned
// by yaw alone, the rest by yaw, pitch and roll.
inline test_support::Words SpreadWords(std::mt19937& random, int i) {
  const auto uniform = [&random](double low, double high) {
    return low + (high - low) * (double(random()) / 4294967296.0);
  };
  const float x = float(uniform(-25, 25)), y = float(uniform(-6, 6)), z = float(uniform(-80, 80));
  double yaw = 0, pitch = 0, roll = 0;
  if (i % 5 != 0) yaw = uniform(-3.14159265, 3.14159265);
  if (i % 5 > 1) {
    pitch = uniform(-1.2, 1.2);
    roll = uniform(-3.14159265, 3.14159265);
  }
  const double sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch),
               sr = std::sin(roll), cr = std::cos(roll);
  // Yaw about Y, then pitch about X, then roll about Z, row by row.
  const double r[3][3] = {{cy * cr + sy * sp * sr, -cy * sr + sy * sp * cr, sy * cp},
                          {cp * sr, cp * cr, -sp},
                          {-sy * cr + cy * sp * sr, sy * sr + cy * sp * cr, cy * cp}};
  return test_support::WordsOf({float(r[0][0]), float(r[0][1]), float(r[0][2]), x,
                                float(r[1][0]), float(r[1][1]), float(r[1][2]), y,
                                float(r[2][0]), float(r[2][1]), float(r[2][2]), z});
}

// A mesh file in a scratch folder of its own: `hardpoints` records laid out
// as layout says; with fillTo, a geometry chunk before them brings the file
// to that many bytes. Every name starts with prefix.
class ScratchMesh {
 public:
  explicit ScratchMesh(int hardpoints, std::size_t fillTo = 0, const std::string& prefix = "",
                       Layout layout = Layout::kSpread) {
    std::vector<test_support::Point> points;
    points.reserve(std::size_t(hardpoints));
    std::mt19937 random(20261218);
    for (int i = 0; i < hardpoints; ++i) {
      const float f = static_cast<float>(i);
      points.push_back({prefix + NameOf(i), layout == Layout::kSpread
                                                ? SpreadWords(random, i)
                                                : test_support::At(f, -f, f * 0.5f)});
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
