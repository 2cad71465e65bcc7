/*
 * Writes small models out in glTF, GLB, OBJ and STL form, reads them back with LoadReferenceModel
 * and compares the triangles, the outward faces and the error messages. Byte strings come from the
 * Make... writers, are at times damaged by a text replacement, and go into a ScratchDir before the
 * load. Meshes are compared corner by corner through TriangleCorners, since formats differ in how
 * they share vertices, and ModelQuery then answers geometric questions about the result.
 * Parameterised suites cover whole models, node transforms and damaged files; single tests cover
 * strips and fans, node loops, values that are not finite, size limits and unreadable paths.
 */
#include "model/model_loader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/model_query.h"
#include "model/test_model_files.h"
#include "model/test_models.h"
#include "testing/scratch_dir.h"

namespace {

using namespace test_models;
using test_support::ScratchDir;
using test_support::WriteFile;

using Corners = std::array<float, 9>;

// Each triangle's corners in order: what a model means, whether its
// vertices are shared or not.
std::vector<Corners> TriangleCorners(const ModelMesh& m) {
  std::vector<Corners> out;
  for (std::size_t t = 0; t < m.TriangleCount(); ++t) {
    Corners c;
    // Two steps of indexing: triangles holds vertex numbers, positions holds three floats per
    // vertex. For t = 1 and k = 2 the vertex number is triangles[5]; were it 7, the corner would
    // be floats 21 to 23 of positions.
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t a = 0; a < 3; ++a) c[k * 3 + a] = m.positions[m.triangles[t * 3 + k] * 3 + a];
    out.push_back(c);
  }
  return out;
}

// Works on its own copy of the mesh, so the caller's stays as it was. f edits one vertex's three
// floats in place. The triangle list is untouched, so an f that mirrors leaves the faces pointing
// inward; GltfNodeTest allows for that when it compares corners.
ModelMesh Transformed(ModelMesh m, const std::function<void(float*)>& f) {
  for (std::size_t v = 0; v < m.VertexCount(); ++v) f(&m.positions[v * 3]);
  return m;
}

// A box three times as tall along Z as it is wide: a model made Z up.
ModelMesh TallAlongZ() {
  // The cube runs from -1 to 1, so Z ends up from -3 to 3 while X and Y keep their range.
  // Different extents make a mixed-up axis show in the bounds.
  return Transformed(Cube(), [](float* p) { p[2] *= 3; });
}

