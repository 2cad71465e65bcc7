// A saved file keeps its identity (owner, group, mode, extended attributes,
// hard links, the symbolic link it was reached through), as root and as an
// ordinary user; a save that cannot be made says why and changes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "iff/file_io.h"
#include "iff/test_as_user.h"
#include "iff/test_fixtures.h"

namespace {

namespace fs = std::filesystem;

const Bytes kOld = SampleFile();
const Bytes kNew(4000, 0x6E);  // larger than the old file: a save must grow it

struct Identity {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  std::map<std::string, std::string> attributes;
  bool operator==(const Identity&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Identity& id) {
  os << "uid " << id.uid << " gid " << id.gid << " mode " << std::oct << id.mode << std::dec
     << " links " << id.links;
  for (const auto& [name, value] : id.attributes) os << ' ' << name << '(' << value.size() << ')';
  return os;
}

Identity IdentityOf(const std::string& path) {
  Identity id;
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return id;
  id = {status.st_uid, status.st_gid, mode_t(status.st_mode & 07777), status.st_nlink, {}};
  char names[4096];
  const ssize_t size = ::listxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(names + at)) + 1) {
    char value[1024];
    const ssize_t got = ::getxattr(path.c_str(), names + at, value, sizeof value);
    id.attributes[names + at] = std::string(value, std::size_t(got > 0 ? got : 0));
  }
  return id;
}

// Every name below dir, folders included, relative to it.
std::vector<std::string> AllNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(dir, error))
    names.push_back(entry.path().lexically_relative(dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

void Own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A folder "d" in dir, owned by uid:gid with mode.
std::string Folder(const TempDir& dir, uid_t uid, gid_t gid, mode_t mode) {
  const std::string d = dir.File("d");
  ::mkdir(d.c_str(), 0700);
  Own(d, uid, gid, mode);
  return d;
}

std::string OldFile(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  WriteFileBytes(path, kOld);
  Own(path, uid, gid, mode);
  return path;
}

// An access ACL granting user 4242 read and write: the raw attribute value.
std::string AclValue() {
  std::string value;
  const auto put = [&value](std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) value += char((v >> (8 * k)) & 0xFF);
  };
  put(2, 4);  // version
  const std::uint32_t kAny = 0xFFFFFFFF;
  for (const auto& [tag, perm, id] : {std::tuple{0x01u, 6u, kAny},
                                      {0x02u, 6u, kOtherUid},
                                      {0x04u, 4u, kAny},
                                      {0x10u, 6u, kAny},
                                      {0x20u, 4u, kAny}}) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  }
  return value;
}

