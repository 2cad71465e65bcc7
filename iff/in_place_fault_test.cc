// Saves in place (a hard-linked file is written in place on every platform)
// on a disk that fails: through the file-system seam, the same table on
// every platform. Afterwards the file holds the old content or the new one
// whole, or the failure names the backup that holds the old content.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "iff/file_io.h"
#include "iff/test_fixtures.h"
#include "testing/fault_file_system.h"

namespace {

using test_support::FaultFileSystem;
using test_support::FileFaults;
using test_support::kNever;

enum class Expect { Saved, Old, BackupNamed };

constexpr std::size_t kOldSize = 3000;

Bytes OldContent() {
  Bytes old(kOldSize);
  for (std::size_t k = 0; k < old.size(); ++k) old[k] = std::uint8_t(k * 7 + 3);
  return old;
}

Bytes NewContent(std::size_t size) {
  Bytes fresh(size);
  for (std::size_t k = 0; k < fresh.size(); ++k) fresh[k] = std::uint8_t(k * 5 + 1);
  return fresh;
}

// One save of a.iff through faults, with a stand-in temporary folder
// "spare"; linked (alias b.iff), it is saved in place, else by rename.
struct Save {
  TempDir dir;
  Status status;
  std::size_t calls = 0;
  std::string folder() const { return dir.File("d"); }
  std::string spare() const { return dir.File("spare"); }

  bool linked;

  Save(const Bytes& fresh, const FileFaults& faults, bool hardLinked = true) : linked(hardLinked) {
    std::filesystem::create_directory(folder());
    std::filesystem::create_directory(spare());
    const std::string a = folder() + "/a.iff", b = folder() + "/b.iff";
    EXPECT_TRUE(WriteFileBytes(a, OldContent()));
    if (linked) {
      std::error_code error;
      std::filesystem::create_hard_link(a, b, error);
      EXPECT_FALSE(error) << error.message();
    }
    FaultFileSystem fileSystem(faults, spare());
    FileReplacement replacement(fileSystem);
    status = replacement.Prepare(a, fresh.data(), fresh.size());
    if (status) status = replacement.Commit();
    calls = fileSystem.Calls();
  }

  // The backup the failure names; empty when it names none.
  std::string NamedBackup() const {
    const std::string said = status.Error();
    const std::string marker = "it is in ";
    const std::size_t at = said.find(marker);
    if (at == std::string::npos) return "";
    const std::size_t end = said.find(": ", at);
    return said.substr(at + marker.size(),
                       end == std::string::npos ? end : end - at - marker.size());
  }

