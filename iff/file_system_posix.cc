// The FileSystem seam on POSIX systems (Linux first: fallocate and FICLONE
// are used where the system has them).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "iff/file_io.h"
#include "iff/file_system.h"

namespace {

// Implements the save path's file operations directly on POSIX calls, with failures turned from
// errno into error codes of the generic category, so that callers can compare them with std::errc
// values. Opening or creating a file hands out a PosixFile that owns its descriptor; naming it and
// giving it an identity take that same object back and reach the descriptor through it. A new file
// is either created under a name or made without one and linked in later, and then renamed over
// the old file. Features that a system or file system lacks come back as not_supported, for the
// caller to choose another way.
std::error_code LastError() { return {errno, std::generic_category()}; }

// The names of a file's extended attributes; empty where it has none or the
// file system keeps none.
bool ListAttributes(int fd, const char* path, std::vector<std::string>& names) {
  names.clear();
  // The size is asked first and the list read second, so it can grow in between; after four such
  // races the listing fails.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string list(std::size_t(size), '\0');
    const ssize_t got = fd >= 0 ? ::flistxattr(fd, list.data(), list.size())
                                : ::listxattr(path, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
    if (got < 0) return false;
    // The names come end to end, each closed by a zero byte: "user.a" and "user.b" fill 14 bytes,
    // the first ending at 6, the second running from 7 to 13, and at 14 the loop stops.
    for (std::size_t at = 0; at < std::size_t(got);) {
      const std::size_t end = list.find('\0', at);
      if (end == std::string::npos || end >= std::size_t(got)) break;
      if (end > at) names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return true;
  }
  return false;
}

// Gives the file fd exactly the extended attributes the file at path has
// (ACLs are attributes too). False when any cannot be copied.
bool CopyAttributes(const std::string& path, int fd) {
  std::vector<std::string> wanted, present;
  if (!ListAttributes(-1, path.c_str(), wanted) || !ListAttributes(fd, nullptr, present))
    return false;
  // A new file may have inherited a folder's default ACL the old one lacks.
  for (const std::string& name : present) {
    bool keep = false;
    for (const std::string& w : wanted) keep = keep || w == name;
    if (!keep && ::fremovexattr(fd, name.c_str()) != 0) return false;
  }
  for (const std::string& name : wanted) {
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    std::string value(std::size_t(size), '\0');
    const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    // A value whose length changed between the two reads counts as a failure, so no half-old value
    // is stored.
    if (got != size || ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
      return false;
  }
  return true;
}

// Owns one descriptor, hence not copyable. Reads and writes carry their own offset and leave the
// descriptor's position alone; a call broken off by a signal is repeated, while a short count is
// passed on to the caller.
class PosixFile : public DiskFile {
 public:
  explicit PosixFile(int descriptor) : fd(descriptor) {}
  ~PosixFile() override {
    if (fd >= 0) ::close(fd);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::error_code Read(std::uint64_t offset, void* bytes, std::size_t size,
                       std::size_t& got) override {
    for (;;) {
      const ssize_t n = ::pread(fd, bytes, size, off_t(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return LastError();
      got = std::size_t(n);
      return {};
    }
  }
  std::error_code Write(std::uint64_t offset, const void* bytes, std::size_t size,
                        std::size_t& put) override {
    for (;;) {
      const ssize_t n = ::pwrite(fd, bytes, size, off_t(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return LastError();
      put = std::size_t(n);
      return {};
    }
  }
  std::error_code Sync() override { return ::fsync(fd) == 0 ? std::error_code() : LastError(); }
  std::error_code Truncate(std::uint64_t length) override {
    return ::ftruncate(fd, off_t(length)) == 0 ? std::error_code() : LastError();
  }
  std::error_code Allocate(std::uint64_t length) override {
#ifdef FALLOC_FL_KEEP_SIZE
    // fallocate rejects a length of zero, so an empty reservation succeeds without asking.
    // KEEP_SIZE reserves blocks past the end while the file's length stays as it was.
    if (length == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(length)) == 0) return {};
    if (errno != EOPNOTSUPP && errno != ENOSYS) return LastError();
#else
    (void)length;
#endif
    return std::make_error_code(std::errc::not_supported);
  }
  std::error_code Size(std::uint64_t& size) override {
    struct stat status;
    if (::fstat(fd, &status) != 0) return LastError();
    size = std::uint64_t(status.st_size);
    return {};
  }
  std::error_code CloneFrom(DiskFile& source) override {
#ifdef FICLONE
    // Only files of this platform can share blocks.
    if (auto* other = dynamic_cast<PosixFile*>(&source)) {
      if (::ioctl(fd, FICLONE, other->fd) == 0) return {};
      // These errors mean that the two files cannot share blocks here, for instance because they
      // lie on different file systems, and the caller may copy instead. Others, such as a full
      // disk, are real failures and are reported as such.
      if (errno != EOPNOTSUPP && errno != EXDEV && errno != EINVAL && errno != ENOTTY &&
          errno != EBADF && errno != EPERM)
        return LastError();
    }
#else
    (void)source;
#endif
    return std::make_error_code(std::errc::not_supported);
  }
  std::error_code Close() override {
    const int result = ::close(fd);
    // Cleared even when close reports an error, so that the destructor does not close the number
    // again after another open may have been given it.
    fd = -1;
    return result == 0 ? std::error_code() : LastError();
  }
  int Descriptor() const { return fd; }

 private:
  int fd;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

class PosixFileSystem : public FileSystem {
 public:
  std::error_code OpenExisting(const std::filesystem::path& path,
                               std::unique_ptr<DiskFile>& file) override {
    // O_NOFOLLOW makes a symbolic link an error instead of opening its target, and O_NONBLOCK
    // keeps the open from waiting on a FIFO.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return LastError();
    auto opened = std::make_unique<PosixFile>(fd);
    // The type is asked of the open descriptor, not of the path, which could name another file by
    // now. On failure the local owner closes it and the caller's pointer stays untouched.
    struct stat status;
    if (::fstat(fd, &status) != 0) return LastError();
    if (!S_ISREG(status.st_mode)) return FileErrc::NotRegularFile;
    file = std::move(opened);
    return {};
  }
  std::error_code CreatePrivate(const std::filesystem::path& path,
                                std::unique_ptr<DiskFile>& file) override {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return LastError();
    auto made = std::make_unique<PosixFile>(fd);
    // Another save's clean-up of leftovers may take an unlocked file of ours
    // in the instant before it is locked: then it is that save's to remove,
    // and the caller takes a new name. Where the file system has no locks, no
    // clean-up can take it either.
    struct stat opened, named;
    // Only a lock held by someone else counts; other lock errors pass. Holding the lock is not
    // enough: a clean-up may have removed the name and let go already, so the name must still lead
    // to this very file.
    const bool heldElsewhere = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (heldElsewhere || ::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 ||
        !SameFile(opened, named))
      return std::make_error_code(std::errc::file_exists);
    file = std::move(made);
    return {};
  }
  std::error_code CreateUnnamed(const std::filesystem::path& folder,
                                std::unique_ptr<DiskFile>& file) override {
#ifdef O_TMPFILE
    // Descriptors in /proc can be linked into a folder: how it gets a name.
    static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
    if (canLink) {
      const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
      if (fd >= 0) {
        // Locked before it ever has a name, for the moment between linking
        // it in and the rename.
        ::flock(fd, LOCK_EX | LOCK_NB);
        file = std::make_unique<PosixFile>(fd);
        return {};
      }
      // Kernels and file systems without unnamed files answer with one of these. A missing folder
      // gives ENOENT too and so also reads as not_supported.
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        return LastError();
    }
#else
    (void)folder;
    (void)file;
#endif
    return std::make_error_code(std::errc::not_supported);
  }
  std::error_code Link(DiskFile& file, const std::filesystem::path& path) override {
    auto* own = dynamic_cast<PosixFile*>(&file);
    if (own == nullptr) return std::make_error_code(std::errc::invalid_argument);
    const std::string source = "/proc/self/fd/" + std::to_string(own->Descriptor());
    // The /proc entry is itself a symbolic link, so it must be followed to reach the file behind
    // it. linkat refuses a name that exists.
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return {};
    if (errno == EEXIST) return std::make_error_code(std::errc::file_exists);
    return LastError();
  }
  std::error_code Rename(const std::filesystem::path& from,
                         const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : LastError();
  }
  std::error_code TakeIdentity(DiskFile& file, const std::filesystem::path& model) override {
    auto* own = dynamic_cast<PosixFile*>(&file);
    if (own == nullptr) return std::make_error_code(std::errc::invalid_argument);
    const int fd = own->Descriptor();
    if (model.empty()) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      // The file was created with 0600; this gives it the mode an ordinary new file would have:
      // with a umask of 022, 0666 becomes 0644.
      return ::fchmod(fd, 0666 & ~mask) == 0 ? std::error_code() : LastError();
    }
    struct stat old, made;
    if (::stat(model.c_str(), &old) != 0 || ::fstat(fd, &made) != 0) return LastError();
    // Owner first: a change of owner clears set-id bits that fchmod restores.
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
      return LastError();
    // The mask drops the file type and keeps permissions, set-id and sticky bits: 0100644 gives
    // 0644. Attributes follow last, since a change of owner can also strip file capabilities,
    // which are stored as one.
    if (::fchmod(fd, old.st_mode & 07777) != 0) return LastError();
    if (!CopyAttributes(model.native(), fd))
      return errno != 0 ? LastError() : std::make_error_code(std::errc::operation_not_permitted);
    return {};
  }
  std::error_code Remove(const std::filesystem::path& path) override {
    return ::unlink(path.c_str()) == 0 ? std::error_code() : LastError();
  }
  std::error_code SyncFolder(const std::filesystem::path& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot
    // Taken before close, which may overwrite errno.
    const std::error_code error = synced ? std::error_code() : LastError();
    ::close(fd);
    return error;
  }
  std::filesystem::path TemporaryFolder() override {
    const char* folder = std::getenv("TMPDIR");
    // A relative TMPDIR would depend on the working directory, so it is passed over like an unset
    // or empty one.
    return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
  }
  std::uint64_t FileSizeLimit() override {
    rlimit limit;
    // The soft limit is the one in force. No limit, or one that cannot be read, becomes the
    // largest value, so that comparing a size with it needs no special case.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      return std::uint64_t(limit.rlim_cur);
    return std::numeric_limits<std::uint64_t>::max();
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  // Built on the first call and shared by all callers; it has no data members, the state being in
  // the files it hands out.
  static PosixFileSystem fileSystem;
  return fileSystem;
}
