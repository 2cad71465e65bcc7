// Reading a reference model from a 3D package's file. Every file is untrusted:
// a loader never reads outside its buffers, never loops without end and never
// holds more than kMaxModelBytes of file or kMaxModelTriangles triangles; a
// file beyond either is refused with the limit in its message. Nothing
// throws out of here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "base/status.h"
#include "model/model_mesh.h"

inline constexpr std::size_t kMaxModelBytes = std::size_t(1) << 30;  // 1 GiB of file
inline constexpr std::size_t kMaxModelTriangles = 20'000'000;
inline constexpr std::size_t kMaxModelVertices = 3 * kMaxModelTriangles;
// A glTF file's JSON (a .gltf whole, a .glb's first chunk): its parse takes
// several times its size.
inline constexpr std::size_t kMaxModelJsonBytes = std::size_t(64) << 20;

struct LoadedModel {
  ModelMesh mesh;                // in the model's own axes and units
  std::size_t skippedTriangles = 0;  // with a vertex that is not finite
  std::string format;            // "glTF", "GLB", "OBJ", "STL"
};

// By the file's content where it tells (GLB magic, binary STL), else by its
// extension. A failure's message names the file and the cause; a model with
// no triangle left is a failure too.
Result<LoadedModel> LoadReferenceModel(const std::filesystem::path& path);

// The file picks' filter and the extensions the loader knows, lower case.
const char* ModelFileFilterText();  // "3D models (*.glb *.gltf *.obj *.stl)"
bool IsModelExtension(const std::string& extension);  // ".glb", ".stl", ...
