// Saves that never leave a torn mesh and locks that never deadlock, tried as
// processes: an in-place save under a file size limit, copies run together,
// and a copy whose last target fails at the last step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>

#include "cli/tool_fixture.h"

namespace {

// A mesh written in place (it has another hard link) under a file size limit
// below its size: an edit that shrinks it and one that keeps its size are
// both refused before any byte changes, and the file stays whole.
TEST_F(ToolTest, InPlaceEditOverTheSizeLimitLeavesTheMeshWhole) {
  const std::string original =
      mesh_bytes::Form("DETA", mesh_bytes::HardForm(SamplePoints()) +
                                   mesh_bytes::Chunk("GEOM", std::string(64 << 10, 'g')));
  const std::string file = Make("m.iff", original);
  ASSERT_EQ(link(file.c_str(), Path("m2.iff").c_str()), 0);
  const std::vector<std::vector<std::string>> edits = {
      {"remove", file, "gun_1"},           // shrinks
      {"set", file, "gun_1", "--x", "5"},  // same size, the change in the first bytes
      {"add", file, "more"}};              // grows
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit[0]);
    const ToolRun run = RunTool(edit, WithFileSizeLimit(16 << 10));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(file), original);
    EXPECT_EQ(ReadFile(Path("m2.iff")), original);
  }
  // Under a limit above its size the same edit lands, in both names.
  EXPECT_EQ(RunTool({"remove", file, "gun_1"}, WithFileSizeLimit(1 << 20)).status, 0);
  EXPECT_EQ(LoadTable(Path("m2.iff")).Count(), 2);
}

// Two copies naming the same targets in opposite orders, run together, both
// succeed: neither holds one target's lock while waiting for the other's.
// Each leaves the two targets alike, since the second runs only once the
// first is done with both.
TEST_F(ToolTest, OppositeOrderCopiesRunTogetherBothSucceed) {
  const std::string ship = MakeSample("ship.iff");
  const std::string other = Make("other.iff", Mesh({{"x", At(1, 1, 1)}, {"y", At(2, 2, 2)}}));
  // Large enough that each copy holds its first lock a while.
  const std::string big = mesh_bytes::Form(
      "DETA", mesh_bytes::Chunk("GEOM", std::string(4 << 20, 'g')) + mesh_bytes::HardForm({}));
  const std::string a = Make("a.iff", big), b = Make("b.iff", big);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    auto forward = std::async(std::launch::async, [&] { return RunTool({"copy", ship, a, b}); });
    auto backward = std::async(std::launch::async, [&] { return RunTool({"copy", other, b, a}); });
    const ToolRun one = forward.get(), two = backward.get();
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(two.status, 0) << two.err;
    const HardpointTable first = LoadTable(a), second = LoadTable(b);
    ASSERT_EQ(first.Count(), second.Count());
    for (int i = 0; i < first.Count(); ++i) EXPECT_EQ(first.NameAt(i), second.NameAt(i));
  }
}

// The last target lies on a full file system and is written in place (it has
// another hard link): its growth fails only when it is put in place, after
// the first target was replaced, which then gets its old bytes back.
TEST_F(ToolTest, CopyPutsBackWhatItReplacedWhenALaterTargetFailsToCommit) {
  const std::string source = MakeSample("lod0.iff");
  const std::string firstBytes = Mesh({}, "lod1");
  // A page's worth exactly, so that any growth needs room the full file
  // system does not have.
  const std::string secondBytes = mesh_bytes::Form(
      "DETA", mesh_bytes::Chunk("GEOM", std::string(4096 - 32, 'g')) + mesh_bytes::HardForm({}));
  ASSERT_EQ(secondBytes.size(), 4096u);
  const std::string first = Make("lod1.iff", firstBytes);
  const std::string full = Path("full"), second = full + "/lod2.iff";
  ASSERT_TRUE(fs::create_directory(full));

  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    std::string said;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0) {
      said = "skip";
    } else {
      WriteFile(second, secondBytes);
      if (link(second.c_str(), (full + "/alias.iff").c_str()) != 0) said = "no link|";
      const int fill = open((full + "/fill").c_str(), O_WRONLY | O_CREAT, 0644);
      const std::string block(1024, 0);
      while (fill >= 0 && write(fill, block.data(), block.size()) > 0) {
      }
      close(fill);
      const ToolRun run = RunTool({"copy", source, first, second});
      said += std::to_string(run.status) + "|" + run.err + "|" +
              (ReadFile(first) == firstBytes ? "first old" : "first changed") + "|" +
              (ReadFile(second) == secondBytes ? "second old" : "second changed") + "|" +
              (ReadFile(full + "/alias.iff") == secondBytes ? "alias old" : "alias changed");
    }
    (void)!write(channel[1], said.data(), said.size());
    _exit(0);
  }
  close(channel[1]);
  std::string said;
  char block[512];
  for (ssize_t got; (got = read(channel[0], block, sizeof block)) > 0;)
    said.append(block, std::size_t(got));
  close(channel[0]);
  waitpid(child, nullptr, 0);
  if (said == "skip") GTEST_SKIP() << "no tmpfs mount allowed here";
  EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
  EXPECT_EQ(said.find("could not be put back"), std::string::npos) << said;
  EXPECT_EQ(said.substr(0, 2), "1|") << said;
  EXPECT_NE(said.find("|first old|second old|alias old"), std::string::npos) << said;
}

}  // namespace
