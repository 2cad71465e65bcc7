// A reference model: the triangles of a ship's hull as a 3D package wrote
// them, and how to place them in the mesh's axes. The editor only shows it
// and snaps onto it; nothing of it is ever written into a mesh file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Triangles over shared vertices. Every index is below VertexCount(), and
// every position is finite (a loader drops triangles that are not).
struct ModelMesh {
  std::vector<float> positions;          // x, y, z per vertex
  std::vector<std::uint32_t> triangles;  // three vertex indices per triangle
  std::size_t VertexCount() const { return positions.size() / 3; }
  std::size_t TriangleCount() const { return triangles.size() / 3; }
};

// A model's axes need not be the mesh's (Y up, as the front and side panes
// show it): the user says which axis is up in the model, which axis to
// mirror (a package of the other handedness) and a uniform scale (the
// model's unit in mesh units).
enum class ModelUp { Y, Z };
enum class ModelMirror { None, X, Y, Z };

struct ModelPlacement {
  ModelUp up = ModelUp::Y;
  ModelMirror mirror = ModelMirror::None;
  double scale = 1;
  bool operator==(const ModelPlacement&) const = default;

  // The one transform from model to mesh coordinates: mesh = M * model, M a
  // row-major 3 x 3 matrix (up axis, then mirror, then scale).
  std::array<double, 9> Matrix() const;
  // In words, for the view: "Z up, mirrored X, ×0.01"; "Y up" alone when
  // nothing is changed.
  std::string Words() const;
};

// The scale presets the editors offer: the model's unit in metres.
inline constexpr double kScaleMetres = 1, kScaleCentimetres = 0.01, kScaleInches = 0.0254;

// The model's positions in mesh coordinates, each rounded to a float;
// triangles as they are. A mirror turns the triangles' winding over, so
// their front faces stay outward.
ModelMesh PlaceModel(const ModelMesh& model, const ModelPlacement& placement);
