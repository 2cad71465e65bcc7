// File stamps on every platform: what changes a stamp and what does not, and
// what cannot be stamped.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include "iff/file_io.h"
#include "testing/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchDir;
using test_support::WriteFile;

bool AppendFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

// A file's own change, or another file put in its place, shows in its stamp
// as the file's identity and size say.
TEST(StampFile, IdentityAndSizeFollowTheFile) {
  const struct {
    const char* what;
    std::function<bool(const fs::path& file, const fs::path& other)> change;
    bool sameFile;
    std::int64_t size;
    bool sameStamp = false;
  } cases[] = {
      {"untouched", [](const fs::path&, const fs::path&) { return true; }, true, 10, true},
      {"appended to", [](const fs::path& file, const fs::path&) { return AppendFile(file, "abc"); },
       true, 13},
      {"rewritten in place",
       [](const fs::path& file, const fs::path&) { return WriteFile(file, "9876543210"); }, true,
       10},
      {"cut short in place",
       [](const fs::path& file, const fs::path&) { return WriteFile(file, "xyz"); }, true, 3},
      // Of the same size: only the identity tells it apart.
      {"replaced by a rename",
       [](const fs::path& file, const fs::path& other) {
         std::error_code error;
         fs::rename(other, file, error);
         return !error;
       },
       false, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ASSERT_TRUE(WriteFile(dir / "a.iff", "0123456789"));
    ASSERT_TRUE(WriteFile(dir / "other.iff", "abcdefghij"));
    const Result<FileStamp> before = StampFile(dir / "a.iff");
    ASSERT_TRUE(before) << before.AsStatus().Error();
    EXPECT_EQ(before->size, 10);
    ASSERT_TRUE(c.change(dir / "a.iff", dir / "other.iff"));
    const Result<FileStamp> after = StampFile(dir / "a.iff");
    ASSERT_TRUE(after) << after.AsStatus().Error();
    EXPECT_EQ(after->device, before->device);
    EXPECT_EQ(after->inode == before->inode, c.sameFile);
    EXPECT_EQ(after->size, c.size);
    if (c.sameStamp) {
      EXPECT_EQ(*after, *before);
    }
  }
}

// The last write time in the system's own ticks, as the header has it.
std::int64_t Ticks(fs::file_time_type time) {
  const auto sinceUnixEpoch = std::chrono::file_clock::to_sys(time).time_since_epoch();
#ifdef _WIN32
  using Tick = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  constexpr std::int64_t kUnixEpochInTicks = 116'444'736'000'000'000;  // since 1601
  return std::chrono::duration_cast<Tick>(sinceUnixEpoch).count() + kUnixEpochInTicks;
#else
  return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceUnixEpoch).count();
#endif
}

