/*
 * Loads a GLB, glTF, OBJ or STL file into one triangle mesh. LoadReferenceModel has LoadFile read
 * the file, pick the format by content and extension and run that format's loader, which puts
 * vertices and triangles into a MeshBuilder; Finish then removes what is not finite. The steps
 * return an empty optional on success or a ModelError, which LoadReferenceModel turns into a
 * Failure with the path in front. Sizes are checked against the limits before the mesh grows, and
 * a half-filled builder is dropped on failure. One FileBudget covers the model and the buffer
 * files it names.
 */
#include "model/model_loader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "iff/file_io.h"

// The readers are compiled here and only here. No images: the loader needs
// the geometry alone, and decoding or fetching pictures is untrusted work it
// has no use for.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_gltf.h>
#include <tiny_obj_loader.h>

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// A loader's failure in its own words; the file's name is put in front at
// the boundary.
struct ModelError {
  std::string cause;
  Cause kind = Cause::Damaged;
};

std::string LimitText(std::size_t limit) { return std::to_string(limit); }

ModelError TooManyTriangles() {
  return {"more than " + LimitText(kMaxModelTriangles) + " triangles (the limit)", Cause::TooLarge};
}
ModelError TooManyVertices() {
  return {"more than " + LimitText(kMaxModelVertices) + " vertices (the limit)", Cause::TooLarge};
}

// Whole files, no larger than what is left of the byte budget, regular ones
// only (a FIFO or a device would never end or never answer).
struct FileBudget {
  // Shared by a .gltf and its buffers: each ReadBounded that succeeds takes its size off, so many
  // small files cannot add up past the limit.
  std::size_t left = kMaxModelBytes;
};

// The size is checked twice. The stamp refuses a large file before any of it is read, and the size
// actually read is checked again because the file may have grown in between. On failure neither
// budget nor out changes.
std::optional<ModelError> ReadBounded(const fs::path& path, FileBudget& budget, FileBytes& out) {
  const Result<FileStamp> stamp = StampFile(path);
  if (!stamp) return ModelError{stamp.Error(), Cause::CannotRead};
  if (std::uint64_t(stamp->size) > budget.left)
    return ModelError{"more than " + LimitText(kMaxModelBytes) + " bytes (the limit)", Cause::TooLarge};
  Result<FileBytes> bytes = ReadWholeFile(path);
  if (!bytes) return ModelError{bytes.Error(), Cause::CannotRead};
  const auto size = std::size_t(bytes->size);
  if (size > budget.left)
    return ModelError{"more than " + LimitText(kMaxModelBytes) + " bytes (the limit)", Cause::TooLarge};
  budget.left -= size;
  out = std::move(*bytes);
  return std::nullopt;
}

// Gathers triangles over vertices within the limits; Finish drops those
// with a corner that is not finite (counted). Vertices and corners are
// added one by one or, for a reader that has them in bulk, as a block to
// fill.
class MeshBuilder {
 public:
  LoadedModel model;

  // Checks the totals and takes the memory in one go. A loader that appends blocks must call this
  // first: AppendVertices and AppendTriangles check no limit, and within the reserved room their
  // pointers are not moved by later growth.
  std::optional<ModelError> Reserve(std::size_t vertices, std::size_t triangles) {
    if (triangles > kMaxModelTriangles) return TooManyTriangles();
    if (vertices > kMaxModelVertices) return TooManyVertices();
    model.mesh.positions.reserve(vertices * 3);
    model.mesh.triangles.reserve(triangles * 3);
    return std::nullopt;
  }
  std::uint32_t VertexCount() const { return std::uint32_t(model.mesh.VertexCount()); }
  std::optional<ModelError> AddVertex(float x, float y, float z) {
    if (model.mesh.VertexCount() >= kMaxModelVertices) return TooManyVertices();
    model.mesh.positions.insert(model.mesh.positions.end(), {x, y, z});
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) anyNotFinite = true;
    return std::nullopt;
  }
  // Room for count more vertices' x, y, z; Filled once they are written.
  float* AppendVertices(std::size_t count) {
    const std::size_t at = model.mesh.positions.size();
    model.mesh.positions.resize(at + count * 3);
    return model.mesh.positions.data() + at;
  }
  void Filled(const float* first, std::size_t count) {
    for (std::size_t i = 0; i < count * 3; ++i)
      if (!std::isfinite(first[i])) anyNotFinite = true;
  }
  // Indices must be below VertexCount().
  std::optional<ModelError> AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (model.mesh.TriangleCount() >= kMaxModelTriangles) return TooManyTriangles();
    model.mesh.triangles.insert(model.mesh.triangles.end(), {a, b, c});
    return std::nullopt;
  }
  // Room for count more triangles' corners (the caller keeps them below
  // VertexCount()); within the count Reserve was given.
  std::uint32_t* AppendTriangles(std::size_t count) {
    const std::size_t at = model.mesh.triangles.size();
    model.mesh.triangles.resize(at + count * 3);
    return model.mesh.triangles.data() + at;
  }

  // The mesh's triangles and vertices all finite: those that are not go,
  // counted, the other triangles' indices follow.
  std::optional<ModelError> Finish() {
    if (anyNotFinite) DropNotFinite();
    if (model.mesh.triangles.empty()) {
      if (model.skippedTriangles > 0)
        return ModelError{"no triangles: all " + std::to_string(model.skippedTriangles) +
                          " have a vertex that is not finite"};
      return ModelError{"no triangles"};
    }
    return std::nullopt;
  }

 private:
  bool Finite(std::uint32_t v) const {
    const float* p = &model.mesh.positions[std::size_t(v) * 3];
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
  }
  // Triangles are sorted out first, while their indices still match the old positions. The
  // vertices then move down over the gaps, and renumber maps old to new: with four vertices of
  // which 1 is not finite it holds 0, 1, 1, 2, so triangle 0, 2, 3 becomes 0, 1, 2. The entry of a
  // dropped vertex is not looked up, as no kept triangle names it.
  void DropNotFinite() {
    std::vector<std::uint32_t>& t = model.mesh.triangles;
    std::size_t kept = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
      if (Finite(t[i]) && Finite(t[i + 1]) && Finite(t[i + 2])) {
        for (std::size_t k = 0; k < 3; ++k) t[kept + k] = t[i + k];
        kept += 3;
      } else {
        ++model.skippedTriangles;
      }
    }
    t.resize(kept);
    std::vector<std::uint32_t> renumber(model.mesh.VertexCount());
    std::uint32_t vertices = 0;
    std::vector<float>& p = model.mesh.positions;
    for (std::uint32_t v = 0; v < renumber.size(); ++v) {
      renumber[v] = vertices;
      // Moving down in place works because vertices is at most v, so no position is overwritten
      // before it has been tested.
      if (Finite(v)) {
        for (std::size_t k = 0; k < 3; ++k) p[std::size_t(vertices) * 3 + k] = p[std::size_t(v) * 3 + k];
        ++vertices;
      }
    }
    p.resize(std::size_t(vertices) * 3);
    for (std::uint32_t& index : t) index = renumber[index];
  }
  // Set by AddVertex and Filled. Finish looks for vertices to drop only when this is set, so a
  // block written through AppendVertices has to be passed to Filled.
  bool anyNotFinite = false;
};

