// hardpoints check through the real executable: each kind of problem is
// found, named and given its severity; errors fail the check, warnings only
// with --strict.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/tool_fixture.h"

namespace {

struct CheckCase {
  const char* name;
  std::vector<Point> points;
  std::string severity;  // "error", "warning", or "" when clean
  std::string problem;   // the report's line for hardpoint 1, or "" when clean
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

mesh_bytes::Words Scaled() {
  mesh_bytes::Words w = At(0, 0, 0);
  w[0] = Bits(2.0f);
  return w;
}

mesh_bytes::Words Reflected() {
  mesh_bytes::Words w = At(0, 0, 0);
  w[0] = Bits(-1.0f);
  return w;
}

mesh_bytes::Words WithNan() {
  mesh_bytes::Words w = At(0, 0, 0);
  w[3] = 0x7fc00000;
  w[9] = 0x7f800000;
  return w;
}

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
  EXPECT_EQ(run.status, c.severity == "error" ? 1 : 0) << run.err;
  EXPECT_EQ(run.out, c.problem.empty() ? file + ": 2 hardpoints, no problems\n"
                                       : file + ": 2 hardpoints, 1 " + c.severity + "\n  " +
                                             c.severity + ": " + c.problem + "\n");
  // --strict fails on anything found.
  EXPECT_EQ(RunTool({"check", "--strict", file}).status, c.problem.empty() ? 0 : 1);
  run = RunTool({"check", file, "--format", "json"});
  const nlohmann::json report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << run.out;
  EXPECT_EQ(report["hardpoints"], 2);
  ASSERT_EQ(report["problems"].size(), c.problem.empty() ? 0u : 1u);
  if (!c.problem.empty()) {
    EXPECT_EQ(report["problems"][0]["severity"], c.severity);
    EXPECT_EQ(report["problems"][0]["index"], 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Problems, CheckTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, CheckReportsFilesThatCannotBeLoadedOrSavedAndGoesOn) {
  const std::string good = MakeSample("good.iff");
  const std::string notMesh = Make("not.iff", mesh_bytes::Form("XXXX", ""));
  // A chunk whose length runs past its form: loads, but a save would lose data.
  std::string damaged = Mesh({{"a", At(0, 0, 0)}});
  damaged += "TAIL";
  damaged += std::string("\x00\x00\x10\x00", 4);
  const std::string damagedFile = Make("damaged.iff", damaged);
  ToolRun run = RunTool({"check", good, notMesh, Path("missing.iff"), damagedFile});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(notMesh + ": 1 error\n  error: File is not a DETA mesh\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(Path("missing.iff") + ": 1 error\n  error: Failed to open file: No such file or directory\n"),
            std::string::npos);
  EXPECT_NE(run.out.find(good + ": 3 hardpoints, "), std::string::npos);
  EXPECT_NE(run.out.find(damagedFile +
                         ": 1 hardpoints, 1 error\n  error: File is damaged and cannot be saved\n"),
            std::string::npos)
      << run.out;
  run = RunTool({"check", "--format", "json", notMesh});
  EXPECT_EQ(run.out, "{\"file\": \"" + notMesh +
                         "\", \"hardpoints\": null, \"problems\": [{\"severity\": \"error\", "
                         "\"index\": null, \"problem\": \"File is not a DETA mesh\"}]}\n");
}

// Both kinds in one file are counted apart and listed in file order; a
// warning elsewhere does not hide an error.
TEST_F(ToolTest, CheckCountsErrorsAndWarningsApart) {
  const std::string file =
      Make("mixed.iff", Mesh({{"", At(0, 0, 0)}, {"", At(1, 1, 1)}, {"b", Reflected()}}));
  const std::string clean = Make("clean.iff", Mesh({{"a", At(0, 0, 0)}}));
  ToolRun run = RunTool({"check", clean, file});
  EXPECT_EQ(run.status, 1);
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
  EXPECT_NE(run.out.find(ship +
                         ": 9 hardpoints, 1 warning\n  warning: hardpoint 8 'Ca\xC3\xB1\xC3\xB3n': "
                         "the name has characters the editor cannot type\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(RunTool({"check", "--strict", ship, empty}).status, 1);
}

}  // namespace