struct IdentityCase {
  const char* name;
  // Makes the files in dir for a save by user; returns the path saved to.
  std::string (*prepare)(const TempDir& dir, const TestUser& user);
  const char* file;                 // the file that changes, relative to dir
  bool created;                     // the save makes file; else it exists already
  const char* rootError;            // what a save as root says; empty: it succeeds
  const char* nobodyError;          // the same as an ordinary user
  long fileSizeLimit = -1;          // RLIMIT_FSIZE for the save, when set
  const char* otherName = nullptr;  // another hard link of file
  const char* linkName = nullptr;   // the symbolic link saved through
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }
}  // namespace
void PrintTo(const TestUser& u, std::ostream* os) { *os << u.name; }
namespace {

const IdentityCase kIdentityCases[] = {
    {"PlainFile",
     [](const TempDir& dir, const TestUser& u) {
       return OldFile(Folder(dir, u.uid, u.gid, 0755) + "/ship.iff", u.uid, u.gid, 0640);
     },
     "d/ship.iff", false, "", ""},
    {"SymbolicLink",
     [](const TempDir& dir, const TestUser& u) {
       const std::string d = Folder(dir, u.uid, u.gid, 0755);
       OldFile(d + "/real.iff", u.uid, u.gid, 0640);
       ::symlink("real.iff", (d + "/link.iff").c_str());
       return d + "/link.iff";
     },
     "d/real.iff", false, "", "", -1, nullptr, "d/link.iff"},
    {"DanglingLinkCreatesItsFile",
     [](const TempDir& dir, const TestUser& u) {
       const std::string d = Folder(dir, u.uid, u.gid, 0755);
       ::symlink("../d/new.iff", (d + "/link.iff").c_str());
       return d + "/link.iff";
     },
     "d/new.iff", true, "", "", -1, nullptr, "d/link.iff"},
    {"HardLink",
     [](const TempDir& dir, const TestUser& u) {
       const std::string d = Folder(dir, u.uid, u.gid, 0755);
       OldFile(d + "/a.iff", u.uid, u.gid, 0644);
       ::link((d + "/a.iff").c_str(), (d + "/b.iff").c_str());
       return d + "/a.iff";
     },
     "d/a.iff", false, "", "", -1, "d/b.iff"},
    {"AnotherUsersGroupWritableFile",  // writable through the group alone
     [](const TempDir& dir, const TestUser&) {
       return OldFile(Folder(dir, 0, 0, 0777) + "/ship.iff", kOtherUid, kOtherGid, 0464);
     },
     "d/ship.iff", false, "", ""},
    {"ExtendedAttributesAndAcl",
     [](const TempDir& dir, const TestUser& u) {
       const std::string path =
           OldFile(Folder(dir, u.uid, u.gid, 0755) + "/ship.iff", u.uid, u.gid, 0664);
       ::setxattr(path.c_str(), "user.origin", "lod0", 4, 0);
       const std::string acl = AclValue();
       ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0);
       return path;
     },
     "d/ship.iff", false, "", ""},
    {"StickyFolderAnotherUsersFile",
     [](const TempDir& dir, const TestUser&) {
       return OldFile(Folder(dir, 0, 0, 01777) + "/ship.iff", kOtherUid, kOtherGid, 0666);
     },
     "d/ship.iff", false, "", ""},
    {"GroupWritableFolderNewFile",
     [](const TempDir& dir, const TestUser&) {
       return Folder(dir, kOtherUid, kOtherGid, 0575) + "/new.iff";
     },
     "d/new.iff", true, "", ""},
    {"ReadOnlyFolderExistingFile",  // written in place
     [](const TempDir& dir, const TestUser& u) {
       const std::string d = Folder(dir, u.uid, u.gid, 0755);
       OldFile(d + "/ship.iff", u.uid, u.gid, 0644);
       ::chmod(d.c_str(), 0555);
       return d + "/ship.iff";
     },
     "d/ship.iff", false, "", ""},
    {"ReadOnlyFolderNewFile",
     [](const TempDir& dir, const TestUser& u) {
       return Folder(dir, u.uid, u.gid, 0555) + "/new.iff";
     },
     "d/new.iff", true, "Permission denied", "Permission denied"},
    {"ReadOnlyFile",
     [](const TempDir& dir, const TestUser& u) {
       return OldFile(Folder(dir, u.uid, u.gid, 0755) + "/ship.iff", u.uid, u.gid, 0444);
     },
     "d/ship.iff", false, "Permission denied", "Permission denied"},
    {"OwnFileWithoutOwnerWriteBit",  // others may write it, its owner may not
     [](const TempDir& dir, const TestUser& u) {
       return OldFile(Folder(dir, u.uid, u.gid, 0755) + "/ship.iff", u.uid, u.gid, 0466);
     },
     "d/ship.iff", false, "", "Permission denied"},
    {"SizeLimitByRename",
     [](const TempDir& dir, const TestUser& u) {
       return OldFile(Folder(dir, u.uid, u.gid, 0755) + "/ship.iff", u.uid, u.gid, 0644);
     },
     "d/ship.iff", false, "File too large", "File too large", 1000},
    {"SizeLimitInPlace",
     [](const TempDir& dir, const TestUser& u) {
       const std::string d = Folder(dir, u.uid, u.gid, 0755);
       OldFile(d + "/a.iff", u.uid, u.gid, 0644);
       ::link((d + "/a.iff").c_str(), (d + "/b.iff").c_str());
       return d + "/a.iff";
     },
     "d/a.iff", false, "File too large", "File too large", 1000, "d/b.iff"},
};

