// Small models the model tests make for themselves: a cube, a sphere, a flat
// square, one point. In the model's own axes, vertices shared.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>

#include "model/model_mesh.h"

namespace test_models {

inline void AddVertex(ModelMesh& m, double x, double y, double z) {
  m.positions.insert(m.positions.end(), {float(x), float(y), float(z)});
}
inline void AddTriangle(ModelMesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  m.triangles.insert(m.triangles.end(), {a, b, c});
}

// The cube from -half to +half on every axis, faces wound outward.
inline ModelMesh Cube(double half = 1) {
  ModelMesh m;
  for (int i = 0; i < 8; ++i) AddVertex(m, i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half);
  // Each face as two triangles, counter-clockwise seen from outside.
  const std::uint32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& f : faces) {
    AddTriangle(m, f[0], f[1], f[2]);
    AddTriangle(m, f[0], f[2], f[3]);
  }
  return m;
}

// A latitude-longitude sphere about the origin, wound outward, closed (the
// poles are single vertices).
inline ModelMesh Sphere(double radius, int rings = 24, int segments = 48) {
  ModelMesh m;
  AddVertex(m, 0, radius, 0);
  for (int r = 1; r < rings; ++r) {
    const double theta = std::numbers::pi * r / rings;
    for (int s = 0; s < segments; ++s) {
      const double phi = 2 * std::numbers::pi * s / segments;
      AddVertex(m, radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                radius * std::sin(theta) * std::sin(phi));
    }
  }
  AddVertex(m, 0, -radius, 0);
  const auto ring = [&](int r, int s) { return std::uint32_t(1 + (r - 1) * segments + (s % segments)); };
  const auto south = std::uint32_t(m.VertexCount() - 1);
  for (int s = 0; s < segments; ++s) {
    AddTriangle(m, 0, ring(1, s + 1), ring(1, s));
    for (int r = 1; r + 1 < rings; ++r) {
      AddTriangle(m, ring(r, s), ring(r, s + 1), ring(r + 1, s + 1));
      AddTriangle(m, ring(r, s), ring(r + 1, s + 1), ring(r + 1, s));
    }
    AddTriangle(m, south, ring(rings - 1, s), ring(rings - 1, s + 1));
  }
  return m;
}

// The square from -1 to 1 in X and Z at height y, facing +Y.
inline ModelMesh FlatSquare(double y = 0) {
  ModelMesh m;
  AddVertex(m, -1, y, -1);
  AddVertex(m, 1, y, -1);
  AddVertex(m, 1, y, 1);
  AddVertex(m, -1, y, 1);
  AddTriangle(m, 0, 2, 1);
  AddTriangle(m, 0, 3, 2);
  return m;
}

// Triangles that are all one point.
inline ModelMesh OnePoint(double x, double y, double z) {
  ModelMesh m;
  for (int i = 0; i < 3; ++i) AddVertex(m, x, y, z);
  AddTriangle(m, 0, 1, 2);
  AddTriangle(m, 2, 1, 0);
  return m;
}

}  // namespace test_models