// A name given as UTF-8, as a path on every platform (a narrow string would
// go through Windows' code page).
std::filesystem::path Utf8Path(const std::string& name) {
  // A path built from char8_t text is taken as UTF-8 on every platform. The iterator pair copies
  // the bytes one by one without changing them.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Writes one model file (and a glTF's buffer file) into a scratch folder.
struct ModelFile {
  std::string name;
  // Returns the content of the model file itself, which the caller writes. A buffer file goes into
  // the given folder during the call, because the loader looks for it beside the model.
  std::function<std::string(const ModelMesh&, ScratchDir&)> bytes;
  // Must equal LoadedModel::format exactly. It follows the content, so a GLB named hull.bin still
  // expects "GLB".
  std::string format;
};

// The list is built on the first call and kept, so references into it stay valid for the whole
// run.
const std::vector<ModelFile>& Writers() {
  static const std::vector<ModelFile> writers = {
      {"hull.gltf", [](const ModelMesh& m, ScratchDir&) { return MakeGltf(m).json; }, "glTF"},
      {"hull.gltf",
       [](const ModelMesh& m, ScratchDir& dir) {
         // The buffer's name has a space in it, so the loader must get from the URI in the JSON to
         // a file name that holds one.
         const GltfFile f = MakeGltf(m, {.bufferFile = "hull buffer.bin"});
         WriteFile(dir / "hull buffer.bin", f.buffer);
         return f.json;
       },
       "glTF"},
      // Names beyond ASCII, the model's and its buffer's.
      {"D\xC3\xBCse \xE6\xA9\x9F.gltf",
       [](const ModelMesh& m, ScratchDir& dir) {
         const GltfFile f = MakeGltf(m, {.bufferFile = "D\xC3\xBCse \xE6\xA9\x9F.bin"});
         // Goes through Utf8Path as the model's own name does; a narrow string here could create a
         // file under another name on Windows, and the loader would then not find the buffer.
         WriteFile(dir.Path() / Utf8Path("D\xC3\xBCse \xE6\xA9\x9F.bin"), f.buffer);
         return f.json;
       },
       "glTF"},
      {"\xE6\xA9\x9F.stl", [](const ModelMesh& m, ScratchDir&) { return MakeAsciiStl(m); }, "STL"},
      {"hull.gltf", [](const ModelMesh& m, ScratchDir&) { return MakeGltf(m, {.indexed = false}).json; }, "glTF"},
      {"hull.glb", [](const ModelMesh& m, ScratchDir&) { return MakeGlb(m); }, "GLB"},
      {"HULL.GLB", [](const ModelMesh& m, ScratchDir&) { return MakeGlb(m, {.indexComponentType = 5123}); }, "GLB"},
      {"hull.obj", [](const ModelMesh& m, ScratchDir&) { return MakeObj(m); }, "OBJ"},
      {"hull.stl", [](const ModelMesh& m, ScratchDir&) { return MakeBinaryStl(m); }, "STL"},
      {"hull.stl", [](const ModelMesh& m, ScratchDir&) { return MakeAsciiStl(m); }, "STL"},
      // By content, whatever the name says.
      {"hull.bin", [](const ModelMesh& m, ScratchDir&) { return MakeGlb(m); }, "GLB"},
      {"hull.model", [](const ModelMesh& m, ScratchDir&) { return MakeBinaryStl(m); }, "STL"},
  };
  return writers;
}

struct ModelCase {
  std::string name;
  ModelMesh mesh;
  ModelPlacement placement;
  // Bounds after PlaceModel, not those of the mesh as loaded: the cube of 150 with the centimetre
  // scale expects 1.5.
  std::array<double, 3> placedMin, placedMax;  // the hull in mesh axes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModelCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class LoadEachFormatTest : public testing::TestWithParam<ModelCase> {};

// Runs each model through each writer. The loaded mesh must match in the model's own axes first;
// only then is the placement applied, so a failure tells whether reading or placing went wrong. An
// ASSERT that fails ends the test for that model, leaving the later writers untried.
TEST_P(LoadEachFormatTest, GivesTheTrianglesAsWrittenAndPlacesThem) {
  const ModelCase& c = GetParam();
  for (std::size_t w = 0; w < Writers().size(); ++w) {
    const ModelFile& writer = Writers()[w];
    // The index is part of the trace because several writers share a name such as hull.gltf.
    SCOPED_TRACE(std::to_string(w) + ": " + writer.name);
    // A new folder for each writer, so a buffer file left by an earlier one cannot make a later
    // load succeed.
    ScratchDir dir;
    const std::filesystem::path path = dir.Path() / Utf8Path(writer.name);
    // The bytes are made before WriteFile runs, so a buffer file is already in place when the
    // model file appears.
    ASSERT_TRUE(WriteFile(path, writer.bytes(c.mesh, dir)));
    const Result<LoadedModel> loaded = LoadReferenceModel(path);
    ASSERT_TRUE(loaded) << loaded.Error();
    EXPECT_EQ(loaded->format, writer.format);
    EXPECT_EQ(loaded->skippedTriangles, 0u);
    // Exact float equality, in the order written: the text formats must carry enough digits to
    // give the same float back, and no loader may reorder triangles or turn their corners.
    EXPECT_EQ(TriangleCorners(loaded->mesh), TriangleCorners(c.mesh));
    const ModelQuery query(PlaceModel(loaded->mesh, c.placement));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(query.Min()[k], c.placedMin[std::size_t(k)], 1e-6);
      EXPECT_NEAR(query.Max()[k], c.placedMax[std::size_t(k)], 1e-6);
    }
    // Each model is centred on the origin, so this point lies inside. An STL names three vertices
    // for each facet, 36 for the cube's 12 triangles, and the query must still take the surface as
    // closed.
    const double centre[3] = {0, 0, 0};
    EXPECT_TRUE(query.Inside(centre));  // closed, whichever format split its vertices
  }
}

ModelPlacement ZUp() {
  ModelPlacement p;
  p.up = ModelUp::Z;
  return p;
}
ModelPlacement Centimetres() {
  ModelPlacement p;
  p.scale = kScaleCentimetres;
  return p;
}

// The name doubles as the test's suffix, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Models, LoadEachFormatTest,
                         testing::Values(ModelCase{"Cube", Cube(), {}, {-1, -1, -1}, {1, 1, 1}},
                                         ModelCase{"Sphere", Sphere(2, 12, 24), {}, {-2, -2, -2}, {2, 2, 2}},
                                         // Its height is along Z: placed Z up, along Y.
                                         ModelCase{"ZUp", TallAlongZ(), ZUp(), {-1, -3, -1}, {1, 3, 1}},
                                         ModelCase{"Centimetres", Cube(150), Centimetres(), {-1.5, -1.5, -1.5},
                                                   {1.5, 1.5, 1.5}}),
                         [](const auto& info) { return info.param.name; });

