// What the hardpoints executable says on stderr, and its exit status, for
// the mistakes and hostile inputs people meet: one row a case, the whole
// message exact. Every line is "hardpoints: FILE: message" when a file is
// concerned and "hardpoints: message" otherwise, with control characters
// escaped and quoted input cut short.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/tool_fixture.h"
#include "iff/test_as_user.h"

namespace {

struct MessageCase {
  const char* what;
  std::vector<std::string> args;
  std::string err;
  int status;
  std::string input = {};  // standard input
};

TEST_F(ToolTest, MessagesAreExactAndSafeForATerminal) {
  const std::string ship = MakeSample();
  const std::string header = "name,x,y,z,yaw,pitch,roll\r\n";
  const std::string hugeField = std::string(100'000, 'q') + '\0';
  const std::string csvHuge = Make("huge.csv", header + "a,1,2," + hugeField + ",4,5,6\r\n");
  const std::string csvNul =
      Make("nul.csv", header + "a," + std::string("a\0b", 3) + ",2,3,4,5,6\r\n");
  const std::string csvRange = Make("range.csv", header + "a,1,2,3,4,5,1e999\r\n");
  const std::string csvNotUtf8 =
      Make("latin1.csv", header + "ok,0,0,0,0,0,0\r\n" + "ca\xf1on,0,0,0,0,0,0\r\n");
  // A chunk whose length runs past its form: the mesh loads, but a save
  // would lose data.
  const std::string damaged =
      Make("damaged.iff", Mesh({{"a", At(0, 0, 0)}}) + "TAIL" + std::string("\0\0\x10\0", 4));
  // A table over the limit, without the disk space: a sparse file.
  const std::string big = Make("big.csv", "");
  fs::resize_file(big, 300u << 20);
  // A mesh file larger than any mesh can be, without the disk space.
  const std::string huge = Make("huge.iff", Mesh(SamplePoints()));
  fs::resize_file(huge, std::uintmax_t(1) << 31);
  const auto json = [&](const std::string& name, const std::string& rows) {
    return Make(name, "{\"hardpoints\": [" + rows + "]}");
  };
  const std::string jsonTwice =
      json("twice.json", R"({"name": "a", "name": "b", "values": [0,0,0,0,0,0]})");
  const std::string jsonListTwice = Make("lists.json", R"({"hardpoints": [], "hardpoints": []})");
  const std::string jsonBoth = json(
      "both.json", R"({"name": "a", "values": ["5", "0", "0", "0", "0", "0"], "floats": ["3f800000",
      "00000000", "00000000", "00000000", "00000000", "3f800000", "00000000", "00000000",
      "00000000", "00000000", "3f800000", "00000000"]})");
  const std::string jsonOverflow =
      json("overflow.json", R"({"name": "a", "values": [0,0,0,0,0,1e400]})");
  const std::string jsonDouble = json("double.json", R"({"name": "a", "values": [0,0,0,0,0,0]},
{"name": "b", "values": [0,0,0,1e300,0,0]})");
  const std::string longName(5000, 'n');
  const std::string mesh = Mesh(SamplePoints());

