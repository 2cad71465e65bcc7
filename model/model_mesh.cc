/*
 * Turns a placement's up axis, mirror and scale into one matrix and applies it to a copy of a
 * model, leaving the source untouched. The placing code relies on that matrix for coordinates but
 * reads the mirror again for winding. The wording comes from the same fields separately, so a
 * change to them must be made in both.
 */
#include "model/model_mesh.h"

#include <charconv>
#include <utility>

std::array<double, 9> ModelPlacement::Matrix() const {
  // Z up to Y up: the model's Z is the mesh's Y, the model's Y runs against
  // the mesh's Z, so the turn keeps the handedness (as glTF and Blender
  // convert).
  std::array<double, 9> m = up == ModelUp::Y ? std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}
                                             : std::array<double, 9>{1, 0, 0, 0, 0, 1, 0, -1, 0};
  // Rows are mesh axes, so the mirror acts after the turn: with Z up, model (1, 2, 3) turns to (1,
  // 3, -2), and mirroring Z gives (1, 3, 2).
  const int row = mirror == ModelMirror::X ? 0 : mirror == ModelMirror::Y ? 1 : mirror == ModelMirror::Z ? 2 : -1;
  if (row >= 0)
    for (int k = 0; k < 3; ++k) m[std::size_t(row * 3 + k)] = -m[std::size_t(row * 3 + k)];
  for (double& v : m) v *= scale;
  return m;
}

std::string ModelPlacement::Words() const {
  std::string words = up == ModelUp::Y ? "Y up" : "Z up";
  if (mirror != ModelMirror::None)
    words += mirror == ModelMirror::X ? ", mirrored X" : mirror == ModelMirror::Y ? ", mirrored Y" : ", mirrored Z";
  if (scale != 1) {
    char digits[32];
    // Seven significant digits at most; to_chars writes no terminating null, hence the append up
    // to end.
    const auto end = std::to_chars(digits, digits + sizeof digits, scale, std::chars_format::general, 7).ptr;
    words += ", \xC3\x97";  // ×
    words.append(digits, end);
  }
  return words;
}

ModelMesh PlaceModel(const ModelMesh& model, const ModelPlacement& placement) {
  const std::array<double, 9> m = placement.Matrix();
  ModelMesh placed;
  placed.positions.resize(model.positions.size());
  // Floats left over after the last whole vertex stay 0 from the resize.
  for (std::size_t v = 0; v + 2 < model.positions.size(); v += 3) {
    const double p[3] = {model.positions[v], model.positions[v + 1], model.positions[v + 2]};
    for (std::size_t r = 0; r < 3; ++r)
      placed.positions[v + r] = float(m[r * 3] * p[0] + m[r * 3 + 1] * p[1] + m[r * 3 + 2] * p[2]);
  }
  placed.triangles = model.triangles;
  // Only the order within a triangle changes, (0, 1, 2) to (0, 2, 1), so triangle and vertex
  // numbers still match the source.
  if (placement.mirror != ModelMirror::None)
    for (std::size_t t = 0; t + 2 < placed.triangles.size(); t += 3)
      std::swap(placed.triangles[t + 1], placed.triangles[t + 2]);
  return placed;
}
