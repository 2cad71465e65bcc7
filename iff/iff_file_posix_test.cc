// Whole-file load and write against the POSIX file system: non-regular and
// huge files, permission bits, real write failures, and files made by other
// IFF writers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>

#include "iff/file_io.h"
#include "iff/test_as_user.h"
#include "iff/test_fixtures.h"
#include "testing/status_printer.h"

namespace {

// Runs loading, writing and stamping against real files in a temporary folder and checks the
// reported error, the bytes and mode bits on disk, and that a failed load leaves the image empty.
// Conditions that would disturb the test process are set up elsewhere: another user through RunAs,
// a file size limit in a forked child. The last part lets sox and the Netpbm tools make IFF files,
// which must survive a plain load and write as well as a copy element by element. kFile serves as
// ordinary valid content.
const Bytes kFile = SampleFile();

// Keeps the permission bits together with set-user-ID, set-group-ID and sticky. A failed stat
// gives 0, which differs from each mode the tests here expect.
mode_t ModeOf(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Opening a FIFO for reading normally waits for a writer, and /dev/null would read as an empty
// file, so the kind of file has to be checked rather than the result of reading. A folder gets its
// own error.
TEST(IffFile, NonRegularFilesAreNotLoaded) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0755), 0);
  const struct {
    std::string path;
    std::error_code why;
  } cases[] = {{dir.File("fifo"), FileErrc::NotRegularFile},
               {dir.File("folder"), std::make_error_code(std::errc::is_a_directory)},
               {"/dev/null", FileErrc::NotRegularFile}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    IffImage image;
    const auto began = std::chrono::steady_clock::now();
    const Status loaded = image.LoadFromFile(c.path);
    // Measured around the load alone, so that a wait that ends by itself still fails the test.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
    EXPECT_EQ(loaded.Why(), Cause::CannotRead);
    EXPECT_EQ(loaded.SystemError(), c.why);
    ExpectEmpty(image);
  }
}

// A stamp looks through links to the file, and at a FIFO without waiting for
// a writer: opening one to look would hang here.
TEST(StampFile, FollowsLinksAndNeverWaitsOnAFifo) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("a.iff"), kFile));
  // The target is relative and is resolved from the folder of the link, not from the current
  // folder of the test.
  ASSERT_EQ(::symlink("a.iff", dir.File("link.iff").c_str()), 0);
  ASSERT_EQ(::symlink("gone.iff", dir.File("dangling.iff").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  const Result<FileStamp> file = StampFile(dir.File("a.iff"));
  ASSERT_TRUE(file);
  const Result<FileStamp> linked = StampFile(dir.File("link.iff"));
  ASSERT_TRUE(linked);
  // Equal stamps show that the stamp describes the file behind the link, not the link itself.
  EXPECT_EQ(*linked, *file);
  EXPECT_EQ(StampFile(dir.File("dangling.iff")).AsStatus().SystemError(),
            std::errc::no_such_file_or_directory);
  EXPECT_EQ(StampFile(dir.File("fifo")).AsStatus().SystemError(), FileErrc::NotRegularFile);
}

// A read names its cause as a write does: the system's error is kept. Run as
// another user too, since root reads any file.
TEST(IffFile, FailedLoadKeepsTheSystemsError) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("locked.iff"), kFile));
  // Mode 0200 lets only the owner write and nobody read, which is what refuses the other user.
  ASSERT_EQ(::chmod(dir.File("locked.iff").c_str(), 0200), 0);
  // Opens the folder to other users. Otherwise the lookup could already fail at the folder, and
  // the mode of the file would not be tested.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const struct {
    const TestUser& user;
    std::string path;
    std::errc why;
  } cases[] = {
      {kRoot, dir.File("missing.iff"), std::errc::no_such_file_or_directory},
      {kRoot, dir.File("locked.iff/a.iff"), std::errc::not_a_directory},
      {kNobody, dir.File("locked.iff"), std::errc::permission_denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Cause, message and capacity are joined into one string so that a single comparison covers
    // the whole outcome. The expected string ends in 0: a failed load leaves the image without a
    // buffer.
    const std::string said = RunAs(c.user, [&] {
      IffImage image;
      const Status loaded = image.LoadFromFile(c.path);
      return std::to_string(int(loaded.Why())) + ";" + loaded.SystemError().message() + ";" +
             std::to_string(image.Capacity());
    });
    EXPECT_EQ(said, std::to_string(int(Cause::CannotRead)) + ";" +
                        std::make_error_code(c.why).message() + ";0");
  }
}

