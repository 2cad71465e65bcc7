// export --format gltf and import of glTF through the real executable, and
// the round trip through a real Blender.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/tool_fixture.h"
#include "hardpoints/utf.h"
#include "model/test_model_files.h"
#include "model/test_models.h"

namespace {

using Json = nlohmann::json;

bool SameBits(const FileFloats& a, const FileFloats& b) {
  for (int k = 0; k < 12; ++k)
    if (Bits(a[std::size_t(k)]) != Bits(b[std::size_t(k)])) return false;
  return true;
}

// The example ship: turned hardpoints, a name with non-ASCII letters.
class GltfToolTest : public ToolTest {
 protected:
  std::string Ship() const { return Make("ship.iff", ReadFile(HARDPOINTS_EXAMPLES "/ship.iff")); }
};

// Each container reads back to the same table, every float's bits kept.
TEST_F(GltfToolTest, EachContainerRoundTripsExactly) {
  const std::string ship = Ship();
  const HardpointTable before = LoadTable(ship);
  struct Case {
    std::vector<std::string> exportArgs;
    std::string table;
  };
  const Case cases[] = {
      {{"-o", Path("a.glb")}, Path("a.glb")},
      {{"-o", Path("b.gltf")}, Path("b.gltf")},
      {{"-o", Path("c.gltf"), "--buffer-file"}, Path("c.gltf")},
      {{"--format", "gltf", "-o", Path("d.data")}, Path("d.data")},
      {{"--format", "gltf", "--up", "z", "--mirror", "x", "--scale", "cm", "-o", Path("e.glb")},
       Path("e.glb")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export", ship};
    args.insert(args.end(), c.exportArgs.begin(), c.exportArgs.end());
    const ToolRun exported = RunTool(args);
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::vector<std::string> importArgs = {"import", ship, c.table, "-o", Path("back.iff")};
    if (c.table == Path("e.glb"))
      importArgs.insert(importArgs.end(), {"--up", "z", "--mirror", "x", "--scale", "cm"});
    const ToolRun imported = RunTool(importArgs);
    ASSERT_EQ(imported.status, 0) << c.table << imported.err;
    EXPECT_EQ(imported.out, "0 added, 0 removed, 0 moved, 0 renamed\n");
    const HardpointTable after = LoadTable(Path("back.iff"));
    ASSERT_EQ(after.Count(), before.Count());
    for (int i = 0; i < before.Count(); ++i) {
      EXPECT_EQ(after.NameAt(i), before.NameAt(i));
      EXPECT_TRUE(SameBits(after.FileFloatsAt(i), before.FileFloatsAt(i))) << c.table << " " << i;
    }
  }
  // The side file is beside the .gltf and named in it.
  EXPECT_FALSE(ReadFile(Path("c.bin")).empty());
  EXPECT_NE(ReadFile(Path("c.gltf")).find("\"uri\":\"c.bin\""), std::string::npos);
  // Standard output gets the text form, which reads back from standard input.
  const ToolRun text = RunTool({"export", ship, "--format", "gltf"});
  ASSERT_EQ(text.status, 0);
  EXPECT_EQ(text.out.substr(0, 9), "{\"asset\":");
  ToolEnvironment input;
  input.input = text.out;
  const ToolRun fromStdin = RunTool({"import", ship, "-", "--dry-run"}, input);
  EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
  EXPECT_EQ(fromStdin.out, "0 added, 0 removed, 0 moved, 0 renamed\n");
}

// A refused import names the file and the node, and leaves the mesh as it
// was; so does a dry run that succeeds.
TEST_F(GltfToolTest, NothingIsWrittenOnDryRunOrFailure) {
  const std::string ship = Ship();
  const std::string original = ReadFile(ship);
  ASSERT_EQ(RunTool({"export", ship, "-o", Path("ship.gltf")}).status, 0);
  Json document = Json::parse(ReadFile(Path("ship.gltf")));
  document["nodes"][1]["matrix"][13] = 7.5;  // GunLeft moved
  WriteFile(Path("moved.gltf"), document.dump());
  const ToolRun dry = RunTool({"import", ship, Path("moved.gltf"), "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "moved: \"GunLeft\" (index 0)\n0 added, 0 removed, 1 moved, 0 renamed\n");
  EXPECT_EQ(ReadFile(ship), original);

  document["nodes"][1]["matrix"][0] = 2;  // and scaled
  WriteFile(Path("scaled.gltf"), document.dump());
  const ToolRun refused = RunTool({"import", ship, Path("scaled.gltf")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(
      refused.err.find("hardpoints: " + Path("scaled.gltf") + ": node 1 \"GunLeft\" is scaled"), 0u)
      << refused.err;
  EXPECT_EQ(ReadFile(ship), original);
  const ToolRun normalized =
      RunTool({"import", ship, Path("scaled.gltf"), "--normalize", "-o", Path("n.iff")});
  EXPECT_EQ(normalized.status, 0) << normalized.err;
  EXPECT_NE(normalized.err.find("node 1 \"GunLeft\": its scale (axis lengths 2, 1, 1) was removed"),
            std::string::npos)
      << normalized.err;
  EXPECT_EQ(LoadTable(Path("n.iff")).FileFloatsAt(0)[0], 1.0f);

  WriteFile(Path("broken.glb"), "glTF\x02\0\0\0\xff\0\0\0");
  const ToolRun broken = RunTool({"import", ship, Path("broken.glb")});
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.err, "hardpoints: " + Path("broken.glb") + ": a .glb shorter than its header\n");
  EXPECT_EQ(ReadFile(ship), original);
}

// The summary goes where the mesh does not: stderr when the mesh is written
// to standard output.
TEST_F(GltfToolTest, SummaryStaysOutOfTheMeshBytes) {
  const std::string ship = Ship();
  ASSERT_EQ(RunTool({"export", ship, "-o", Path("ship.glb")}).status, 0);
  const ToolRun run = RunTool({"import", ship, Path("ship.glb"), "-o", "-"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFile(ship));
  EXPECT_EQ(run.err, "0 added, 0 removed, 0 moved, 0 renamed\n");
}

TEST_F(GltfToolTest, UsageErrors) {
  const std::string ship = Ship();
  ASSERT_EQ(RunTool({"export", ship, "-o", Path("t.json")}).status, 0);
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"export", ship, "-o", Path("x.glb"), "--buffer-file"},
       "hardpoints: --buffer-file needs -o OUT.gltf (a .glb holds its buffer)\n"},
      {{"export", ship, "-o", Path("x.json"), "--buffer-file"},
       "hardpoints: --buffer-file and --model are for glTF\n"},
      {{"export", ship, "-o", Path("x.glb"), "--scale", "-2"},
       "hardpoints: --scale: '-2' is not m, cm, in or a number from 1e-9 to 1e9\n"},
      {{"export", ship, "-o", Path("x.glb"), "--up", "x"},
       "hardpoints: --up: 'x' is not one of y, z\n"},
      {{"import", ship, Path("t.json"), "--dry-run"},
       "hardpoints: --dry-run, --normalize and --keep-missing are for glTF imports\n"},
  };
  for (const auto& [args, message] : cases) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.err, message);
  }
}

