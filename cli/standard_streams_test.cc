// How the tool reads and writes what it does not own: standard input that
// is closed, non-blocking, failing or endless; standard output that is full
// or a pipe; files far larger than memory that are not meshes. Every case
// ends in a message with its cause, never in a wrong answer or an abort.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cli/tool_fixture.h"
#include "testing/memory_limit.h"

namespace {

using test_support::Chunk;
using test_support::Form;

constexpr long kSmallAddressSpace = 256l << 20;

// A file that is not a mesh is refused from its headers: under a memory
// limit far below its size, a whole read would fail for want of memory.
TEST_F(ToolTest, AFileThatIsNotAMeshIsRefusedFromItsFirstBytes) {
  if (!test_support::MemoryLimitsWork())
    GTEST_SKIP() << "no address space limit under the sanitizer";
  const std::uintmax_t size = 1900ull << 20;
  struct Case {
    const char* what;
    std::string head;  // then zeros to size, without the disk space
    std::uintmax_t tailAt = 0;
    std::string tail = {};  // at tailAt
  };
  const Case cases[] = {
      {"text", "hello world, this is not a mesh\n"},
      {"zeros: empty chunks to the end", ""},
      {"a FORM of another type over most of the file", std::string("FORM\x70\0\0\0GEOM", 12)},
      // The FORM DETA after the chunk's 1 GiB claims more than is left.
      {"a large chunk, then a FORM DETA running past the end", std::string("INFO\x40\0\0\0", 8),
       8 + 0x40000000, std::string("FORM\x7f\0\0\0DETA", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Make("big.bin", c.head);
    if (!c.tail.empty()) {
      fs::resize_file(file, c.tailAt);
      std::FILE* out = std::fopen(file.c_str(), "ab");
      ASSERT_NE(out, nullptr);
      std::fwrite(c.tail.data(), 1, c.tail.size(), out);
      std::fclose(out);
    }
    fs::resize_file(file, size);
    ToolEnvironment limited;
    limited.addressSpaceLimit = kSmallAddressSpace;
    const ToolRun run = RunTool({"list", file}, limited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hardpoints: " + file + ": File is not a DETA mesh\n");
  }
}

}  // namespace

namespace {

// A pipe whose ends close with it; the write end is the caller's to close
// earlier.
struct Pipe {
  Pipe() {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    CloseWrite();
    close(read);
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
  std::string ReadAll() {
    CloseWrite();
    std::string text;
    char block[4096];
    for (ssize_t n; (n = ::read(read, block, sizeof block)) > 0;)
      text.append(block, std::size_t(n));
    return text;
  }
  int read = -1, write = -1;
};

// Standard input that fails, is closed or never ends: a message with the
// cause, never a table taken from what happened to arrive.
TEST_F(ToolTest, StandardInputFailuresNameTheirCause) {
  const std::string ship = MakeSample();
  const std::string mesh = Mesh(SamplePoints());
  fs::create_directory(Path("folder"));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;  // a path to read as standard input; empty: closed
    std::string err;
  };
  const Case cases[] = {
      {"closed, for a mesh", {"list", "-"}, "", "hardpoints: -: standard input is closed\n"},
      {"closed, for a table",
       {"import", ship, "-"},
       "",
       "hardpoints: -: standard input is closed\n"},
      {"a read error, for a mesh",
       {"list", "-"},
       Path("folder"),
       "hardpoints: -: Failed to open file: Is a directory\n"},
      {"a read error, for a table",
       {"import", ship, "-"},
       Path("folder"),
       "hardpoints: -: Failed to open file: Is a directory\n"},
      // Endless input stops at what the command can use.
      {"endless zeros for a mesh",
       {"rewrite", "-"},
       "/dev/zero",
       "hardpoints: -: File is not a DETA mesh\n"},
      {"endless zeros for a table",
       {"import", ship, "-"},
       "/dev/zero",
       "hardpoints: -: Table is too large (the limit is 268,435,456 bytes)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolEnvironment environment;
    int input = -1;
    if (c.input.empty()) {
      environment.inputClosed = true;
    } else {
      input = open(c.input.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(input, 0);
      environment.inputDescriptor = input;
    }
    const ToolRun run = RunTool(c.args, environment);
    if (input >= 0) close(input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(ship), mesh);
  }
}

// A non-blocking standard input whose writer is slow is waited for: the
// whole mesh or table arrives, not the part that was there first.
TEST_F(ToolTest, NonBlockingStandardInputIsWaitedFor) {
  const std::string ship = MakeSample();
  const std::string table =
      "name,x,y,z,yaw,pitch,roll\r\nfirst,1,0,0,0,0,0\r\nlast,2,0,0,0,0,0\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;                    // standard output
    std::vector<std::u16string> names;  // ship.iff's afterwards
  };
  const Case cases[] = {
      {{"list", "-"},
       Mesh(SamplePoints()),
       RunTool({"list", ship}).out,
       {u"gun_1", u"engine", u"odd"}},
      {{"import", ship, "-"}, table, "", {u"first", u"last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Pipe in;
    ASSERT_EQ(fcntl(in.read, F_SETFL, fcntl(in.read, F_GETFL) | O_NONBLOCK), 0);
    std::thread writer([&] {
      const std::size_t half = c.input.size() / 2;
      EXPECT_EQ(write(in.write, c.input.data(), half), ssize_t(half));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(write(in.write, c.input.data() + half, c.input.size() - half),
                ssize_t(c.input.size() - half));
      in.CloseWrite();
    });
    ToolEnvironment environment;
    environment.inputDescriptor = in.read;
    const ToolRun run = RunTool(c.args, environment);
    writer.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    const HardpointTable loaded = LoadTable(ship);
    std::vector<std::u16string> names;
    for (int i = 0; i < loaded.Count(); ++i) names.push_back(loaded.NameAt(i));
    EXPECT_EQ(names, c.names);
  }
}

// A standard output that cannot take the output: one line with the cause,
// and diff's "trouble" rather than "different".
TEST_F(ToolTest, AFailedStandardOutputIsToldOnceWithItsCause) {
  const std::string a = MakeSample("a.iff");
  const std::string b = Make("b.iff", Mesh({{"other", At(0, 0, 0)}}));
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"list", a}, 1},
      {{"list", a, "--format", "json"}, 1},
      {{"diff", a, b}, 2},
      {{"diff", a, a, "--format", "json"}, 2},
      {{"rewrite", a, "-o", "-"}, 1},
      {{"export", a}, 1},
      {{"view", a}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ToolEnvironment full;
    full.outputPath = "/dev/full";
    const ToolRun run = RunTool(c.args, full);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, "hardpoints: cannot write to standard output: No space left on device\n");
  }
}

// -o naming a pipe or a device writes into it, as a shell's > does: the
// file behind /dev/stdout cannot be replaced, and need not be.
TEST_F(ToolTest, OutputToAPipeIsWrittenIntoIt) {
  const std::string ship = MakeSample();
  std::vector<Point> renamed = SamplePoints();
  renamed[0].name = "gun_2";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"rewrite", ship, "-o", "/dev/stdout"}, Mesh(SamplePoints())},
      {{"set", ship, "gun_1", "--rename", "gun_2", "-o", "/dev/stdout"}, Mesh(renamed)},
      {{"export", ship, "-o", "/dev/stdout", "--format", "csv"},
       RunTool({"export", ship, "--format", "csv"}).out},
      {{"view", ship, "-o", "/dev/stdout"}, RunTool({"view", ship}).out},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Pipe out;
    ToolEnvironment piped;
    piped.outputDescriptor = out.write;
    const ToolRun run = RunTool(c.args, piped);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(out.ReadAll(), c.out);
    EXPECT_EQ(ReadFile(ship), Mesh(SamplePoints()));  // -o leaves FILE as it was
  }
}

}  // namespace

