/*
 * Turns a ModelMesh into the bytes of a model file, all in memory; writing them to disk is left to
 * the caller. MakeGltf puts positions and then indices into one buffer and describes it in JSON,
 * and MakeGlb reuses that result and has PackGlb wrap both parts in binary chunks. The OBJ and STL
 * writers walk the mesh on their own. Binary numbers are copied as they lie in memory, so the
 * formats' little-endian order holds only on a little-endian machine.
 */
#include "model/test_model_files.h"

#include <charconv>
#include <cstring>

namespace test_models {
namespace {

void AppendBytes(std::string& out, const void* data, std::size_t size) {
  out.append(static_cast<const char*>(data), size);
}

void AppendU32(std::string& out, std::uint32_t v) { AppendBytes(out, &v, 4); }

// Shortest text that reads back as the same float.
std::string FloatText(float v) {
  // The shortest text of a float takes at most 15 characters, so to_chars can't run out of room
  // and its error code needs no look.
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  return std::string(digits, end);
}

}  // namespace

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to uint8_t comes first because char may be signed: a byte of 0xFF would otherwise
    // spread ones over the higher bits. A lone last byte "M" (77) makes n 0x4D0000, whose digits
    // 19 and 16 give "TQ==".
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= std::uint8_t(bytes[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

GltfFile MakeGltf(const ModelMesh& mesh, const GltfOptions& options) {
  GltfFile file;
  // Not indexed: every triangle's corners in turn.
  std::size_t vertices = mesh.VertexCount();
  if (options.indexed) {
    AppendBytes(file.buffer, mesh.positions.data(), mesh.positions.size() * sizeof(float));
  } else {
    // Each corner becomes a vertex of its own, so a cube of 12 triangles has 36 vertices here
    // instead of 8.
    vertices = mesh.triangles.size();
    for (const std::uint32_t v : mesh.triangles) AppendBytes(file.buffer, &mesh.positions[v * 3], 3 * sizeof(float));
  }
  const std::size_t positionBytes = file.buffer.size();
  const int indexSize = options.indexComponentType == 5121 ? 1 : options.indexComponentType == 5123 ? 2 : 4;
  if (options.indexed) {
    // Copies the low bytes of the index, which come first on a little-endian machine. An index too
    // big for the type is cut without notice: 300 as one byte becomes 44.
    for (const std::uint32_t v : mesh.triangles) AppendBytes(file.buffer, &v, std::size_t(indexSize));
    while (file.buffer.size() % 4) file.buffer += '\0';
  }
  // Counts the padding too. One triangle with byte indices has 36 bytes of positions and 3 of
  // indices, padded to 40, so this is 4 while the accessor's count stays 3.
  const std::size_t indexBytes = file.buffer.size() - positionBytes;
  const std::string uri = options.bufferFile.empty()
                              ? "data:application/octet-stream;base64," + Base64(file.buffer)
                              : options.bufferFile;
  std::string& j = file.json;
  j = "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": [0]}],\n";
  if (options.parent.empty()) {
    j += "\"nodes\": [{\"mesh\": 0" + (options.node.empty() ? "" : ", " + options.node) + "}],\n";
  } else {
    // The parent takes index 0 and the mesh's node moves to 1, so the scene's root is node 0 in
    // both layouts. Both options are pasted in as they are and must be valid JSON members without
    // a comma at either end.
    j += "\"nodes\": [{\"children\": [1], " + options.parent + "}, {\"mesh\": 0" +
         (options.node.empty() ? "" : ", " + options.node) + "}],\n";
  }
  j += "\"meshes\": [{\"primitives\": [{\"attributes\": {\"POSITION\": 0}, \"mode\": " + std::to_string(options.mode) +
       (options.indexed ? ", \"indices\": 1" : "") + "}]}],\n";
  j += "\"buffers\": [{\"byteLength\": " + std::to_string(file.buffer.size()) + ", \"uri\": \"" + uri + "\"}],\n";
  j += "\"bufferViews\": [{\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": " + std::to_string(positionBytes) + "}";
  if (options.indexed)
    j += ", {\"buffer\": 0, \"byteOffset\": " + std::to_string(positionBytes) +
         ", \"byteLength\": " + std::to_string(indexBytes) + "}";
  j += "],\n\"accessors\": [{\"bufferView\": 0, \"componentType\": 5126, \"count\": " + std::to_string(vertices) +
       ", \"type\": \"VEC3\"}";
  if (options.indexed)
    j += ", {\"bufferView\": 1, \"componentType\": " + std::to_string(options.indexComponentType) +
         ", \"count\": " + std::to_string(mesh.triangles.size()) + ", \"type\": \"SCALAR\"}";
  j += "]}\n";
  return file;
}

