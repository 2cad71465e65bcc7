// Edits written in place (the mesh has another hard link) on disks where an
// overwrite needs room of its own: a nearly full copy-on-write btrfs, and a
// sparse file on a nearly full tmpfs or ext4, as root and as an ordinary
// user. Each disk is an image loop-mounted in a mount namespace of a child's
// own, gone with it; where the machine allows no such mount (not root, no
// loop devices, a kernel without the file system, no mkfs), the case is
// skipped and says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "cli/tool_fixture.h"
#include "iff/test_as_user.h"

namespace {

struct OddDiskCase {
  const char* name;
  const char* fileSystem;         // btrfs, ext4 or tmpfs
  bool sparse;                    // the mesh is a sparse copy with a 256 KiB hole
  long freeKiB;                   // room left on the disk before the edit
  std::vector<std::string> edit;  // the command; the mesh is inserted after its name
  bool fits;                      // the edit has the room it needs, and lands
};

void PrintTo(const OddDiskCase& c, std::ostream* os) { *os << c.name; }

// A mesh of about 3.6 MB with its hardpoints first, so that a same-size
// edit changes its first bytes and a failure later leaves it torn.
std::string LargeMesh() {
  std::string geometry(3'600'000, '\0');
  std::mt19937 random(7);
  for (char& c : geometry) c = char(random());
  return mesh_bytes::Form(
      "DETA", mesh_bytes::HardForm(SamplePoints()) + mesh_bytes::Chunk("GEOM", geometry));
}

// A small mesh with 256 KiB of zeros inside, which a sparse copy stores as a
// hole: writing over it needs room.
std::string MeshWithAHole() {
  return mesh_bytes::Form("DETA", mesh_bytes::Chunk("GEOM", std::string(8192, 'g')) +
                                      mesh_bytes::Chunk("ZERO", std::string(256 << 10, '\0')) +
                                      mesh_bytes::HardForm(SamplePoints()));
}

// Rows enough that the import grows the mesh by some kilobytes.
std::string ManyRows() {
  std::string json = "{\"hardpoints\": [";
  for (int i = 0; i < 160; ++i) {
    json += (i ? ", " : "") + std::string("{\"name\": \"p") + std::to_string(i) +
            "\", \"values\": [\"1\", \"2\", \"3\", \"0\", \"0\", \"0\"]}";
  }
  return json + "]}";
}

const OddDiskCase kOddDiskCases[] = {
    {"BtrfsRemoveWithoutRoom", "btrfs", false, 2048, {"remove", "@", "gun_1"}, false},
    {"BtrfsRemoveWithLittleRoom", "btrfs", false, 3500, {"remove", "@", "gun_1"}, false},
    {"BtrfsSetWithoutRoom", "btrfs", false, 2048, {"set", "@", "gun_1", "--y", "9"}, false},
    {"BtrfsSetWithLittleRoom", "btrfs", false, 3500, {"set", "@", "gun_1", "--y", "9"}, false},
    {"BtrfsSetWithRoom", "btrfs", false, 16384, {"set", "@", "gun_1", "--y", "9"}, true},
    {"BtrfsImportWithoutRoom", "btrfs", false, 2048, {"import", "@", "@rows"}, false},
    {"SparseImportOnTmpfs", "tmpfs", true, 16, {"import", "@", "@rows"}, false},
    {"SparseImportOnExt4", "ext4", true, 16, {"import", "@", "@rows"}, false},
    {"SparseImportOnExt4WithRoom", "ext4", true, 4096, {"import", "@", "@rows"}, true},
};

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Fills the file system at folder so that about freeKiB stay free: a spacer
// of that size first, the rest filled to the brim, then the spacer goes.
void Fill(const std::string& folder, long freeKiB) {
  const std::string spacer = folder + "/spacer", fill = folder + "/fill";
  std::string block(64 << 10, '\x5a');
  const int s = ::open(spacer.c_str(), O_WRONLY | O_CREAT, 0600);
  for (long done = 0; s >= 0 && done < freeKiB * 1024;) {
    const long step = std::min<long>(long(block.size()), freeKiB * 1024 - done);
    if (::write(s, block.data(), std::size_t(step)) != step) break;
    done += step;
  }
  ::close(s);
  for (const std::size_t size : {std::size_t(64 << 10), std::size_t(4096), std::size_t(512)}) {
    const int f = ::open(fill.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    while (f >= 0 && ::write(f, block.data(), size) > 0) {
    }
    if (f >= 0) ::fsync(f);
    ::close(f);
  }
  ::unlink(spacer.c_str());
  ::sync();
}

class OddDiskTest : public testing::TestWithParam<std::tuple<OddDiskCase, TestUser>> {
 protected:
  test_support::ScratchDir scratch;
};

TEST_P(OddDiskTest, LeavesTheOldContentWholeOrNamesItsBackup) {
  const OddDiskCase& c = std::get<0>(GetParam());
  const TestUser& user = std::get<1>(GetParam());
  if (::geteuid() != 0) GTEST_SKIP() << "loop mounts need root";
  const std::string root = scratch.Path().string();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  const std::string mounted = root + "/disk", image = root + "/disk.img";
  const std::string folder = mounted + "/d", mesh = folder + "/m.iff",
                    alias = folder + "/alias.iff";
  ASSERT_EQ(::mkdir(mounted.c_str(), 0755), 0);
  const std::string original = c.sparse ? MeshWithAHole() : LargeMesh();
  WriteFile(root + "/rows.json", ManyRows());
  WriteFile(root + "/plain.iff", original);
  // The tool, where another user can run it, and what the edit makes of the
  // mesh where room is plenty.
  ToolEnvironment reachable;
  reachable.program = root + "/hardpoints";
  fs::copy_file(HARDPOINTS_EXECUTABLE, reachable.program);
  ::chmod(reachable.program.c_str(), 0755);
  const auto editOf = [&](const std::string& path) {
    std::vector<std::string> args = c.edit;
    for (std::string& arg : args) {
      if (arg == "@") arg = path;
      if (arg == "@rows") arg = root + "/rows.json";
    }
    return args;
  };
  WriteFile(root + "/expected.iff", original);
  ASSERT_EQ(RunTool(editOf(root + "/expected.iff")).status, 0);
  const std::string edited = ReadFile(root + "/expected.iff");
  ASSERT_NE(edited, original);

  const auto prepare = [&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return "skip: no mount namespace here";
    if (std::string(c.fileSystem) == "tmpfs") {
      if (::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=2m,mode=0755") != 0)
        return "skip: no tmpfs mount allowed here";
    } else {
      const std::string mkfs = std::string("mkfs.") + c.fileSystem;
      if (!Shell("command -v " + mkfs + " >/dev/null")) return "skip: " + mkfs + " is missing";
      if (!Shell("truncate -s 128M '" + image + "' && " + mkfs + " -q " +
                 (std::string(c.fileSystem) == "btrfs" ? "-f " : "-F -m 0 ") + "'" + image +
                 "' >/dev/null 2>&1"))
        return "skip: " + mkfs + " failed";
      if (!Shell("mount -o loop '" + image + "' '" + mounted + "' 2>/dev/null"))
        return std::string("skip: the kernel or container allows no loop mount of ") +
               c.fileSystem + " here";
    }
    ::mkdir(folder.c_str(), 0755);
    if (::chown(folder.c_str(), user.uid, user.gid) != 0) return "setup failed: chown";
    const std::string copy = c.sparse ? "cp --sparse=always" : "cp";
    if (!Shell(copy + " '" + root + "/plain.iff' '" + mesh + "'") ||
        ::chown(mesh.c_str(), user.uid, user.gid) != 0 || ::link(mesh.c_str(), alias.c_str()) != 0)
      return "setup failed: mesh";
    if (c.sparse) {
      struct stat status;
      if (::stat(mesh.c_str(), &status) != 0 ||
          std::int64_t(status.st_blocks) * 512 >= std::int64_t(original.size()))
        return "setup failed: the copy has no hole";
    }
    Fill(mounted, c.freeKiB);
    return "";
  };
  // The exit status, then what the mesh holds and the message.
  const std::string said =
      RunAs(user,
            [&] {
              const ToolRun run = RunTool(editOf(mesh), reachable);
              const std::string now = ReadFile(mesh);
              const std::string holds = now == original ? "old" : now == edited ? "new" : "mixed";
              const std::string aliasSame = ReadFile(alias) == now ? "" : " (the alias differs)";
              // A backup the message names, and what it holds.
              std::string backup;
              const std::size_t at = run.err.find("it is in ");
              if (at != std::string::npos) {
                const std::string path = run.err.substr(at + 9, run.err.find(':', at) - at - 9);
                backup = ReadFile(path) == original ? " backup-old" : " backup-wrong";
                backup += now.size() == original.size() ? "" : " (not cut back)";
              }
              ::umount(mounted.c_str());
              return std::to_string(run.status) + " " + holds + aliasSame + backup + "|" + run.err;
            },
            {.beforeIdentity = prepare});
  if (said.rfind("skip: ", 0) == 0) GTEST_SKIP() << said.substr(6);
  const std::string outcome = said.substr(0, said.find('|'));
  if (c.fits) {
    EXPECT_EQ(outcome, "0 new") << said;
  } else {
    // Old content whole; or, where it could not be put back, the message
    // names the backup that holds it. Never a failure whose edit landed.
    EXPECT_TRUE(outcome == "1 old" || outcome == "1 mixed backup-old") << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OddDiskTest,
                         testing::Combine(testing::ValuesIn(kOddDiskCases),
                                          testing::Values(kRoot, kNobody)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