// ---- glTF and GLB ----

// The file reads tinygltf asks for (the buffers a .gltf names), within the
// one byte budget, never expanding names the way a shell would.
struct GltfFiles {
  FileBudget* budget;
  std::string failure;  // the first failed read's cause
};

bool GltfFileExists(const std::string& name, void*) {
  std::error_code error;
  return fs::is_regular_file(FromUtf8(name), error);
}

std::string GltfExpandPath(const std::string& name, void*) { return name; }

bool GltfReadFile(std::vector<unsigned char>* out, std::string* err, const std::string& name, void* user) {
  auto* files = static_cast<GltfFiles*>(user);
  FileBytes bytes;
  if (const auto failure = ReadBounded(FromUtf8(name), *files->budget, bytes)) {
    // Only the first failure is kept. LoadGltf looks at it before the reader's own result, so the
    // message names the buffer file that could not be read.
    if (files->failure.empty()) files->failure = name + ": " + failure->cause;
    if (err) *err = failure->cause;
    return false;
  }
  out->assign(bytes.bytes.get(), bytes.bytes.get() + bytes.size);
  return true;
}

bool GltfWriteFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "the loader writes no files";
  return false;
}

// Images are not wanted: every one is accepted unread.
bool GltfSkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                   void*) {
  return true;
}

// The first line of a reader's message, without its trailing newline.
std::string FirstLine(const std::string& text) {
  const std::string line = text.substr(0, text.find('\n'));
  return line.empty() ? "not a glTF file" : line;
}

// A 4 x 4 matrix, column-major as glTF writes it.
using Mat4 = std::array<double, 16>;
constexpr Mat4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The element in row r, column c lies at c * 4 + r. The product applies b first and then a, so a
// parent's matrix goes on the left.
Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[std::size_t(k * 4 + r)] * b[std::size_t(c * 4 + k)];
      m[std::size_t(c * 4 + r)] = s;
    }
  return m;
}

// A full matrix wins over separate parts. Otherwise the parts are combined, and an absent one
// changes nothing.
Mat4 NodeMatrix(const tinygltf::Node& node) {
  if (node.matrix.size() == 16) {
    Mat4 m;
    std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
    return m;
  }
  // Translation * rotation * scale.
  Mat4 m = kIdentity;
  if (node.rotation.size() == 4) {
    const double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2], w = node.rotation[3];
    // Quaternion (0, 0, 1, 1) has n = 2, so s = 1 and the first column becomes (0, 1, 0): a
    // quarter turn about z. All zeros has no direction and keeps the identity.
    const double n = x * x + y * y + z * z + w * w;
    if (n > 0) {
      const double s = 2 / n;  // a quaternion not of unit length turns all the same
      m = {1 - s * (y * y + z * z), s * (x * y + z * w),     s * (x * z - y * w),     0,
           s * (x * y - z * w),     1 - s * (x * x + z * z), s * (y * z + x * w),     0,
           s * (x * z + y * w),     s * (y * z - x * w),     1 - s * (x * x + y * y), 0,
           0,                       0,                       0,                       1};
    }
  }
  // Scaling the columns gives the product rotation * scale; the translation goes in afterwards, so
  // it is not scaled.
  if (node.scale.size() == 3)
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) m[std::size_t(c * 4 + r)] *= node.scale[std::size_t(c)];
  if (node.translation.size() == 3)
    for (int r = 0; r < 3; ++r) m[std::size_t(12 + r)] = node.translation[std::size_t(r)];
  return m;
}

