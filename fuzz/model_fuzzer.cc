// Arbitrary bytes as a reference model, under each name the loader knows
// (the name picks the reader where the content does not): a load either
// fails with one line naming the file, or gives a mesh whose every index is
// in range and every position finite, within the limits; the surface
// questions then answer it without NaN.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/temp_dir.h"
#include "model/model_loader.h"
#include "model/model_query.h"

namespace {

void CheckFinite(const SurfaceHit& hit) {
  for (int k = 0; k < 3; ++k) FUZZ_CHECK(std::isfinite(hit.point[k]) && std::isfinite(hit.normal[k]));
  FUZZ_CHECK(std::isfinite(hit.distance) && hit.distance >= 0);
}

void CheckModel(const LoadedModel& model) {
  const ModelMesh& mesh = model.mesh;
  FUZZ_CHECK(!model.format.empty());
  FUZZ_CHECK(mesh.positions.size() % 3 == 0 && mesh.triangles.size() % 3 == 0);
  FUZZ_CHECK(mesh.TriangleCount() > 0 && mesh.TriangleCount() <= kMaxModelTriangles);
  FUZZ_CHECK(mesh.VertexCount() <= kMaxModelVertices);
  for (const float v : mesh.positions) FUZZ_CHECK(std::isfinite(v));
  for (const std::uint32_t i : mesh.triangles) FUZZ_CHECK(i < mesh.VertexCount());

  const ModelQuery query(mesh);
  const double* lo = query.Min();
  const double* hi = query.Max();
  for (int k = 0; k < 3; ++k) FUZZ_CHECK(std::isfinite(lo[k]) && std::isfinite(hi[k]) && lo[k] <= hi[k]);
  // From outside the bounds toward the middle, and from the middle out.
  const double middle[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  const double outside[3] = {hi[0] + 1, hi[1] + 2, hi[2] + 3};
  const double in[3] = {middle[0] - outside[0], middle[1] - outside[1], middle[2] - outside[2]};
  const double up[3] = {0, 1, 0};
  if (const auto hit = query.FirstHit(outside, in)) CheckFinite(*hit);
  if (const auto hit = query.FirstHit(middle, up)) CheckFinite(*hit);
  for (const double* p : {middle, outside}) {
    const auto near = query.Nearest(p);
    FUZZ_CHECK(near.has_value());
    CheckFinite(*near);
    FUZZ_CHECK(near->triangle < mesh.TriangleCount());
    (void)query.Inside(p);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* extension : {".glb", ".gltf", ".obj", ".stl"}) {
    const std::string path = TempPath(std::string("model") + extension);
    WriteFileBytes(path, data, size);
    const Result<LoadedModel> loaded = LoadReferenceModel(path);
    if (loaded) {
      CheckModel(*loaded);
    } else {
      const std::string error = loaded.Error();
      FUZZ_CHECK(error.rfind(path + ": ", 0) == 0);
      FUZZ_CHECK(error.size() > path.size() + 2 && error.find('\n') == std::string::npos);
    }
  }
  return 0;
}