class FileIdentityTest : public testing::TestWithParam<std::tuple<IdentityCase, TestUser>> {};

TEST_P(FileIdentityTest, SaveKeepsIdentityOrChangesNothing) {
  const auto& [c, user] = GetParam();
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const std::string path = c.prepare(dir, user);
  const std::string file = dir.File(c.file);
  const Identity before = IdentityOf(file);
  std::vector<std::string> names = AllNames(dir.Path().string());

  const std::string said = RunAs(user,
                                 [&] {
                                   ::umask(022);
                                   return WriteWholeFile(path, kNew.data(), kNew.size()).message();
                                 },
                                 {c.fileSizeLimit});
  const std::string expected = user.uid == 0 ? c.rootError : c.nobodyError;
  const bool saved = expected.empty();
  EXPECT_EQ(said, saved ? "Success" : expected);

  EXPECT_EQ(ReadFileBytes(file), saved ? kNew : (c.created ? Bytes() : kOld));
  if (c.otherName) {
    EXPECT_EQ(ReadFileBytes(dir.File(c.otherName)), ReadFileBytes(file));
  }
  if (c.linkName) {
    struct stat status;
    ASSERT_EQ(::lstat(dir.File(c.linkName).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
  }
  if (c.created && saved) {
    names.push_back(c.file);
    std::sort(names.begin(), names.end());
    const Identity made = IdentityOf(file);
    EXPECT_EQ(made.uid, user.uid);
    EXPECT_EQ(made.mode, 0644u);
  } else if (!c.created) {
    EXPECT_EQ(IdentityOf(file), before);
  }
  EXPECT_EQ(AllNames(dir.Path().string()), names) << "nothing added or left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, FileIdentityTest,
                         testing::Combine(testing::ValuesIn(kIdentityCases),
                                          testing::Values(kRoot, kNobody)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

// Targets refused whoever saves, each with its reason.
struct RefusedCase {
  const char* name;
  std::string (*prepare)(const TempDir& dir);
  const char* error;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedWriteTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedWriteTest, SaysWhyAndLeavesTheFolderAsItWas) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("old.iff"), kOld));
  const std::string path = GetParam().prepare(dir);
  const std::vector<std::string> names = AllNames(dir.Path().string());
  EXPECT_EQ(WriteWholeFile(path, kNew.data(), kNew.size()).message(), GetParam().error);
  EXPECT_EQ(AllNames(dir.Path().string()), names);
  EXPECT_EQ(ReadFileBytes(dir.File("old.iff")), kOld);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedWriteTest,
    testing::Values(
        RefusedCase{"TargetIsAFolder",
                    [](const TempDir& d) {
                      ::mkdir(d.File("folder").c_str(), 0755);
                      return d.File("folder");
                    },
                    "Is a directory"},
        RefusedCase{"TargetIsAFifo",
                    [](const TempDir& d) {
                      ::mkfifo(d.File("fifo").c_str(), 0644);
                      return d.File("fifo");
                    },
                    "Not a regular file"},
        RefusedCase{"MissingFolder", [](const TempDir& d) { return d.File("none/new.iff"); },
                    "No such file or directory"},
        RefusedCase{"FolderIsAFile", [](const TempDir& d) { return d.File("old.iff/new.iff"); },
                    "Not a directory"},
        RefusedCase{"TrailingSlash", [](const TempDir& d) { return d.File("old.iff") + "/"; },
                    "Is a directory"},
        RefusedCase{"LinkLoop",
                    [](const TempDir& d) {
                      ::symlink("loop.iff", d.File("loop.iff").c_str());
                      return d.File("loop.iff");
                    },
                    "Too many levels of symbolic links"},
        RefusedCase{"EmptyPath", [](const TempDir&) { return std::string(); },
                    "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileReplacement, LongNamesAndForeignTemporariesAreFine) {
  TempDir dir;
  // A name at the file system's limit leaves no room for a suffix.
  const std::string longName = dir.File(std::string(250, 'n') + ".iff");
  ASSERT_TRUE(WriteFileBytes(longName, kOld));
  // Files named like a killed save's temporary belong to whoever made them.
  const std::string foreign = dir.File(".iff-save-1-0.tmp");
  ASSERT_TRUE(WriteFileBytes(foreign, kOld));
  EXPECT_FALSE(WriteWholeFile(longName, kNew.data(), kNew.size()));
  EXPECT_EQ(ReadFileBytes(longName), kNew);
  EXPECT_EQ(ReadFileBytes(foreign), kOld);
  EXPECT_EQ(dir.Names().size(), 2u);
}

TEST(FileReplacement, PreparedFilesChangeNothingUntilCommitted) {
  TempDir dir;
  const std::string a = dir.File("a.iff"), b = dir.File("b.iff");
  ASSERT_TRUE(WriteFileBytes(a, kOld));
  {
    FileReplacement first, second;
    ASSERT_FALSE(first.Prepare(a, kNew.data(), kNew.size()));
    ASSERT_FALSE(second.Prepare(b, kNew.data(), kNew.size()));
    EXPECT_EQ(ReadFileBytes(a), kOld);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.iff"}) << "prepared files have no name";
    ASSERT_FALSE(first.Commit());
    EXPECT_EQ(ReadFileBytes(a), kNew);
    // second is abandoned uncommitted.
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.iff"});
}

// A full file system, where this machine lets a test mount a small one in a
// mount namespace of its own; the size-limit cases above cover the rest.
TEST(FileReplacement, FullFileSystemKeepsTheOldContent) {
  TempDir dir;
  const std::string said = RunAs(kRoot, [&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
      return "skip";
    std::string result;
    for (const bool inPlace : {false, true}) {
      const std::string a = dir.File("a.iff"), b = dir.File("b.iff");
      ::unlink(a.c_str());
      ::unlink(b.c_str());
      ::unlink(dir.File("fill").c_str());
      WriteFileBytes(a, kOld);
      if (inPlace) ::link(a.c_str(), b.c_str());
      // Fill the rest of the file system.
      const int fill = ::open(dir.File("fill").c_str(), O_WRONLY | O_CREAT, 0644);
      const Bytes block(1024, 0);
      while (::write(fill, block.data(), block.size()) > 0) {
      }
      ::close(fill);
      const Bytes big(32 * 1024, 0x42);
      result += WriteWholeFile(a, big.data(), big.size()).message() + ";";
      result += ReadFileBytes(a) == kOld ? "old;" : "changed;";
      result += std::to_string(dir.Names().size()) + "|";
    }
    ::umount(dir.Path().c_str());
    return result;
  });
  if (said == "skip") GTEST_SKIP() << "no tmpfs mount allowed here";
  EXPECT_EQ(said, "No space left on device;old;2|No space left on device;old;3|");
}

TEST(FileLock, WaitsGivesUpAndFollowsAReplacedFile) {
  TempDir dir;
  const std::string path = dir.File("a.iff");
  ASSERT_TRUE(WriteFileBytes(path, kOld));
  auto holder = std::make_unique<FileLock>();
  ASSERT_FALSE(holder->Acquire(path, std::chrono::milliseconds(0)));
  FileLock refused;
  EXPECT_EQ(refused.Acquire(path, std::chrono::milliseconds(50)), FileErrc::LockedByAnotherProcess);
  EXPECT_EQ(refused.Acquire(path, std::chrono::milliseconds(50)).message(),
            "locked by another process");

  // A waiter that gets the lock after a save replaced the file holds the
  // new file's lock, not the old one's.
  FileLock waiter;
  std::error_code waited;
  std::thread wait([&] { waited = waiter.Acquire(path, std::chrono::seconds(10)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(WriteWholeFile(path, kNew.data(), kNew.size()));
  holder.reset();
  wait.join();
  EXPECT_FALSE(waited);
  FileLock third;
  EXPECT_EQ(third.Acquire(path, std::chrono::milliseconds(50)), FileErrc::LockedByAnotherProcess);

  // A file that cannot be opened is not locked, and not an error.
  FileLock none;
  EXPECT_FALSE(none.Acquire(dir.File("missing.iff"), std::chrono::milliseconds(0)));
}

}  // namespace