// An accessor's elements where they lie, checked to fit their buffer.
struct Elements {
  const unsigned char* first = nullptr;
  std::size_t stride = 0;
  std::size_t count = 0;
  int componentType = 0;
};

// Fills out from the accessor, or says why it cannot be read. wantType is VEC3 or SCALAR, the two
// the element size is worked out for. The component type is handed on for the caller to check,
// since positions and indices allow different ones.
std::optional<ModelError> ReadAccessor(const tinygltf::Model& gltf, int index, int wantType, Elements& out) {
  if (index < 0 || std::size_t(index) >= gltf.accessors.size())
    return ModelError{"accessor " + std::to_string(index) + " does not exist"};
  const tinygltf::Accessor& a = gltf.accessors[std::size_t(index)];
  const std::string name = "accessor " + std::to_string(index);
  if (a.sparse.isSparse) return ModelError{name + " is sparse, which the loader does not read"};
  if (a.type != wantType) return ModelError{name + " has the wrong type"};
  const int componentSize = tinygltf::GetComponentSizeInBytes(std::uint32_t(a.componentType));
  if (componentSize <= 0) return ModelError{name + " has an unknown component type"};
  const std::size_t elementSize = std::size_t(componentSize) * (wantType == TINYGLTF_TYPE_VEC3 ? 3 : 1);
  out.componentType = a.componentType;
  out.count = a.count;
  // Type and count are set by now, so callers can check an empty accessor too. Going on would let
  // count - 1 wrap around.
  if (a.count == 0) return std::nullopt;
  if (a.bufferView < 0 || std::size_t(a.bufferView) >= gltf.bufferViews.size())
    return ModelError{name + " has no buffer view"};
  const tinygltf::BufferView& view = gltf.bufferViews[std::size_t(a.bufferView)];
  if (view.buffer < 0 || std::size_t(view.buffer) >= gltf.buffers.size())
    return ModelError{name + "'s buffer view names no buffer"};
  const std::vector<unsigned char>& data = gltf.buffers[std::size_t(view.buffer)].data;
  // A stride of 0 means tightly packed. For float triples of 12 bytes in a view of 36, (36 - 0 -
  // 12) / 12 = 2 is the last index that fits: a count of 3 passes, 4 does not.
  const std::size_t stride = view.byteStride != 0 ? view.byteStride : elementSize;
  // Subtractions only, so that no sum of the file's numbers can wrap.
  if (stride < elementSize || view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset ||
      a.byteOffset > view.byteLength || elementSize > view.byteLength - a.byteOffset ||
      (a.count - 1) > (view.byteLength - a.byteOffset - elementSize) / stride)
    return ModelError{name + " reaches past its buffer"};
  out.first = data.data() + view.byteOffset + a.byteOffset;
  out.stride = stride;
  return std::nullopt;
}

// Uses memcpy because the file's offsets and stride need not be aligned for the type. A type other
// than unsigned byte or short is read as four bytes, so callers must have refused what is not an
// index type.
std::uint32_t IndexAt(const Elements& e, std::size_t i) {
  const unsigned char* p = e.first + i * e.stride;
  if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) return *p;
  if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Seven corners make 2 triangles as a list, the odd one ignored, and 5 as a strip or fan, where
// each corner after the second adds one.
std::size_t TrianglesOf(int mode, std::size_t corners) {
  if (mode == TINYGLTF_MODE_TRIANGLES) return corners / 3;
  return corners >= 3 ? corners - 2 : 0;
}

// Calls visit(primitive, matrix) for every primitive of every mesh under
// the scene's nodes (or, without a scene, under every node no other names as
// its child; without nodes, every mesh as it is), until visit fails. Nothing
// is kept: a few nodes naming a mesh of many primitives need no memory.
using PrimitiveVisit = std::function<std::optional<ModelError>(const tinygltf::Primitive&, const Mat4&)>;

