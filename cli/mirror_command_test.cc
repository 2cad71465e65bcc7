// hardpoints mirror through the real executable.
#include <gtest/gtest.h>

#include "cli/tool_fixture.h"
#include "hardpoints/mirror.h"

namespace {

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
  for (int k = 0; k < 12; ++k) EXPECT_EQ(Bits(mirrored[k]), Bits(expected[k])) << k;
  // The mirror of the mirror, across each plane, gives the stored bits back.
  for (const char* plane : {"yz", "xz", "xy"}) {
    const std::string twice = Path(std::string("twice-") + plane + ".iff");
    ASSERT_EQ(RunTool({"mirror", file, "--index", "2", "--as", "m", "--plane", plane, "-o",
                       Path("once.iff")})
                  .status,
              0);
    ASSERT_EQ(
        RunTool({"mirror", Path("once.iff"), "m", "--as", "back", "--plane", plane, "-o", twice})
            .status,
        0);
    const FileFloats back = LoadTable(twice).FileFloatsAt(5);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(Bits(back[k]), Bits(original[k])) << plane << k;
  }
}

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
    EXPECT_EQ(ReadFile(file), original);
  }
}

}  // namespace
