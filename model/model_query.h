// Questions about a placed model's surface, answered quickly on a million
// triangles: the first hit of a ray (snapping a dragged hardpoint onto the
// hull) and the nearest surface point (how far a hardpoint is off the
// hull). Built once per model and placement; a table change never touches
// it. Degenerate models (one point, one plane) and degenerate triangles are
// answered without dividing by zero.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "model/model_mesh.h"

struct SurfaceHit {
  double point[3] = {};
  // Unit, outward: the side the triangle's winding faces. Nearest on a
  // triangle without area gives the way from the surface to the asked
  // point instead (zero when the point lies on it).
  double normal[3] = {};
  double distance = 0;     // along the ray, or from the asked point
  std::uint32_t triangle = 0;
};

class ModelQuery {
 public:
  explicit ModelQuery(const ModelMesh& mesh);  // keeps its own copy of what it needs
  ~ModelQuery();
  ModelQuery(const ModelQuery&) = delete;
  ModelQuery& operator=(const ModelQuery&) = delete;

  // The first triangle the ray from origin along direction meets (either
  // side, triangles without area never), nullopt when it meets none or
  // direction is zero or not finite. distance is in mesh units, whatever
  // direction's length.
  std::optional<SurfaceHit> FirstHit(const double origin[3], const double direction[3]) const;
  // The surface point nearest to p; nullopt for a model without triangles.
  std::optional<SurfaceHit> Nearest(const double p[3]) const;
  // Whether p lies inside the closed surface (a ray's crossings, odd =
  // inside); false for an open or flat model where that can't be said.
  bool Inside(const double p[3]) const;

  // The model's bounds, for the view's fit; all zero without triangles.
  const double* Min() const;
  const double* Max() const;

 private:
  struct Tree;
  std::unique_ptr<Tree> tree;
};