// LoadGltf calls this twice, to count and to fill, and the unchanged model gives both passes the
// same primitives in the same order. A mesh under two nodes is visited once for each, with that
// node's full matrix.
std::optional<ModelError> ForEachPrimitive(const tinygltf::Model& gltf, const PrimitiveVisit& visit) {
  std::size_t placed = 0;
  const auto addMesh = [&](int mesh, const Mat4& matrix) -> std::optional<ModelError> {
    if (mesh < 0) return std::nullopt;
    if (std::size_t(mesh) >= gltf.meshes.size())
      return ModelError{"a node names mesh " + std::to_string(mesh) + ", which does not exist"};
    for (const tinygltf::Primitive& p : gltf.meshes[std::size_t(mesh)].primitives) {
      // Bounded as the vertices are, so that the walk ends soon even where
      // each primitive holds nothing.
      if (++placed > kMaxModelVertices)
        return ModelError{"more than " + LimitText(kMaxModelVertices) + " placed primitives (the limit)", Cause::TooLarge};
      if (auto e = visit(p, matrix)) return e;
    }
    return std::nullopt;
  };
  if (gltf.nodes.empty()) {
    for (std::size_t m = 0; m < gltf.meshes.size(); ++m)
      if (auto e = addMesh(int(m), kIdentity)) return e;
    return std::nullopt;
  }
  std::vector<int> roots;
  // The file's default scene if it exists, else the first scene, else -1 for no scene.
  const int scene = gltf.defaultScene >= 0 && std::size_t(gltf.defaultScene) < gltf.scenes.size() ? gltf.defaultScene
                    : gltf.scenes.empty()                                                        ? -1
                                                                                                 : 0;
  if (scene >= 0) {
    roots = gltf.scenes[std::size_t(scene)].nodes;
  } else {
    std::vector<bool> isChild(gltf.nodes.size());
    for (const tinygltf::Node& n : gltf.nodes)
      for (const int c : n.children)
        if (c >= 0 && std::size_t(c) < isChild.size()) isChild[std::size_t(c)] = true;
    for (std::size_t n = 0; n < gltf.nodes.size(); ++n)
      if (!isChild[n]) roots.push_back(int(n));
  }
  // Each node once: a file whose nodes form a loop, or name one child
  // twice, ends all the same.
  std::vector<bool> seen(gltf.nodes.size());
  // An explicit stack, so deep nesting in the file does not use up the call stack. Roots and
  // children are pushed in reverse to come off in the file's order, each with its parent's full
  // matrix.
  std::vector<std::pair<int, Mat4>> work;
  for (auto r = roots.rbegin(); r != roots.rend(); ++r) work.push_back({*r, kIdentity});
  while (!work.empty()) {
    // Copied, not referenced: pop_back destroys the entry.
    const auto [index, parent] = work.back();
    work.pop_back();
    if (index < 0 || std::size_t(index) >= gltf.nodes.size())
      return ModelError{"node " + std::to_string(index) + " does not exist"};
    if (seen[std::size_t(index)]) continue;
    seen[std::size_t(index)] = true;
    const tinygltf::Node& node = gltf.nodes[std::size_t(index)];
    const Mat4 matrix = Multiply(parent, NodeMatrix(node));
    if (auto e = addMesh(node.mesh, matrix)) return e;
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) work.push_back({*c, matrix});
  }
  return std::nullopt;
}

