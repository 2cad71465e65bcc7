// What the glTF writer and reader share: transforms in double, the frame
// change between the mesh and glTF, and the buffer encodings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hardpoints/hardpoint_table.h"
#include "hardpoints/matrix4.h"
#include "model/model_mesh.h"

namespace gltf_detail {

// A 4 x 4 transform acting on column vectors, a[row][column], as glTF's
// (whose "matrix" lists it column by column).
struct Affine {
  double a[4][4];
};

Affine IdentityAffine();
Affine Multiply(const Affine& left, const Affine& right);

// A record's transform as one acting on column vectors: the transpose of
// the stored rows, exact in double.
Affine FromRecord(const Matrix4& transform);
// Back, each value rounded to a float; the last column is 0, 0, 0, 1.
Matrix4 ToRecord(const Affine& transform);

// The change of frame between the mesh and glTF: glTF is the reference
// model's frame turned Y up, so what is left of the placement is its mirror
// and scale, K = Matrix() * (up turn)^-1. A record's transform H becomes
// K^-1 H K in glTF (its rotation conjugated, its position divided out) and
// comes back as K W K^-1.
struct FrameChange {
  Affine toGltf;    // K^-1
  Affine fromGltf;  // K
  Affine upTurn;    // the model's own axes to glTF's (positions of the hull)
};
FrameChange MakeFrameChange(const ModelPlacement& placement);

// H in glTF's frame, and a glTF world transform in the mesh's.
Affine ToGltf(const FrameChange& frame, const Affine& mesh);
Affine FromGltf(const FrameChange& frame, const Affine& gltf);

// What record i's node stands for, as export writes it and import compares
// it: the stored floats with 0 for each one that is not finite.
Matrix4 ExportableTransform(const HardpointTable& table, int i);

std::string Base64(std::string_view bytes);
// The bytes of base64 text; none when it is not base64.
std::optional<std::string> FromBase64(std::string_view text);

// A URI's %XX escapes decoded, and a file name escaped for a URI.
std::optional<std::string> PercentDecoded(std::string_view uri);
std::string PercentEncoded(std::string_view name);

}  // namespace gltf_detail
