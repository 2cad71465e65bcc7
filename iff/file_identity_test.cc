// A saved file keeps its identity (owner, group, mode, extended attributes,
// hard links, the symbolic link it was reached through), as root and as an
// ordinary user; a save that cannot be made says why and changes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "iff/file_io.h"
#include "iff/test_as_user.h"
#include "iff/temporary_name.h"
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

struct Descriptor {
  explicit Descriptor(int opened) : fd(opened) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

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
       if (::symlink("real.iff", (d + "/link.iff").c_str()) != 0) ADD_FAILURE() << "symlink";
       return d + "/link.iff";
     },
     "d/real.iff", false, "", "", -1, nullptr, "d/link.iff"},
    {"DanglingLinkCreatesItsFile",
     [](const TempDir& dir, const TestUser& u) {
       const std::string d = Folder(dir, u.uid, u.gid, 0755);
       if (::symlink("../d/new.iff", (d + "/link.iff").c_str()) != 0) ADD_FAILURE() << "symlink";
       return d + "/link.iff";
     },
     "d/new.iff", true, "", "", -1, nullptr, "d/link.iff"},
    {"HardLink",
     [](const TempDir& dir, const TestUser& u) {
       const std::string d = Folder(dir, u.uid, u.gid, 0755);
       OldFile(d + "/a.iff", u.uid, u.gid, 0644);
       if (::link((d + "/a.iff").c_str(), (d + "/b.iff").c_str()) != 0) ADD_FAILURE() << "link";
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
       if (::link((d + "/a.iff").c_str(), (d + "/b.iff").c_str()) != 0) ADD_FAILURE() << "link";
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

  const std::string said =
      RunAs(user,
            [&] {
              ::umask(022);
              return WriteWholeFile(path, kNew.data(), kNew.size()).SystemError().message();
            },
            {.fileSizeLimit = c.fileSizeLimit, .beforeIdentity = {}});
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
  EXPECT_EQ(WriteWholeFile(path, kNew.data(), kNew.size()).SystemError().message(),
            GetParam().error);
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
                      if (::symlink("loop.iff", d.File("loop.iff").c_str()) != 0)
                        ADD_FAILURE() << "symlink";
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
  EXPECT_TRUE(WriteWholeFile(longName, kNew.data(), kNew.size()));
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
    ASSERT_TRUE(first.Prepare(a, kNew.data(), kNew.size()));
    ASSERT_TRUE(second.Prepare(b, kNew.data(), kNew.size()));
    EXPECT_EQ(ReadFileBytes(a), kOld);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.iff"}) << "prepared files have no name";
    ASSERT_TRUE(first.Commit());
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
      if (inPlace && ::link(a.c_str(), b.c_str()) != 0) return std::string("no link");
      // Fill the rest of the file system.
      const int fill = ::open(dir.File("fill").c_str(), O_WRONLY | O_CREAT, 0644);
      const Bytes block(1024, 0);
      while (::write(fill, block.data(), block.size()) > 0) {
      }
      ::close(fill);
      const Bytes big(32 * 1024, 0x42);
      result += WriteWholeFile(a, big.data(), big.size()).SystemError().message() + ";";
      result += ReadFileBytes(a) == kOld ? "old;" : "changed;";
      result += std::to_string(dir.Names().size()) + "|";
    }
    ::umount(dir.Path().c_str());
    return result;
  });
  if (said == "skip") GTEST_SKIP() << "no tmpfs mount allowed here";
  EXPECT_EQ(said, "No space left on device;old;2|No space left on device;old;3|");
}

// Saves on the in-place route (a hard-linked file) under a file size limit
// and on a full file system, as root and as an ordinary user: afterwards the
// file holds the old content or the new one, whole, and says which.
struct InPlaceCase {
  const char* name;
  std::size_t newSize;  // the old file has kInPlaceOld bytes
  long fileSizeLimit;   // RLIMIT_FSIZE, or -1
  bool fullFileSystem;  // on a small tmpfs filled to the brim
  const char* error;    // empty: saved
};

constexpr std::size_t kInPlaceOld = 64 * 1024;

void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

const InPlaceCase kInPlaceCases[] = {
    // The backup of the old content would pass the limit: refused up front.
    {"ShrinkUnderLimitBelowOldSize", 16 * 1024, 32 * 1024, false, "File too large"},
    {"SameSizeOverLimit", kInPlaceOld, 32 * 1024, false, "File too large"},
    {"GrowthOverLimit", 96 * 1024, 80 * 1024, false, "File too large"},
    {"SameSizeUnderLimit", kInPlaceOld, 80 * 1024, false, ""},
    {"ShrinkOnFullFileSystem", 16 * 1024, -1, true, ""},
    {"SameSizeOnFullFileSystem", kInPlaceOld, -1, true, ""},
    {"GrowthOnFullFileSystem", 96 * 1024, -1, true, "No space left on device"},
};