std::optional<ModelError> LoadGltf(std::span<const unsigned char> bytes, const fs::path& path, bool binary,
                                   FileBudget& budget, MeshBuilder& builder) {
  // The reader takes its length as an unsigned, which a larger size would not fit.
  if (bytes.size() > std::uint32_t(-1)) return ModelError{"more than 4 GiB", Cause::TooLarge};
  // The JSON part's size decides the parse's memory.
  std::size_t jsonBytes = bytes.size();
  // A GLB has a 12-byte header, then the first chunk's length and type, 4 bytes each, so that
  // length stands at offset 12. A shorter file keeps its whole size here and is left for the
  // reader to judge.
  if (binary && bytes.size() >= 20) {
    std::uint32_t chunk;
    std::memcpy(&chunk, bytes.data() + 12, 4);
    jsonBytes = chunk;
  }
  if (jsonBytes > kMaxModelJsonBytes)
    return ModelError{"its JSON is more than " + LimitText(kMaxModelJsonBytes) + " bytes (the limit)", Cause::TooLarge};
  tinygltf::TinyGLTF reader;
  GltfFiles files{&budget, {}};
  reader.SetFsCallbacks({&GltfFileExists, &GltfExpandPath, &GltfReadFile, &GltfWriteFile, &files});
  reader.SetImageLoader(&GltfSkipImage, nullptr);
  tinygltf::Model gltf;
  std::string error, warning;
  const std::string folder = Utf8(path.parent_path());
  const bool read = binary ? reader.LoadBinaryFromMemory(&gltf, &error, &warning, bytes.data(),
                                                         unsigned(bytes.size()), folder)
                           : reader.LoadASCIIFromString(&gltf, &error, &warning,
                                                        reinterpret_cast<const char*>(bytes.data()),
                                                        unsigned(bytes.size()), folder);
  if (!files.failure.empty()) return ModelError{files.failure, Cause::CannotRead};
  if (!read) return ModelError{FirstLine(error)};

  // Counted first, so that nothing is held beyond the limits.
  std::size_t vertices = 0, triangles = 0, otherPrimitives = 0;
  // Besides counting, this checks what fill relies on: positions exist and are floats, indices
  // have one of three unsigned types, and the accessors fit their buffers. That is why fill uses
  // at() and ignores ReadAccessor's result. Modes skipped here must be skipped there too, or the
  // reserved sizes would not match. Each placement counts, so a mesh of 1000 vertices under three
  // nodes adds 3000.
  const auto count = [&](const tinygltf::Primitive& p, const Mat4&) -> std::optional<ModelError> {
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        p.mode != TINYGLTF_MODE_TRIANGLE_FAN) {
      ++otherPrimitives;
      return std::nullopt;
    }
    const auto position = p.attributes.find("POSITION");
    if (position == p.attributes.end()) return ModelError{"a primitive without positions"};
    Elements e;
    if (auto failure = ReadAccessor(gltf, position->second, TINYGLTF_TYPE_VEC3, e)) return failure;
    if (e.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
      return ModelError{"positions that are not floats (quantised meshes are not read)"};
    std::size_t corners = e.count;
    if (p.indices >= 0) {
      Elements i;
      if (auto failure = ReadAccessor(gltf, p.indices, TINYGLTF_TYPE_SCALAR, i)) return failure;
      // Each is read at the size its type gives: only these three are indices.
      if (i.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
          i.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
          i.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        return ModelError{"indices that are not unsigned integers"};
      corners = i.count;
    }
    vertices += e.count;
    triangles += TrianglesOf(p.mode, corners);
    if (triangles > kMaxModelTriangles) return TooManyTriangles();
    if (vertices > kMaxModelVertices) return TooManyVertices();
    return std::nullopt;
  };
  if (auto e = ForEachPrimitive(gltf, count)) return e;
  if (triangles == 0 && otherPrimitives > 0)
    return ModelError{"no triangles: " + std::to_string(otherPrimitives) + " primitives of points or lines"};
  if (auto e = builder.Reserve(vertices, triangles)) return e;

  const auto fill = [&](const tinygltf::Primitive& p, const Mat4& m) -> std::optional<ModelError> {
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        p.mode != TINYGLTF_MODE_TRIANGLE_FAN)
      return std::nullopt;
    Elements positions, indices;
    (void)ReadAccessor(gltf, p.attributes.at("POSITION"), TINYGLTF_TYPE_VEC3, positions);
    const bool indexed = p.indices >= 0;
    if (indexed) (void)ReadAccessor(gltf, p.indices, TINYGLTF_TYPE_SCALAR, indices);
    // Indices in the file count from the primitive's own first vertex. With 4 vertices already in
    // the mesh, base is 4 and index 2 becomes 6. It has to be read before AppendVertices adds to
    // the count.
    const std::uint32_t base = builder.VertexCount();
    float* placed = builder.AppendVertices(positions.count);
    const bool moves = m != kIdentity;
    // Packed positions that stay where they are go over in one copy, and the loop below then does
    // not run. It handles the rest, strided or moved, one vertex at a time.
    if (positions.stride == 3 * sizeof(float) && !moves && positions.count > 0)
      std::memcpy(placed, positions.first, positions.count * 3 * sizeof(float));
    for (std::size_t v = 0; v < positions.count && (moves || positions.stride != 3 * sizeof(float)); ++v) {
      float* out = placed + v * 3;
      std::memcpy(out, positions.first + v * positions.stride, 3 * sizeof(float));
      if (!moves) continue;
      // A copy in double, since out is overwritten row by row while all three old values are still
      // needed.
      const double q[3] = {out[0], out[1], out[2]};
      for (int r = 0; r < 3; ++r)
        out[r] = float(m[std::size_t(r)] * q[0] + m[std::size_t(4 + r)] * q[1] + m[std::size_t(8 + r)] * q[2] +
                       m[std::size_t(12 + r)]);
    }
    builder.Filled(placed, positions.count);
    // A node that mirrors turns the winding over; turned back, the front
    // faces stay outward.
    const double det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                       m[8] * (m[1] * m[6] - m[5] * m[2]);
    // A scale of (-1, 1, 1) gives det = -1 and flips; a scale with a 0 in it gives 0 and does not.
    const bool flip = det < 0;
    const std::size_t corners = indexed ? indices.count : positions.count;
    const std::size_t triangles = TrianglesOf(p.mode, corners);
    std::uint32_t* out = builder.AppendTriangles(triangles);
    const auto index = [&](std::size_t i) -> std::uint32_t { return indexed ? IndexAt(indices, i) : std::uint32_t(i); };
    // The common case, indexed triangles as they are, in one tight pass.
    if (indexed && p.mode == TINYGLTF_MODE_TRIANGLES && !flip) {
      // Copies the indices with base added and returns the largest as the file had it, so a single
      // comparison afterwards replaces a test per index. Bad indices may already be in the mesh at
      // that point; the error makes LoadReferenceModel drop the builder.
      const auto copy = [&](auto type) {
        using Index = decltype(type);
        std::uint32_t largest = 0;
        if (sizeof(Index) == 4 && indices.stride == 4) {
          // Packed, as writers store them: one copy, then a pass the
          // compiler can vectorise.
          if (triangles > 0) std::memcpy(out, indices.first, triangles * 3 * 4);
          for (std::size_t i = 0; i < triangles * 3; ++i) {
            // Taken before base is added, as the limit is the primitive's own vertex count.
            largest = std::max(largest, out[i]);
            out[i] += base;
          }
          return largest;
        }
        for (std::size_t i = 0; i < triangles * 3; ++i) {
          Index v;
          std::memcpy(&v, indices.first + i * indices.stride, sizeof v);
          largest = std::max<std::uint32_t>(largest, v);
          out[i] = base + v;
        }
        return largest;
      };
      const std::uint32_t largest = indices.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ? copy(std::uint8_t())
                                    : indices.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                                        ? copy(std::uint16_t())
                                        : copy(std::uint32_t());
      // With 4 vertices, 3 is the highest index allowed. Without triangles largest stays 0 and
      // stands for no index at all, hence the first test.
      if (triangles > 0 && largest >= positions.count)
        return ModelError{"an index past the " + std::to_string(positions.count) + " vertices of its primitive"};
      return std::nullopt;
    }
    for (std::size_t t = 0; t < triangles; ++t) {
      // The corners' places in the index list, by mode. Triangle 1 takes 3, 4, 5 in a list, 2, 1,
      // 3 in a strip and 0, 2, 3 in a fan. Swapping the last two turns the winding over for a
      // mirroring node.
      std::size_t c[3];
      if (p.mode == TINYGLTF_MODE_TRIANGLES)
        c[0] = 3 * t, c[1] = 3 * t + 1, c[2] = 3 * t + 2;
      else if (p.mode == TINYGLTF_MODE_TRIANGLE_STRIP)  // every other one wound the other way
        c[0] = t % 2 ? t + 1 : t, c[1] = t % 2 ? t : t + 1, c[2] = t + 2;
      else
        c[0] = 0, c[1] = t + 1, c[2] = t + 2;
      if (flip) std::swap(c[1], c[2]);
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t v = index(c[k]);
        if (v >= positions.count)
          return ModelError{"an index past the " + std::to_string(positions.count) + " vertices of its primitive"};
        out[t * 3 + std::size_t(k)] = base + v;
      }
    }
    return std::nullopt;
  };
  return ForEachPrimitive(gltf, fill);
}

