// hardpoints mirror through the real executable.
#include <gtest/gtest.h>

#include "cli/tool_fixture.h"
#include "hardpoints/hardpoint_edits.h"
#include "hardpoints/mirror.h"
#include "testing/status_printer.h"

namespace {

// The sample holds three hardpoints, with odd at index 2. Without -o the command writes back to
// the file it read, so the new one appears there as index 3. What is expected comes from
// MirrorFloats, the core's own reflection, instead of from numbers typed here.
TEST_F(ToolTest, MirrorAddsTheMirrorImageAndBackIsExact) {
  const std::string file = MakeSample();
  ToolRun run = RunTool({"mirror", file, "odd", "--as", "odd_mirror"});
  EXPECT_EQ(run.status, 0) << run.err;
  HardpointTable table = LoadTable(file);
  ASSERT_EQ(table.Count(), 4);
  const FileFloats original = table.FileFloatsAt(2);
  const FileFloats mirrored = table.FileFloatsAt(3);
  EXPECT_EQ(table.NameAt(3), u"odd_mirror");
  const FileFloats expected = MirrorFloats(original, MirrorPlane::YZ);
  // The bits are compared because float equality takes 0 and -0 as the same, and a reflection can
  // change just that sign.
  for (int k = 0; k < 12; ++k) EXPECT_EQ(Bits(mirrored[k]), Bits(expected[k])) << k;
  // The mirror of the mirror, across each plane, gives the stored bits back.
  for (const char* plane : {"yz", "xz", "xy"}) {
    const std::string twice = Path(std::string("twice-") + plane + ".iff");
    // With -o the result goes to another file, so every plane starts from the same four hardpoints
    // and index 2 stays the original odd.
    ASSERT_EQ(RunTool({"mirror", file, "--index", "2", "--as", "m", "--plane", plane, "-o",
                       Path("once.iff")})
                  .status,
              0);
    ASSERT_EQ(
        RunTool({"mirror", Path("once.iff"), "m", "--as", "back", "--plane", plane, "-o", twice})
            .status,
        0);
    // The first run makes m the fifth hardpoint, index 4, and the second makes back the sixth,
    // index 5.
    const FileFloats back = LoadTable(twice).FileFloatsAt(5);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(Bits(back[k]), Bits(original[k])) << plane << k;
  }
}

// The editor's Mirror copy and this command reflect through one rule: the
// same floats to the bit, across every plane.
TEST_F(ToolTest, MirrorMatchesTheEditorsMirrorCopyBitForBit) {
  const std::string file = MakeSample();
  const std::pair<const char*, MirrorPlane> planes[] = {
      {"yz", MirrorPlane::YZ}, {"xz", MirrorPlane::XZ}, {"xy", MirrorPlane::XY}};
  for (const auto& [name, plane] : planes) {
    const std::string out = Path(std::string("tool-") + name + ".iff");
    ASSERT_EQ(RunTool({"mirror", file, "odd", "--as", "m", "--plane", name, "-o", out}).status, 0);
    // Loaded afresh for each plane, because MirrorCopyHardpoint adds to the table it is given.
    HardpointTable editors = LoadTable(file);
    // The command picks by name and the editor's call by index; this makes sure both start from
    // the same hardpoint.
    ASSERT_EQ(editors.NameAt(2), u"odd");
    const Result<int> copy = MirrorCopyHardpoint(editors, 2, plane);
    ASSERT_TRUE(copy);
    const FileFloats tools = LoadTable(out).FileFloatsAt(3);
    const FileFloats editorsCopy = editors.FileFloatsAt(*copy);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(Bits(editorsCopy[k]), Bits(tools[k])) << name << k;
  }
}

// Nose lacks the match text and gets no mirror. The other two are appended in table order,
// GunLeft's at index 3 and EngineLeft's at index 4. With no --plane the reflection is across YZ: x
// goes from -2 to 2, while z stays -3.
TEST_F(ToolTest, MirrorAllRenamesByMatchAndReplace) {
  const std::string file =
      Make("ship.iff",
           Mesh({{"GunLeft", At(-2, 0, 1)}, {"EngineLeft", At(-1, 0, -3)}, {"Nose", At(0, 0, 5)}}));
  ToolRun run = RunTool({"mirror", file, "--all", "--match", "Left", "--replace", "Right"});
  EXPECT_EQ(run.status, 0) << run.err;
  HardpointTable table = LoadTable(file);
  ASSERT_EQ(table.Count(), 5);
  EXPECT_EQ(table.NameAt(3), u"GunRight");
  EXPECT_EQ(table.NameAt(4), u"EngineRight");
  EXPECT_EQ(table.GetValues(3).x, 2.0f);
  EXPECT_EQ(table.GetValues(4).z, -3.0f);
}

TEST_F(ToolTest, MirrorRefusesWhatWouldClashAndWritesNothing) {
  const std::string original = Mesh({{"GunLeft", At(-2, 0, 1)}, {"GunRight", At(2, 0, 1)}});
  const std::string file = Make("ship.iff", original);
  // A missing --as and a malformed new name are refused before the mesh is loaded, so those
  // messages carry no file path. The first two cases reach the same message by different routes:
  // MirrorHardpoint for a single name, the index of taken names for --all.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"mirror", file, "GunLeft", "--as", "GunRight"},
       "hardpoints: " + file + ": Hardpoint 'GunRight' already exists\n"},
      {{"mirror", file, "--all", "--match", "Left", "--replace", "Right"},
       "hardpoints: " + file + ": Hardpoint 'GunRight' already exists\n"},
      {{"mirror", file, "GunLeft"}, "hardpoints: give the new hardpoint's name with --as NEW\n"},
      {{"mirror", file, "--all", "--match", "Up", "--replace", "Down"},
       "hardpoints: " + file + ": no hardpoint name holds 'Up'\n"},
      {{"mirror", file, "GunLeft", "--as", "bad name"},
       "hardpoints: name 'bad name' may hold only letters A-Z and a-z, digits, '_', '-' and '#'\n"},
  };
  for (const auto& [args, err] : cases) {
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args[2];
    EXPECT_EQ(run.err, err);
    // The whole file is compared, so a partial write would show as well.
    EXPECT_EQ(ReadFile(file), original);
  }
}