namespace {

std::vector<Point> ManyPoints(int count) {
  std::vector<Point> points;
  for (int i = 0; i < count; ++i) points.push_back({"p" + std::to_string(i), At(float(i), 1, 2)});
  return points;
}

// Under a memory limit, whichever allocation fails, the tool ends with a
// message that says so: never an abort, never "too large to save".
TEST_F(ToolTest, WithoutTheMemoryACommandFailsAndSaysSo) {
  if (!test_support::MemoryLimitsWork())
    GTEST_SKIP() << "no address space limit under the sanitizer";
  const std::string large = Make("large.iff", Mesh(ManyPoints(400'000)));  // 24 MB
  const std::string fits = Make("fits.iff", Mesh(ManyPoints(150'000)));    // 9 MB
  struct Case {
    std::vector<std::string> args;
    std::string file;  // the one a message names
  };
  const Case cases[] = {
      {{"list", large}, large},
      {{"list", large, "--format", "json"}, large},
      {{"rewrite", fits, "-o", Path("out.iff")}, fits},
      {{"export", large, "-o", Path("out.json")}, large},
  };
  for (const Case& c : cases) {
    int failures = 0;
    for (const long megabytes : {20l, 30l, 40l, 50l, 70l, 90l, 110l, 160l}) {
      SCOPED_TRACE(c.args[0] + " under " + std::to_string(megabytes) + " MB");
      ToolEnvironment limited;
      limited.addressSpaceLimit = megabytes << 20;
      const ToolRun run = RunTool(c.args, limited);
      ASSERT_NE(run.status, -1) << "killed: " << run.err;
      if (run.status == 0) continue;
      ++failures;
      EXPECT_EQ(run.status, 1);
      const std::string prefix = "hardpoints: " + c.file + ": ";
      EXPECT_TRUE(run.err == prefix + "Failed to open file: Cannot allocate memory\n" ||
                  run.err == prefix + "Not enough memory to save the file\n" ||
                  run.err == "hardpoints: not enough memory to finish the command\n")
          << run.err;
    }
    EXPECT_GT(failures, 0) << c.args[0] << ": no limit was low enough to matter";
  }
  // A copy written under some limit is whole.
  if (fs::exists(Path("out.iff"))) {
    EXPECT_EQ(LoadTable(Path("out.iff")).Count(), 150'000);
  }
}

}  // namespace