// ---- OBJ ----

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Before the reader builds anything: the vertex and triangle counts the
// text will give, so that a file beyond the limits is refused unparsed.
std::optional<ModelError> CheckObjCounts(std::string_view text) {
  std::size_t vertices = 0, triangles = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::size_t i = at;
    while (i < end && IsSpace(text[i])) ++i;
    // A space has to follow the letter, so vt and vn lines are not counted as vertices.
    if (i + 1 < end && IsSpace(text[i + 1])) {
      if (text[i] == 'v') {
        ++vertices;
      } else if (text[i] == 'f') {
        // Each word that starts after a space is a corner: "f 1 2 3 4" has 4 and gives 2
        // triangles, matching the fan LoadObj makes.
        std::size_t corners = 0;
        for (std::size_t k = i + 1; k < end; ++k)
          if (!IsSpace(text[k]) && IsSpace(text[k - 1])) ++corners;
        if (corners >= 3) triangles += corners - 2;
      }
    }
    if (triangles > kMaxModelTriangles) return TooManyTriangles();
    if (vertices > kMaxModelVertices)
      return TooManyVertices();
    at = end + 1;
  }
  return std::nullopt;
}

// Counts in the text, parses it, then counts the parsed faces so that Reserve gets the sizes
// really used. All parsed vertices go in, whether or not a face uses them, which lets the faces'
// indices stand as they are.
std::optional<ModelError> LoadObj(std::span<const unsigned char> bytes, MeshBuilder& builder) {
  const std::string text(bytes.begin(), bytes.end());
  if (auto e = CheckObjCounts(text)) return e;
  tinyobj::ObjReaderConfig config;
  // Faces are split here, where every index is checked first; and no
  // material file is read (a model names any path it likes there).
  config.triangulate = false;
  config.vertex_color = false;
  tinyobj::ObjReader reader;
  if (!reader.ParseFromString(text, "", config)) return ModelError{"not an OBJ file: " + FirstLine(reader.Error())};
  const tinyobj::attrib_t& attrib = reader.GetAttrib();
  const std::size_t vertexCount = attrib.vertices.size() / 3;
  std::size_t triangles = 0;
  for (const tinyobj::shape_t& shape : reader.GetShapes())
    for (const unsigned char n : shape.mesh.num_face_vertices) triangles += n >= 3 ? n - 2 : 0;
  if (auto e = builder.Reserve(vertexCount, triangles)) return e;
  float* placed = builder.AppendVertices(vertexCount);
  for (std::size_t i = 0; i < vertexCount * 3; ++i) placed[i] = float(attrib.vertices[i]);
  builder.Filled(placed, vertexCount);
  for (const tinyobj::shape_t& shape : reader.GetShapes()) {
    const std::vector<tinyobj::index_t>& indices = shape.mesh.indices;
    std::size_t first = 0;
    for (const unsigned char n : shape.mesh.num_face_vertices) {
      // The reader counts a face's corners in a byte: a face of more than
      // 255 leaves the counts and the corners apart.
      if (n > indices.size() - first) return ModelError{"a face of more than 255 corners"};
      // Empty for an index outside the vertices. All n corners are tried before the fan is made,
      // so the dereferences there have a value.
      const auto corner = [&](std::size_t k) -> std::optional<std::uint32_t> {
        const int index = indices[first + k].vertex_index;
        if (index < 0 || std::size_t(index) >= vertexCount) return std::nullopt;
        return std::uint32_t(index);
      };
      // Vertex numbers in an OBJ file start at 1 and the parsed indices at 0, hence the + 1 in the
      // message; the wider type keeps it from overflowing.
      for (std::size_t k = 0; k < n; ++k)
        if (!corner(k))
          return ModelError{"a face names vertex " + std::to_string(std::int64_t(indices[first + k].vertex_index) + 1) +
                            ", past the " + std::to_string(vertexCount) + " there are"};
      // Corners 0 to 4 give 0-1-2, 0-2-3 and 0-3-4.
      for (std::size_t k = 1; k + 1 < n; ++k) {  // a polygon as a fan
        const auto a = corner(0), b = corner(k), c = corner(k + 1);
        if (auto e = builder.AddTriangle(*a, *b, *c)) return e;
      }
      first += n;
    }
    // A face of 300 corners has the count 300 - 256 = 44 here, so 256 corners are left over at the
    // end of the shape and the file is refused.
    if (first != indices.size()) return ModelError{"a face of more than 255 corners"};
  }
  return std::nullopt;
}