// Every write is followed by setting its time: forward, back and to an
// earlier time again. Whole seconds, as libstdc++ on Windows sets no finer
// time; elsewhere a fraction of a second too.
TEST(StampFile, ModifiedIsTheLastWriteTime) {
  ScratchDir dir;
  const fs::path file = dir / "a.iff";
  ASSERT_TRUE(WriteFile(file, "0123456789"));
  const Result<FileStamp> first = StampFile(file);
  ASSERT_TRUE(first) << first.AsStatus().Error();
  using std::chrono::hours, std::chrono::seconds, std::chrono::nanoseconds;
  const auto base = std::chrono::floor<seconds>(fs::file_time_type::clock::now()) - hours(24);
  const struct {
    fs::file_time_type time;
    const char* content;
  } writes[] = {
      {base, "abcdefghij"},
      {base + seconds(1), "ABCDEFGHIJ"},
      {base - hours(24 * 400), "0123456789"},
#ifndef _WIN32
      {base + nanoseconds(1'250'000'001), "9876543210"},
#endif
      {base, "abcdefghij"},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.content);
    ASSERT_TRUE(WriteFile(file, w.content));
    fs::last_write_time(file, w.time);
    const Result<FileStamp> stamp = StampFile(file);
    ASSERT_TRUE(stamp) << stamp.AsStatus().Error();
    EXPECT_EQ(stamp->modified, Ticks(w.time));
    EXPECT_EQ(stamp->device, first->device);
    EXPECT_EQ(stamp->inode, first->inode);
    EXPECT_EQ(stamp->size, first->size);
  }
}

// Another program's write of the same size whose write time it put back
// still moves the change time, which no program sets.
TEST(StampFile, ChangedMovesWhenTheWriteTimeIsPutBack) {
  ScratchDir dir;
  const fs::path file = dir / "a.iff";
  ASSERT_TRUE(WriteFile(file, "0123456789"));
  const auto time = test_support::AnHourAgoInWholeSeconds();
  fs::last_write_time(file, time);
  const Result<FileStamp> before = StampFile(file);
  ASSERT_TRUE(before) << before.AsStatus().Error();
  ASSERT_TRUE(test_support::RewriteInPlaceAtTime(file, "9876543210", time));
  const Result<FileStamp> after = StampFile(file);
  ASSERT_TRUE(after) << after.AsStatus().Error();
  EXPECT_TRUE(after->IsSameFile(*before));
  EXPECT_EQ(after->size, before->size);
  EXPECT_EQ(after->modified, before->modified);
  EXPECT_NE(after->changed, before->changed);
  EXPECT_NE(*after, *before);
}

// Every name of a file stamps as that file; a copy is another file.
TEST(StampFile, AnyNameOfAFileIsTheSameFile) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFile(dir / "a.iff", "0123456789"));
  std::error_code error;
  fs::create_hard_link(dir / "a.iff", dir / "hard.iff", error);
  ASSERT_FALSE(error) << error.message();
  fs::copy_file(dir / "a.iff", dir / "copy.iff", error);
  ASSERT_FALSE(error) << error.message();
  fs::create_symlink("a.iff", dir / "soft.iff", error);
  const bool symlinks = !error;  // Windows gives them only to some users
  const Result<FileStamp> file = StampFile(dir / "a.iff");
  ASSERT_TRUE(file) << file.AsStatus().Error();
  const struct {
    const char* name;
    bool sameFile;
  } cases[] = {{"a.iff", true}, {"hard.iff", true}, {"soft.iff", true}, {"copy.iff", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string_view(c.name) == "soft.iff" && !symlinks) continue;
    const Result<FileStamp> stamp = StampFile(dir / c.name);
    ASSERT_TRUE(stamp) << stamp.AsStatus().Error();
    EXPECT_EQ(stamp->IsSameFile(*file), c.sameFile);
    EXPECT_EQ(stamp->size, file->size);
  }
}

TEST(StampFile, WhatIsNoRegularFileIsNotStamped) {
  ScratchDir dir;
  ASSERT_TRUE(fs::create_directory(dir / "folder"));
  const struct {
    fs::path path;
    std::error_code why;
  } cases[] = {
      {dir / "folder", FileErrc::NotRegularFile},
#ifdef _WIN32
      {"NUL", FileErrc::NotRegularFile},
#else
      {"/dev/null", FileErrc::NotRegularFile},
#endif
      {dir / "missing.iff", std::make_error_code(std::errc::no_such_file_or_directory)},
      {dir / "missing" / "a.iff", std::make_error_code(std::errc::no_such_file_or_directory)},
      {"", std::make_error_code(std::errc::no_such_file_or_directory)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    const Result<FileStamp> stamp = StampFile(c.path);
    ASSERT_FALSE(stamp);
    EXPECT_EQ(stamp.AsStatus().Why(), Cause::CannotRead);
    // As conditions: a Windows error number matches its portable meaning.
    EXPECT_EQ(stamp.AsStatus().SystemError(), c.why.default_error_condition())
        << stamp.AsStatus().SystemError().message();
  }
}

}  // namespace