// The scene graph: each mesh where its nodes put it.
struct NodeCase {
  std::string name;
  // The node text goes on the node that holds the mesh, the parent text on a node above it.
  GltfOptions options;
  // Worked out by hand for each case, as the answer the loader's matrix arithmetic is measured
  // against.
  std::function<void(float*)> expected;  // model point to scene point
  // True when the transform turns space inside out, as a scale with one negative factor does. The
  // loader is then expected to swap two corners of each triangle.
  bool mirrors;
};

void PrintTo(const NodeCase& c, std::ostream* os) { *os << c.name; }

class GltfNodeTest : public testing::TestWithParam<NodeCase> {};

// Checks two things that can fail apart: where each corner lands, and that the faces still point
// outward. Positions alone would not show a wrong winding as a wrong direction, so the nearest
// face's normal is tested too.
TEST_P(GltfNodeTest, AppliesTheNodeTransforms) {
  const NodeCase& c = GetParam();
  const ModelMesh cube = Cube(0.5);
  ScratchDir dir;
  ASSERT_TRUE(WriteFile(dir / "hull.glb", MakeGlb(cube, c.options)));
  const Result<LoadedModel> loaded = LoadReferenceModel(dir / "hull.glb");
  ASSERT_TRUE(loaded) << loaded.Error();
  const std::vector<Corners> got = TriangleCorners(loaded->mesh);
  const std::vector<Corners> want = TriangleCorners(Transformed(cube, c.expected));
  // Has to stop the test on a mismatch, since the loop below indexes want by got's size.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t t = 0; t < got.size(); ++t) {
    // A mirror lists corners 1 and 2 the other way round, so faces stay
    // outward.
    const int order[3] = {0, c.mirrors ? 2 : 1, c.mirrors ? 1 : 2};
    // For a mirror, got's corner 1 is compared with want's corner 2 and the other way round;
    // corner 0 stays first.
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(got[t][std::size_t(k * 3 + a)], want[t][std::size_t(order[k] * 3 + a)], 1e-6);
  }
  // Outward: the nearest face to a point beyond the top faces up.
  const ModelQuery query(loaded->mesh);
  // Centred over the box and 5 above its top. In the Translation case the top is at 10.5, so the
  // point is at 15.5 and the top face is the nearest one.
  const double above[3] = {(query.Min()[0] + query.Max()[0]) / 2, query.Max()[1] + 5,
                           (query.Min()[2] + query.Max()[2]) / 2};
  const auto near = query.Nearest(above);
  ASSERT_TRUE(near);
  EXPECT_NEAR(near->normal[1], 1, 1e-6);
}

