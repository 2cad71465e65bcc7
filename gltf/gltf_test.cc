/*
 * Checks that hardpoints written to glTF and read back keep their exact floats, and that edits
 * made in between are reported as just those changes. A typical test fills a HardpointTable,
 * passes it through Export, edits the parsed JSON at a node found by NodeOf, and hands the dumped
 * text to Import with the same table. The result is then judged by the one-line text from Changes
 * and by SameBits on the rows. Export and Import have to be given the same placement, since the
 * import undoes the axis change of the export. The refusal tests skip the export and feed
 * hand-built text to Import, looking for a fixed piece of the error message.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "gltf/gltf_detail.h"
#include "gltf/hardpoint_gltf.h"
#include "hardpoints/utf.h"
#include "testing/case_name.h"

namespace {

using Json = nlohmann::json;

// Comparing the bit patterns tells 0 from -0, which == on floats does not.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// memcmp instead of == because a NaN is unequal to itself, so a record holding one would fail
// against its own copy; it also tells 0 from -0.
bool SameBits(const FileFloats& a, const FileFloats& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// Records a package meets: turned ones, a reflection, names a package would
// change (empty, repeated, too long, an unpaired surrogate), and one with a
// NaN, which glTF cannot hold.
HardpointTable SampleTable() {
  // The order of the calls fixes the indices that tests rely on: the name with the lone surrogate
  // is record 5, looked up elsewhere as node 6 because the parent is node 0.
  HardpointTable table;
  // Two records share this name, so the name alone cannot tell them apart on the way back.
  table.AddFromValues(u"GunLeft", {1.5f, -2, 0.25f, 30, -10, 5});
  table.AddFromValues(u"GunLeft", {-1.5f, -2, 0.25f, -30, -10, -5});
  table.AddFromValues(u"", {0, 3.75f, -12.5f, 0, 90, 0});
  table.AddFromValues(u"Engine#1", {0.1f, 100.3f, -7, 179, 0, 0});
  table.AddFromValues(std::u16string(80, u'x') + u"\u00e9", {2, 2, 2, 0, 0, 45});
  table.AddFromValues(std::u16string(u"odd\xD800"), {4, 5, 6, 10, 20, 30});
  FileFloats mirrored = table.FileFloatsAt(0);
  // The 12 floats are three rows of four, with the position in the last column. Entries 0, 4 and 8
  // are the first column, and negating one column flips the sign of the determinant, giving a
  // reflection that no set of angles can produce. That is why this record goes in as raw floats.
  for (int k = 0; k < 12; k += 4) mirrored[std::size_t(k)] = -mirrored[std::size_t(k)];
  table.AddFromFile(u"Mirrored", mirrored);
  return table;
}

// Embedded and binary exports carry their buffers inside, so a lookup of another file has nothing
// to find here and gets a failure.
const SideFileSize kNoSideFiles = [](const std::string&) -> Result<std::uint64_t> {
  return Failure{"no side files here"};
};

// Uses EXPECT because the ASSERT macros return void and cannot stand in a function that returns a
// string. After a failed export the caller gets an empty string, which Json::parse then rejects by
// throwing.
std::string Export(const HardpointTable& table, const ModelPlacement& placement = {},
                   GltfContainer container = GltfContainer::Embedded) {
  GltfExportOptions options;
  options.parentName = "ship.iff";
  options.placement = placement;
  options.container = container;
  const Result<GltfFiles> files = MakeGltf(table, options);
  EXPECT_TRUE(files) << (files ? "" : files.Error());
  return files ? files->main : "";
}

// The parent name is the one Export writes. The last two flags mirror the import options:
// normalize removes scale and shear where the import would refuse, and keepMissing keeps records
// whose node is gone.
Result<GltfImport> Import(std::string_view bytes, const HardpointTable& table,
                          const ModelPlacement& placement = {}, bool normalize = false,
                          bool keepMissing = false) {
  GltfImportOptions options;
  options.parentName = "ship.iff";
  options.placement = placement;
  options.normalize = normalize;
  options.keepMissing = keepMissing;
  return ImportGltf(bytes, table, options, kNoSideFiles);
}

// The node of the hardpoint whose extras hold index i.
Json& NodeOf(Json& document, int i) {
  // The fallback of -1 keeps nodes whose extras have no index from matching a record. The result
  // refers into the document, so writing to it edits the JSON that is dumped later; appending to
  // the nodes array can leave it dangling.
  for (Json& node : document["nodes"])
    if (node.contains("extras") && node["extras"].value(kExtrasIndex, -1) == i) return node;
  ADD_FAILURE() << "no node for record " << i;
  // A reference has to be returned even after the failure is recorded, so the caller goes on with
  // the first node.
  return document["nodes"][0];
}

// Gives one entry per change in the order the import lists them, such as "moved 0 A;". An
// unchanged table gives an empty string, and a renamed record shows its new name.
std::string Changes(const GltfImport& import) {
  std::string text;
  for (const GltfChange& change : import.changes) {
    // Indexed by change.kind, so the words must stay in the order of that enum's values.
    static const char* const kWords[] = {"added", "removed", "moved", "renamed"};
    text += std::string(kWords[change.kind]) + " " + std::to_string(change.index) + " " +
            ToUtf8(change.name) + ";";
  }
  return text;
}

struct PlacementCase {
  const char* name;
  ModelPlacement placement;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// Unmoved nodes keep every record's bits, whatever the axes, with both
// containers.
TEST_P(PlacementTest, RoundTripKeepsEveryBit) {
  const HardpointTable table = SampleTable();
  // The table is passed to the import as well as the file. With a scale such as 0.0254, arithmetic
  // back from glTF need not land on the same floats, so equal bits show that an unmoved node takes
  // its record's own.
  for (GltfContainer container : {GltfContainer::Binary, GltfContainer::Embedded}) {
    const Result<GltfImport> back =
        Import(Export(table, GetParam().placement, container), table, GetParam().placement);
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(Changes(*back), "");
    // Stops the test on a mismatch, since the loop below indexes rows by the table's count.
    ASSERT_EQ(back->rows.size(), std::size_t(table.Count()));
    for (int i = 0; i < table.Count(); ++i) {
      EXPECT_EQ(back->rows[std::size_t(i)].name, table.NameAt(i)) << i;
      EXPECT_TRUE(SameBits(back->rows[std::size_t(i)].floats, table.FileFloatsAt(i))) << i;
    }
  }
}

// A node moved in the package comes back where it was put, in the mesh's
// frame: the axis change is undone.
TEST_P(PlacementTest, MovedNodeComesBackInMeshAxes) {
  HardpointTable table;
  // No turn at the start, so the yaw read back at the end should still be zero after the axis
  // change and its inverse.
  table.AddFromValues(u"A", {1, 2, 3, 0, 0, 0});
  const ModelPlacement& placement = GetParam().placement;
  Json document = Json::parse(Export(table, placement));
  // Where the mesh point (4, 5, 6) lies in glTF: K^-1 p.
  const gltf_detail::FrameChange frame = gltf_detail::MakeFrameChange(placement);
  // The matrix toGltf is applied to the column vector (4, 5, 6), one row per component. With no
  // axis change p is (4, 5, 6) itself.
  double p[3];
  for (int r = 0; r < 3; ++r)
    p[r] = frame.toGltf.a[r][0] * 4 + frame.toGltf.a[r][1] * 5 + frame.toGltf.a[r][2] * 6;
  Json& node = NodeOf(document, 0);
  // A glTF matrix is stored column by column, so elements 12 to 14 are the translation and the
  // node's axes stay as exported.
  for (int r = 0; r < 3; ++r) node["matrix"][12 + r] = p[r];
  const Result<GltfImport> back = Import(document.dump(), table, placement);
  ASSERT_TRUE(back) << back.Error();
  EXPECT_EQ(Changes(*back), "moved 0 A;");
  const EditorValues values = ValuesFromTransform(TransformFromFileFloats(back->rows[0].floats));
  // A moved record is computed from the node, so it is compared within a tolerance instead of bit
  // for bit.
  EXPECT_NEAR(values.x, 4, 1e-5);
  EXPECT_NEAR(values.y, 5, 1e-5);
  EXPECT_NEAR(values.z, 6, 1e-5);
  EXPECT_NEAR(values.yaw, 0, 1e-3);
}

// The up axis, the mirror and the scale are each tried alone and then together, so the name of a
// failing case points at the part at fault. GoogleTest accepts letters, digits and underscores in
// these names, and they must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Axes, PlacementTest,
    ::testing::Values(PlacementCase{"AsIs", {}},
                      PlacementCase{"ZUp", {ModelUp::Z, ModelMirror::None, 1}},
                      PlacementCase{"MirrorX", {ModelUp::Y, ModelMirror::X, 1}},
                      PlacementCase{"Centimetres", {ModelUp::Y, ModelMirror::None, 0.01}},
                      PlacementCase{"All", {ModelUp::Z, ModelMirror::Y, 0.0254}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no axis change a node's matrix is the record's floats, exactly; the
// names and indices are in the extras.
TEST(GltfExportTest, NodesHoldTheFloatsNamesAndIndices) {
  const HardpointTable table = SampleTable();
  const Json document = Json::parse(Export(table));
  const Json& parent = document["nodes"][0];
  EXPECT_EQ(parent["name"], "ship.iff");
  ASSERT_EQ(parent["children"].size(), std::size_t(table.Count()));
  for (int i = 0; i < table.Count(); ++i) {
    // The children are node numbers, so they are followed into the nodes array instead of being
    // taken as record indices.
    const Json& node = document["nodes"][parent["children"][std::size_t(i)].get<std::size_t>()];
    EXPECT_EQ(node["extras"][kExtrasIndex], i);
    EXPECT_EQ(node["extras"][kExtrasName], ToUtf8(table.NameAt(i)));
    EXPECT_EQ(node["name"], ToUtf8(table.NameAt(i)));
    const Matrix4& m = table.TransformAt(i);
    // Matrix4 keeps the axes and the position as rows, and glTF stores columns one after another,
    // so the two run in the same order: element 13 is m[3][1], the y of the position.
    for (int k = 0; k < 16; ++k)
      EXPECT_EQ(Bits(node["matrix"][std::size_t(k)].get<float>()), Bits(m.m[k / 4][k % 4]))
          << i << " " << k;
  }
  // The name UTF-8 cannot hold goes as its code units too.
  EXPECT_EQ(document["nodes"][6]["extras"][kExtrasNameUtf16], "006f00640064d800");
}

TEST(GltfExportTest, NotFiniteFloatsAreNamedAndWrittenAsZero) {
  HardpointTable table;
  FileFloats floats = FileFloatsFromTransform(Identity());
  // Entry 3 ends the first of the three rows, the x of the position, which becomes element 12 of
  // the node's matrix.
  floats[3] = std::numeric_limits<float>::quiet_NaN();
  table.AddFromFile(u"A", floats);
  table.AddFromValues(u"B", {});
  GltfExportOptions options;
  options.container = GltfContainer::Embedded;
  const Result<GltfFiles> files = MakeGltf(table, options);
  ASSERT_TRUE(files);
  // The braces make a list with the single element 0, so record 0 is reported and record 1 is not.
  EXPECT_EQ(files->notFinite, std::vector<int>{0});
  const Json document = Json::parse(files->main);
  // JSON has no way to write a NaN, so a zero stands in its place; node 1 is record 0.
  EXPECT_EQ(document["nodes"][1]["matrix"][12], 0);
  // And it comes back with its NaN: the node is where export put it.
  const Result<GltfImport> back = Import(files->main, table);
  ASSERT_TRUE(back) << back.Error();
  // The zero in the file matches what the export writes for this record, so the NaN is taken from
  // the table instead of being read as a move to x = 0.
  EXPECT_TRUE(SameBits(back->rows[0].floats, table.FileFloatsAt(0)));
}

// The hull goes in turned Y up, its positions otherwise as the model has
// them, and import never takes it for a hardpoint.
TEST(GltfExportTest, HullIsTurnedUpAndNotReadBack) {
  ModelMesh hull;
  hull.positions = {1, 2, 3, -4, 5, -6, 7, -8, 9};
  hull.triangles = {0, 1, 2};
  HardpointTable table;
  table.AddFromValues(u"A", {1, 2, 3, 0, 0, 0});
  // With Z up a point (x, y, z) becomes (x, z, -y): (-4, 5, -6) turns into (-4, -6, -5).
  const struct {
    ModelUp up;
    std::vector<float> expected;
  } cases[] = {{ModelUp::Y, {1, 2, 3, -4, 5, -6, 7, -8, 9}},
               // The model's Z is up: glTF's Y; the model's Y runs against glTF's Z.
               {ModelUp::Z, {1, 3, -2, -4, -6, -5, 7, 9, 8}}};
  for (const auto& c : cases) {
    GltfExportOptions options;
    options.parentName = "ship.iff";
    options.placement.up = c.up;
    options.placement.scale = 0.01;  // the hull's positions are never scaled
    options.container = GltfContainer::Embedded;
    options.hull = &hull;
    const Result<GltfFiles> files = MakeGltf(table, options);
    ASSERT_TRUE(files);
    const Json document = Json::parse(files->main);
    // The hull is the last node, and the scene lists it beside the parent at node 0, not among the
    // parent's children, where the hardpoints are.
    const Json& node = document["nodes"].back();
    EXPECT_EQ(node["name"], "hull");
    EXPECT_EQ(document["scenes"][0]["nodes"], Json::array({0, document["nodes"].size() - 1}));
    // The positions are reached by index from node to mesh, to the POSITION accessor, to its
    // bufferView and so to the buffer.
    const Json& primitive = document["meshes"][node["mesh"].get<std::size_t>()]["primitives"][0];
    const Json& accessor =
        document["accessors"][primitive["attributes"]["POSITION"].get<std::size_t>()];
    const Json& view = document["bufferViews"][accessor["bufferView"].get<std::size_t>()];
    // In a data URI the base64 text starts after the first comma.
    const std::string uri = document["buffers"][0]["uri"];
    const std::optional<std::string> bytes = gltf_detail::FromBase64(uri.substr(uri.find(',') + 1));
    ASSERT_TRUE(bytes);
    std::vector<float> positions(9);
    // Three vertices of three 4-byte floats make 36 bytes. A view may leave out byteOffset, which
    // then counts as 0. The copy takes the bytes as they lie, and glTF stores them little-endian.
    std::memcpy(positions.data(), bytes->data() + view.value("byteOffset", 0), 36);
    // Swapping and negating coordinates rounds nothing, so exact equality holds.
    EXPECT_EQ(positions, c.expected);
    const Result<GltfImport> back = Import(files->main, table, options.placement);
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(Changes(*back), "");
  }
}

TEST(GltfExportTest, GlbLayout) {
  const std::string glb = Export(SampleTable(), {}, GltfContainer::Binary);
  // The smallest layout with two chunks: 12 bytes of file header and two chunk headers of 8, so
  // the reads below stay inside the string.
  ASSERT_GE(glb.size(), 28u);
  EXPECT_EQ(glb.substr(0, 4), "glTF");
  std::uint32_t length = 0, jsonLength = 0;
  // The total length is at byte 8, after the magic and the version. The JSON chunk's length is at
  // 12, its type at 16 and its text at 20.
  std::memcpy(&length, glb.data() + 8, 4);
  std::memcpy(&jsonLength, glb.data() + 12, 4);
  EXPECT_EQ(length, glb.size());
  EXPECT_EQ(jsonLength % 4, 0u);
  EXPECT_EQ(glb.substr(16, 4), "JSON");
  // The second chunk begins where the JSON ends, with its length before its type: for a JSON
  // length of 100 the type is at byte 124. The explicit 4 keeps the zero byte, at which the string
  // would otherwise end.
  EXPECT_EQ(glb.substr(20 + jsonLength + 4, 4), std::string("BIN\0", 4));
}

// What a package does to the file: Blender writes TRS with quaternions,
// sorted by name, and renames what clashes.
TEST(GltfImportTest, PackageEditsGiveExactlyTheirChanges) {
  HardpointTable table;
  table.AddFromValues(u"A", {1, 2, 3, 10, 20, 30});
  table.AddFromValues(u"B", {4, 5, 6, 0, 0, 0});
  table.AddFromValues(u"C", {7, 8, 9, 0, 45, 0});
  table.AddFromValues(u"D", {0, 0, 0, 0, 0, 0});
  Json document = Json::parse(Export(table));
  // 1.25 is exact in a float and there is no axis change here, so the row can be compared with ==
  // further down.
  NodeOf(document, 0)["matrix"][12] = 1.25;  // moved
  NodeOf(document, 1)["name"] = "Bee";       // renamed
  // D deleted: its node dropped from the parent's children.
  Json& children = document["nodes"][0]["children"];
  // The children hold node numbers; D is record 3 and so node 4.
  for (std::size_t k = 0; k < children.size(); ++k)
    if (children[k] == 4) children.erase(k);
  // The node stays in the array because erasing it would shift the numbers of later nodes. Without
  // its index and name it cannot match D, and as it is no longer under the parent it is not
  // reported as added either.
  Json& orphan = NodeOf(document, 3);
  orphan["extras"] = Json::object();
  orphan["name"] = "orphan";
  document["nodes"].push_back({{"name", "New"}, {"translation", {1, 1, 1}}});
  // The new node is number 5, after the parent and four records. The reference to children
  // outlasts the append because growing the array moves the objects while their members stay in
  // place.
  children.push_back(document["nodes"].size() - 1);
  const Result<GltfImport> back = Import(document.dump(), table);
  ASSERT_TRUE(back) << back.Error();
  // Records come in table order, then the additions. Index 3 appears twice: for D it is the old
  // index in the table, for New the row it takes once A, Bee and C have filled 0 to 2.
  EXPECT_EQ(Changes(*back), "moved 0 A;renamed 1 Bee;removed 3 D;added 3 New;");
  EXPECT_TRUE(SameBits(back->rows[2].floats, table.FileFloatsAt(2)));
  EXPECT_EQ(back->rows[0].floats[3], 1.25f);
  EXPECT_EQ(
      GltfChangeSummary(*back),
      "moved: \"A\" (index 0)\nrenamed: \"B\" -> \"Bee\" (index 1)\nremoved: \"D\" (was index 3)\n"
      "added: \"New\" (index 3)\n1 added, 1 removed, 1 moved, 1 renamed\n");
  // Kept instead of removed.
  const Result<GltfImport> kept = Import(document.dump(), table, {}, false, true);
  ASSERT_TRUE(kept);
  // With D kept in row 3, New moves on to row 4.
  EXPECT_EQ(Changes(*kept), "moved 0 A;renamed 1 Bee;added 4 New;");
  EXPECT_TRUE(SameBits(kept->rows[3].floats, table.FileFloatsAt(3)));
}

// TRS as a package writes it, under a parent with a transform of its own,
// composed in double and compared within the tolerance.
TEST(GltfImportTest, TrsUnderTransformedParentsKeepsBits) {
  HardpointTable table;
  table.AddFromValues(u"A", {1, 2, 3, 0, 90, 0});
  table.AddFromValues(u"B", {-3, 0.5f, 2, 45, 0, 0});
  Json document = Json::parse(Export(table));
  // The parent moved by (10, 0, 0) and turned a quarter about Y; each node
  // written back relative to it, as TRS in float precision.
  document["nodes"][0]["translation"] = {10, 0, 0};
  // The sine and cosine of 45 degrees, so the quaternion (0, h, 0, h) is a turn of 90 degrees
  // about Y.
  const double h = std::sqrt(0.5);
  document["nodes"][0]["rotation"] = {0, h, 0, h};
  for (int i = 0; i < 2; ++i) {
    Json& node = NodeOf(document, i);
    const Matrix4& m = table.TransformAt(i);
    // Parent inverse: undo the translation, then the turn (x, z) -> (-z, x).
    auto local = [&](int row) {
      const double x = m.m[row][0], y = m.m[row][1], z = m.m[row][2];
      return std::array<double, 3>{-z, y, x};
    };
    std::array<double, 3> axes[3] = {local(0), local(1), local(2)};
    // The position of A, (1, 2, 3), becomes (-9, 2, 3) here and (-3, 2, -9) after the inverse turn
    // below. The parent's turn takes that back to (-9, 2, 3), and adding 10 to x gives (1, 2, 3).
    const std::array<double, 3> p = {m.m[3][0] - 10.0, m.m[3][1], double(m.m[3][2])};
    const std::array<double, 3> position = {-p[2], p[1], p[0]};
    // The rotation matrix with columns axes[0..2] as a quaternion.
    const double r[3][3] = {{axes[0][0], axes[1][0], axes[2][0]},
                            {axes[0][1], axes[1][1], axes[2][1]},
                            {axes[0][2], axes[1][2], axes[2][2]}};
    // From the trace of the matrix. The max keeps a sum that rounding pushed just below zero from
    // giving a NaN.
    double w = std::sqrt(std::max(0.0, 1 + r[0][0] + r[1][1] + r[2][2])) / 2, x, y, z;
    // The other parts are divided by w, which is fine for turns up to about 168 degrees, where w
    // is still 0.1.
    if (w > 0.1) {
      x = (r[2][1] - r[1][2]) / (4 * w), y = (r[0][2] - r[2][0]) / (4 * w),
      z = (r[1][0] - r[0][1]) / (4 * w);
    } else {
      // Close to a half turn w nears zero and dividing by it would magnify rounding, so x is taken
      // from the diagonal first and the rest is divided by it. This needs an x well away from
      // zero.
      x = std::sqrt(std::max(0.0, 1 + r[0][0] - r[1][1] - r[2][2])) / 2;
      y = (r[0][1] + r[1][0]) / (4 * x), z = (r[0][2] + r[2][0]) / (4 * x),
      w = (r[2][1] - r[1][2]) / (4 * x);
    }
    // glTF allows a node either a matrix or separate translation, rotation and scale, not both.
    node.erase("matrix");
    // Narrowed to float on purpose, so the import meets the rounding a package would leave. The
    // order is x, y, z, w.
    node["rotation"] = {float(x), float(y), float(z), float(w)};
    node["translation"] = {float(position[0]), float(position[1]), float(position[2])};
    node["scale"] = {1, 1, 1};
  }
  const Result<GltfImport> back = Import(document.dump(), table);
  ASSERT_TRUE(back) << back.Error();
  // The composed transforms differ slightly from the exported ones, yet within the tolerance the
  // nodes count as unmoved and the rows keep the table's bits.
  EXPECT_EQ(Changes(*back), "");
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(SameBits(back->rows[std::size_t(i)].floats, table.FileFloatsAt(i))) << i;
}

// Without extras (a package told not to write them), names match.
TEST(GltfImportTest, WithoutExtrasNamesMatchInOrder) {
  HardpointTable table;
  table.AddFromValues(u"A", {1, 0, 0, 0, 0, 0});
  // The same name at another x: if the two nodes were matched in the wrong order, both would show
  // up as moved.
  table.AddFromValues(u"A", {2, 0, 0, 0, 0, 0});
  table.AddFromValues(u"B", {3, 0, 0, 0, 0, 0});
  Json document = Json::parse(Export(table));
  // Erasing a key that an object does not have does nothing, so nodes are not checked for extras
  // first.
  for (Json& node : document["nodes"]) node.erase("extras");
  const Result<GltfImport> back = Import(document.dump(), table);
  ASSERT_TRUE(back) << back.Error();
  EXPECT_EQ(Changes(*back), "");
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(SameBits(back->rows[std::size_t(i)].floats, table.FileFloatsAt(i)));
}

// A package's copy of a node carries the same extras: the node that kept
// the name keeps the record, the copy is new under the name it shows.
TEST(GltfImportTest, PackageCopyOfANodeIsNew) {
  HardpointTable table;
  table.AddFromValues(u"Gun", {1, 0, 0, 0, 0, 0});
  Json document = Json::parse(Export(table));
  // A copy by value, so both nodes claim index 0 and the name has to decide. The changed x makes
  // the copy differ in place as well as in name.
  Json copy = NodeOf(document, 0);
  copy["name"] = "Gun.001";
  copy["matrix"][12] = 5;
  copy.erase("children");
  // The copy first in the file, as a package sorting by name would not put it.
  document["nodes"].push_back(copy);
  document["nodes"][0]["children"].push_back(document["nodes"].size() - 1);
  const Result<GltfImport> back = Import(document.dump(), table);
  ASSERT_TRUE(back) << back.Error();
  EXPECT_EQ(Changes(*back), "added 1 Gun.001;");
}

struct ScaleCase {
  const char* name;
  std::vector<double> scale;
};

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// A moved node with a scale is refused, naming it; normalizing removes the
// scale and warns.
TEST_P(ScaleTest, RefusedOrRemoved) {
  HardpointTable table;
  table.AddFromValues(u"A", {0, 0, 0, 0, 0, 0});
  Json document = Json::parse(Export(table));
  Json& node = NodeOf(document, 0);
  node.erase("matrix");
  node["translation"] = {1, 2, 3};
  // Half-angles: the sine and cosine of 0.3 give a turn of 0.6 radians about Z.
  node["rotation"] = {0, 0, std::sin(0.3), std::cos(0.3)};
  node["scale"] = GetParam().scale;
  const Result<GltfImport> refused = Import(document.dump(), table);
  ASSERT_FALSE(refused);
  // The record is number 0, but the message counts glTF nodes, where the parent comes first.
  EXPECT_NE(refused.Error().find("node 1 \"A\" is scaled or sheared"), std::string::npos)
      << refused.Error();
  const Result<GltfImport> normalized = Import(document.dump(), table, {}, true);
  ASSERT_TRUE(normalized) << normalized.Error();
  ASSERT_EQ(normalized->warnings.size(), 1u);
  EXPECT_NE(normalized->warnings[0].find("node 1 \"A\""), std::string::npos);
  const Matrix4 m = TransformFromFileFloats(normalized->rows[0].floats);
  // Dots each pair of axes: 1 for an axis with itself and 0 for two different ones means unit
  // length and right angles, so no scale or shear is left.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += double(m.m[i][k]) * m.m[j][k];
      EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-6);
    }
  // A node's scale does not act on its own translation, so the position comes through exactly.
  EXPECT_EQ(m.m[3][0], 1);
  EXPECT_EQ(m.m[3][2], 3);
  // The turn about Z is kept: the first axis still leans towards +Y.
  EXPECT_NEAR(m.m[0][1], std::sin(0.6), 1e-5);
}

// OneAxis stretches along the node's own axis, so its axes keep their right angles and the lengths
// alone give it away. Small shows that one part in a thousand is already beyond the tolerance.
INSTANTIATE_TEST_SUITE_P(Scales, ScaleTest,
                         ::testing::Values(ScaleCase{"Uniform", {2, 2, 2}},
                                           ScaleCase{"OneAxis", {1, 1.5, 1}},
                                           ScaleCase{"Small", {0.999, 0.999, 0.999}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  std::string bytes;
  const char* message;  // part of the failure's text
};

// The text in rest follows the closing brace of asset, so it must be empty or start with a comma.
std::string Minimal(const std::string& rest) {
  return "{\"asset\":{\"version\":\"2.0\"}" + rest + "}";
}

// A single chain in which node n is the child of node n - 1 and so sits n + 1 deep. Two levels
// give n0 with children [1], then n1 without children.
std::string DeepTree(int levels) {
  std::string nodes;
  for (int n = 0; n < levels; ++n)
    nodes += (n ? "," : "") + std::string("{\"name\":\"n") + std::to_string(n) + "\"" +
             (n + 1 < levels ? ",\"children\":[" + std::to_string(n + 1) + "]" : "") + "}";
  return Minimal(",\"nodes\":[" + nodes + "]");
}

// The real size is 24 bytes: the magic, four words and the text. The words are the version, the
// claimed file length, the chunk length and the chunk type, whose bytes spell JSON on a
// little-endian machine. Two spaces pad the text to the chunk's 4 bytes.
std::string GlbWithLength(std::uint32_t claimed) {
  std::string glb = "glTF";
  const std::uint32_t words[] = {2, claimed, 4, 0x4E4F534A};
  glb.append(reinterpret_cast<const char*>(words), sizeof words);
  return glb + "{}  ";
}

class BadInputTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInputTest, RefusedWithAMessageNamingThePart) {
  HardpointTable table;
  table.AddFromValues(u"A", {});
  const Result<GltfImport> read = Import(GetParam().bytes, table);
  ASSERT_FALSE(read);
  // A part of the message is enough, so the wording around it may change, but the number and name
  // of the offending item must be there where a case gives them.
  EXPECT_NE(read.Error().find(GetParam().message), std::string::npos) << read.Error();
}

// Starts with a comma as Minimal requires. The base64 text decodes to 8 bytes, matching
// byteLength, and the view covers the whole buffer. The ViewPastBuffer case cuts this string
// before "bufferViews" to put in a view of its own.
const std::string kBuffer =
    ",\"buffers\":[{\"byteLength\":8,\"uri\":\"data:application/"
    "octet-stream;base64,AAAAAAAAAAA=\"}],"
    "\"bufferViews\":[{\"buffer\":0,\"byteLength\":8}]";

// The numbers sit just past different limits. Three VEC3 floats need 36 bytes of a view of 8, and
// a view at offset 4 with length 8 ends at 12 of 8. In HugeCount, the count times 12 bytes would
// overflow 64 bits. 1e400 is too large for a double and fails in the parser, two nested scales of
// 1e300 overflow when multiplied, and 1e39 fits a double but not a float. ThousandDeep names the
// first node past the depth limit, not the deepest.
INSTANTIATE_TEST_SUITE_P(
    Files, BadInputTest,
    ::testing::Values(
        BadCase{"MalformedJson", "{\"asset\": {\"version\": \"2.0\"", "not valid JSON"},
        BadCase{"NumberTooLarge",
                Minimal(",\"nodes\":[{\"name\":\"A\",\"translation\":[1e400,0,0]}]"),
                "not valid JSON: number overflow parsing '1e400'"},
        BadCase{"NotGltf", "{\"hardpoints\": []}", "not a glTF 2.0 file"},
        BadCase{"GlbLongerThanFile", GlbWithLength(4000), "the .glb header says 4000 bytes"},
        BadCase{"BufferShorterThanByteLength",
                Minimal(",\"buffers\":[{\"byteLength\":9,\"uri\":\"data:;base64,AAAA\"}]"),
                "buffer 0 is shorter than its \"byteLength\": 3 bytes of 9"},
        BadCase{"ViewPastBuffer",
                Minimal(kBuffer.substr(0, kBuffer.find("\"bufferViews\"")) +
                        "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":4,\"byteLength\":8}]"),
                "bufferView 0 runs past the end of buffer 0"},
        BadCase{"AccessorPastBuffer",
                Minimal(kBuffer + ",\"accessors\":[{\"bufferView\":0,\"componentType\":5126,"
                                  "\"count\":3,\"type\":\"VEC3\"}]"),
                "accessor 0 needs 36 bytes of bufferView 0, which has 8"},
        BadCase{"HugeCount",
                Minimal(kBuffer + ",\"accessors\":[{\"bufferView\":0,\"componentType\":5126,"
                                  "\"count\":18446744073709551615,\"type\":\"VEC3\"}]"),
                "accessor 0: \"count\" is not a size a file can have"},
        BadCase{
            "Cycle",
            Minimal(
                ",\"nodes\":[{\"name\":\"a\",\"children\":[1]},{\"name\":\"b\",\"children\":[0]}]"),
            "(a cycle of nodes)"},
        BadCase{"OwnChild", Minimal(",\"nodes\":[{\"name\":\"a\",\"children\":[0]}]"),
                "node 0 \"a\" is its own child"},
        BadCase{"TwoParents",
                Minimal(",\"nodes\":[{\"children\":[2]},{\"children\":[2]},{\"name\":\"c\"}]"),
                "node 2 \"c\" is a child of both node 0 and node 1"},
        BadCase{"ChildOutOfRange", Minimal(",\"nodes\":[{\"name\":\"a\",\"children\":[7]}]"),
                "node 0 \"a\": a child that is not the index"},
        BadCase{"ThousandDeep", DeepTree(1000), "node 128 \"n128\" is nested 129 deep"},
        BadCase{
            "InfiniteTransform",
            Minimal(",\"nodes\":[{\"name\":\"big\",\"scale\":[1e300,1e300,1e300],\"children\":[1]},"
                    "{\"name\":\"A\",\"scale\":[1e300,1e300,1e300],\"extras\":{\"hardpoint_name\":"
                    "\"A\"}}]"),
            "node 1 \"A\": its transform is not finite"},
        BadCase{"BeyondFloat", Minimal(",\"nodes\":[{\"name\":\"A\",\"translation\":[1e39,0,0]}]"),
                "node 0 \"A\": its transform is beyond what a float holds"},
        BadCase{"ShortMatrix", Minimal(",\"nodes\":[{\"name\":\"A\",\"matrix\":[1,0,0]}]"),
                "node 0 \"A\": \"matrix\" is not 16 numbers"},
        BadCase{"ZeroQuaternion", Minimal(",\"nodes\":[{\"name\":\"A\",\"rotation\":[0,0,0,0]}]"),
                "node 0 \"A\": its rotation quaternion has no direction"},
        BadCase{
            "Projection",
            Minimal(",\"nodes\":[{\"name\":\"A\",\"matrix\":[1,0,0,0.5,0,1,0,0,0,0,1,0,0,0,0,1]}]"),
            "node 0 \"A\": its matrix is a projection"},
        BadCase{"SideFileFromNowhere",
                Minimal(",\"buffers\":[{\"byteLength\":4,\"uri\":\"/etc/passwd\"}]"),
                "is not a file beside the glTF"}),
    [](const auto& info) { return std::string(info.param.name); });

// A node tree as deep as a package may make, but below the limit, is read.
TEST(GltfImportTest, DeepTreeBelowTheLimitIsRead) {
  HardpointTable table;
  // The deepest node sits exactly at the limit, so this pins the boundary from the allowed side.
  const Result<GltfImport> read = Import(DeepTree(kMaxNodeDepth), table);
  ASSERT_TRUE(read) << read.Error();
  // Top-level empties are hardpoints when no parent is found: only n0 is at
  // the top, and it has children.
  EXPECT_EQ(Changes(*read), "");
}

// A file made by hand, with empties at the top level and no parent.
TEST(GltfImportTest, TopLevelEmptiesWithoutParent) {
  HardpointTable table;
  // Three top-level nodes, of which one is a hardpoint: hull has a mesh and Light carries a light
  // extension, so neither counts as an empty.
  const std::string file = Minimal(
      ",\"nodes\":[{\"name\":\"Gun\",\"translation\":[1,2,3]},{\"name\":\"hull\",\"mesh\":0},"
      "{\"name\":\"Light\",\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}}],"
      "\"meshes\":[{\"primitives\":[]}]");
  const Result<GltfImport> read = Import(file, table);
  ASSERT_TRUE(read) << read.Error();
  EXPECT_EQ(Changes(*read), "added 0 Gun;");
  // Entries 3, 7 and 11 end the three rows and hold x, y and z. Small whole numbers with no axis
  // change come through exactly.
  EXPECT_EQ(read->rows[0].floats[3], 1.0f);
  EXPECT_EQ(read->rows[0].floats[7], 2.0f);
  EXPECT_EQ(read->rows[0].floats[11], 3.0f);
}

}  // namespace
