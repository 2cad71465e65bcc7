// The document under a fault from outside: a save killed at any moment.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hardpoints/hardpoint_document.h"
#include "hardpoints/utf.h"
#include "iff/iff_image.h"
#include "testing/iff_bytes.h"
#include "testing/memory_limit.h"
#include "testing/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& path) {
  std::string bytes(fs::file_size(path), '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
  return bytes;
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A mesh of about 4 MB, so that writing it takes a while: a large chunk
// beside the hardpoint form, built by our own writer.
std::string LargeMesh() {
  IffImage w(HardpointDocument::kWriterCapacity);
  w.PushForm(MakeIffTag("DETA"));
  w.BeginChunk(MakeIffTag("FILL"));
  const std::vector<std::uint8_t> fill(4'000'000, 0x5A);
  w.AppendData(fill.data(), std::int32_t(fill.size()));
  w.PushForm(MakeIffTag("HARD"));
  for (int i = 0; i < 500; ++i) {
    const FileFloats floats{};
    const std::string name = "hp" + std::to_string(i);
    w.BeginChunk(MakeIffTag("HARD"));
    w.AppendData(floats.data(), 48);
    w.AppendData(name.c_str(), std::int32_t(name.size() + 1));
  }
  w.LeaveForm();
  w.LeaveForm();
  return std::string(reinterpret_cast<const char*>(w.Buffer()), std::size_t(w.LevelAt(0).size));
}

// Loads path, adds a hardpoint and saves over the same file.
bool EditAndSave(const fs::path& path) {
  HardpointTable table;
  HardpointDocument document(table, [](const std::u16string&) {});
  if (!document.Load(path.u16string())) return false;
  table.AddFromValues(u"added", EditorValues{1, 2, 3, 10, 20, 30});
  return bool(document.Save(""));
}

// Runs body in a child process; its exit status, or nullopt when it was
// killed or had not finished after timeout (it is then killed).
template <typename Body>
std::optional<int> RunInChild(Body body, std::chrono::milliseconds timeout) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    usleep(1000);
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

class DocumentFaultTest : public ::testing::Test {
 protected:
  test_support::ScratchDir dir;
};

TEST_F(DocumentFaultTest, SaveKilledAtAnyMomentLeavesTheOldFileOrTheNewOne) {
  const std::string oldBytes = LargeMesh();
  const fs::path target = dir / "ship.iff";

  // The file a finished save writes, and how long a whole run takes.
  WriteAll(target, oldBytes);
  const auto started = Clock::now();
  ASSERT_EQ(RunInChild([&] { return EditAndSave(target) ? 0 : 1; }, std::chrono::seconds(60)), 0);
  const auto runTime = Clock::now() - started;
  const std::string newBytes = ReadAll(target);
  ASSERT_NE(newBytes, oldBytes);

  std::mt19937 random(12345);
  constexpr int kRuns = 16;
  int killedMidway = 0;
  for (int run = 0; run < kRuns; ++run) {
    WriteAll(target, oldBytes);
    // Spread the kills over the whole run, each at a random point in its slot.
    const auto slot = runTime / kRuns;
    const auto delay = slot * run + slot * std::uniform_real_distribution<>(0, 1)(random);
    const pid_t pid = fork();
    if (pid == 0) _exit(EditAndSave(target) ? 0 : 1);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    killedMidway += WIFSIGNALED(status);

    const std::string now = ReadAll(target);
    EXPECT_TRUE(now == oldBytes || now == newBytes)
        << "run " << run << ": a killed save left " << now.size() << " bytes";
    // The temporary file has no name while it is written; it gets one only
    // for the moment between linking it in and the rename, and then holds
    // the whole new file. Such leftovers stay for the next save to remove.
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      if (entry.path() == target) continue;
      EXPECT_EQ(ReadAll(entry.path()), newBytes)
          << "run " << run << ": a killed save left " << entry.path().filename();
    }
  }
  EXPECT_GT(killedMidway, 0);

  // A killed save's leftover, as the instant between naming the temporary
  // and the rename leaves it (its lock died with its writer).
  WriteAll(dir / ".iff-save-killedsave01.tmp", newBytes);
  // The next save that finishes leaves nothing behind but the file.
  WriteAll(target, oldBytes);
  ASSERT_TRUE(EditAndSave(target));
  EXPECT_EQ(ReadAll(target), newBytes);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"ship.iff"});
}

}  // namespace

namespace {

// A mesh of count hardpoints with short names, built without the document.
std::string ManyHardpoints(int count) {
  std::vector<test_support::Point> points;
  points.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i)
    points.push_back({"p" + std::to_string(i), test_support::At(float(i), 0, 0)});
  return test_support::Form("DETA", test_support::HardForm(points));
}

// Memory that runs out is a failure that says so, in a load and in a save's
// copy; never an exception out of the document (which would end the program).
TEST(DocumentMemoryTest, ALoadOrCopyWithoutTheMemoryFailsAndSaysSo) {
  if (!test_support::MemoryLimitsWork()) GTEST_SKIP() << "no memory limit here";
  const test_support::ScratchDir dir;
  // 400,000 records need about 40 MB beside the file's 24 MB.
  const fs::path big = dir / "big.iff";
  ASSERT_TRUE(test_support::WriteFile(big, ManyHardpoints(400'000)));
  EXPECT_EXIT(
      {
        HardpointTable table;
        HardpointDocument document(table, nullptr);
        if (!test_support::LimitMemory(2 * std::size_t(fs::file_size(big)))) std::_Exit(3);
        const Status loaded = document.Load(big);
        fprintf(stderr, "L %d %s\n", int(loaded.Why()), loaded.Error().c_str());
        std::_Exit(loaded.Why() == Cause::CannotRead &&
                           loaded.SystemError() == std::errc::not_enough_memory &&
                           table.Count() == 0
                       ? 0
                       : 1);
      },
      testing::ExitedWithCode(0), "");
  // A mesh the writer holds, loaded; its copy then finds no room to grow.
  const fs::path fits = dir / "fits.iff";
  ASSERT_TRUE(test_support::WriteFile(fits, ManyHardpoints(150'000)));
  ASSERT_LT(fs::file_size(fits), std::uintmax_t(HardpointDocument::kWriterCapacity));
  EXPECT_EXIT(
      {
        HardpointTable table;
        HardpointDocument document(table, nullptr);
        if (!document.Load(fits) || !test_support::LimitMemory(1 << 20)) std::_Exit(3);
        const Status copied = document.PrepareCopy();
        const Status saved = document.Save(dir / "out.iff");
        std::_Exit(copied.Why() == Cause::OutOfMemory && saved.Why() == Cause::OutOfMemory &&
                           !fs::exists(dir / "out.iff")
                       ? 0
                       : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