// The order of transforms matters: under a parent moved by 100, a scale of 3 takes a top of 0.5 to
// 0.5 * 3 + 100 = 101.5, while moving first would give 301.5. The matrix is listed by columns, as
// glTF does, so its last four numbers hold the translation 5, 6, 7.
INSTANTIATE_TEST_SUITE_P(
    Nodes, GltfNodeTest,
    testing::Values(
        NodeCase{"Translation", {.node = "\"translation\": [1, 10, -2]"},
                 [](float* p) { p[0] += 1, p[1] += 10, p[2] -= 2; }, false},
        // A quarter turn about Y: X goes to -Z, Z to X.
        NodeCase{"Rotation", {.node = "\"rotation\": [0, 0.70710678, 0, 0.70710678]"},
                 [](float* p) {
                   // Kept because p[0] is overwritten before p[2] needs it. The point (1, 0, 0)
                   // goes to (0, 0, -1).
                   const float x = p[0];
                   p[0] = p[2], p[2] = -x;
                 },
                 false},
        NodeCase{"ScaleUnderAParentsTranslation",
                 {.node = "\"scale\": [2, 3, 4]", .parent = "\"translation\": [0, 100, 0]"},
                 [](float* p) { p[0] *= 2, p[1] = p[1] * 3 + 100, p[2] *= 4; }, false},
        NodeCase{"Matrix",
                 {.node = "\"matrix\": [2, 0, 0, 0,  0, 2, 0, 0,  0, 0, 2, 0,  5, 6, 7, 1]"},
                 [](float* p) { p[0] = p[0] * 2 + 5, p[1] = p[1] * 2 + 6, p[2] = p[2] * 2 + 7; }, false},
        NodeCase{"Mirror", {.node = "\"scale\": [-1, 1, 1]", .parent = "\"translation\": [3, 0, 0]"},
                 [](float* p) { p[0] = 3 - p[0]; }, true}),
    [](const auto& info) { return info.param.name; });

// A square as a strip and as a fan of four corners: two triangles, both
// facing up.
TEST(ModelLoaderTest, StripsAndFansBecomeTriangles) {
  for (const int mode : {5, 6}) {
    ModelMesh square;
    // Strip order zig-zags, fan order goes round.
    const float strip[12] = {-1, 0, 1, 1, 0, 1, -1, 0, -1, 1, 0, -1};
    const float fan[12] = {-1, 0, 1, 1, 0, 1, 1, 0, -1, -1, 0, -1};
    // Both orders describe the same square. The strip must become 0 1 2 and 1 3 2: its second
    // triangle taken as 1 2 3 would face down. The fan becomes 0 1 2 and 0 2 3.
    square.positions.assign(mode == 5 ? strip : fan, (mode == 5 ? strip : fan) + 12);
    // Four indices, not a multiple of three: here the mesh only carries an index list to the
    // writer and is no triangle list of its own.
    square.triangles = {0, 1, 2, 3};
    {
      ScratchDir dir;
      ASSERT_TRUE(WriteFile(dir / "square.glb", MakeGlb(square, {.indexComponentType = 5121, .mode = mode})));
      const Result<LoadedModel> loaded = LoadReferenceModel(dir / "square.glb");
      ASSERT_TRUE(loaded) << loaded.Error();
      ASSERT_EQ(loaded->mesh.TriangleCount(), 2u) << mode;
      const ModelQuery query(loaded->mesh);
      // One point in each triangle, off both diagonals.
      for (const double x : {-0.6, 0.6}) {
        // The rays start at (-0.6, 3, 0.2) and (0.6, 3, -0.2). The strip is cut along z = x and
        // the fan along z = -x, and the two points lie on opposite sides of both lines, so each
        // triangle is hit once.
        const double above[3] = {x, 3, -x / 3}, down[3] = {0, -1, 0};
        const auto hit = query.FirstHit(above, down);
        ASSERT_TRUE(hit) << mode;
        EXPECT_NEAR(hit->normal[1], 1, 1e-9) << mode;
      }
    }
  }
}