  // Every file in the folder and the spare one beside the two names: each
  // must be a backup holding the old content whole.
  std::vector<std::string> Backups() const {
    std::vector<std::string> found;
    for (const std::string& where : {folder(), spare()}) {
      for (const auto& entry : std::filesystem::directory_iterator(where)) {
        const std::string name = entry.path().filename().string();
        if (name == "a.iff" || name == "b.iff") continue;
        found.push_back(entry.path().string());
      }
    }
    return found;
  }
};

// What a save through faults must leave: the new content in both names
// after success; after failure the old content in both, or a named backup
// holding it. Nothing else is left beside them, unless the disk refused
// even the removal (diskGone).
void ExpectNothingLost(const Save& save, const Bytes& fresh, Expect expect, bool diskGone = false) {
  const Bytes a = ReadFileBytes(save.folder() + "/a.iff");
  if (save.linked) {
    EXPECT_EQ(a, ReadFileBytes(save.folder() + "/b.iff")) << "the names are one file";
  }
  const std::string backup = save.NamedBackup();
  const std::vector<std::string> left = save.Backups();
  switch (expect) {
    case Expect::Saved:
      EXPECT_TRUE(save.status) << save.status.Error();
      EXPECT_EQ(a, fresh);
      if (!diskGone) {
        EXPECT_TRUE(left.empty());
      }
      break;
    case Expect::Old:
      EXPECT_FALSE(save.status);
      EXPECT_EQ(a, OldContent());
      EXPECT_EQ(backup, "") << save.status.Error();
      if (!diskGone) {
        EXPECT_TRUE(left.empty());
      }
      break;
    case Expect::BackupNamed:
      EXPECT_FALSE(save.status);
      ASSERT_NE(backup, "") << save.status.Error();
      EXPECT_EQ(ReadFileBytes(backup), OldContent());
      EXPECT_NE(std::filesystem::path(backup).filename().string().find(".iff-save-"),
                std::string::npos)
          << backup;
      if (!diskGone) {
        EXPECT_EQ(left, std::vector<std::string>{backup});
        // Cut back to the old length, even where the old bytes would not go
        // back.
        EXPECT_EQ(a.size(), kOldSize);
      }
      break;
  }
}

struct FaultCase {
  const char* name;
  std::size_t newSize;
  FileFaults faults;
  Expect expect;
  std::errc why;  // the first cause, told when the save fails
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

FileFaults WriteFailsAfter(std::size_t bytes, std::size_t atMost = kNever) {
  FileFaults faults;
  faults.writeFailsAfter = bytes;
  faults.writeAtMost = atMost;
  return faults;
}

FileFaults OverwriteRoom(std::size_t bytes) {
  FileFaults faults;
  faults.overwriteRoom = bytes;
  return faults;
}

FileFaults SyncFails() {
  FileFaults faults;
  faults.syncFails = true;
  return faults;
}

const FaultCase kFaultCases[] = {
    {"ShrinkFailsAtOnce", 1000, WriteFailsAfter(0), Expect::Old, std::errc::io_error},
    {"ShrinkFailsMidway", 1000, WriteFailsAfter(500), Expect::Old, std::errc::io_error},
    {"SameSizeFailsMidway", 3000, WriteFailsAfter(1500), Expect::Old, std::errc::io_error},
    {"SameSizeFailsAtTheLastByte", 3000, WriteFailsAfter(2999), Expect::Old, std::errc::io_error},
    {"GrowthFailsMidway", 5000, WriteFailsAfter(1000), Expect::Old, std::errc::io_error},
    {"OverwriteAfterGrowthFails", 5000, WriteFailsAfter(3500), Expect::Old, std::errc::io_error},
    {"ShortWritesLand", 5000, WriteFailsAfter(kNever, 7), Expect::Saved, std::errc(0)},
    {"ShortWritesThenAFault", 3000, WriteFailsAfter(1234, 100), Expect::Old, std::errc::io_error},
    // A copy-on-write disk nearly full: overwriting needs room, and so does
    // writing the old bytes back.
    {"NoRoomToOverwriteOrPutBack", 3000, OverwriteRoom(1000), Expect::BackupNamed,
     std::errc::no_space_on_device},
    {"NoRoomToOverwriteAfterGrowth", 5000, OverwriteRoom(500), Expect::BackupNamed,
     std::errc::no_space_on_device},
    {"RoomEnoughForAShrink", 1000, OverwriteRoom(1000), Expect::Saved, std::errc(0)},
    // The flush fails, and with it the put-back's flush.
    {"FlushFails", 3000, SyncFails(), Expect::BackupNamed, std::errc::io_error},
};

class InPlaceFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(InPlaceFaultTest, NothingIsLost) {
  const FaultCase& c = GetParam();
  const Bytes fresh = NewContent(c.newSize);
  const Save save(fresh, c.faults);
  ExpectNothingLost(save, fresh, c.expect);
  if (c.expect != Expect::Saved) {
    EXPECT_EQ(save.status.Why(), Cause::CannotWrite);
    EXPECT_EQ(save.status.SystemError(), c.why) << save.status.Error();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InPlaceFaultTest, testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every call through the seam failing in turn, once (a passing fault) and
// from then on (a disk gone), in place and by rename: before the first byte
// changes the save fails with the old content whole; later, the old content
// is put back or the failure names the backup. By rename, the old file or
// the new one stands whole.
TEST(InPlaceFaults, AFaultAtAnyCallLosesNothing) {
  for (const bool linked : {true, false}) {
    for (const std::size_t newSize : {std::size_t(1000), kOldSize, std::size_t(5000)}) {
      const Bytes fresh = NewContent(newSize);
      const std::size_t calls = Save(fresh, FileFaults{}, linked).calls;
      ASSERT_GT(calls, linked ? 10u : 3u);
      for (const bool everyLaterCall : {false, true}) {
        for (std::size_t call = 0; call < calls; ++call) {
          SCOPED_TRACE(std::string(linked ? "in place" : "by rename") + ", size " +
                       std::to_string(newSize) + ", call " + std::to_string(call) +
                       (everyLaterCall ? " and later" : ""));
          FileFaults faults;
          faults.failCall = call;
          faults.everyLaterCall = everyLaterCall;
          const Save save(fresh, faults, linked);
          const Expect expect = save.status                ? Expect::Saved
                                : save.NamedBackup() != "" ? Expect::BackupNamed
                                                           : Expect::Old;
          // A passing fault never keeps the backup: the put-back then works.
          if (!everyLaterCall) {
            EXPECT_NE(expect, Expect::BackupNamed);
          }
          // A passing fault at the backup's removal after a save leaves a copy
          // of the old content behind, harmless.
          const bool removalFailed = expect == Expect::Saved && save.Backups().size() == 1 &&
                                     ReadFileBytes(save.Backups()[0]) == OldContent();
          ExpectNothingLost(save, fresh, expect, everyLaterCall || removalFailed);
          if (!linked) {
            EXPECT_NE(expect, Expect::BackupNamed);
          }
        }
      }
    }
  }
}

}  // namespace