class InPlaceSaveTest : public testing::TestWithParam<std::tuple<InPlaceCase, TestUser>> {};

TEST_P(InPlaceSaveTest, LeavesTheOldContentOrTheNewWhole) {
  // Named, not bound: the lambdas below use them.
  const InPlaceCase& c = std::get<0>(GetParam());
  const TestUser& user = std::get<1>(GetParam());
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  Bytes old(kInPlaceOld);
  for (std::size_t k = 0; k < old.size(); ++k) old[k] = std::uint8_t(k * 13);
  Bytes fresh(c.newSize);
  for (std::size_t k = 0; k < fresh.size(); ++k) fresh[k] = std::uint8_t(k * 5 + 1);
  const std::string d = dir.File("d"), a = dir.File("d/a.iff"), b = dir.File("d/b.iff");

  const auto prepare = [&]() -> std::string {
    if (c.fullFileSystem &&
        (::unshare(CLONE_NEWNS) != 0 ||
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         ::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0))
      return "skip";
    ::mkdir(d.c_str(), 0755);
    if (!WriteFileBytes(a, old) || ::link(a.c_str(), b.c_str()) != 0 ||
        ::chown(d.c_str(), user.uid, user.gid) != 0 || ::chown(a.c_str(), user.uid, user.gid) != 0)
      return "setup failed";
    if (c.fullFileSystem) {
      const int fill = ::open(dir.File("fill").c_str(), O_WRONLY | O_CREAT, 0644);
      const Bytes block(1024, 0);
      while (::write(fill, block.data(), block.size()) > 0) {
      }
      ::close(fill);
    }
    return "";
  };
  // What the save said, then what each name holds: "old", "new" or "mixed".
  const std::string said =
      RunAs(user,
            [&] {
              const std::string message =
                  WriteWholeFile(a, fresh.data(), fresh.size()).SystemError().message();
              const auto holds = [&](const std::string& path) {
                const Bytes now = ReadFileBytes(path);
                return now == old ? "old" : now == fresh ? "new" : "mixed";
              };
              std::error_code error;
              const auto names = std::distance(fs::directory_iterator(d, error), {});
              return message + ";" + holds(a) + ";" + holds(b) + ";" + std::to_string(names);
            },
            {.fileSizeLimit = c.fileSizeLimit, .beforeIdentity = prepare});
  if (said == "skip") GTEST_SKIP() << "no tmpfs mount allowed here";
  const bool saved = std::string(c.error).empty();
  EXPECT_EQ(said, std::string(saved ? "Success" : c.error) + (saved ? ";new;new;2" : ";old;old;2"));
}