TEST(ModelLoaderTest, NodesInALoopAreReadOnce) {
  GltfFile file = MakeGltf(Cube());
  const std::string nodes = "\"nodes\": [{\"mesh\": 0}]";
  // Stops here if the writer's text changes; replace with npos as its position would throw.
  ASSERT_NE(file.json.find(nodes), std::string::npos);
  // Node 0 leads to node 1, which leads back to node 0 and to itself. Reading node 0 a second time
  // would give 24 triangles instead of 12, and a walk that keeps no record of visited nodes would
  // not end.
  file.json.replace(file.json.find(nodes), nodes.size(),
                    "\"nodes\": [{\"mesh\": 0, \"children\": [1]}, {\"children\": [0, 1]}]");
  ScratchDir dir;
  ASSERT_TRUE(WriteFile(dir / "loop.gltf", file.json));
  const Result<LoadedModel> loaded = LoadReferenceModel(dir / "loop.gltf");
  ASSERT_TRUE(loaded) << loaded.Error();
  EXPECT_EQ(loaded->mesh.TriangleCount(), 12u);
}

// Vertices that are not finite take their triangles with them, counted;
// what is left holds finite vertices only.
TEST(ModelLoaderTest, SkipsAndCountsTrianglesThatAreNotFinite) {
  ModelMesh cube = Cube();
  // The cube has vertices 0 to 7, so the two added here are 8 and 9. The last added triangle uses
  // both and still counts once, which makes three skipped, not four.
  test_models::AddVertex(cube, NAN, 0, 0);
  test_models::AddVertex(cube, 0, INFINITY, 0);
  AddTriangle(cube, 8, 0, 1);
  AddTriangle(cube, 2, 9, 3);
  AddTriangle(cube, 8, 9, 1);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"nan.glb", MakeGlb(cube)}, {"nan.stl", MakeBinaryStl(cube)}, {"nan.gltf", MakeGltf(cube).json}};
  for (const auto& [name, bytes] : files) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFile(dir / name, bytes));
    const Result<LoadedModel> loaded = LoadReferenceModel(dir / name);
    ASSERT_TRUE(loaded) << loaded.Error();
    EXPECT_EQ(loaded->skippedTriangles, 3u) << name;
    EXPECT_EQ(TriangleCorners(loaded->mesh), TriangleCorners(Cube())) << name;
    // Vertices 8 and 9 have to leave the positions as well, though no remaining triangle uses
    // them; otherwise they would spoil anything computed over all vertices, such as bounds.
    for (const float v : loaded->mesh.positions) EXPECT_TRUE(std::isfinite(v)) << name;
  }
  // Text formats: a number too large for a float, and STL's own spellings.
  ScratchDir dir;
  // A second solid in the same file adds to the same mesh. Its one facet has two bad vertices, one
  // overflowing and one nan, and counts as one skipped triangle rather than a syntax error. The
  // sign in +1 must be accepted too.
  const std::string stl = MakeAsciiStl(Cube()) +
                          "solid bad\nfacet normal 0 0 0\nouter loop\nvertex 1e999 0 0\nvertex 0 nan 0\n"
                          "vertex 0 0 +1\nendloop\nendfacet\nendsolid\n";
  ASSERT_TRUE(WriteFile(dir / "bad.stl", stl));
  const Result<LoadedModel> loaded = LoadReferenceModel(dir / "bad.stl");
  ASSERT_TRUE(loaded) << loaded.Error();
  EXPECT_EQ(loaded->skippedTriangles, 1u);
  EXPECT_EQ(loaded->mesh.TriangleCount(), 12u);
}