TEST(IffFile, FilesOfTwoGibibytesOrMoreAreNotLoaded) {
  TempDir dir;
  // Sparse files: nothing is stored, so only a loader that allocates would be slow.
  for (const off_t size : {off_t(1) << 31, (off_t(1) << 32) + 16}) {
    SCOPED_TRACE(size);
    const std::string path = dir.File("big.iff");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Sets the length without writing data, leaving one large hole.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    IffImage image;
    EXPECT_EQ(image.LoadFromFile(path).SystemError(), std::errc::file_too_large);
    ExpectEmpty(image);
  }
}

TEST(IffFile, ShortReadIsRefused) {
  // A kernel attribute file says 4096 bytes but reads far fewer: a real short read.
  std::string path;
  for (const char* candidate :
       {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/kernel/profiling", "/sys/power/state",
        "/sys/kernel/uevent_seqnum"}) {
    struct stat status;
    // A candidate is taken only if it is there, claims 4096 bytes and really reads shorter on this
    // machine. If none qualifies the test is skipped, since it would prove nothing.
    if (::stat(candidate, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 4096 &&
        ReadFileBytes(candidate).size() < 4096) {
      path = candidate;
      break;
    }
  }
  if (path.empty()) GTEST_SKIP() << "no kernel attribute file to read short";
  IffImage image;
  // Fewer bytes than the size announced is treated as a file that changed during the read, and the
  // part already read is not kept.
  EXPECT_EQ(image.LoadFromFile(path).SystemError(), FileErrc::ChangedWhileRead);
  ExpectEmpty(image);
}

TEST(IffFile, PermissionBitsOfTheTargetAreKept) {
  TempDir dir;
  for (const mode_t mode : {0640, 0604, 0755, 0600}) {
    SCOPED_TRACE(mode);
    const std::string path = dir.File("a.iff");
    ASSERT_TRUE(WriteFileBytes(path, kFile));
    // Set explicitly because the mode given at creation is narrowed by the umask, and from the
    // second round on the file already exists with the mode of the round before.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    IffImage writer(100);
    writer.PushForm(MakeIffTag("NEW "));
    ASSERT_OK(writer.WriteToFile(path));
    EXPECT_EQ(ModeOf(path), mode);
    // The content is checked as well, so a write that did nothing cannot pass merely because the
    // mode is unchanged.
    EXPECT_EQ(ReadFileBytes(path), Form("NEW ", {}));
  }
}

TEST(IffFile, NewFileFollowsTheUmask) {
  TempDir dir;
  // The umask belongs to the whole process. It is put back before the first assertion, so a
  // failure here cannot change the modes of files made by later tests. The usual 0666 without the
  // bits of 022 gives the expected 0644.
  const mode_t old = ::umask(022);
  IffImage writer(100);
  const Status written = writer.WriteToFile(dir.File("a.iff"));
  ::umask(old);
  ASSERT_TRUE(written);
  EXPECT_EQ(ModeOf(dir.File("a.iff")), 0644u);
}

TEST(IffFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string path = dir.File("old.iff");
  ASSERT_TRUE(WriteFileBytes(path, kFile));
  // Taken before the write; the comparison at the end then shows any temporary file left behind.
  const std::vector<std::string> names = dir.Names();
  IffImage writer(10000);
  writer.BeginChunk(MakeIffTag("BIG "));
  const Bytes data(5000, 0x42);
  writer.AppendData(data.data(), std::int32_t(data.size()));
  // Rules out a failure in building the image: the 5000 data bytes fit the capacity of 10000, so
  // the write can only fail at the file.
  ASSERT_FALSE(writer.Overflowed());

  // A file size limit makes write() fail for real once 1000 bytes are out.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    ::_exit(writer.WriteToFile(path) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The child turns the result round: 0 stands for a write that failed as intended.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported success, 3: no limit";
  EXPECT_EQ(ReadFileBytes(path), kFile);
  EXPECT_EQ(dir.Names(), names);
}

// Files made by other IFF writers, generated here, go through unchanged.
struct ForeignCase {
  const char* name;
  const char* command;  // writes out.iff in the current folder
  IffTag type;
  std::vector<IffTag> chunks;  // expected among the FORM's children
};

// Lets GoogleTest show the case by name rather than by its raw members.
void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

class ForeignFileTest : public testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignFileTest, ReadsWalksAndWritesBackByteForByte) {
  const ForeignCase& c = GetParam();
  TempDir dir;
  // The commands use relative names, so the shell changes to the temporary folder first. The
  // quotes allow spaces in its path.
  const std::string command = "cd '" + dir.Path().string() + "' && " + c.command + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << "could not run: " << c.command;
  const Bytes original = ReadFileBytes(dir.File("out.iff"));
  // A bare FORM header with its type takes 12 bytes, so the tool must have produced some content.
  ASSERT_GT(original.size(), 12u);