// ---- STL ----
// Debian's STL readers are part of larger libraries none of which builds
// for the Windows cross build; the format is small enough to read here.

std::optional<ModelError> LoadBinaryStl(std::span<const unsigned char> bytes, MeshBuilder& builder) {
  // Expects a file that IsBinaryStl has accepted: its size matches the count, so the records read
  // below lie inside it.
  std::uint32_t count;
  std::memcpy(&count, bytes.data() + 80, 4);
  if (auto e = builder.Reserve(std::size_t(count) * 3, count)) return e;
  for (std::size_t t = 0; t < count; ++t) {
    // A record is 50 bytes: 12 for the normal, 36 for three corners and 2 more that are not read.
    // Triangle 1 starts at 84 + 50 = 134, and its corners at 146.
    const unsigned char* record = bytes.data() + 84 + t * 50 + 12;  // past the facet's normal
    float v[9];
    std::memcpy(v, record, sizeof v);
    const std::uint32_t base = builder.VertexCount();
    for (int c = 0; c < 3; ++c)
      if (auto e = builder.AddVertex(v[c * 3], v[c * 3 + 1], v[c * 3 + 2])) return e;
    if (auto e = builder.AddTriangle(base, base + 1, base + 2)) return e;
  }
  return std::nullopt;
}

// Splits text into words without copying: the words are views into the text, which has to outlive
// them. A newline is counted when Next passes it on the way to a word, so Line gives the line of
// the word last returned.
class StlTokens {
 public:
  explicit StlTokens(std::string_view text) : rest(text) {}
  // The next word; empty at the end.
  std::string_view Next() {
    while (!rest.empty() && (IsSpace(rest[0]) || rest[0] == '\n')) {
      if (rest[0] == '\n') ++line;
      rest.remove_prefix(1);
    }
    std::size_t n = 0;
    while (n < rest.size() && !IsSpace(rest[n]) && rest[n] != '\n') ++n;
    const std::string_view word = rest.substr(0, n);
    rest.remove_prefix(n);
    return word;
  }
  // Stops before the newline, so that the following Next counts it.
  void SkipLine() {
    const std::size_t end = rest.find('\n');
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  }
  std::size_t Line() const { return line; }

 private:
  std::string_view rest;
  std::size_t line = 1;
};

// A number as STL writes it, in any locale; out of range or not finite
// reads as infinity, so that its triangle is skipped and counted.
std::optional<float> StlNumber(std::string_view word) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  float value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word has to be a number: "1.5x" ends early and is refused. This can go before the
  // range test, as from_chars also gives the end of a number that does not fit, such as 1e99.
  if (end != word.data() + word.size() || word.empty()) return std::nullopt;
  if (error == std::errc::result_out_of_range) return INFINITY;
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::optional<ModelError> LoadAsciiStl(std::span<const unsigned char> bytes, MeshBuilder& builder) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Text holds no zero bytes. A binary file whose header begins with "solid" gets here when its
  // size does not match its count, and would otherwise be reported as an unexpected word.
  if (text.find('\0') != std::string_view::npos)
    return ModelError{"a binary STL whose size does not match its triangle count (truncated?)"};
  StlTokens tokens(text);
  const auto unexpected = [&](std::string_view word) {
    return ModelError{"not an ASCII STL: '" + std::string(word.substr(0, 40)) + "' on line " +
                      std::to_string(tokens.Line())};
  };
  int corners = 0;
  float v[9];
  for (std::string_view word = tokens.Next(); !word.empty(); word = tokens.Next()) {
    if (word == "solid" || word == "endsolid") {
      tokens.SkipLine();  // the solid's name
    } else if (word == "facet" || word == "outer" || word == "loop") {
    } else if (word == "normal") {
      for (int k = 0; k < 3; ++k)
        if (const std::string_view n = tokens.Next(); !StlNumber(n)) return unexpected(n);
    } else if (word == "vertex") {
      // Keeps corners at 2 or less below, so the writes end at v[8].
      if (corners == 3) return ModelError{"a facet of more than three vertices on line " + std::to_string(tokens.Line())};
      for (int k = 0; k < 3; ++k) {
        const std::string_view n = tokens.Next();
        const auto number = StlNumber(n);
        if (!number) return unexpected(n);
        v[corners * 3 + k] = *number;
      }
      ++corners;
    } else if (word == "endloop" || word == "endfacet") {
      // endloop stores the triangle and sets corners back to 0, so the endfacet after it finds
      // nothing to do.
      if (corners == 0) continue;
      if (corners != 3) return ModelError{"a facet of fewer than three vertices on line " + std::to_string(tokens.Line())};
      const std::uint32_t base = builder.VertexCount();
      for (int c = 0; c < 3; ++c)
        if (auto e = builder.AddVertex(v[c * 3], v[c * 3 + 1], v[c * 3 + 2])) return e;
      if (auto e = builder.AddTriangle(base, base + 1, base + 2)) return e;
      corners = 0;
    } else {
      return unexpected(word);
    }
  }
  if (corners != 0) return ModelError{"ends inside a facet (truncated?)"};
  return std::nullopt;
}

