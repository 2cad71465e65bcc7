// hardpoints check through the real executable: each kind of problem is
// found, named and given its severity; errors fail the check, warnings only
// with --strict.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/tool_fixture.h"
#include "model/test_model_files.h"
#include "model/test_models.h"

namespace {

struct CheckCase {
  const char* name;
  // The first point is a plain 'a' in every row, so the fault under test sits at index 1; a
  // duplicate name needs that first entry to clash with.
  std::vector<Point> points;
  std::string severity;  // "error", "warning", or "" when clean
  std::string problem;   // the report's line for hardpoint 1, or "" when clean
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name when a
// test fails, where it would otherwise print the struct's raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Word 0 is the first element of the first row of the rotation. Setting it to 2 makes that row at
// least 2 long, so it cannot be a unit vector, whatever the other elements hold.
mesh_bytes::Words Scaled() {
  mesh_bytes::Words w = At(0, 0, 0);
  w[0] = Bits(2.0f);
  return w;
}

// Flipping the sign of the first diagonal element leaves the rows at unit length and at right
// angles but turns the determinant from 1 to -1. The case therefore has to come out as a
// reflection, not as a rotation that is not orthonormal.
mesh_bytes::Words Reflected() {
  mesh_bytes::Words w = At(0, 0, 0);
  w[0] = Bits(-1.0f);
  return w;
}

// Word 3 becomes a quiet NaN and word 9 positive infinity. Word 9 lies inside the rotation and
// word 3 outside it, yet the case expects a single problem: a rotation holding such floats must
// not be reported as not orthonormal as well.
mesh_bytes::Words WithNan() {
  mesh_bytes::Words w = At(0, 0, 0);
  w[3] = 0x7fc00000;
  w[9] = 0x7f800000;
  return w;
}

// Each problem text is compared whole, so a change to the wording of a message has to be made here
// too. A duplicate is charged to the later hardpoint and names the earlier one by index.
const CheckCase kCases[] = {
    {"Clean", {{"a", At(0, 0, 0)}, {"b", At(1, 2, 3)}}, "", ""},
    {"EmptyName",
     {{"a", At(0, 0, 0)}, {"", At(1, 2, 3)}},
     "warning",
     "hardpoint 1 '': the name is empty"},
    {"DuplicateName",
     {{"a", At(0, 0, 0)}, {"a", At(1, 2, 3)}},
     "error",
     "hardpoint 1 'a': the name is also hardpoint 0's"},
    {"UntypeableName",
     {{"a", At(0, 0, 0)}, {"gun 2", At(1, 2, 3)}},
     "warning",
     "hardpoint 1 'gun 2': the name has characters the editor cannot type"},
    {"NonFinite",
     {{"a", At(0, 0, 0)}, {"b", WithNan()}},
     "error",
     "hardpoint 1 'b': NaN or infinite floats: f3 f9"},
    {"NotOrthonormal",
     {{"a", At(0, 0, 0)}, {"b", Scaled()}},
     "error",
     "hardpoint 1 'b': the rotation is not orthonormal (within 1e-4)"},
    {"Reflection",
     {{"a", At(0, 0, 0)}, {"b", Reflected()}},
     "warning",
     "hardpoint 1 'b': the rotation is a reflection (determinant -1)"},
};

class CheckTest : public ToolTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(CheckTest, FindsTheProblem) {
  const CheckCase& c = GetParam();
  const std::string file = Make("ship.iff", Mesh(c.points));
  ToolRun run = RunTool({"check", file});
  // Only an error changes the exit status of a plain run; a row with a warning expects 0, like a
  // clean one.
  EXPECT_EQ(run.status, c.severity == "error" ? 1 : 0) << run.err;
  // The whole output is compared, so a second problem on either hardpoint would fail the row.
  // EmptyName gives the path, then ": 2 hardpoints, 1 warning", then an indented line "warning:
  // hardpoint 1 '': the name is empty".
  EXPECT_EQ(run.out, c.problem.empty() ? file + ": 2 hardpoints, no problems\n"
                                       : file + ": 2 hardpoints, 1 " + c.severity + "\n  " +
                                             c.severity + ": " + c.problem + "\n");
  // --strict fails on anything found.
  EXPECT_EQ(RunTool({"check", "--strict", file}).status, c.problem.empty() ? 0 : 1);
  run = RunTool({"check", file, "--format", "json"});
  // With exceptions switched off by the last argument, bad JSON yields a discarded value, and the
  // next line can show the output that failed to parse.
  const nlohmann::json report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << run.out;
  EXPECT_EQ(report["hardpoints"], 2);
  // This has to be an ASSERT: the lines below index the first problem of a const array, which is
  // undefined when the array is shorter.
  ASSERT_EQ(report["problems"].size(), c.problem.empty() ? 0u : 1u);
  if (!c.problem.empty()) {
    EXPECT_EQ(report["problems"][0]["severity"], c.severity);
    EXPECT_EQ(report["problems"][0]["index"], 1);
  }
}

// The case's name becomes the end of the test's name, as in
// Problems/CheckTest.FindsTheProblem/Clean. GoogleTest needs these names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Problems, CheckTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One run takes a good file, two that cannot be loaded and one that cannot be saved. Each must get
// its own entry, and the bad ones must not cut the run short.
TEST_F(ToolTest, CheckReportsFilesThatCannotBeLoadedOrSavedAndGoesOn) {
  const std::string good = MakeSample("good.iff");
  const std::string notMesh = Make("not.iff", mesh_bytes::Form("XXXX", ""));
  // A chunk whose length runs past its form: loads, but a save would lose data.
  std::string damaged = Mesh({{"a", At(0, 0, 0)}});
  damaged += "TAIL";
  // The length is given explicitly because the literal starts with a zero byte and would otherwise
  // make an empty string. As a big-endian chunk length it claims 4096 bytes, and none follow.
  damaged += std::string("\x00\x00\x10\x00", 4);
  const std::string damagedFile = Make("damaged.iff", damaged);
  ToolRun run = RunTool({"check", good, notMesh, Path("missing.iff"), damagedFile});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(notMesh + ": 1 error\n  error: File is not a DETA mesh\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(Path("missing.iff") + ": 1 error\n  error: Failed to open file: No such file or directory\n"),
            std::string::npos);
  // Only the start of the sample's line is matched, so this test does not depend on what the check
  // finds in that file.
  EXPECT_NE(run.out.find(good + ": 3 hardpoints, "), std::string::npos);
  EXPECT_NE(run.out.find(damagedFile +
                         ": 1 hardpoints, 1 error\n  error: File is damaged and cannot be saved\n"),
            std::string::npos)
      << run.out;
  // The JSON is compared as text here, which fixes the order of the keys, the spacing and the
  // single line per file. A file without a readable table has null for its hardpoint count, and a
  // problem with the file itself has null for its index.
  run = RunTool({"check", "--format", "json", notMesh});
  EXPECT_EQ(run.out, "{\"file\": \"" + notMesh +
                         "\", \"hardpoints\": null, \"problems\": [{\"severity\": \"error\", "
                         "\"index\": null, \"problem\": \"File is not a DETA mesh\"}]}\n");
}

// Both kinds in one file are counted apart and listed in file order; a
// warning elsewhere does not hide an error.
TEST_F(ToolTest, CheckCountsErrorsAndWarningsApart) {
  // Hardpoint 1 earns two lines, a warning for its empty name and an error for sharing it with
  // hardpoint 0. With the empty name at 0 and the reflection at 2 that makes 3 warnings and 1
  // error.
  const std::string file =
      Make("mixed.iff", Mesh({{"", At(0, 0, 0)}, {"", At(1, 1, 1)}, {"b", Reflected()}}));
  const std::string clean = Make("clean.iff", Mesh({{"a", At(0, 0, 0)}}));
  ToolRun run = RunTool({"check", clean, file});
  EXPECT_EQ(run.status, 1);
  // Comparing the whole text fixes the order as well: by hardpoint, not by severity, with the
  // empty name before the duplicate within hardpoint 1.
  EXPECT_EQ(run.out,
            clean + ": 1 hardpoints, no problems\n" + file +
                ": 3 hardpoints, 1 error, 3 warnings\n"
                "  warning: hardpoint 0 '': the name is empty\n"
                "  warning: hardpoint 1 '': the name is empty\n"
                "  error: hardpoint 1 '': the name is also hardpoint 0's\n"
                "  warning: hardpoint 2 'b': the rotation is a reflection (determinant -1)\n");
  run = RunTool({"check", file, "--format", "json"});
  const nlohmann::json report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << run.out;
  std::vector<std::string> severities;
  for (const auto& problem : report["problems"]) severities.push_back(problem["severity"]);
  EXPECT_EQ(severities, (std::vector<std::string>{"warning", "warning", "error", "warning"}));
}

// The shipped examples pass as the README shows them: the name the editor
// cannot type is worth a warning, which fails only a strict check.
TEST_F(ToolTest, CheckPassesTheShippedExamples) {
  const std::string ship = std::string(HARDPOINTS_EXAMPLES) + "/ship.iff";
  const std::string empty = std::string(HARDPOINTS_EXAMPLES) + "/empty_hard.iff";
  ToolRun run = RunTool({"check", ship, empty});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.err, "");
  // The escapes are UTF-8 bytes of the name, which the report must pass through unchanged even
  // though it warns about them.
  EXPECT_NE(run.out.find(ship +
                         ": 9 hardpoints, 1 warning\n  warning: hardpoint 8 'Ca\xC3\xB1\xC3\xB3n': "
                         "the name has characters the editor cannot type\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(RunTool({"check", "--strict", ship, empty}).status, 1);
}

// Against a reference model: a cube from -1 to 1 (in the model's units).
// Rows of the orientation in file order: right, up, forward.
mesh_bytes::Words Facing(float x, float y, float z, std::array<float, 9> rows) {
  mesh_bytes::Words w = At(x, y, z);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) w[std::size_t(r * 4 + c)] = Bits(rows[std::size_t(r * 3 + c)]);
  return w;
}
// In both orientations right cross up equals forward, so the determinant is 1 and no reflection
// warning mixes with the hull's warnings.
constexpr std::array<float, 9> kForwardUp = {1, 0, 0, 0, 0, -1, 0, 1, 0};
constexpr std::array<float, 9> kForwardDown = {1, 0, 0, 0, 0, 1, 0, -1, 0};

struct HullCase {
  const char* name;
  mesh_bytes::Words hardpoint;
  // The test looks at the first option to choose the cube it builds, so --scale or --up has to
  // come first in a row that uses it.
  std::vector<std::string> options;  // besides --model
  // Only the text after "hardpoint 0 'a': ", since the plain report adds that prefix and the JSON
  // report does not.
  std::vector<std::string> problems;  // hardpoint 0's warnings
};

void PrintTo(const HullCase& c, std::ostream* os) { *os << c.name; }

const HullCase kHullCases[] = {
    {"OnTheTopPointingOut", Facing(0.25f, 1, -0.5f, kForwardUp), {}, {}},
    {"WithinTheDistance", Facing(0.25f, 1.04f, -0.5f, kForwardUp), {}, {}},
    {"InsideTheCube", At(0, 0.5f, 0), {}, {"0.5 inside the hull, under its surface (more than 0.05)"}},
    {"AMetreAbove", At(0, 2, 0), {}, {"1 off the hull's surface (more than 0.05)"}},
    {"AMetreAboveWithinAGivenDistance", At(0, 2, 0), {"--distance", "1.5"}, {}},
    {"BeyondAGivenDistance", At(0, 1.2f, 0), {"--distance", "0.1"}, {"0.2 off the hull's surface (more than 0.1)"}},
    {"PointingIntoTheHull", Facing(0.25f, 1, -0.5f, kForwardDown), {}, {"its forward axis (+Z) points into the hull"}},
    {"AboveAndPointingDown", Facing(0, 3, 0, kForwardDown), {},
     {"2 off the hull's surface (more than 0.05)", "its forward axis (+Z) points into the hull"}},
    // Beyond an edge, pointing away with a float's rounding of a half turn:
    // the two faces as near as each other agree that it points out.
    {"BeyondAnEdgePointingAway", Facing(-1.2f, 0, -4.5f, {-1, 0, 1e-7f, 0, 1, 0, 1e-7f, 0, -1}), {"--up", "z"},
     {"3.50571 off the hull's surface (more than 0.05)"}},
    {"BeyondAnEdgePointingAtIt", Facing(-1.2f, 0, -4.5f, {1, 0, 0, 0, 1, 0, 0, 0, 1}), {},
     {"3.50571 off the hull's surface (more than 0.05)", "its forward axis (+Z) points into the hull"}},
    // The model in centimetres: a cube of 200 cm is the same hull.
    {"Centimetres", At(0, 2, 0), {"--scale", "cm"}, {"1 off the hull's surface (more than 0.05)"}},
    {"GivenScale", At(0, 1, 0.5f), {"--scale", "0.02"}, {}},
    // Z up: the model's tall axis becomes the mesh's Y.
    {"ZUp", At(0, 2.5f, 0), {"--up", "z"}, {"0.5 inside the hull, under its surface (more than 0.05)"}},
    {"ZUpMirrored", At(0, 2.5f, 0), {"--up", "z", "--mirror", "x"},
     {"0.5 inside the hull, under its surface (more than 0.05)"}},
};

class CheckHullTest : public ToolTest, public testing::WithParamInterface<HullCase> {};

TEST_P(CheckHullTest, WarnsOfHardpointsOffOrIntoTheHull) {
  const HullCase& c = GetParam();
  const std::string file = Make("ship.iff", Mesh({{"a", c.hardpoint}}));
  const bool centimetres = c.options.size() == 2 && c.options[0] == "--scale";
  const bool tall = !c.options.empty() && c.options[0] == "--up";
  // The cube is sized so that the scale brings it back to the range -1 to 1: 100 times 0.01 for
  // cm, 50 times 0.02 for the given number. Without --scale it is already that size.
  ModelMesh cube = test_models::Cube(centimetres ? c.options[1] == "cm" ? 100 : 50 : 1);
  if (tall)
    for (std::size_t v = 0; v < cube.VertexCount(); ++v) cube.positions[v * 3 + 2] *= 3;
  const std::string model = Make("hull model.glb", test_models::MakeGlb(cube));
  std::vector<std::string> arguments = {"check", file, "--model", model};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  ToolRun run = RunTool(arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::string expected = file + ": 1 hardpoints, ";
  if (c.problems.empty()) {
    expected += "no problems\n";
  } else {
    expected += std::to_string(c.problems.size()) + (c.problems.size() == 1 ? " warning\n" : " warnings\n");
    for (const std::string& p : c.problems) expected += "  warning: hardpoint 0 'a': " + p + "\n";
  }
  EXPECT_EQ(run.out, expected);
  // Warnings only: --strict fails on them.
  arguments.push_back("--strict");
  EXPECT_EQ(RunTool(arguments).status, c.problems.empty() ? 0 : 1);
  // Takes the place of --strict, so the JSON run has the same options as the first one.
  arguments.back() = "--format=json";
  run = RunTool(arguments);
  const nlohmann::json report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << run.out;
  // Stops before the loop indexes a problem that is not there.
  ASSERT_EQ(report["problems"].size(), c.problems.size()) << run.out;
  for (std::size_t p = 0; p < c.problems.size(); ++p) {
    EXPECT_EQ(report["problems"][p]["severity"], "warning");
    EXPECT_EQ(report["problems"][p]["index"], 0);
    EXPECT_EQ(report["problems"][p]["problem"], c.problems[p]);
  }
}

INSTANTIATE_TEST_SUITE_P(Hull, CheckHullTest, testing::ValuesIn(kHullCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The model is read once, before any mesh: a model that cannot be read, or
// options that make no sense, stop the check with one message.
TEST_F(ToolTest, CheckRefusesModelsAndOptionsThatCannotBeUsed) {
  const std::string file = Make("ship.iff", Mesh({{"a", At(0, 0, 0)}}));
  const std::string model = Make("hull.glb", test_models::MakeGlb(test_models::Cube()));
  // The facet is never completed, so the file opens but yields no triangle.
  const std::string damaged = Make("damaged.stl", "solid x\nfacet\n");
  struct Refusal {
    std::vector<std::string> options;
    // 1 when the model file is at fault, 2 when the options are.
    int status;
    std::string message;
  };
  const Refusal refusals[] = {
      {{"--model", Path("gone.glb")}, 1, "hardpoints: " + Path("gone.glb") + ": Failed to open file"},
      {{"--model", damaged}, 1, "hardpoints: " + damaged + ": no triangles"},
      {{"--model", model, "--up", "x"}, 2, "hardpoints: --up: 'x' is not one of y, z"},
      {{"--model", model, "--mirror", "w"}, 2, "hardpoints: --mirror: 'w' is not one of x, y, z"},
      {{"--model", model, "--scale", "0"}, 2, "hardpoints: --scale: '0' is not m, cm, in or a number from 1e-9 to 1e9"},
      {{"--model", model, "--scale", "km"}, 2, "hardpoints: --scale: 'km' is not m, cm, in or a number from 1e-9 to 1e9"},
      // Positions scaled past a float's range would be infinite.
      {{"--model", model, "--scale", "1e300"}, 2,
       "hardpoints: --scale: '1e300' is not m, cm, in or a number from 1e-9 to 1e9"},
      {{"--model", model, "--distance", "-1"}, 2, "hardpoints: --distance: '-1' is not a number of 0 or more"},
      {{"--distance", "1"}, 2, "hardpoints: --distance needs --model"},
  };
  for (const Refusal& r : refusals) {
    std::vector<std::string> arguments = {"check", file};
    arguments.insert(arguments.end(), r.options.begin(), r.options.end());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, r.status) << r.message;
    // Nothing on standard output shows that the refusal came before any mesh was reported.
    EXPECT_EQ(run.out, "") << r.message;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
    // an error may go on after it.
    EXPECT_EQ(run.err.rfind(r.message, 0), 0u) << run.err;
    // The first newline must be the last character, which means exactly one line. Empty output is
    // caught by the prefix test above, as both sides would be npos here.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

}  // namespace
