// Model files the tests, the fuzz seeds and the benchmarks write for
// themselves, from a ModelMesh: glTF (JSON with its buffer in a data URI or
// a file of its own), GLB, OBJ, binary and ASCII STL. Standard library only.
#pragma once

#include <cstdint>
#include <string>

#include "model/model_mesh.h"

namespace test_models {

struct GltfOptions {
  bool indexed = true;
  int indexComponentType = 5125;  // 5121 byte, 5123 short, 5125 int
  int mode = 4;                   // 4 triangles, 5 strip, 6 fan, 0 points
  // Extra members of the node that holds the mesh, e.g.
  // "\"translation\": [0, 10, 0]"; and of the parent node above it, when
  // not empty.
  std::string node = {};
  std::string parent = {};
  // The buffer's uri: empty for a data URI, else a file name (the caller
  // writes GltfFile::buffer there).
  std::string bufferFile = {};
};

struct GltfFile {
  std::string json;
  std::string buffer;  // the binary buffer: positions, then indices
};

GltfFile MakeGltf(const ModelMesh& mesh, const GltfOptions& options = {});
// The same as one binary file; options.bufferFile is ignored.
std::string MakeGlb(const ModelMesh& mesh, const GltfOptions& options = {});
// A GLB of the given JSON and binary chunk, as they are.
std::string PackGlb(const std::string& json, const std::string& buffer);

std::string MakeObj(const ModelMesh& mesh);
std::string MakeBinaryStl(const ModelMesh& mesh);
std::string MakeAsciiStl(const ModelMesh& mesh);

std::string Base64(const std::string& bytes);

}  // namespace test_models
