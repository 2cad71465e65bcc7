// Reference models the tests make: a box and a sphere in mesh coordinates,
// their triangles wound so that their front faces look outward.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "model/model_mesh.h"

namespace model_testing {

// The box from centre - half to centre + half, twelve triangles.
inline ModelMesh Box(const double centre[3], const double half[3]) {
  ModelMesh mesh;
  for (int corner = 0; corner < 8; ++corner)
    for (int k = 0; k < 3; ++k)
      mesh.positions.push_back(float(centre[k] + ((corner >> k & 1) ? half[k] : -half[k])));
  // Each face as four corners counter-clockwise seen from outside.
  constexpr std::uint32_t kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                          {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& f : kFaces)
    for (std::uint32_t t : {f[0], f[1], f[2], f[0], f[2], f[3]}) mesh.triangles.push_back(t);
  return mesh;
}

inline ModelMesh Cube(double half, double x = 0, double y = 0, double z = 0) {
  const double centre[3] = {x, y, z}, halves[3] = {half, half, half};
  return Box(centre, halves);
}

// A UV sphere: rings bands from pole to pole, segments around.
inline ModelMesh Sphere(double radius, int rings, int segments, double x = 0, double y = 0,
                        double z = 0) {
  ModelMesh mesh;
  for (int r = 0; r <= rings; ++r) {
    const double polar = std::numbers::pi * r / rings;
    for (int s = 0; s < segments; ++s) {
      const double around = 2 * std::numbers::pi * s / segments;
      mesh.positions.push_back(float(x + radius * std::sin(polar) * std::cos(around)));
      mesh.positions.push_back(float(y + radius * std::cos(polar)));
      mesh.positions.push_back(float(z + radius * std::sin(polar) * std::sin(around)));
    }
  }
  auto at = [&](int r, int s) { return std::uint32_t(r * segments + (s % segments)); };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // Outward: from above, the ring below runs the other way round.
      for (std::uint32_t v : {at(r, s), at(r, s + 1), at(r + 1, s), at(r + 1, s), at(r, s + 1),
                              at(r + 1, s + 1)})
        mesh.triangles.push_back(v);
    }
  return mesh;
}

}  // namespace model_testing
