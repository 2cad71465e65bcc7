// The locked, appended file: its lock keeps a second opener out until the
// first closes, removes it or dies, and each append lands at the end.
#include "iff/locked_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "iff/file_io.h"
#include "testing/scratch_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using test_support::ScratchDir;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(LockedFile, AppendsLandAtTheEndAndResizeCuts) {
  ScratchDir dir;
  const std::filesystem::path path = dir / "log";
  LockedFile file;
  ASSERT_TRUE(file.Open(path, true));
  ASSERT_TRUE(file.Append("head", 4));
  ASSERT_TRUE(file.Append("+one", 4));
  ASSERT_TRUE(file.Resize(5));
  ASSERT_TRUE(file.Append("two", 3));
  const Result<std::vector<std::uint8_t>> all = file.ReadAll(100);
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, Bytes("head+two"));
  EXPECT_EQ(file.ReadAll(7).Why(), Cause::TooLarge);
  // Windows keeps other handles out of a locked range, reads included.
  file.Close();
  EXPECT_EQ(test_support::ReadFile(path), "head+two");
}

// A second opener, whatever the first did last.
TEST(LockedFile, ASecondOpenerWaitsForNothingAndSeesTheLock) {
  struct Case {
    const char* name;
    std::function<void(LockedFile&)> then;  // what the first holder does
    Cause second;                           // the second opener's outcome
  };
  const Case cases[] = {
      {"StillHeld", [](LockedFile&) {}, Cause::Locked},
      {"Closed", [](LockedFile& f) { f.Close(); }, Cause::Success},
      {"Removed", [](LockedFile& f) { ASSERT_TRUE(f.Remove()); }, Cause::CannotRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::filesystem::path path = dir / "log";
    LockedFile first;
    ASSERT_TRUE(first.Open(path, true));
    c.then(first);
    LockedFile second;
    const Status opened = second.Open(path, false);
    EXPECT_EQ(opened.Why(), c.second) << opened.Error();
    if (c.second == Cause::Locked) {
      EXPECT_EQ(opened.SystemError(), std::error_code(FileErrc::LockedByAnotherProcess));
    }
    if (c.second == Cause::CannotRead) {
      EXPECT_EQ(opened.SystemError(), std::make_error_code(std::errc::no_such_file_or_directory));
      EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
}

#ifndef _WIN32
// The lock goes with the process that held it, however it ended.
TEST(LockedFile, AKilledHoldersLockIsFree) {
  ScratchDir dir;
  const std::filesystem::path path = dir / "log";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LockedFile held;
    const char ok = held.Open(path, true) ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  LockedFile file;
  EXPECT_EQ(file.Open(path, false).Why(), Cause::Locked);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(file.Open(path, false));
  close(ready[0]);
  close(ready[1]);
}
#endif

}  // namespace
