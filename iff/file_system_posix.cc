// The FileSystem seam on POSIX systems (Linux first: fallocate and FICLONE
// are used where the system has them).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "iff/file_io.h"
#include "iff/file_system.h"

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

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
    fd = -1;
    return result == 0 ? std::error_code() : LastError();
  }

 private:
  int fd;
};

class PosixFileSystem : public FileSystem {
 public:
  std::error_code OpenExisting(const std::filesystem::path& path,
                               std::unique_ptr<DiskFile>& file) override {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return LastError();
    auto opened = std::make_unique<PosixFile>(fd);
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
    // Held while it is open; where the file system has no locks, nothing else
    // would take it either.
    ::flock(fd, LOCK_EX | LOCK_NB);
    file = std::make_unique<PosixFile>(fd);
    return {};
  }
  std::error_code Remove(const std::filesystem::path& path) override {
    return ::unlink(path.c_str()) == 0 ? std::error_code() : LastError();
  }
  std::error_code SyncFolder(const std::filesystem::path& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot
    const std::error_code error = synced ? std::error_code() : LastError();
    ::close(fd);
    return error;
  }
  std::filesystem::path TemporaryFolder() override {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
  }
  std::uint64_t FileSizeLimit() override {
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      return std::uint64_t(limit.rlim_cur);
    return std::numeric_limits<std::uint64_t>::max();
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}