INSTANTIATE_TEST_SUITE_P(Cases, InPlaceSaveTest,
                         testing::Combine(testing::ValuesIn(kInPlaceCases),
                                          testing::Values(kRoot, kNobody)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

// A process that holds a lock on path, as a live save holds its temporary's,
// until it is killed.
pid_t HoldLock(const std::string& path) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    (void)!::write(ready[1], locked ? "y" : "n", 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char answer = 0;
  const bool told = ::read(ready[0], &answer, 1) == 1;
  ::close(ready[0]);
  return told && answer == 'y' ? holder : -1;
}

// A temporary of a save killed between naming it and the rename is removed
// by the next save in its folder, once nothing holds its lock; names of other
// making, and other users' files, stay.
TEST(FileReplacement, LeftoverTemporariesGoOnceTheirWriterIsGone) {
  TempDir dir;
  const std::string target = dir.File("ship.iff");
  ASSERT_TRUE(WriteFileBytes(target, kOld));
  const std::string leftover = dir.File(".iff-save-0123456789ab.tmp");
  const std::string othersLeftover = dir.File(".iff-save-abcdefghijkl.tmp");
  const std::string foreign[] = {dir.File(".iff-save-0123456789AB.tmp"),
                                 dir.File(".iff-save-0123456789ab.tmp~"),
                                 dir.File(".iff-save-0123.tmp")};
  for (const std::string& path : foreign) ASSERT_TRUE(WriteFileBytes(path, kOld));
  ASSERT_TRUE(WriteFileBytes(othersLeftover, kOld));
  ASSERT_EQ(::chown(othersLeftover.c_str(), kOtherUid, kOtherGid), 0);

  // A writer that holds its temporary's lock, as a live save does.
  const pid_t writer = HoldLock(leftover);
  ASSERT_GT(writer, 0);

  ASSERT_TRUE(WriteWholeFile(target, kNew.data(), kNew.size()));
  EXPECT_TRUE(fs::exists(leftover)) << "a save still being written is left alone";

  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  ASSERT_TRUE(WriteWholeFile(target, kOld.data(), kOld.size()));
  EXPECT_FALSE(fs::exists(leftover)) << "the killed save's temporary is removed";
  EXPECT_TRUE(fs::exists(othersLeftover));
  for (const std::string& path : foreign) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(ReadFileBytes(target), kOld);
}

// A folder of many thousands of files is not read on every save: there a
// killed save's leftover is found by the names the same file's saves give
// their temporaries, and removed by the next save of that file once its lock
// is free.
TEST(FileReplacement, LeftoversInALargeFolderGoWithTheNextSaveOfTheirFile) {
  TempDir dir;
  for (int k = 0; k < 14000; ++k) {
    const std::string name = dir.File("part-" + std::to_string(100000 + k) + ".bin");
    ::close(::open(name.c_str(), O_WRONLY | O_CREAT, 0644));
  }
  struct stat folder;
  ASSERT_EQ(::stat(dir.Path().c_str(), &folder), 0);
  ASSERT_GT(folder.st_size, 256 * 1024) << "the folder must count as a large one";
  const std::string target = dir.File("ship.iff");
  ASSERT_TRUE(WriteFileBytes(target, kOld));
  const std::string killed = dir.File(TemporaryNameFor("ship.iff", 0));
  const std::string held = dir.File(TemporaryNameFor("ship.iff", 1));
  const std::string othersFile = dir.File(TemporaryNameFor("other.iff", 0));
  ASSERT_TRUE(WriteFileBytes(killed, kNew));
  ASSERT_TRUE(WriteFileBytes(othersFile, kNew));
  const pid_t holder = HoldLock(held);
  ASSERT_GT(holder, 0);

  ASSERT_TRUE(WriteWholeFile(target, kOld.data(), kOld.size()));
  EXPECT_FALSE(fs::exists(killed)) << "the killed save's temporary is removed";
  EXPECT_TRUE(fs::exists(held)) << "a save still being written is left alone";
  // Proof that the folder was not read: another file's leftover waits for
  // that file's next save.
  EXPECT_TRUE(fs::exists(othersFile));

  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ASSERT_TRUE(WriteWholeFile(target, kNew.data(), kNew.size()));
  EXPECT_FALSE(fs::exists(held));
  ASSERT_TRUE(WriteWholeFile(dir.File("other.iff"), kNew.data(), kNew.size()));
  EXPECT_FALSE(fs::exists(othersFile));
  EXPECT_EQ(ReadFileBytes(target), kNew);
}

// chattr +a on a folder: new names may be added, none removed or renamed
// away, so a save there must not make a temporary it cannot get rid of.
TEST(FileReplacement, AppendOnlyFolderIsWrittenWithoutLeftovers) {
  for (const TestUser& user : {kRoot, kNobody}) {
    SCOPED_TRACE(user.name);
    TempDir dir;
    const std::string d = Folder(dir, user.uid, user.gid, 0755);
    OldFile(d + "/ship.iff", user.uid, user.gid, 0644);
    const Descriptor folder(::open(d.c_str(), O_RDONLY | O_DIRECTORY));
    int flags = 0;
    if (::ioctl(folder.fd, FS_IOC_GETFLAGS, &flags) != 0) GTEST_SKIP() << "no file flags here";
    const int appendOnly = flags | FS_APPEND_FL;
    if (::ioctl(folder.fd, FS_IOC_SETFLAGS, &appendOnly) != 0)
      GTEST_SKIP() << "cannot make a folder append-only here";
    const std::string said = RunAs(user, [&] {
      ::umask(022);
      return WriteWholeFile(d + "/ship.iff", kNew.data(), kNew.size()).SystemError().message() +
             ";" + WriteWholeFile(d + "/new.iff", kNew.data(), kNew.size()).SystemError().message();
    });
    const std::vector<std::string> names = AllNames(d);
    ::ioctl(folder.fd, FS_IOC_SETFLAGS, &flags);  // so that the folder can go
    EXPECT_EQ(said, "Success;Success");
    EXPECT_EQ(ReadFileBytes(d + "/ship.iff"), kNew);
    EXPECT_EQ(ReadFileBytes(d + "/new.iff"), kNew);
    EXPECT_EQ(names, (std::vector<std::string>{"new.iff", "ship.iff"}));
  }
}

// Once a save is in place its file stays locked until the replacement is
// gone, so the saver may still put the old content back before anyone else
// edits it.
TEST(FileReplacement, CommittedFileStaysLockedUntilReleased) {
  TempDir dir;
  const std::string path = dir.File("a.iff");
  ASSERT_TRUE(WriteFileBytes(path, kOld));
  auto replacement = std::make_unique<FileReplacement>();
  ASSERT_TRUE(replacement->Prepare(path, kNew.data(), kNew.size()));
  ASSERT_TRUE(replacement->Commit());
  FileLock other;
  EXPECT_EQ(other.Acquire(path, std::chrono::milliseconds(50)).SystemError(),
            FileErrc::LockedByAnotherProcess);
  replacement.reset();
  EXPECT_TRUE(other.Acquire(path, std::chrono::milliseconds(50)));
}

TEST(FileLock, OrderIsByDeviceAndInodeWithMissingFilesLast) {
  TempDir dir;
  std::vector<fs::path> paths;
  for (const char* name : {"a.iff", "b.iff", "c.iff"}) {
    ASSERT_TRUE(WriteFileBytes(dir.File(name), kOld));
  }
  ASSERT_EQ(::link(dir.File("a.iff").c_str(), dir.File("a2.iff").c_str()), 0);
  paths = {dir.File("missing.iff"), dir.File("c.iff"), dir.File("a.iff"), dir.File("b.iff"),
           dir.File("a2.iff")};
  const std::vector<std::size_t> order = LockOrder(paths);
  ASSERT_EQ(order.size(), paths.size());
  EXPECT_EQ(order.back(), 0u) << "a missing file goes last";
  std::vector<ino_t> inodes;
  for (std::size_t k = 0; k + 1 < order.size(); ++k) {
    struct stat status;
    ASSERT_EQ(::stat(paths[order[k]].c_str(), &status), 0);
    inodes.push_back(status.st_ino);
  }
  EXPECT_TRUE(std::is_sorted(inodes.begin(), inodes.end()));
  // The reverse of the list gives the same files in the same order.
  std::vector<fs::path> reversed(paths.rbegin(), paths.rend());
  std::vector<fs::path> forward, backward;
  for (const std::size_t k : order) forward.push_back(paths[k]);
  for (const std::size_t k : LockOrder(reversed)) backward.push_back(reversed[k]);
  ASSERT_EQ(forward.size(), backward.size());
  for (std::size_t k = 0; k < forward.size(); ++k) {
    struct stat x, y;
    const bool xs = ::stat(forward[k].c_str(), &x) == 0, ys = ::stat(backward[k].c_str(), &y) == 0;
    EXPECT_EQ(xs, ys);
    if (xs && ys) {
      EXPECT_EQ(x.st_ino, y.st_ino) << k;
    }
  }
}

TEST(FileLock, WaitsGivesUpAndFollowsAReplacedFile) {
  TempDir dir;
  const std::string path = dir.File("a.iff");
  ASSERT_TRUE(WriteFileBytes(path, kOld));
  auto holder = std::make_unique<FileLock>();
  ASSERT_TRUE(holder->Acquire(path, std::chrono::milliseconds(0)));
  FileLock refused;
  EXPECT_EQ(refused.Acquire(path, std::chrono::milliseconds(50)).SystemError(),
            FileErrc::LockedByAnotherProcess);
  EXPECT_EQ(refused.Acquire(path, std::chrono::milliseconds(50)).SystemError().message(),
            "locked by another process");

  // A waiter that gets the lock after a save replaced the file holds the
  // new file's lock, not the old one's.
  FileLock waiter;
  std::error_code waited;
  std::thread wait([&] { waited = waiter.Acquire(path, std::chrono::seconds(10)).SystemError(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(WriteWholeFile(path, kNew.data(), kNew.size()));
  holder.reset();
  wait.join();
  EXPECT_FALSE(waited);
  FileLock third;
  EXPECT_EQ(third.Acquire(path, std::chrono::milliseconds(50)).SystemError(),
            FileErrc::LockedByAnotherProcess);

  // A file that cannot be opened is not locked, and not an error.
  FileLock none;
  EXPECT_TRUE(none.Acquire(dir.File("missing.iff"), std::chrono::milliseconds(0)));
}

}  // namespace