  IffImage image;
  ASSERT_OK(image.LoadFromFile(dir.File("out.iff")));
  // Finding the FORM also enters it, so the loop below walks its children and not the top level.
  ASSERT_TRUE(image.FindForm(c.type));
  std::vector<IffTag> ids;
  while (!image.AtLevelEnd()) {
    ids.push_back(image.ElementIdAtCursor());
    ASSERT_TRUE(image.SkipElement());
  }
  EXPECT_FALSE(image.Damaged());
  // Checks presence only. The tools may add further chunks or choose another order.
  for (const IffTag id : c.chunks) EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end());

  // The cursor stands at the end of the inner level here, so this also shows that the whole buffer
  // is written, wherever the walk has got to.
  ASSERT_OK(image.WriteToFile(dir.File("copy.iff")));
  EXPECT_EQ(ReadFileBytes(dir.File("copy.iff")), original);

  // Copied element by element, the tree survives; odd data gains its pad.
  image.Rewind();
  const std::vector<Node> tree = ReadTree(image);
  image.Rewind();
  // The extra 64 bytes leave room for pads that the source may lack and the writer adds.
  IffImage writer(std::int32_t(original.size()) + 64);
  CopyLevel(image, writer);
  EXPECT_FALSE(image.Damaged());
  ASSERT_FALSE(writer.Overflowed());
  // The size of level 0 tells how much has been written; the rest of the buffer is unused and must
  // not be loaded.
  auto copy = LoadImage(Bytes(writer.Buffer(), writer.Buffer() + writer.LevelAt(0).size));
  ASSERT_TRUE(copy);
  std::vector<Node> read = ReadTree(*copy);
  ASSERT_EQ(read.size(), tree.size());
  // Both trees go through the same encoder, so a pad missing from the source does not count as a
  // difference, while changed ids, data or order do.
  EXPECT_EQ(Encode(read), Encode(tree));
}

// Sox picks the format from the file extension, so it writes out.aiff first and the result is
// renamed. The Netpbm converter writes to standard output and is simply redirected.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignFileTest,
    testing::Values(
        ForeignCase{"SoxAiff",
                    "sox -n -r 8000 -c 1 out.aiff synth 0.01 sine 440 && mv out.aiff out.iff",
                    MakeIffTag("AIFF"),
                    {MakeIffTag("COMM"), MakeIffTag("SSND")}},
        // One colour makes a 3-byte colour map: an odd chunk length.
        ForeignCase{"NetpbmIlbm",
                    "ppmmake red 5 3 > in.ppm && ppmtoilbm in.ppm > out.iff",
                    MakeIffTag("ILBM"),
                    {MakeIffTag("BMHD"), MakeIffTag("BODY")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