// A file with more than the limit is refused before it is held: the count
// its header or accessors give decides.
TEST(ModelLoaderTest, RefusesModelsBeyondTheLimits) {
  ScratchDir dir;
  // A GLB whose one index accessor of 300,000 bytes is used by enough
  // primitives to pass the triangle limit.
  ModelMesh small = OnePoint(0, 0, 0);
  // Each index names the single vertex, so the triangles have no area; the refusal has to come
  // from their number alone. 300,000 indices make 100,000 triangles.
  small.triangles.assign(300000, 0);
  GltfFile file = MakeGltf(small, {.indexComponentType = 5121, .bufferFile = "unused"});
  const std::string one = "{\"attributes\": {\"POSITION\": 0}, \"mode\": 4, \"indices\": 1}";
  std::string many = one;
  // i runs from 0 to 200, which adds 201 primitives to the first: 202 * 100,000 = 20,200,000
  // triangles, just past the limit of 20,000,000, from a file well under a megabyte.
  for (std::size_t i = 0; i * 100000 <= kMaxModelTriangles; ++i) many += ", " + one;
  file.json.replace(file.json.find(one), one.size(), many);
  const std::string uri = ", \"uri\": \"unused\"";
  // In a GLB, a buffer without a URI means the binary chunk. Naming a buffer file above and
  // removing its URI here gets JSON and buffer apart, ready for PackGlb.
  file.json.erase(file.json.find(uri), uri.size());
  ASSERT_TRUE(WriteFile(dir / "many.glb", PackGlb(file.json, file.buffer)));
  // A GLB whose JSON chunk says it is larger than the JSON limit.
  std::string bigJson = MakeGlb(Cube());
  const auto length = std::uint32_t(kMaxModelJsonBytes + 1);
  // A GLB starts with a 12-byte header, and the first chunk's length follows as 32 bits. The file
  // does not grow, so TooLarge is only reported if the limit is checked before the chunk is found
  // to be cut short.
  std::memcpy(bigJson.data() + 12, &length, 4);
  ASSERT_TRUE(WriteFile(dir / "json.glb", bigJson));
  // A file larger than the byte limit, with no data to speak of.
  {
    ASSERT_TRUE(WriteFile(dir / "huge.stl", "solid huge\n"));
    std::error_code error;
    // Extends the file with zeros without the test holding a gigabyte in memory. One byte past the
    // limit is the smallest size that must be refused.
    std::filesystem::resize_file(dir / "huge.stl", kMaxModelBytes + 1, error);
    ASSERT_FALSE(error) << error.message();
  }
  for (const auto& [name, limit] : std::vector<std::pair<std::string, std::size_t>>{
           {"many.glb", kMaxModelTriangles}, {"json.glb", kMaxModelJsonBytes}, {"huge.stl", kMaxModelBytes}}) {
    const Result<LoadedModel> loaded = LoadReferenceModel(dir / name);
    ASSERT_FALSE(loaded) << name;
    EXPECT_EQ(loaded.Why(), Cause::TooLarge) << name;
    EXPECT_NE(loaded.Error().find(name), std::string::npos) << loaded.Error();
    // The space after the number keeps a longer number with the same leading digits from matching.
    EXPECT_NE(loaded.Error().find(std::to_string(limit) + " "), std::string::npos) << loaded.Error();
  }
}

// Bytes that are no model, or a damaged one: one message naming the file
// and the cause.
struct BadCase {
  std::string name;
  std::string file;
  // A function, so the bytes are made when the test runs and not while the cases are being
  // registered.
  std::function<std::string()> bytes;
  std::string cause;  // a part of the message
  // Most cases leave this out; a file of unknown format is the one that expects another cause.
  Cause kind = Cause::Damaged;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadModelTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadModelTest, FailsWithOneMessageNamingTheFile) {
  const BadCase& c = GetParam();
  ScratchDir dir;
  ASSERT_TRUE(WriteFile(dir.Path() / Utf8Path(c.file), c.bytes()));
  const Result<LoadedModel> loaded = LoadReferenceModel(dir.Path() / Utf8Path(c.file));
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.Why(), c.kind) << loaded.Error();
  // The colon pins down the place of the name: it ends the path at the front, and the cause comes
  // after it.
  EXPECT_NE(loaded.Error().find(c.file + ": "), std::string::npos) << loaded.Error();
  EXPECT_NE(loaded.Error().find(c.cause), std::string::npos) << loaded.Error();
  // The message must fit on one line, even when it quotes text from the file.
  EXPECT_EQ(loaded.Error().find('\n'), std::string::npos) << loaded.Error();
}

