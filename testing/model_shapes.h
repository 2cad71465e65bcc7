// The model tests' cube and sphere (model/test_models.h), stretched and
// moved where a view or a drag test wants them.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "hardpoints/forward_axis.h"
#include "hardpoints/hardpoint_table.h"
#include "model/test_models.h"

namespace model_testing {

// mesh with each coordinate k scaled by scale[k], then moved by by[k].
inline ModelMesh Moved(ModelMesh mesh, const double scale[3], const double by[3]) {
  for (std::size_t i = 0; i < mesh.positions.size(); ++i)
    mesh.positions[i] = float(mesh.positions[i] * scale[i % 3] + by[i % 3]);
  return mesh;
}

// The box from centre - half to centre + half.
inline ModelMesh Box(const double centre[3], const double half[3]) {
  return Moved(test_models::Cube(1), half, centre);
}

inline ModelMesh Cube(double half, double x = 0, double y = 0, double z = 0) {
  const double centre[3] = {x, y, z}, halves[3] = {half, half, half};
  return Box(centre, halves);
}

inline ModelMesh Sphere(double radius, int rings, int segments, double x = 0, double y = 0,
                        double z = 0) {
  const double one[3] = {1, 1, 1}, centre[3] = {x, y, z};
  return Moved(test_models::Sphere(radius, rings, segments), one, centre);
}

// Where a ray from origin along unit direction first meets the surface of
// the cube from -half to half about the origin (the slabs), or of the
// sphere of radius about the origin, worked out without the model: the
// point and the outward normal. nullopt: it misses.
struct ExactHit {
  double point[3], normal[3];
};

inline std::optional<ExactHit> CubeHit(double half, const double origin[3],
                                       const double direction[3]) {
  double entry = -1e300, leave = 1e300;
  int face = -1;
  for (int k = 0; k < 3; ++k) {
    if (direction[k] == 0) {
      if (std::fabs(origin[k]) > half) return std::nullopt;
      continue;
    }
    double a = (-half - origin[k]) / direction[k], b = (half - origin[k]) / direction[k];
    if (a > b) std::swap(a, b);
    if (a > entry) {
      entry = a;
      face = k;
    }
    leave = std::min(leave, b);
  }
  if (entry > leave || entry < 0 || face < 0) return std::nullopt;
  ExactHit hit{};
  for (int k = 0; k < 3; ++k) hit.point[k] = origin[k] + entry * direction[k];
  hit.normal[face] = hit.point[face] > 0 ? 1 : -1;
  return hit;
}

inline std::optional<ExactHit> SphereHit(double radius, const double origin[3],
                                         const double direction[3]) {
  double b = 0, c = -radius * radius;
  for (int k = 0; k < 3; ++k) {
    b += origin[k] * direction[k];
    c += origin[k] * origin[k];
  }
  const double d = b * b - c;
  if (d < 0) return std::nullopt;
  const double t = -b - std::sqrt(d);
  if (t < 0) return std::nullopt;
  ExactHit hit{};
  for (int k = 0; k < 3; ++k) {
    hit.point[k] = origin[k] + t * direction[k];
    hit.normal[k] = hit.point[k] / radius;
  }
  return hit;
}

// How values sit on a hit: the largest distance of X, Y or Z from its
// point, and the cosine of the turn from the forward axis to its normal.
struct SurfaceFit {
  double offset = 0;
  double facing = 0;
};
inline SurfaceFit FitOn(const EditorValues& values, const ExactHit& hit, ForwardAxis axis) {
  SurfaceFit fit;
  for (int k = 0; k < 3; ++k) fit.offset = std::max(fit.offset, std::fabs(values.At(k) - hit.point[k]));
  double forward[3];
  ForwardOf(TransformFromValues(values), axis, forward);
  const double length = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2]);
  for (int k = 0; k < 3; ++k) fit.facing += forward[k] * hit.normal[k] / length;
  return fit;
}

// The test hosts' two shapes about the origin: a cube (size: half its side)
// and a sphere (size: its radius), and the exact hit of a ray on either.
enum class Shape { Cube, Sphere };
inline std::optional<ExactHit> ShapeHit(Shape shape, double size, const double origin[3],
                                        const double direction[3]) {
  return shape == Shape::Cube ? CubeHit(size, origin, direction)
                              : SphereHit(size, origin, direction);
}
// How near a snap onto the triangles of Cube(size) or Sphere(size, 96, 192)
// comes to the exact shape: the point, and the facing of an aligned one.
inline double OffsetAllowed(Shape shape) { return shape == Shape::Cube ? 1e-4 : 1e-2; }
inline double FacingAllowed(Shape shape) { return shape == Shape::Cube ? 1 - 1e-5 : 0.998; }

}  // namespace model_testing