// --all over thousands of names: the saved file is the table with each
// mirror appended in table order, as the core's own save makes it; a clash
// anywhere in the table is found, and the first one in table order named.
TEST_F(ToolTest, MirrorAllOverThousandsOfNames) {
  // With 5001 names in the table and 5000 new ones, the index is sized for 10001 entries and gets
  // 32768 slots, enough names for probing past occupied slots to matter.
  constexpr int kCount = 5000;
  std::vector<Point> points;
  for (int i = 0; i < kCount; ++i)
    points.push_back({"P" + std::to_string(i) + "_L", At(float(i), 0.5f, -float(i))});
  // Has no _L, so it is skipped: the mirrors begin at index 5001, right after it.
  points.push_back({"Nose", At(0, 0, 9)});
  const std::string file = Make("many.iff", Mesh(points));
  ToolRun run =
      RunTool({"mirror", file, "--all", "--match", "_L", "--replace", "_R", "-o", Path("out.iff")});
  ASSERT_EQ(run.status, 0) << run.err;
  HardpointTable expected;
  HardpointDocument document(expected, [](const std::u16string&) {});
  ASSERT_OK(document.Load(file));
  // The bound is kCount and not the table's size, which grows with each AddFromFile; index i
  // therefore stays an original.
  for (int i = 0; i < kCount; ++i) {
    const std::string name = "P" + std::to_string(i) + "_R";
    expected.AddFromFile(std::u16string(name.begin(), name.end()),
                         MirrorFloats(expected.FileFloatsAt(i), MirrorPlane::YZ));
  }
  ASSERT_OK(document.Save(Path("expected.iff")));
  EXPECT_EQ(ReadFile(Path("out.iff")), ReadFile(Path("expected.iff")));

  // In the last case neither A_L_R nor A_R_L clashes with the table, yet both turn into A_R_R.
  // Only entering each new name in the index as it is checked finds that.
  struct Clash {
    std::vector<Point> added;  // at the end of the table
    std::string name;          // the one reported
  } clashes[] = {
      {{{"P4999_R", At(1, 1, 1)}}, "P4999_R"},                      // the last mirror's
      {{{"P4999_R", At(1, 1, 1)}, {"P7_R", At(1, 1, 1)}}, "P7_R"},  // the first in order
      {{{"A_L_R", At(1, 1, 1)}, {"A_R_L", At(2, 2, 2)}}, "A_R_R"},  // two new names alike
  };
  for (const Clash& clash : clashes) {
    SCOPED_TRACE(clash.name);
    std::vector<Point> crowded = points;
    crowded.insert(crowded.end(), clash.added.begin(), clash.added.end());
    const std::string original = Mesh(crowded);
    const std::string target = Make("clash.iff", original);
    run = RunTool({"mirror", target, "--all", "--match", "_L", "--replace", "_R"});
    EXPECT_EQ(run.status, 2);
    // The quotes are part of the search, so a longer name that merely contains this one does not
    // pass.
    EXPECT_NE(run.err.find("'" + clash.name + "'"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(target), original);
  }
}

}  // namespace