// The blender executable on PATH, or empty.
std::string FindBlender() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / "blender";
    if (!dir.empty() && fs::exists(candidate)) return candidate.string();
  }
  return {};
}

// Exports the example ship, has Blender import it, move GunLeft, rename
// Turret, add Sensor, delete Antenna and export again; import reports
// exactly those four changes and keeps every other record's bits.
TEST_F(GltfToolTest, BlenderRoundTrip) {
  const std::string blender = FindBlender();
  if (blender.empty())
    GTEST_SKIP() << "blender is not installed (apt-get install blender python3-numpy)";
  const std::string ship = Ship();
  const HardpointTable before = LoadTable(ship);
  // The hull: a box 10 long, 4 wide, 2 high, as an OBJ from a package.
  ModelMesh box = test_models::Cube(1);
  for (std::size_t v = 0; v < box.positions.size(); v += 3) {
    box.positions[v] *= 2;
    box.positions[v + 2] *= 5;
  }
  WriteFile(Path("hull.obj"), test_models::MakeObj(box));
  const ToolRun exported =
      RunTool({"export", ship, "--model", Path("hull.obj"), "-o", Path("ship.glb")});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // Blender embeds its own Python: a clean environment keeps another
  // interpreter's settings from hiding numpy from it.
  const std::string command =
      "cd '" + dir + "' && env -i PATH=/usr/bin:/bin HOME='" + dir + "' '" + blender +
      "' --background --factory-startup --python '" HARDPOINTS_SOURCE
      "/cli/blender_round_trip.py' -- ship.glb back.glb report.json > blender.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(Path("blender.log"));
  ASSERT_FALSE(ReadFile(Path("back.glb")).empty()) << ReadFile(Path("blender.log"));

  const std::string changes =
      "moved: \"GunLeft\" (index 0)\n"
      "renamed: \"Turret\" -> \"TopTurret\" (index 3)\n"
      "removed: \"Antenna\" (was index 6)\n"
      "added: \"Sensor\" (index 8)\n"
      "1 added, 1 removed, 1 moved, 1 renamed\n";
  const std::string original = ReadFile(ship);
  const ToolRun dry = RunTool({"import", ship, Path("back.glb"), "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, changes);
  EXPECT_EQ(ReadFile(ship), original);
  const ToolRun run = RunTool({"import", ship, Path("back.glb")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, changes);

  const HardpointTable after = LoadTable(ship);
  ASSERT_EQ(after.Count(), before.Count());
  // Old index -> new: Antenna (6) gone, Sensor last.
  const int kept[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 6}, {8, 7}};
  for (const auto& [old, now] : kept)
    EXPECT_TRUE(SameBits(after.FileFloatsAt(now), before.FileFloatsAt(old)))
        << ToUtf8(before.NameAt(old));
  EXPECT_EQ(after.NameAt(3), u"TopTurret");
  EXPECT_EQ(after.NameAt(7), before.NameAt(8));  // Cañón, exact
  EXPECT_EQ(after.NameAt(8), u"Sensor");
  // Blender's Z up to glTF's Y up: glTF (x, y, z) = Blender (x, z, -y).
  const Json report = Json::parse(ReadFile(Path("report.json")));
  const auto blenderAt = [&](int r, int c) {
    return report["moved"][std::size_t(r)][std::size_t(c)].get<double>();
  };
  const int from[3] = {0, 2, 1};
  const double sign[3] = {1, 1, -1};
  const Matrix4& moved = after.TransformAt(0);
  for (int r = 0; r < 3; ++r) {
    // Row r of the record is the hardpoint's axis r: column r of the matrix.
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(moved.m[r][c], sign[c] * sign[r] * blenderAt(from[c], from[r]), 1e-5) << r << c;
    EXPECT_NEAR(moved.m[3][r], sign[r] * blenderAt(from[r], 3), 1e-5) << r;
  }
  // The hull came in with its size, upright: Blender's Z is the mesh's Y.
  const Json& hull = report["hull"];
  ASSERT_TRUE(hull.is_object()) << report.dump();
  EXPECT_EQ(hull["vertices"], 8);
  for (const Json& corner : hull["corners"]) {
    EXPECT_NEAR(std::abs(corner[0].get<double>()), 2, 1e-6);
    EXPECT_NEAR(std::abs(corner[1].get<double>()), 5, 1e-6);
    EXPECT_NEAR(std::abs(corner[2].get<double>()), 1, 1e-6);
  }
  const EditorValues sensor = after.GetValues(8);
  EXPECT_NEAR(sensor.x, 1, 1e-5);
  EXPECT_NEAR(sensor.y, 3, 1e-5);
  EXPECT_NEAR(sensor.z, -2, 1e-5);
}

}  // namespace
