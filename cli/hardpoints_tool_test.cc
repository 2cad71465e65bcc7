// The hardpoints executable run as a user runs it: arguments in, stdout,
// stderr, exit status and the bytes on disk out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <future>

#include "cli/tool_fixture.h"
#include "hardpoints/hardpoint_document.h"
#include "hardpoints/utf.h"
#include "iff/file_io.h"
#include "testing/status_printer.h"

namespace {

// Builds small meshes in the fixture's directory, runs one command on them, and compares the exit
// status, the output text and the resulting bytes with values worked out independently. Most tests
// start from the sample of three hardpoints, gun_1, engine and odd, where odd holds float patterns
// that a conversion would not preserve. Results are checked either byte for byte against a freshly
// built mesh, or by loading the file into a HardpointTable and comparing floats as bit patterns.
// Status 0 means success, 1 that a file could not be read, parsed, locked or written, and 2 that
// the arguments were refused. Failure tests keep the bytes from before the run and require them
// unchanged afterwards.
TEST_F(ToolTest, ListsAsAlignedTable) {
  std::string file = MakeSample();
  ToolRun run = RunTool({"list", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Index  Name      X    Y     Z  Yaw  Pitch  Roll\n"
            "    0  gun_1   1.5   -2  0.25    0      0     0\n"
            "    1  engine    0  100    -7    0      0     0\n"
            "    2  odd       0    0     0    0      0     0\n");
}

TEST_F(ToolTest, ListsAsJsonExactly) {
  std::string file = Make("one.iff", Mesh({{"gun_1", At(1.5f, -2, 0.25f)}, {"e", At(0, 0, 0)}}));
  ToolRun run = RunTool({"list", file, "--format", "json"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The path goes into the expected JSON without escaping, so the fixture's directory must not
  // contain quotes or backslashes.
  EXPECT_EQ(
      run.out,
      "{\"file\": \"" + file +
          "\", \"hardpoints\": ["
          "{\"index\": 0, \"name\": \"gun_1\", \"values\": [\"1.5\", \"-2\", \"0.25\", \"0\", "
          "\"0\", \"0\"], \"floats\": [\"3f800000\", \"00000000\", \"00000000\", \"3fc00000\", "
          "\"00000000\", \"3f800000\", \"00000000\", \"c0000000\", \"00000000\", \"00000000\", "
          "\"3f800000\", \"3e800000\"]}, "
          "{\"index\": 1, \"name\": \"e\", \"values\": [\"0\", \"0\", \"0\", \"0\", \"0\", "
          "\"0\"], \"floats\": [\"3f800000\", \"00000000\", \"00000000\", \"00000000\", "
          "\"00000000\", \"3f800000\", \"00000000\", \"00000000\", \"00000000\", \"00000000\", "
          "\"3f800000\", \"00000000\"]}]}\n");
}

// The hardpoint odd starts with a NaN that has payload bit 1 set, followed by a negative zero. The
// table listing shows both hardpoints' worth of odd's values as plain zeros, so the hex floats are
// where these patterns survive; printing them as decimal numbers would lose the payload.
TEST_F(ToolTest, ListsRawFloatPatternsAsStored) {
  std::string file = MakeSample();
  ToolRun run = RunTool({"list", file, "--format", "json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"floats\": [\"7fc00001\", \"80000000\", \"00000000\""),
            std::string::npos)
      << run.out;
}

// A comma or quote in a name forces the field into quotes, with inner quotes doubled: a,"b"
// becomes "a,""b""". Numbers take their short form, so 1e7 prints as 1e+07 and 0.1 as 0.1 rather
// than the longer decimal expansion of the float. Rows end in CR LF.
TEST_F(ToolTest, ListsAsCsvWithQuoting) {
  std::string file =
      Make("q.iff", Mesh({{"a,\"b\"", At(1, 2, 3)}, {"plain", At(-0.5f, 1e7f, 0.1f)}}));
  ToolRun run = RunTool({"list", file, "--format", "csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "name,x,y,z,yaw,pitch,roll\r\n"
            "\"a,\"\"b\"\"\",1,2,3,0,0,0\r\n"
            "plain,-0.5,1e+07,0.1,0,0,0\r\n");
}

// A hardpoint form with no entries is a valid mesh and lists as an empty array with status 0. A
// file with no such form at all is a load failure, tested below.
TEST_F(ToolTest, ListsAnEmptyHardpointForm) {
  std::string file = Make("empty.iff", Mesh({}));
  ToolRun run = RunTool({"list", file, "--format", "json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "{\"file\": \"" + file + "\", \"hardpoints\": []}\n");
}

// Every command that reads a mesh reports the document's three load failures
// with exit status 1, the path first, and writes nothing.
TEST_F(ToolTest, LoadFailuresCarryTheDocumentsMessages) {
  std::string good = MakeSample("good.iff");
  // The table holds just the header row. The expected message names the mesh, so import has to
  // report the mesh failure whatever the table contains.
  std::string table = Make("t.csv", "name,x,y,z,yaw,pitch,roll\r\n");
  struct Failure {
    std::string path;
    std::string message;
  };
  // The three cases fail at successive stages: opening the file, recognising the outer form type,
  // and finding the hardpoint form inside an otherwise accepted mesh.
  const Failure failures[] = {
      {Path("missing.iff"), "Failed to open file: No such file or directory"},
      {Make("notmesh.iff", mesh_bytes::Form("XXXX", mesh_bytes::Chunk("DATA", "ab"))),
       "File is not a DETA mesh"},
      {Make("nohard.iff", mesh_bytes::Form("DETA", mesh_bytes::Chunk("INFO", "ab"))),
       "File does not contain a HARD form"},
  };
  for (const Failure& f : failures) {
    std::string before = ReadFile(f.path);
    // copy appears twice so that the broken file is tried both as source and as target. The good
    // mesh is the other side in both, and the check after the loops shows that it was not written
    // either.
    const std::vector<std::vector<std::string>> commands = {
        {"list", f.path},       {"set", f.path, "gun_1", "--x", "1"},
        {"add", f.path, "new"}, {"remove", f.path, "gun_1"},
        {"export", f.path},     {"import", f.path, table},
        {"copy", f.path, good}, {"copy", good, f.path},
        {"rewrite", f.path},    {"rewrite", f.path, "-o", Path("out.iff")}};
    for (const auto& args : commands) {
      ToolRun run = RunTool(args);
      EXPECT_EQ(run.status, 1) << args[0] << " " << f.path;
      EXPECT_EQ(run.err, "hardpoints: " + f.path + ": " + f.message + "\n") << args[0];
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(ReadFile(f.path), before);
    }
    // The second rewrite names an output file. A load failure must come before that file is
    // created, or an empty out.iff would be left behind.
    EXPECT_FALSE(fs::exists(Path("out.iff")));
  }
  EXPECT_EQ(ReadFile(good), Mesh(SamplePoints()));
}

// Giving any value rebuilds all twelve floats. The values not given are read back from the stored
// matrix, here y -2 and z 0.25, then combined with x 5 and yaw 90 and converted again. The
// expected row comes from the same AddFromValues conversion, so the test fixes which values go in
// and not the matrix arithmetic.
TEST_F(ToolTest, SetRebuildsFromReadBackValuesAsUpdateDoes) {
  std::string file = MakeSample();
  ToolRun run = RunTool({"set", file, "gun_1", "--x", "5", "--yaw", "90", "--rename", "gun_2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  HardpointTable table = LoadTable(file);
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(table.NameAt(0), u"gun_2");
  // Y and Z keep their read-back values.
  HardpointTable expected;
  expected.AddFromValues(u"gun_2", EditorValues{5, -2, 0.25f, 90, 0, 0});
  // Floats are compared as bits, since == would treat 0 and -0 as equal and a NaN as different
  // from itself.
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(Bits(table.FileFloatsAt(0)[k]), Bits(expected.FileFloatsAt(0)[k])) << k;
  // The others are untouched, raw patterns included.
  EXPECT_EQ(Bits(table.FileFloatsAt(2)[0]), 0x7fc00001u);
}

// A rename alone gives no value to rebuild from: all 12 floats stay as
// stored, a NaN payload and a scaled block included.
TEST_F(ToolTest, RenameAloneKeepsEveryStoredFloat) {
  std::string file = MakeSample();
  ToolRun run = RunTool({"set", file, "odd", "--rename", "even"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The expected mesh takes odd's words directly from the sample, so a pass means that the name
  // alone changed and no float went through the conversion.
  EXPECT_EQ(ReadFile(file),
            Mesh({SamplePoints()[0], SamplePoints()[1], {"even", SamplePoints()[2].words}}));
  // Picking it without giving anything writes the file back unchanged.
  EXPECT_EQ(RunTool({"set", file, "even"}).status, 0);
  // Index 2 is the third hardpoint, since indices count from 0. The name and the NaN pattern are
  // checked after both edits without values, because either could have triggered a rebuild.
  EXPECT_EQ(RunTool({"set", file, "--index", "2"}).status, 0);
  EXPECT_EQ(LoadTable(file).NameAt(2), u"even");
  EXPECT_EQ(Bits(LoadTable(file).FileFloatsAt(2)[0]), 0x7fc00001u);
}

// With -o the edit goes to the new file and the input stays byte for byte as it was. The form
// --z=-3 keeps the minus sign attached to its option; a separate word such as --pitch -30 is
// accepted as well.
TEST_F(ToolTest, SetWritesToOutputAndLeavesTheFile) {
  std::string file = MakeSample();
  ToolRun run = RunTool({"set", file, "engine", "--z=-3", "-o", Path("out.iff")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(file), Mesh(SamplePoints()));
  EXPECT_EQ(LoadTable(Path("out.iff")).GetValues(1).z, -3.0f);
}

TEST_F(ToolTest, RenameFollowsTheEditorsDuplicateRule) {
  // Renaming to its own name, or to another letter case, is no duplicate.
  std::string file = MakeSample();
  EXPECT_EQ(RunTool({"set", file, "gun_1", "--rename", "gun_1"}).status, 0);
  // ENGINE is accepted while engine exists at index 1, because names are compared with their
  // letter case. A comparison that ignored case would refuse this rename.
  EXPECT_EQ(RunTool({"set", file, "gun_1", "--rename", "ENGINE"}).status, 0);
  EXPECT_EQ(LoadTable(file).NameAt(0), u"ENGINE");
}

// A name argument fails in one of four ways: nothing has that name, several hardpoints have it,
// the new name is taken, or the new name has a character outside the allowed set. These count as
// usage errors with status 2, although the first three are found out after the mesh has been read.
// Messages about the mesh's contents carry its path; the one about the characters does not.
TEST_F(ToolTest, NameErrorsExitWithUsageAndWriteNothing) {
  std::vector<Point> points = SamplePoints();
  // Two hardpoints share a name, which a mesh file may contain even though add and set refuse to
  // create it. That gives the ambiguous lookup and also a rename onto a name that is already there
  // twice.
  points.push_back({"twin", At(1, 1, 1)});
  points.push_back({"twin", At(2, 2, 2)});
  const std::string original = Mesh(points);
  std::string file = Make("twins.iff", original);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Gun_1 fails beside gun_1, so lookup respects letter case just as the duplicate rule does. The
  // accented name is echoed in the message as the same UTF-8 bytes that were passed in.
  const Case cases[] = {
      {{"set", file, "nobody", "--x", "1"},
       "hardpoints: " + file + ": no hardpoint is named 'nobody'\n"},
      {{"set", file, "Gun_1", "--x", "1"},
       "hardpoints: " + file + ": no hardpoint is named 'Gun_1'\n"},
      {{"set", file, "twin", "--x", "1"},
       "hardpoints: " + file +
           ": 2 hardpoints are named 'twin'; the name must pick one (or give --index)\n"},
      {{"set", file, "gun_1", "--rename", "engine"},
       "hardpoints: " + file + ": Hardpoint 'engine' already exists\n"},
      {{"set", file, "gun_1", "--rename", "twin"},
       "hardpoints: " + file + ": Hardpoint 'twin' already exists\n"},
      {{"set", file, "gun_1", "--rename", "bad name"},
       "hardpoints: name 'bad name' may hold only letters A-Z and a-z, digits, '_', '-' and '#'\n"},
      {{"set", file, "gun_1", "--rename", "dot.ted"},
       "hardpoints: name 'dot.ted' may hold only letters A-Z and a-z, digits, '_', '-' and '#'\n"},
      {{"add", file, "engine"}, "hardpoints: " + file + ": Hardpoint 'engine' already exists\n"},
      {{"add", file, "\xC3\xA9t\xC3\xA9"},
       "hardpoints: name '\xC3\xA9t\xC3\xA9' may hold only letters A-Z and a-z, digits, '_', '-' "
       "and '#'\n"},
      {{"remove", file, "nobody"}, "hardpoints: " + file + ": no hardpoint is named 'nobody'\n"},
      {{"remove", file, "twin"},
       "hardpoints: " + file +
           ": 2 hardpoints are named 'twin'; the name must pick one (or give --index)\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = RunTool(c.args);
    // The failure text reads args[2], so a case added to this table needs at least three
    // arguments.
    EXPECT_EQ(run.status, 2) << c.args[0] << " " << c.args[2];
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReadFile(file), original);
  }
}

// A new hardpoint goes to the end, at index 3 after the sample's three, and values not given are
// 0. The name uses the three permitted punctuation characters together with letters and a digit.
TEST_F(ToolTest, AddAppendsWithGivenValuesAndZeros) {
  std::string file = MakeSample();
  ToolRun run = RunTool({"add", file, "Tur-ret_#2", "--y", "7.5", "--pitch", "-30"});
  EXPECT_EQ(run.status, 0) << run.err;
  HardpointTable table = LoadTable(file);
  ASSERT_EQ(table.Count(), 4);
  EXPECT_EQ(table.NameAt(3), u"Tur-ret_#2");
  HardpointTable expected;
  // The name x is a placeholder, as only the floats of this row are compared.
  expected.AddFromValues(u"x", EditorValues{0, 7.5f, 0, 0, -30, 0});
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(Bits(table.FileFloatsAt(3)[k]), Bits(expected.FileFloatsAt(0)[k])) << k;
  // An empty name is a name like any other, once.
  EXPECT_EQ(RunTool({"add", file, ""}).status, 0);
  // The second empty name collides with the first and is refused, so the count is 3 + 1 + 1 = 5
  // and not 6.
  EXPECT_EQ(RunTool({"add", file, ""}).status, 2);
  EXPECT_EQ(LoadTable(file).Count(), 5);
}

TEST_F(ToolTest, RemoveTakesOutTheOneNamed) {
  std::string file = MakeSample();
  ToolRun run = RunTool({"remove", file, "engine"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Comparing the whole file shows that the remaining two keep their order and their stored
  // floats, odd's raw patterns included, so a removal does not convert its neighbours.
  EXPECT_EQ(ReadFile(file), Mesh({SamplePoints()[0], SamplePoints()[2]}));
}

// A number must use up its whole argument and have a point as decimal sign. Thus 1,5 is refused
// even with German locale settings, 1.5x is refused for its tail, and the words inf and nan are
// refused here although a CSV import accepts them.
TEST_F(ToolTest, NumbersAreWholeAndLocaleIndependent) {
  std::string file = MakeSample();
  const std::string original = ReadFile(file);
  // Joining with = lets the empty string reach the option as --y= instead of as a missing
  // argument. The later --roll check passes the same texts as separate words, so both ways of
  // giving a value are covered.
  for (const char* bad : {"abc", "1,5", "", "1.5.2", "inf", "nan", "0x10", "1e999", "1.5x"}) {
    ToolRun run =
        RunTool({"set", file, "gun_1", std::string("--y=") + bad}, InLocale("de_DE.UTF-8"));
    EXPECT_EQ(run.status, 2) << bad;
    // The parser itself refuses an empty value; 1e999 is a number, too large.
    if (std::string(bad) == "1e999") {
      EXPECT_EQ(run.err, "hardpoints: --y must be between -3.4e38 and 3.4e38, not '1e999'\n");
    } else if (*bad) {
      // The empty value is checked by its status alone, since its message comes from the argument
      // parser.
      EXPECT_EQ(run.err, std::string("hardpoints: --y needs a number, not '") + bad + "'\n");
    }
    EXPECT_EQ(RunTool({"add", file, "n", "--roll", bad}).status, 2) << bad;
    EXPECT_EQ(ReadFile(file), original);
  }
  // The editor's rule stores a magnitude below 0.0001 as 0. The tool keeps
  // the C locale, so LC_ALL matters only if it ever takes the user's; the
  // commands under a German locale are tested in process (locale_test.cc).
  ToolRun run = RunTool({"add", file, "n", "--x", "1.5", "--y", "-.25", "--z", "0.00005"},
                        InLocale("de_DE.UTF-8"));
  EXPECT_EQ(run.status, 0) << run.err;
  EditorValues values = LoadTable(file).GetValues(3);
  EXPECT_EQ(values.x, 1.5f);
  EXPECT_EQ(values.y, -0.25f);
  // Float 11 is the z position. 0.00005 is below 0.0001, so it is stored as 0, and comparing the
  // bits also rules out a negative zero.
  EXPECT_EQ(Bits(LoadTable(file).FileFloatsAt(3)[11]), 0u);
  run = RunTool({"list", file, "--format", "csv"}, InLocale("de_DE.UTF-8"));
  // The line breaks on both sides pin the complete row, so an extra column or a decimal comma
  // would make the search fail.
  EXPECT_NE(run.out.find("\r\nn,1.5,-0.25,0,0,0,0\r\n"), std::string::npos) << run.out;
}

// JSON carries the twelve floats as hex, which lets the NaN payload and the negative zero survive
// the trip. The .json ending of the output name selects the format.
TEST_F(ToolTest, ExportImportIsBitExact) {
  std::string file = MakeSample();
  ToolRun run = RunTool({"export", file, "-o", Path("table.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Into another mesh: its table becomes the first one's, bit for bit.
  std::string other = Make("other.iff", Mesh({{"x", At(9, 9, 9)}}, "other"));
  run = RunTool({"import", other, Path("table.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(other), Mesh(SamplePoints(), "other"));
  // The JSON export is what list prints.
  EXPECT_EQ(ReadFile(Path("table.json")), RunTool({"list", file, "--format", "json"}).out);
  // To stdout by default.
  EXPECT_EQ(RunTool({"export", file}).out, ReadFile(Path("table.json")));
}

// CSV has the six readable values and no stored floats, so each row is converted as if typed into
// add. Import does not apply the character rule of add and set: the name a,b is accepted, because
// a table has to be able to hold whatever names a mesh already has.
TEST_F(ToolTest, CsvImportGoesThroughTheConversion) {
  std::string file = MakeSample();
  std::string table = Make("t.csv",
                           "name,x,y,z,yaw,pitch,roll\r\n"
                           "\"a,b\",1,2,3,10,20,30\r\n"
                           "c,0,0,0,0,0,0\r\n");
  ToolRun run = RunTool({"import", file, table, "-o", Path("out.iff")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(file), Mesh(SamplePoints()));
  HardpointTable got = LoadTable(Path("out.iff"));
  HardpointTable expected;
  expected.AddFromValues(u"a,b", EditorValues{1, 2, 3, 10, 20, 30});
  expected.AddFromValues(u"c", EditorValues{});
  ASSERT_EQ(got.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(got.NameAt(i), expected.NameAt(i));
    for (int k = 0; k < 12; ++k)
      EXPECT_EQ(Bits(got.FileFloatsAt(i)[k]), Bits(expected.FileFloatsAt(i)[k]));
  }
  // Exported as CSV, the same file comes back the same way.
  run = RunTool({"export", Path("out.iff"), "-o", Path("again.CSV")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(Path("again.CSV")), RunTool({"list", Path("out.iff"), "--format", "csv"}).out);
}

TEST_F(ToolTest, ImportErrorsWriteNothing) {
  std::string file = MakeSample();
  const std::string original = ReadFile(file);
  struct Case {
    std::string name;
    std::string content;
    std::string err;
  };
  // Positions give line and column counted from 1 and a byte offset counted from 0 over the whole
  // file. In number.csv the header takes 25 characters plus CR LF, 27 bytes, and a,1,2,3,4,5,
  // takes 12 more, so six starts at column 13, offset 27 + 12 = 39. Hardpoints are numbered from
  // 0, as in a listing.
  const Case cases[] = {
      {"broken.json", "{\"hardpoints\": [",
       "line 1, column 17, byte offset 16: not valid JSON in hardpoint 0: unexpected end of input; "
       "expected '[', '{', or a literal"},
      {"rows.json", "{\"hardpoints\": [{\"name\": \"a\"}]}",
       "hardpoint 0 has neither \"floats\" nor \"values\""},
      {"header.csv", "name,x,y\r\n", "the first line must be name,x,y,z,yaw,pitch,roll"},
      {"number.csv", "name,x,y,z,yaw,pitch,roll\r\na,1,2,3,4,5,six\r\n",
       "line 2, column 13, byte offset 39: roll 'six' is not a number"},
      // Without a telling extension the content decides.
      {"sniffed.txt", "  {\"hardpoints\": 3}", "no \"hardpoints\" list"},
  };
  for (const Case& c : cases) {
    std::string table = Make(c.name, c.content);
    ToolRun run = RunTool({"import", file, table});
    EXPECT_EQ(run.status, 1) << c.name;
    // The message names the table and not the mesh, since the table is the file that the user has
    // to correct. A faulty table gives status 1, not the 2 of a usage error.
    EXPECT_EQ(run.err, "hardpoints: " + table + ": " + c.err + "\n");
    EXPECT_EQ(ReadFile(file), original);
  }
  ToolRun run = RunTool({"import", file, Path("absent.json")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hardpoints: " + Path("absent.json") + ": Failed to open file: No such file or directory\n");
}

// Without --format the output name must reveal the format. An ending such as .txt does not, and
// the command stops before creating the file; guessing would leave a file in a format nobody asked
// for.
TEST_F(ToolTest, ExportNeedsAFormatItCanTell) {
  std::string file = MakeSample();
  ToolRun run = RunTool({"export", file, "-o", Path("table.txt")});
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(fs::exists(Path("table.txt")));
  run = RunTool({"export", file, "-o", Path("table.txt"), "--format", "csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The header is 25 characters plus CR LF, which makes the 27 bytes compared.
  EXPECT_EQ(ReadFile(Path("table.txt")).substr(0, 27), "name,x,y,z,yaw,pitch,roll\r\n");
  // The .json ending settles the format, so this run gets as far as writing and fails there with
  // status 1 instead of 2.
  run = RunTool({"export", file, "-o", Path("no/such/dir.json")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hardpoints: " + Path("no/such/dir.json") + ": No such file or directory\n");
}

// The targets start with one hardpoint and with none, and both end with the source's three. Their
// own markers, lod1 and lod-two, stay in place, which shows that copy replaces the table and not
// the whole file.
TEST_F(ToolTest, CopyGivesEachTargetTheSourceTableAndKeepsTheRest) {
  std::string source = MakeSample("lod0.iff");
  std::string first = Make("lod1.iff", Mesh({{"gun_1", At(3, 3, 3)}}, "lod1"));
  std::string second = Make("lod2.iff", Mesh({}, "lod-two"));
  ToolRun run = RunTool({"copy", source, first, second});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(first), Mesh(SamplePoints(), "lod1"));
  EXPECT_EQ(ReadFile(second), Mesh(SamplePoints(), "lod-two"));
  EXPECT_EQ(ReadFile(source), Mesh(SamplePoints()));
}

// The missing target comes last on purpose. If copy loaded and wrote one target at a time,
// lod1.iff would already be changed when the failure appeared, so every target has to be loaded
// before the first write.
TEST_F(ToolTest, CopyWritesNoTargetWhenOneFailsToLoad) {
  std::string source = MakeSample("lod0.iff");
  const std::string firstBytes = Mesh({{"gun_1", At(3, 3, 3)}}, "lod1");
  std::string first = Make("lod1.iff", firstBytes);
  ToolRun run = RunTool({"copy", source, first, Path("missing.iff")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hardpoints: " + Path("missing.iff") + ": Failed to open file: No such file or directory\n");
  EXPECT_EQ(ReadFile(first), firstBytes);
}

TEST_F(ToolTest, RewriteEqualsTheDocumentsSave) {
  // Odd chunk lengths and chunks with other IDs in the hardpoint form are
  // what a save normalises.
  std::string odd = mesh_bytes::Form(
      "DETA", mesh_bytes::Chunk("INFO", "odd") +
                  mesh_bytes::Form("HARD", mesh_bytes::Chunk("XXXX", std::string(48, '\0') + "n")) +
                  mesh_bytes::Chunk("TAIL", "x"));
  std::vector<std::string> files = {MakeSample(), Make("odd.iff", odd)};
  // The example meshes are optional in this test: without the directory, the two built files are
  // still checked.
  if (fs::is_directory(HARDPOINTS_EXAMPLES)) {
    for (const auto& entry : fs::directory_iterator(HARDPOINTS_EXAMPLES)) {
      if (entry.path().extension() == ".iff") files.push_back(entry.path().string());
    }
  }
  for (const std::string& file : files) {
    const std::string before = ReadFile(file);
    ToolRun run = RunTool({"rewrite", file, "-o", Path("out.iff")});
    HardpointTable table;
    HardpointDocument document(table, [](const std::u16string&) {});
    // This widens each char to one UTF-16 unit, which gives the right path only while the path is
    // ASCII.
    const Status loaded = document.Load(std::u16string(file.begin(), file.end()));
    // A file that the document itself cannot load must also fail in the tool. The comparison is
    // then skipped, because out.iff may still hold the result of the previous file.
    if (!loaded) {
      EXPECT_EQ(run.status, 1) << file;
      continue;
    }
    ASSERT_OK(document.Save(Path("expected.iff")));
    EXPECT_EQ(run.status, 0) << file << ": " << run.err;
    // Two separate saves are compared, one by the tool and one by the document in this process, so
    // the tool may neither add to the library's save nor leave anything out.
    EXPECT_EQ(ReadFile(Path("out.iff")), ReadFile(Path("expected.iff"))) << file;
    EXPECT_EQ(ReadFile(file), before);
  }
  // A canonical file comes back byte for byte, also in place.
  EXPECT_EQ(RunTool({"rewrite", files[0]}).status, 0);
  EXPECT_EQ(ReadFile(files[0]), Mesh(SamplePoints()));
}

// Each failed save says its real cause and leaves every file as it was.
TEST_F(ToolTest, FailedWriteSaysWhyAndLeavesTheFileUntouched) {
  std::string file = MakeSample();
  const std::string original = ReadFile(file);
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> args;
    // Bytes to which the run may grow a file; -1 sets no limit.
    long fileSizeLimit;
    std::string target, error;
  };
  // The error text is the system's own description of the cause, after the path that was being
  // written. With -o that is the output path, even when the input is in perfect order.
  const Case cases[] = {
      // The system refuses to grow any file past 200 bytes; the tool itself
      // must not be killed by the signal that comes with it.
      {{"set", file, "gun_1", "--x", "4"}, 200, file, "File too large"},
      {{"rewrite", file, "-o", Path("no/such/out.iff")},
       -1,
       Path("no/such/out.iff"),
       "No such file or directory"},
      {{"rewrite", file, "-o", Path("folder")}, -1, Path("folder"), "Is a directory"},
      {{"export", file, "--format", "csv", "-o", Path("folder")},
       -1,
       Path("folder"),
       "Is a directory"},
  };
  for (const Case& c : cases) {
    ToolRun run = RunTool(c.args, WithFileSizeLimit(c.fileSizeLimit));
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.err, "hardpoints: " + c.target + ": " + c.error + "\n");
    EXPECT_EQ(ReadFile(file), original);
  }
  // A read-only file, which the writer refuses even to root.
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  ToolRun run = RunTool({"add", file, "new"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hardpoints: " + file + ": Permission denied\n");
  EXPECT_EQ(ReadFile(file), original);
  // The two entries are the mesh and the folder made above. A temporary or lock file left behind
  // by one of the five failed runs would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
      << "nothing left beside the file";
}

// An empty output name is refused as soon as the arguments are checked, instead of being treated
// as though -o had not been given, which would overwrite the input in place.
TEST_F(ToolTest, EmptyOutputNameIsAUsageError) {
  std::string file = MakeSample();
  for (const char* command : {"set", "remove", "rewrite", "export"}) {
    std::vector<std::string> args = {command, file};
    // set and remove also need a hardpoint. Without one they would fail for that reason and the -o
    // check would not be reached.
    if (std::string(command) == "set" || std::string(command) == "remove") args.push_back("gun_1");
    args.insert(args.end(), {"-o", ""});
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2) << command;
    EXPECT_EQ(run.err, "hardpoints: -o needs a file name\n");
    EXPECT_EQ(ReadFile(file), Mesh(SamplePoints()));
  }
}

// The read-only second target makes the copy fail as a whole, and the first target must come out
// with its old bytes, its link and its permissions.
TEST_F(ToolTest, CopyWritesNoTargetWhenOneCannotBeWritten) {
  std::string source = MakeSample("lod0.iff");
  const std::string firstBytes = Mesh({}, "lod1");
  const std::string secondBytes = Mesh({{"x", At(1, 1, 1)}}, "lod2");
  // The first target is reached through a symbolic link.
  std::string real = Make("real.iff", firstBytes);
  std::string first = Path("lod1.iff");
  // The link text is relative, so it resolves against the directory that contains the link.
  // Replacing the link itself by a regular file would leave real.iff stale, hence the is_symlink
  // check below.
  ASSERT_EQ(symlink("real.iff", first.c_str()), 0);
  std::string second = Make("lod2.iff", secondBytes);
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(chmod(second.c_str(), 0444), 0);
  ToolRun run = RunTool({"copy", source, first, second});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hardpoints: " + second + ": Permission denied\n");
  EXPECT_EQ(ReadFile(real), firstBytes);
  EXPECT_EQ(ReadFile(second), secondBytes);
  EXPECT_TRUE(fs::is_symlink(first));
  struct stat status;
  ASSERT_EQ(stat(real.c_str(), &status), 0);
  // The mask drops the file type bits and leaves the permission bits. A replacement file created
  // with default permissions would show up here as a mode other than 0640.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // Over a file size limit, the first write already fails.
  run = RunTool({"copy", source, first}, WithFileSizeLimit(200));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(real), firstBytes);
}

TEST_F(ToolTest, CopyPutsBackWhatItReplacedWhenALaterTargetFails) {
  std::string source = MakeSample("lod0.iff");
  const std::string firstBytes = Mesh({}, "lod1");
  // The second target has another hard link, so it is written in place, and
  // a big chunk that takes it over the size limit only when it is written.
  const std::string secondBytes = mesh_bytes::Form(
      "DETA", mesh_bytes::Chunk("GEOM", std::string(3000, 'g')) + mesh_bytes::HardForm({}));
  std::string first = Make("lod1.iff", firstBytes);
  std::string second = Make("lod2.iff", secondBytes);
  // Both names refer to one file. Writing in place keeps it that way, whereas renaming a new file
  // over lod2.iff would cut the alias off from later edits.
  ASSERT_EQ(link(second.c_str(), Path("lod2-alias.iff").c_str()), 0);
  ToolRun run = RunTool({"copy", source, first, second}, WithFileSizeLimit(3100));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hardpoints: " + second + ": File too large\n");
  // The first target is small enough to be written before the second fails, so its old bytes have
  // to be restored and not merely left alone.
  EXPECT_EQ(ReadFile(first), firstBytes);
  EXPECT_EQ(ReadFile(second), secondBytes);
  EXPECT_EQ(ReadFile(Path("lod2-alias.iff")), secondBytes);
}

// Edits of one file at the same time wait for each other: none is lost.
TEST_F(ToolTest, ConcurrentEditsOfOneFileAreAllKept) {
  std::string file = MakeSample();
  for (int pair = 0; pair < 20; ++pair) {
    const std::string a = "a" + std::to_string(pair), b = "b" + std::to_string(pair);
    // std::launch::async starts each run on its own thread. Under the default policy a run could
    // be deferred until get(), and the two would then take turns without competing.
    auto first = std::async(std::launch::async, [&] { return RunTool({"add", file, a}); });
    auto second = std::async(std::launch::async, [&] { return RunTool({"add", file, b}); });
    const ToolRun one = first.get(), two = second.get();
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(two.status, 0) << two.err;
  }
  const HardpointTable table = LoadTable(file);
  // 20 pairs of two adds on top of the sample's 3 give 43. The names are then looked up one by
  // one, since the order within a pair is not fixed.
  EXPECT_EQ(table.Count(), 3 + 40);
  for (int pair = 0; pair < 20; ++pair) {
    for (const char* side : {"a", "b"})
      EXPECT_TRUE(table.ContainsName(ToUtf16(side + std::to_string(pair)))) << side << pair;
  }
}

TEST_F(ToolTest, AnEditWaitsAFewSecondsForALockThenGivesUp) {
  std::string file = MakeSample();
  FileLock held;
  // A wait of 0 ms is enough, as nothing else uses the file yet. The lock stays held until the end
  // of the test, so the remove below cannot get it however long it waits.
  ASSERT_OK(held.Acquire(file, std::chrono::milliseconds(0)));
  ToolRun run = RunTool({"remove", file, "gun_1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hardpoints: " + file + ": locked by another process\n");
  EXPECT_EQ(ReadFile(file), Mesh(SamplePoints()));
  // Reading needs no lock.
  EXPECT_EQ(RunTool({"list", file}).status, 0);
}

TEST_F(ToolTest, AFileThatWouldOutgrowTheWriterIsRefused) {
  // Just under the 9,999,999-byte limit; one more hardpoint passes it.
  std::string filler(HardpointDocument::kWriterCapacity - 201, 'g');
  const std::string original = mesh_bytes::Form(
      "DETA", mesh_bytes::Chunk("GEOM", filler) + mesh_bytes::HardForm({{"a", At(1, 2, 3)}}));
  std::string file = Make("big.iff", original);
  ASSERT_LT(original.size(), 9'999'999u);
  EXPECT_EQ(RunTool({"rewrite", file}).status, 0);
  ToolRun run = RunTool({"import", file,
                         Make("t.csv",
                              "name,x,y,z,yaw,pitch,roll\r\nb,0,0,0,0,0,0\r\n"
                              "c,0,0,0,0,0,0\r\nd,0,0,0,0,0,0\r\n")});
  EXPECT_EQ(run.status, 1);
  // The hardpoint a gives way to b, c and d: 58 bytes each with the pad.
  std::string size = std::to_string(original.size() + 2 * 58);
  // Puts a comma before each group of three digits, working from the right so that earlier
  // insertions do not shift the later positions. For a text such as 10000004, at is 5 and then 2,
  // giving 10,000,004. The test at > 0 prevents a leading comma when the length is a multiple of
  // three.
  for (int at = int(size.size()) - 3; at > 0; at -= 3) size.insert(std::size_t(at), ",");
  EXPECT_EQ(run.err, "hardpoints: " + file + ": File is too large to save (" + size +
                         " bytes; the limit is 9,999,999)\n");
  EXPECT_EQ(ReadFile(file), original);
}

// The sample meshes: a listing shows every hardpoint, and export then import
// gives exactly what a plain load and save gives.
TEST_F(ToolTest, ExamplesRoundTrip) {
  const std::string ship = std::string(HARDPOINTS_EXAMPLES) + "/ship.iff";
  for (const char* name : {"ship.iff", "empty_hard.iff"}) {
    SCOPED_TRACE(name);
    const std::string example = std::string(HARDPOINTS_EXAMPLES) + "/" + name;
    // Works on a copy in the fixture's directory, because the import below writes in place and the
    // examples must stay as they are.
    std::string file = Make(name, ReadFile(example));
    HardpointTable table = LoadTable(file);
    ToolRun run = RunTool({"list", file, "--format", "csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    // There is one line for the header and one for each hardpoint. The count holds because these
    // names contain no line breaks, which CSV would keep inside quotes.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), table.Count() + 1);
    // The plain rewrite has to run before the import, while the file still has the example's
    // original bytes. Both results are then what a save makes of the same input.
    ASSERT_EQ(RunTool({"rewrite", file, "-o", Path("plain.iff")}).status, 0);
    ASSERT_EQ(RunTool({"export", file, "-o", Path("t.json")}).status, 0);
    ASSERT_EQ(RunTool({"import", file, Path("t.json")}).status, 0);
    EXPECT_EQ(ReadFile(file), ReadFile(Path("plain.iff")));
  }
  ToolRun run = RunTool({"list", ship});
  // A name with non-ASCII letters goes to standard output as UTF-8, two bytes for each of the two
  // accented letters.
  EXPECT_NE(run.out.find("Ca\xC3\xB1\xC3\xB3n"), std::string::npos) << run.out;
}

TEST_F(ToolTest, HelpVersionAndUsageErrors) {
  ToolRun run = RunTool({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* command :
       {"list", "set", "add", "remove", "export", "import", "copy", "rewrite"})
    EXPECT_NE(run.out.find(command), std::string::npos) << command;
  for (const char* command :
       {"list", "set", "add", "remove", "export", "import", "copy", "rewrite"}) {
    run = RunTool({command, "--help"});
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_NE(run.out.find(std::string("hardpoints ") + command), std::string::npos) << run.out;
  }
  run = RunTool({"--version"});
  EXPECT_EQ(run.status, 0);
  // The version macro must be a string literal, since it is joined to its neighbours by literal
  // concatenation.
  EXPECT_EQ(run.out, "hardpoints " HARDPOINTS_VERSION "\n");
  std::string file = MakeSample();
  // The cases cover a missing command, an unknown one, missing arguments, an unknown format, an
  // option without its value, an option given twice and an unknown option. Repeating --x is
  // refused so that neither value is silently dropped.
  const std::vector<std::vector<std::string>> usage = {
      {},
      {"frobnicate", file},
      {"list"},
      {"list", file, "--format", "xml"},
      {"set", file},
      {"set", file, "gun_1", "--x"},
      {"set", file, "gun_1", "--x", "1", "--x", "2"},
      {"set", file, "gun_1", "--w", "1"},
      {"copy", file},
      {"import", file},
  };
  for (const auto& args : usage) {
    run = RunTool(args);
    // The empty argument list has no args[0] to print, hence the guard.
    EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(run.err, "");
    EXPECT_EQ(ReadFile(file), Mesh(SamplePoints()));
  }
}

// File names are bytes: one that is not UTF-8 is read, edited and written
// under its own name.
TEST_F(ToolTest, PathsAreTheBytesGiven) {
  // The byte ff cannot occur in UTF-8, so a tool that converted paths to text and back would look
  // for a different file. The same goes for fe in the output name.
  const std::string file = MakeSample("ship\xff.iff");
  const std::string out = Path("out\xfe.iff");
  EXPECT_EQ(RunTool({"list", file}).status, 0);
  ToolRun run = RunTool({"set", file, "gun_1", "--x", "4", "-o", out});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(LoadTable(out).GetValues(0).x, 4.0f);
  EXPECT_EQ(RunTool({"remove", file, "engine"}).status, 0);
  EXPECT_EQ(LoadTable(file).Count(), 2);
}

// '-' reads standard input and writes standard output, for pipes.
TEST_F(ToolTest, DashIsStandardInputAndOutput) {
  const std::string mesh = Mesh(SamplePoints());
  const std::string file = MakeSample();
  ToolEnvironment piped;
  piped.input = mesh;
  // The listing of a single file does not print its name, so the tables match although one run
  // reads a pipe and the other a path.
  EXPECT_EQ(RunTool({"list", "-"}, piped).out, RunTool({"list", file}).out);
  // A mesh from standard input goes back to standard output.
  ToolRun run = RunTool({"remove", "-", "engine"}, piped);
  EXPECT_EQ(run.status, 0) << run.err;
  // The mesh is the whole of standard output here. Any message mixed into it would corrupt the
  // file for the next program in the pipe.
  EXPECT_EQ(run.out, Mesh({SamplePoints()[0], SamplePoints()[2]}));
  // -o - writes the mesh, or the table for export.
  run = RunTool({"rewrite", file, "-o", "-"});
  EXPECT_EQ(run.out, mesh);
  EXPECT_EQ(RunTool({"export", file, "-o", "-", "--format", "csv"}).out,
            RunTool({"list", file, "--format", "csv"}).out);
  // import FILE - reads the table.
  ToolEnvironment table;
  // Standard input has no extension, so import has to recognise CSV from the content, as it does
  // for a file with an ending that says nothing.
  table.input = "name,x,y,z,yaw,pitch,roll\r\nsolo,1,2,3,0,0,0\r\n";
  run = RunTool({"import", file, "-"}, table);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(LoadTable(file).NameAt(0), u"solo");
  // Something that is not a mesh on standard input fails as a file does.
  ToolEnvironment junk;
  junk.input = "not a mesh";
  run = RunTool({"list", "-"}, junk);
  EXPECT_EQ(run.status, 1);
  // The dash stands where the path would be, which keeps the form of the message the same for both
  // kinds of input.
  EXPECT_EQ(run.err, "hardpoints: -: File is not a DETA mesh\n");
}

TEST_F(ToolTest, ListsSeveralFiles) {
  const std::string a = MakeSample("a.iff");
  const std::string b = Make("b.iff", Mesh({{"solo", At(1, 2, 3)}}));
  ToolRun run = RunTool({"list", a, b});
  EXPECT_EQ(run.status, 0);
  // With more than one file the table form puts a heading before each listing and an empty line
  // between them. The expected text is assembled from single-file runs, which print no heading.
  EXPECT_EQ(run.out, "==> " + a + " <==\n" + RunTool({"list", a}).out + "\n==> " + b + " <==\n" +
                         RunTool({"list", b}).out);
  // JSON Lines: one object a file, each with its file.
  run = RunTool({"list", a, b, "--format", "json"});
  EXPECT_EQ(run.out, RunTool({"list", a, "--format", "json"}).out +
                         RunTool({"list", b, "--format", "json"}).out);
  run = RunTool({"list", a, b, "--format", "csv"});
  // CSV for several files has one header and a leading file column, so the rows can be told apart
  // without breaking the output into sections.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "file,name,x,y,z,yaw,pitch,roll\r\n");
  EXPECT_NE(run.out.find(b + ",solo,1,2,3,0,0,0\r\n"), std::string::npos) << run.out;
  // A file that fails is reported; the others are still listed.
  run = RunTool({"list", Path("missing.iff"), b});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hardpoints: " + Path("missing.iff") + ": Failed to open file: No such file or directory\n");
  EXPECT_NE(run.out.find("solo"), std::string::npos);
}

// An index counts from 0 and picks one hardpoint even where names are duplicated or empty. Index 1
// changes the second twin and must leave the first at x 1.
TEST_F(ToolTest, IndexPicksAHardpointANameCannot) {
  std::string file =
      Make("twins.iff", Mesh({{"twin", At(1, 1, 1)}, {"twin", At(2, 2, 2)}, {"", At(3, 3, 3)}}));
  ToolRun run = RunTool({"set", file, "--index", "1", "--x", "9"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(LoadTable(file).GetValues(1).x, 9.0f);
  EXPECT_EQ(LoadTable(file).GetValues(0).x, 1.0f);
  EXPECT_EQ(RunTool({"remove", file, "--index", "2"}).status, 0);
  EXPECT_EQ(LoadTable(file).Count(), 2);
  const std::string before = ReadFile(file);
  // The third hardpoint has just been removed, so index 2, valid a moment ago, is now out of range
  // and the message gives 0 to 1. Giving both a name and an index is refused even when they agree,
  // as twin and 0 do here.
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"remove", file, "--index", "2"},
       "hardpoints: " + file + ": --index must be between 0 and 1\n"},
      {{"remove", file, "twin", "--index", "0"}, "hardpoints: give NAME or --index, not both\n"},
      {{"remove", file}, "hardpoints: give the hardpoint's NAME, or --index N\n"},
  };
  for (const auto& [args, err] : refused) {
    run = RunTool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(ReadFile(file), before);
  }
  // Only the status is checked for a negative index, not the wording.
  EXPECT_EQ(RunTool({"remove", file, "--index", "-1"}).status, 2);
}

// What export writes, import reads back: NaN and infinite values included.
// (Through the conversion, a non-finite position spreads into the angles.)
TEST_F(ToolTest, CsvWithNonFiniteValuesIsImported) {
  // The words are raw float bit patterns, and 3, 7 and 11 are the position entries of the matrix.
  // Setting the bits directly puts NaN and the infinities in the file without passing through a
  // conversion.
  mesh_bytes::Words words = At(0, 0, 0);
  words[3] = 0x7fc00000;  // position X NaN
  words[7] = 0x7f800000;  // position Y infinite
  words[11] = 0xff800000;
  std::string file = Make("odd.iff", Mesh({{"odd", words}}));
  ToolRun exported = RunTool({"export", file, "--format", "csv"});
  // This must stop the test on failure: find would return npos, and npos + 14 wraps around to 13,
  // so the comparison below would look at a meaningless prefix.
  ASSERT_NE(exported.out.find(",nan,inf,-inf,"), std::string::npos) << exported.out;
  const std::string table = Make("t.csv", exported.out);
  ToolRun run = RunTool({"import", file, table, "-o", Path("back.iff")});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string back = RunTool({"export", Path("back.iff"), "--format", "csv"}).out;
  // The search text is 14 characters long, so the comparison takes in the header, the name and the
  // three positions, and stops before the angles, which the conversion changes.
  EXPECT_EQ(back.substr(0, back.find(",nan,inf,-inf,") + 14),
            exported.out.substr(0, exported.out.find(",nan,inf,-inf,") + 14));
}

TEST_F(ToolTest, ImportRefusesANulInANameWithItsRow) {
  std::string file = MakeSample();
  const std::vector<std::pair<std::string, std::string>> tables = {
      {R"({"hardpoints": [{"name": "ok", "values": [0,0,0,0,0,0]},
                          {"name": "a\u0000b", "values": [0,0,0,0,0,0]}]})",
       "hardpoint 1 has a NUL character in its name"},
      {"name,x,y,z,yaw,pitch,roll\r\nok,0,0,0,0,0,0\r\n" + std::string("a\0b", 3) +
           ",0,0,0,0,0,0\r\n",
       "line 3, column 1, byte offset 43: name has a NUL character"},
  };
  for (const auto& [text, error] : tables) {
    // The first character tells the two kinds of table apart and picks the matching extension.
    const std::string path = Make(text[0] == '{' ? "t.json" : "t.csv", text);
    ToolRun run = RunTool({"import", file, path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hardpoints: " + path + ": " + error + "\n");
    // The first row of each table is valid, so this also shows that the good rows before a bad one
    // are not applied.
    EXPECT_EQ(ReadFile(file), Mesh(SamplePoints()));
  }
}

// A hostile name cannot reach the terminal raw in a table; JSON and CSV
// keep it exact.
TEST_F(ToolTest, TableListingEscapesControlCharacters) {
  std::string file = Make("evil.iff", Mesh({{"a\nb\t\x1b[2J\xc2\x9b", At(0, 0, 0)}}));
  ToolRun run = RunTool({"list", file});
  EXPECT_NE(run.out.find("a\\nb\\t\\x1b[2J\\u009b"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  run = RunTool({"list", file, "--format", "csv"});
  // The line break forces CSV to quote the field, and the control characters inside it stay as
  // they are, so that an import gets the same name back.
  EXPECT_NE(run.out.find("\"a\nb\t\x1b[2J\xc2\x9b\""), std::string::npos);
}

TEST_F(ToolTest, UsageErrorsNameTheProblem) {
  std::string file = MakeSample();
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"bogus", file}, "hardpoints: 'bogus' is not a command; 'hardpoints help' lists them\n"},
      {{"help", "bogus"}, "hardpoints: 'bogus' is not a command; 'hardpoints help' lists them\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
  }
  // Every usage error carries the tool's name.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"list"}, {"set", file, "gun_1", "--x"}}) {
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2);
    // Searching backwards from position 0 can match nowhere but at the start, so this is a test
    // for the prefix.
    EXPECT_EQ(run.err.rfind("hardpoints: ", 0), 0u) << run.err;
  }
  ToolRun help = RunTool({"help", "remove"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, RunTool({"remove", "--help"}).out);
  // The help for remove has to show how to give a name that starts with a dash.
  EXPECT_NE(help.out.find("-- -odd"), std::string::npos) << help.out;
  EXPECT_EQ(RunTool({"help"}).out, RunTool({"--help"}).out);
}

}  // namespace

namespace {

// "--" ends the options of every command: a FILE or NAME that starts with
// '-' follows it, as the help's example shows.
TEST_F(ToolTest, DoubleDashEndsTheOptionsOfEveryCommand) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::u16string> namesAfter;  // what -a.iff then holds
    // Left empty where the output does not matter; searching for an empty string succeeds at
    // position 0, so the check then passes.
    std::string out = {};                    // a part of standard output
  };
  const std::vector<std::u16string> before = {u"-odd", u"gun_1"};
  // Options stand before "--" and the arguments after it. Commands that read or save without
  // editing must leave the names in before, while import and copy replace them with the one name
  // -row from their own source.
  const Case cases[] = {
      {{"list", "--", "-a.iff"}, before, "-odd"},
      {{"check", "--", "-a.iff"}, before},
      {{"diff", "--", "-a.iff", "-b.iff"}, before},
      {{"set", "--x", "4", "--", "-a.iff", "-odd"}, before},
      {{"set", "--rename", "odd", "--", "-a.iff", "-odd"}, {u"odd", u"gun_1"}},
      {{"add", "--", "-a.iff", "-new"}, {u"-odd", u"gun_1", u"-new"}},
      {{"remove", "--", "-a.iff", "-odd"}, {u"gun_1"}},
      {{"mirror", "--as", "odd_m", "--", "-a.iff", "-odd"}, {u"-odd", u"gun_1", u"odd_m"}},
      {{"export", "--format", "csv", "--", "-a.iff"}, before, "-odd,"},
      {{"import", "--", "-a.iff", "-t.csv"}, {u"-row"}},
      {{"copy", "--", "-t.iff", "-a.iff"}, {u"-row"}},
      {{"rewrite", "--", "-a.iff"}, before},
      {{"view", "--", "-a.iff"}, before, "<svg"},
  };
  const std::string mesh = Mesh({{"-odd", At(1, 2, 3)}, {"gun_1", At(0, 0, 0)}});
  ToolEnvironment here;
  // The run needs this as its working directory because the arguments are bare names. A full path
  // would start with a slash and would not test the dash at all.
  here.directory = dir;
  for (const Case& c : cases) {
    // The files are made afresh for every case, since several commands edit -a.iff in place and
    // the next case expects the two original hardpoints.
    Make("-a.iff", mesh);
    Make("-b.iff", mesh);
    Make("-t.iff", Mesh({{"-row", At(0, 0, 0)}}));
    Make("-t.csv", "name,x,y,z,yaw,pitch,roll\r\n-row,0,0,0,0,0,0\r\n");
    const ToolRun run = RunTool(c.args, here);
    const std::string what = c.args[0];
    EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << what << ": " << run.out;
    const HardpointTable table = LoadTable(Path("-a.iff"));
    std::vector<std::u16string> names;
    for (int i = 0; i < table.Count(); ++i) names.push_back(table.NameAt(i));
    EXPECT_EQ(names, c.namesAfter) << what;
  }
  // After "--" every word is an argument, "--" too: one too many here.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"remove", "--", "-a.iff", "-odd", "--"}, {"rewrite", "--", "-a.iff", "--"}}) {
    // Here the second "--" must count as a surplus argument. If it were skipped as another
    // separator, remove would succeed and change the file.
    Make("-a.iff", mesh);
    const ToolRun run = RunTool(args, here);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_NE(run.err.find("unexpected argument '--'"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(Path("-a.iff")), mesh);
  }
}

}  // namespace
