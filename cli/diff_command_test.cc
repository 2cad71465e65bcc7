// hardpoints diff through the real executable: what it reports and its
// exit status, as diff(1) has them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/tool_fixture.h"

namespace {

TEST_F(ToolTest, DiffOfTheSameTableSaysNothing) {
  const std::string a = MakeSample("a.iff");
  // Other chunks may differ; only the hardpoints are compared.
  const std::string b = Make("b.iff", Mesh(SamplePoints(), "another name"));
  ToolRun run = RunTool({"diff", a, b});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
}

// The first twin is equal on both sides and must not appear, which shows that repeated names pair
// by position. The whole text is compared, so the order removed, added, changed is fixed as well.
TEST_F(ToolTest, DiffReportsRemovedAddedChangedAndRepeatedNames) {
  const std::string a = Make("a.iff", Mesh({{"gun", At(1, 2, 3)},
                                            {"twin", At(0, 0, 0)},
                                            {"twin", At(5, 5, 5)},
                                            {"old", At(0, 0, 0)}}));
  // Against A, gun's z goes from 3 to 4, which is float f11, and the second twin's y from 5 to 6,
  // which is f7.
  const std::string b = Make("b.iff", Mesh({{"gun", At(1, 2, 4)},
                                            {"twin", At(0, 0, 0)},
                                            {"twin", At(5, 6, 5)},
                                            {"new", At(0, 0, 0)}}));
  ToolRun run = RunTool({"diff", a, b});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "--- " + a + "\n+++ " + b +
                         "\n"
                         "- [3] old\n"
                         "+ [3] new\n"
                         "~ [0 -> 0] gun\n"
                         "    - x 1  y 2  z 3  yaw 0  pitch 0  roll 0\n"
                         "    + x 1  y 2  z 4  yaw 0  pitch 0  roll 0\n"
                         "    floats: f11\n"
                         "~ [2 -> 2] twin\n"
                         "    - x 5  y 5  z 5  yaw 0  pitch 0  roll 0\n"
                         "    + x 5  y 6  z 5  yaw 0  pitch 0  roll 0\n"
                         "    floats: f7\n");
  run = RunTool({"diff", a, b, "--format", "json"});
  EXPECT_EQ(run.status, 1);
  // With exceptions turned off, bad JSON gives a discarded value, so the assertion below can show
  // the output instead of the parser throwing.
  const nlohmann::json d = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(d.is_discarded()) << run.out;
  EXPECT_EQ(d["removed"][0]["name"], "old");
  EXPECT_EQ(d["added"][0]["name"], "new");
  ASSERT_EQ(d["changed"].size(), 2u);
  // Entry 1 is the second twin, as changes follow A's order. Its values are strings, with y at
  // position 1, while the float numbers are plain integers.
  EXPECT_EQ(d["changed"][1]["index_b"], 2);
  EXPECT_EQ(d["changed"][1]["b"][1], "6");
  EXPECT_EQ(d["changed"][1]["floats"], nlohmann::json::array({7}));
}

TEST_F(ToolTest, DiffSeesARawFloatAndAnOrderChange) {
  mesh_bytes::Words negativeZero = At(0, 0, 0);
  // The sign bit alone is -0.0f, equal to 0 under == but with other bits. Being word 1, it has to
  // be reported as f1.
  negativeZero[1] = 0x80000000;  // reads back as the same six values
  const std::string a = Make("a.iff", Mesh({{"p", At(0, 0, 0)}, {"q", At(1, 1, 1)}}));
  const std::string b = Make("b.iff", Mesh({{"p", negativeZero}, {"q", At(1, 1, 1)}}));
  ToolRun run = RunTool({"diff", a, b});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("    floats: f1\n"), std::string::npos) << run.out;
  // The same two records swapped: p is found at 1 and q at 0, and no float differs, so the status
  // 1 comes from the order alone.
  const std::string swapped = Make("c.iff", Mesh({{"q", At(1, 1, 1)}, {"p", At(0, 0, 0)}}));
  run = RunTool({"diff", a, swapped});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("the hardpoints are in another order\n"), std::string::npos);
}

TEST_F(ToolTest, DiffTroubleIsExitTwo) {
  const std::string a = MakeSample("a.iff");
  ToolRun run = RunTool({"diff", a, Path("missing.iff")});
  // Status 1 would tell a script that the tables were compared and differ.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "hardpoints: " + Path("missing.iff") + ": Failed to open file: No such file or directory\n");
  // A missing second file is a usage error, which shares status 2.
  EXPECT_EQ(RunTool({"diff", a}).status, 2);
  // One side may come from a pipe.
  ToolEnvironment piped;
  // The piped mesh holds the same sample points as the file, so equal tables also show that
  // standard input was read as side B.
  piped.input = Mesh(SamplePoints());
  EXPECT_EQ(RunTool({"diff", a, "-"}, piped).status, 0);
}

}  // namespace