// Changes the first match only. In the cube's glTF, "count": 8 is the vertex count, so raising it
// to 9 makes the positions reach past their buffer. The npos test is needed because replace would
// throw on it.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  return at == std::string::npos ? "(not found: " + from + ")" : text.replace(at, from.size(), to);
}

// A binary STL takes 84 bytes plus 50 per triangle: 84 + 12 * 50 = 684 for the cube, and 654 once
// 30 are cut off. Its header may begin with "solid" like a text file's, so a cut one of that kind
// is covered separately.
INSTANTIATE_TEST_SUITE_P(
    Damaged, BadModelTest,
    testing::Values(
        BadCase{"Empty", "empty.stl", [] { return std::string(); }, "empty"},
        BadCase{"UnknownFormat", "hull.txt", [] { return std::string("just words\n"); }, "unknown format",
                Cause::InvalidArgument},
        BadCase{"BinaryStlTruncated", "cut.stl",
                [] { const std::string s = MakeBinaryStl(Cube()); return s.substr(0, s.size() - 30); },
                "a binary STL of 12 triangles needs 684 bytes, the file has 654"},
        BadCase{"BinaryStlTooShort", "short.stl", [] { return std::string(40, '\x01'); }, "too short"},
        BadCase{"BinaryStlNamedSolidButCut", "solid.stl",
                [] { std::string s = MakeBinaryStl(Cube()); s.replace(0, 5, "solid"); return s.substr(0, 200); },
                "size does not match"},
        BadCase{"AsciiStlStrayWord", "word.stl",
                [] { return Replaced(MakeAsciiStl(Cube()), "outer loop", "outer lop"); }, "'lop' on line 3"},
        BadCase{"AsciiStlBadNumber", "number.stl",
                [] { return Replaced(MakeAsciiStl(Cube()), "vertex -1 -1 -1", "vertex -1 -1,5 -1"); }, "'-1,5'"},
        BadCase{"AsciiStlTruncated", "cut.stl",
                [] { const std::string s = MakeAsciiStl(Cube()); return s.substr(0, s.find("endloop")); },
                "ends inside a facet"},
        BadCase{"AsciiStlTwoCorners", "two.stl",
                [] { return std::string("solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                        "endloop\nendfacet\nendsolid s\n"); },
                "fewer than three"},
        BadCase{"AsciiStlFourCorners", "four.stl",
                [] { return Replaced(MakeAsciiStl(Cube()), "endloop", "vertex 0 0 0\nendloop"); },
                "more than three"},
        BadCase{"AsciiStlNoFacets", "none.stl", [] { return std::string("solid nothing\nendsolid nothing\n"); },
                "no triangles"},
        BadCase{"GlbWithoutMagic", "hull.glb", [] { return "gltf" + MakeGlb(Cube()).substr(4); }, "does not start"},
        BadCase{"GlbTruncated", "cut.glb", [] { const std::string s = MakeGlb(Cube()); return s.substr(0, s.size() / 2); },
                ""},
        BadCase{"GltfNotJson", "hull.gltf", [] { return std::string("{\"asset\": {\"version\": \"2.0\""); }, ""},
        BadCase{"GltfWithoutVersion", "hull.gltf",
                [] { return Replaced(MakeGltf(Cube()).json, "\"version\": \"2.0\"", "\"generator\": \"x\""); }, ""},
        BadCase{"GltfAccessorPastItsBuffer", "hull.gltf",
                [] { return Replaced(MakeGltf(Cube()).json, "\"count\": 8", "\"count\": 9"); }, "reaches past its buffer"},
        BadCase{"GltfHugeCount", "hull.gltf",
                [] { return Replaced(MakeGltf(Cube()).json, "\"count\": 8", "\"count\": 18446744073709551615"); }, ""},
        BadCase{"GltfIndexPastTheVertices", "hull.gltf",
                [] {
                  ModelMesh m = Cube();
                  // The middle corner of the second triangle. Valid indices run from 0 to 7, so 8
                  // is the first one past the end.
                  m.triangles[4] = 8;
                  return MakeGltf(m).json;
                },
                "an index past the 8 vertices"},
        BadCase{"GltfPointsOnly", "hull.gltf", [] { return MakeGltf(Cube(), {.mode = 0}).json; },
                "no triangles: 1 primitives of points or lines"},
        BadCase{"GltfQuantisedPositions", "hull.gltf",
                [] { return Replaced(MakeGltf(Cube()).json, "\"componentType\": 5126", "\"componentType\": 5123"); },
                "not floats"},
        // Signed bytes are one byte each: read as a larger type, the last
        // would reach past the buffer.
        BadCase{"GltfSignedIndices", "hull.gltf",
                [] {
                  // Only the type code changes; the index bytes stay the same and would all be in
                  // range, so the refusal must come from the type itself.
                  return Replaced(MakeGltf(Cube(), {.indexComponentType = 5121}).json, "\"componentType\": 5121",
                                  "\"componentType\": 5120");
                },
                "indices that are not unsigned integers"},
        BadCase{"GltfSparse", "hull.gltf",
                [] {
                  return Replaced(MakeGltf(Cube()).json, "\"type\": \"VEC3\"",
                                  "\"type\": \"VEC3\", \"sparse\": {\"count\": 1, \"indices\": {\"bufferView\": 1, "
                                  "\"componentType\": 5125}, \"values\": {\"bufferView\": 0}}");
                },
                "sparse"},
        BadCase{"GltfNoMeshes", "hull.gltf", [] { return std::string("{\"asset\": {\"version\": \"2.0\"}}"); },
                "no triangles"},
        BadCase{"GltfMissingBufferFile", "hull.gltf", [] { return MakeGltf(Cube(), {.bufferFile = "gone.bin"}).json; },
                "gone.bin"},
        BadCase{"GltfBufferFileIsAFolder", "hull.gltf", [] { return MakeGltf(Cube(), {.bufferFile = ".."}).json; },
                ""},
        BadCase{"ObjIndexPastTheVertices", "hull.obj", [] { return MakeObj(Cube()) + "f 1 2 9\n"; },
                "vertex 9, past the 8 there are"},
        BadCase{"ObjNoFaces", "hull.obj", [] { return std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\n"); }, "no triangles"},
        BadCase{"NamedBeyondAscii", "\xE6\xA9\x9F.glb", [] { return std::string("glTF"); }, "\xE6\xA9\x9F.glb: "},
        BadCase{"ObjLinesOnly", "hull.obj", [] { return std::string("v 0 0 0\nv 1 0 0\nl 1 2\n"); }, "no triangles"}),
    [](const auto& info) { return info.param.name; });

TEST(ModelLoaderTest, MissingFileOrFolderCannotBeRead) {
  ScratchDir dir;
  // The folder exists but is no file to read, so it has to fail like the missing file and not as a
  // damaged or unknown model.
  for (const std::filesystem::path& path : {dir / "gone.glb", dir.Path()}) {
    const Result<LoadedModel> loaded = LoadReferenceModel(path);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.Why(), Cause::CannotRead);
    const std::u8string name = path.u8string();
    // rfind with position 0 can match only at the start, so this asks that the message begin with
    // the whole path in UTF-8.
    EXPECT_EQ(loaded.Error().rfind(std::string(name.begin(), name.end()) + ": ", 0), 0u) << loaded.Error();
  }
}

TEST(ModelLoaderTest, KnowsItsExtensions) {
  // Case does not matter, but the dot does, and the whole extension must match: "glb" and ".stl2"
  // are refused below.
  for (const char* e : {".glb", ".GLTF", ".obj", ".Stl"}) EXPECT_TRUE(IsModelExtension(e)) << e;
  for (const char* e : {"", ".iff", ".fbx", "glb", ".stl2"}) EXPECT_FALSE(IsModelExtension(e)) << e;
  const std::string filter = ModelFileFilterText();
  for (const char* e : {"*.glb", "*.gltf", "*.obj", "*.stl"}) EXPECT_NE(filter.find(e), std::string::npos) << e;
}

}  // namespace