std::string PackGlb(const std::string& json, const std::string& buffer) {
  // Chunks must end on a multiple of four bytes. The JSON is filled up with spaces, which a parser
  // skips, and the binary chunk with zeros.
  std::string padded = json;
  while (padded.size() % 4) padded += ' ';
  std::string bin = buffer;
  while (bin.size() % 4) bin += '\0';
  std::string out = "glTF";
  AppendU32(out, 2);
  // The whole file's length: 12 bytes of header, then 8 before each chunk. With 5 bytes of JSON
  // and 6 of buffer, both padded to 8, that is 12 + 8 + 8 + 8 + 8 = 44.
  AppendU32(out, std::uint32_t(12 + 8 + padded.size() + (bin.empty() ? 0 : 8 + bin.size())));
  AppendU32(out, std::uint32_t(padded.size()));
  out += "JSON";
  out += padded;
  if (!bin.empty()) {
    AppendU32(out, std::uint32_t(bin.size()));
    // The explicit length keeps the closing zero, which is part of the chunk's four-byte type.
    out += std::string("BIN\0", 4);
    out += bin;
  }
  return out;
}

std::string MakeGlb(const ModelMesh& mesh, const GltfOptions& options) {
  GltfOptions glb = options;
  // Any name that isn't empty keeps MakeGltf from encoding the buffer as Base64, and this one
  // gives the text to cut out below.
  glb.bufferFile = "unused";
  GltfFile file = MakeGltf(mesh, glb);
  // A GLB's buffer is its binary chunk: no uri.
  const std::string uri = ", \"uri\": \"unused\"";
  // The text must match MakeGltf's spelling to the space; if it weren't found, erase would throw
  // std::out_of_range.
  file.json.erase(file.json.find(uri), uri.size());
  return PackGlb(file.json, file.buffer);
}

std::string MakeObj(const ModelMesh& mesh) {
  std::string out = "# made by the tests\no hull\n";
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v)
    out += "v " + FloatText(mesh.positions[v * 3]) + " " + FloatText(mesh.positions[v * 3 + 1]) + " " +
           FloatText(mesh.positions[v * 3 + 2]) + "\n";
  // OBJ counts vertices from 1, the mesh from 0.
  for (std::size_t t = 0; t < mesh.TriangleCount(); ++t)
    out += "f " + std::to_string(mesh.triangles[t * 3] + 1) + " " + std::to_string(mesh.triangles[t * 3 + 1] + 1) +
           " " + std::to_string(mesh.triangles[t * 3 + 2] + 1) + "\n";
  return out;
}

std::string MakeBinaryStl(const ModelMesh& mesh) {
  std::string out(80, ' ');
  // Copies 28 characters without the closing zero and leaves the rest of the header as spaces. The
  // header must not begin with "solid", the word that opens an ASCII STL.
  std::memcpy(out.data(), "binary STL made by the tests", 28);
  AppendU32(out, std::uint32_t(mesh.TriangleCount()));
  for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
    const float normal[3] = {0, 0, 0};  // readers work it out from the corners
    AppendBytes(out, normal, sizeof normal);
    for (int c = 0; c < 3; ++c) AppendBytes(out, &mesh.positions[mesh.triangles[t * 3 + std::size_t(c)] * 3], 12);
    // The attribute bytes, which bring each record to 12 + 36 + 2 = 50 bytes; a cube's file is 84
    // + 12 * 50 = 684 long.
    out += std::string(2, '\0');
  }
  return out;
}

std::string MakeAsciiStl(const ModelMesh& mesh) {
  std::string out = "solid hull made by the tests\n";
  for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
    out += "  facet normal 0 0 0\n    outer loop\n";
    for (int c = 0; c < 3; ++c) {
      const float* p = &mesh.positions[mesh.triangles[t * 3 + std::size_t(c)] * 3];
      out += "      vertex " + FloatText(p[0]) + " " + FloatText(p[1]) + " " + FloatText(p[2]) + "\n";
    }
    out += "    endloop\n  endfacet\n";
  }
  out += "endsolid hull\n";
  return out;
}

}  // namespace test_models