bool StartsWithSolid(std::span<const unsigned char> bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && (IsSpace(char(bytes[i])) || bytes[i] == '\n')) ++i;
  return bytes.size() - i >= 5 && std::memcmp(bytes.data() + i, "solid", 5) == 0;
}

bool IsBinaryStl(std::span<const unsigned char> bytes) {
  if (bytes.size() < 84) return false;
  std::uint32_t count;
  std::memcpy(&count, bytes.data() + 80, 4);
  // Two triangles need exactly 84 + 2 * 50 = 184 bytes. Dividing the size, instead of multiplying
  // the count, leaves nothing to overflow.
  return (bytes.size() - 84) % 50 == 0 && (bytes.size() - 84) / 50 == count;
}

std::optional<ModelError> LoadFile(const fs::path& path, MeshBuilder& builder) {
  FileBudget budget;
  FileBytes file;
  if (auto e = ReadBounded(path, budget, file)) return e;
  const std::span<const unsigned char> bytes(file.bytes.get(), std::size_t(file.size));
  if (bytes.empty()) return ModelError{"the file is empty"};
  const std::string extension = Lower(Utf8(path.extension()));
  // Content goes before the extension where it can be told. The STL size test comes before the
  // text one because a binary header may begin with "solid"; .obj and .gltf are left out of it,
  // since a text of just the right length could match by chance.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
    builder.model.format = "GLB";
    return LoadGltf(bytes, path, true, budget, builder);
  }
  if (IsBinaryStl(bytes) && extension != ".obj" && extension != ".gltf") {
    builder.model.format = "STL";
    return LoadBinaryStl(bytes, builder);
  }
  if (extension == ".gltf") {
    builder.model.format = "glTF";
    return LoadGltf(bytes, path, false, budget, builder);
  }
  if (extension == ".glb") return ModelError{"not a binary glTF file (it does not start with \"glTF\")"};
  if (extension == ".obj") {
    builder.model.format = "OBJ";
    return LoadObj(bytes, builder);
  }
  if (extension == ".stl") {
    builder.model.format = "STL";
    if (StartsWithSolid(bytes)) return LoadAsciiStl(bytes, builder);
    // Only files that failed IsBinaryStl arrive here, so what is left is to say how the size is
    // wrong. The count is widened to 64 bits, as 50 times it can pass 32.
    if (bytes.size() < 84) return ModelError{"too short for a binary STL (" + std::to_string(bytes.size()) + " bytes)"};
    std::uint32_t count;
    std::memcpy(&count, bytes.data() + 80, 4);
    return ModelError{"a binary STL of " + std::to_string(count) + " triangles needs " +
                      std::to_string(84 + 50 * std::uint64_t(count)) + " bytes, the file has " +
                      std::to_string(bytes.size()) + " (truncated?)"};
  }
  return ModelError{"unknown format (the loader reads .glb, .gltf, .obj and .stl)", Cause::InvalidArgument};
}

}  // namespace

// Exceptions from the readers and containers become failures here, since the loaders above catch
// none. Lack of memory counts as TooLarge; the others keep ModelError's default, Damaged.
Result<LoadedModel> LoadReferenceModel(const std::filesystem::path& path) {
  const auto fail = [&](const ModelError& e) { return Failure{Utf8(path) + ": " + e.cause, e.kind}; };
  try {
    MeshBuilder builder;
    if (auto e = LoadFile(path, builder)) return fail(*e);
    if (auto e = builder.Finish()) return fail(*e);
    return std::move(builder.model);
  } catch (const std::bad_alloc&) {
    return fail({"not enough memory to read it", Cause::TooLarge});
  } catch (const std::exception& e) {
    return fail({std::string("cannot be read: ") + e.what()});
  } catch (...) {
    return fail({"cannot be read"});
  }
}

const char* ModelFileFilterText() { return "3D models (*.glb *.gltf *.obj *.stl)"; }

// Expects the dot with the extension, in any mix of case. The same four extensions stand in
// ModelFileFilterText and LoadFile, so a new format has to be added to all three.
bool IsModelExtension(const std::string& extension) {
  const std::string e = Lower(extension);
  return e == ".glb" || e == ".gltf" || e == ".obj" || e == ".stl";
}
