// make_hull OUT.glb: a small ship's hull for the screenshots and the README,
// made to fit examples/ship.iff: a fuselage lofted along Z (nose forward,
// +Z), a wing across it where the guns sit, and a dorsal fin under the
// antenna. Y up, in metres.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

#include "model/test_model_files.h"

namespace {

void Vertex(ModelMesh& m, double x, double y, double z) {
  m.positions.insert(m.positions.end(), {float(x), float(y), float(z)});
}

void Triangle(ModelMesh& m, std::size_t a, std::size_t b, std::size_t c) {
  m.triangles.insert(m.triangles.end(), {std::uint32_t(a), std::uint32_t(b), std::uint32_t(c)});
}

// A closed box from low to high, wound outward.
void Box(ModelMesh& m, const double low[3], const double high[3]) {
  const std::size_t base = m.VertexCount();
  for (int i = 0; i < 8; ++i)
    Vertex(m, i & 1 ? high[0] : low[0], i & 2 ? high[1] : low[1], i & 4 ? high[2] : low[2]);
  const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& f : faces) {
    Triangle(m, base + f[0], base + f[1], base + f[2]);
    Triangle(m, base + f[0], base + f[2], base + f[3]);
  }
}

ModelMesh Hull() {
  ModelMesh m;
  constexpr int kSections = 40, kAround = 48;
  constexpr double kTail = -5, kNose = 5.6;
  // Each section an ellipse, widest a little behind the middle, a point at
  // the nose and a flat tail for the engines.
  for (int s = 0; s <= kSections; ++s) {
    const double t = double(s) / kSections;
    const double z = kTail + (kNose - kTail) * t;
    const double shape = t < 0.6 ? 1 - 0.25 * std::pow((0.6 - t) / 0.6, 2)
                                 : std::sqrt(std::max(0.0, 1 - std::pow((t - 0.6) / 0.4, 2)));
    const double halfWidth = 1.7 * shape, halfHeight = 1.05 * shape;
    const double middle = 0.3 - 0.15 * t;
    for (int a = 0; a < kAround; ++a) {
      const double angle = 2 * std::numbers::pi * a / kAround;
      Vertex(m, halfWidth * std::cos(angle), middle + halfHeight * std::sin(angle), z);
    }
  }
  for (int s = 0; s < kSections; ++s)
    for (int a = 0; a < kAround; ++a) {
      const std::size_t here = std::size_t(s) * kAround + a, next = s * kAround + (a + 1) % kAround;
      // Outward: counter-clockwise seen from outside.
      Triangle(m, here, here + kAround, next);
      Triangle(m, next, here + kAround, next + kAround);
    }
  // The tail's cap, a fan about its middle.
  const std::size_t tail = m.VertexCount();
  Vertex(m, 0, 0.3, kTail);
  for (int a = 0; a < kAround; ++a) Triangle(m, tail, (a + 1) % kAround, a);
  const double wingLow[3] = {-3.2, 0.15, 1.6}, wingHigh[3] = {3.2, 0.35, 3.8};
  Box(m, wingLow, wingHigh);
  const double finLow[3] = {-0.08, 0.9, -4.2}, finHigh[3] = {0.08, 1.3, -1.8};
  Box(m, finLow, finHigh);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_hull OUT.glb\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << test_models::MakeGlb(Hull());
  return out.good() ? 0 : 1;
}