  const MessageCase cases[] = {
      // Control characters reach the terminal only as escapes.
      {"name with an escape sequence",
       {"set", ship, "zz\x1b[2J", "--x", "1"},
       "hardpoints: " + ship + ": no hardpoint is named 'zz\\x1b[2J'\n",
       2},
      {"path with a newline and a C1 control",
       {"list", Path("sh\nip\xc2\x9b.iff")},
       "hardpoints: " + Path("sh\\nip\\u009b.iff") +
           ": Failed to open file: No such file or directory\n",
       1},
      {"path with bytes that are not UTF-8",
       {"list", Path("sh\x9bip\xc0\xaf\xe2\x82.iff \xc3\xa9")},
       "hardpoints: " + Path("sh\\x9bip\\xc0\\xaf\\xe2\\x82.iff \xc3\xa9") +
           ": Failed to open file: No such file or directory\n",
       1},
      {"name that reorders the text after it",
       {"remove", ship, "evil\u202egnp.exe"},
       "hardpoints: " + ship + ": no hardpoint is named 'evil\\u202egnp.exe'\n",
       2},
      {"name with a line separator",
       {"remove", ship, "two\u2028lines"},
       "hardpoints: " + ship + ": no hardpoint is named 'two\\u2028lines'\n",
       2},
      // Quoted input is an excerpt with its position.
      {"huge CSV field",
       {"import", ship, csvHuge},
       "hardpoints: " + csvHuge + ": line 2, column 7, byte offset 33: z '" + std::string(32, 'q') +
           "...' (100,001 bytes) is not a number\n",
       1},
      {"NUL in a CSV field",
       {"import", ship, csvNul},
       "hardpoints: " + csvNul +
           ": line 2, column 3, byte offset 29: x 'a\\x00b' is not a number\n",
       1},
      {"long NAME",
       {"remove", ship, longName},
       "hardpoints: " + ship + ": no hardpoint is named '" + std::string(32, 'n') +
           "...' (5,000 bytes)\n",
       2},
      // The damaged file is the one named.
      {"damaged mesh saved elsewhere",
       {"rewrite", damaged, "-o", Path("out.iff")},
       "hardpoints: " + damaged + ": File is damaged and cannot be saved\n",
       1},
      {"table over the limit",
       {"import", ship, big},
       "hardpoints: " + big +
           ": Table is too large (314,572,800 bytes; the limit is 268,435,456)\n",
       1},
      {"mesh over the limit",
       {"list", huge},
       "hardpoints: " + huge +
           ": Failed to open file: File too large (the limit is 2,147,483,647 bytes)\n",
       1},
      // Standard input is read once.
      {"list - -",
       {"list", "-", "-"},
       "hardpoints: '-' (standard input) can be read only once\n",
       2,
       mesh},
      {"check - -",
       {"check", "-", "-"},
       "hardpoints: '-' (standard input) can be read only once\n",
       2,
       mesh},
      // Options and arguments nothing takes are named.
      {"unknown option", {"--bogus"}, "hardpoints: unknown option '--bogus'\n", 2},
      {"unknown option of a command",
       {"list", ship, "--bogus"},
       "hardpoints: unknown option '--bogus' for 'list'\n",
       2},
      {"argument after --version",
       {"--version", "x"},
       "hardpoints: unexpected argument 'x' with --version\n",
       2},
      {"argument too many",
       {"rewrite", ship, "extra"},
       "hardpoints: unexpected argument 'extra' for 'rewrite'\n",
       2},
      {"no command", {}, "hardpoints: give a command; 'hardpoints help' lists them\n", 2},
      {"value no --format has",
       {"list", ship, "--format", "x\x1b[0m"},
       "hardpoints: --format: 'x\\x1b[0m' is not one of table, json, csv\n",
       2},
      // Ranges as people write them.
      {"negative --index",
       {"set", ship, "--index", "-1", "--x", "1"},
       "hardpoints: " + ship + ": --index must be between 0 and 2\n",
       2},
      {"--index past any integer",
       {"remove", ship, "--index", "99999999999999999999999"},
       "hardpoints: " + ship + ": --index must be between 0 and 2\n",
       2},
      {"--index that is not a number",
       {"remove", ship, "--index", "two"},
       "hardpoints: --index needs a whole number, not 'two'\n",
       2},
      {"value beyond a float",
       {"set", ship, "gun_1", "--y", "1e999"},
       "hardpoints: --y must be between -3.4e38 and 3.4e38, not '1e999'\n",
       2},
      {"CSV name that is not UTF-8",
       {"import", ship, csvNotUtf8},
       "hardpoints: " + csvNotUtf8 +
           ": line 3, column 3, byte offset 45: not valid UTF-8 (the byte 0xf1)\n",
       1},
      {"CSV value beyond a float",
       {"import", ship, csvRange},
       "hardpoints: " + csvRange +
           ": line 2, column 13, byte offset 39: roll '1e999' is out of range; a value must be "
           "between -3.4e38 and 3.4e38\n",
       1},
      {"JSON value beyond a float",
       {"import", ship, jsonDouble},
       "hardpoints: " + jsonDouble +
           ": hardpoint 1 \"values\" item 3 (yaw): 1e+300 is out of range; a value must be between "
           "-3.4e38 and 3.4e38\n",
       1},
      {"JSON number beyond a double",
       {"import", ship, jsonOverflow},
       "hardpoints: " + jsonOverflow +
           ": line 1, column 52, byte offset 51: hardpoint 0 \"values\" item 5 (roll): '1e400' is "
           "out of range; a value must be between -3.4e38 and 3.4e38\n",
       1},
      // JSON that says one thing twice is refused with its row.
      {"JSON key twice",
       {"import", ship, jsonTwice},
       "hardpoints: " + jsonTwice + ": hardpoint 0 has the key 'name' twice\n",
       1},
      {"JSON list twice",
       {"import", ship, jsonListTwice},
       "hardpoints: " + jsonListTwice + ": the key 'hardpoints' is given twice\n",
       1},
      {"JSON floats and values that disagree",
       {"import", ship, jsonBoth},
       "hardpoints: " + jsonBoth +
           ": hardpoint 0 has \"floats\" and \"values\" that disagree (x: 0 from the floats, \"5\" "
           "in the values); give only one of them\n",
       1},
      // view picks once, as the other commands do.
      {"view with two picks",
       {"view", ship, "--select", "gun_1", "--index", "1"},
       "hardpoints: give --select or --index, not both\n",
       2},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    ToolEnvironment environment;
    environment.input = c.input;
    const ToolRun run = RunTool(c.args, environment);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(ReadFile(ship), mesh);
  }
  EXPECT_FALSE(fs::exists(Path("out.iff")));
}

// A mesh that cannot be read says why, as a failed write does, whether the
// command only reads it or also locks it for an edit. Run as another user
// too, since root reads every file.
TEST_F(ToolTest, ReadFailuresNameTheirCause) {
  const std::string unreadable = MakeSample("unreadable.iff");
  fs::permissions(unreadable, fs::perms::owner_write);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory(Path("folder.iff"));
  // The tool as another user can run it, wherever the build tree lies.
  ToolEnvironment reachable;
  reachable.program = Path("hardpoints");
  fs::copy_file(HARDPOINTS_EXECUTABLE, reachable.program);
  fs::permissions(reachable.program, fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
  struct ReadCase {
    const TestUser& user;
    std::string path;
    std::string cause;
  };
  const ReadCase cases[] = {
      {kRoot, Path("missing.iff"), "No such file or directory"},
      {kRoot, Path("folder.iff"), "Is a directory"},
      {kNobody, unreadable, "Permission denied"},
  };
  for (const ReadCase& c : cases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", c.path}, {"remove", c.path, "gun_1"}}) {
      SCOPED_TRACE(args[0] + " " + c.path + " as " + c.user.name);
      const std::string said = RunAs(c.user, [&] {
        const ToolRun run = RunTool(args, reachable);
        return std::to_string(run.status) + " " + run.err;
      });
      EXPECT_EQ(said, "1 hardpoints: " + c.path + ": Failed to open file: " + c.cause + "\n");
    }
  }
}

}  // namespace
