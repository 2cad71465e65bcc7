// Whole-file read, replacement and locking on POSIX systems (Linux first:
// O_TMPFILE and extended attributes are used where the system has them).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "iff/file_io.h"

namespace {

constexpr std::int64_t kMaxFileSize = std::numeric_limits<std::int32_t>::max();
constexpr int kMaxLinkHops = 40;  // as the kernel's own limit for a path

std::error_code SystemError(int number) { return {number, std::generic_category()}; }
std::error_code LastError() { return SystemError(errno); }

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd; }
  void Reset(int other = -1) {
    if (fd >= 0) ::close(fd);
    fd = other;
  }
  bool Close() {
    const int result = ::close(fd);
    fd = -1;
    return result == 0;
  }
  int Release() {
    const int released = fd;
    fd = -1;
    return released;
  }

 private:
  int fd;
};

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once symbolic links in its last component are
// followed; for a dangling link, the path its file is to be created at.
std::error_code FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status;
    if (::lstat(target.c_str(), &status) != 0)
      return errno == ENOENT ? std::error_code() : LastError();
    if (!S_ISLNK(status.st_mode)) return {};
    std::string link(std::size_t(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length < 0) return LastError();
    if (std::size_t(length) >= link.size()) return SystemError(ENAMETOOLONG);  // changed meanwhile
    link.resize(std::size_t(length));
    if (link.empty()) return SystemError(ENOENT);
    target = link.front() == '/' ? link : DirectoryOf(target) + "/" + link;
  }
  return SystemError(ELOOP);
}

bool NoWriteBit(const struct stat& status) { return (status.st_mode & 0222) == 0; }

// Permission as the system decides it (ACLs, read-only mounts, immutable
// files), except that a file or folder without any write bit is refused to
// root too: users protect a mesh with chmod a-w, and root passes every check.
std::error_code MayWrite(const std::string& path, const struct stat& status, int mode) {
  if (NoWriteBit(status)) return SystemError(EACCES);
  if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0) return LastError();
  return {};
}

std::error_code WriteAllAt(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(fd, bytes + done, size - done, offset + off_t(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return LastError();
    if (put == 0) return SystemError(EIO);
    done += std::size_t(put);
  }
  return {};
}

std::error_code Sync(int fd) { return ::fsync(fd) == 0 ? std::error_code() : LastError(); }

// The names of a file's extended attributes; empty where it has none or the
// file system keeps none.
bool ListAttributes(int fd, const char* path, std::vector<std::string>& names) {
  names.clear();
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string list(std::size_t(size), '\0');
    const ssize_t got = fd >= 0 ? ::flistxattr(fd, list.data(), list.size())
                                : ::listxattr(path, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
    if (got < 0) return false;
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
    if (got != size || ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
      return false;
  }
  return true;
}

// A short hidden name that a long target name cannot make too long.
std::string TemporaryName() {
  static std::mt19937_64 random{std::random_device{}()};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = ".iff-save-";
  for (int k = 0; k < 12; ++k) name += kDigits[random() % 36];
  return name + ".tmp";
}

// Descriptors in /proc can be linked into a folder: how an unnamed file gets
// its name.
bool CanLinkUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// Every first touch of a small page costs a fault; a buffer of megabytes
// takes far fewer in huge pages. Only whole pages inside the buffer are
// advised, and the advice is a hint: a system without it just goes on. With
// populate, the pages are also made present at once, for a buffer that is
// about to be filled whole: one call instead of a fault per page.
void AdviseHugePages(std::uint8_t* bytes, std::size_t size, bool populate = false) {
#ifdef MADV_HUGEPAGE
  if (bytes == nullptr || size < kHugePage) return;
  const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  if (page == 0 || (page & (page - 1)) != 0) return;
  const std::uintptr_t begin = (std::uintptr_t(bytes) + page - 1) & ~(page - 1);
  const std::uintptr_t end = (std::uintptr_t(bytes) + size) & ~(page - 1);
  if (end <= begin) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  if (populate) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)populate;
#endif
#else
  (void)bytes;
  (void)size;
  (void)populate;
#endif
}

enum class Route { None, Unnamed, Named, InPlace };

}  // namespace

struct FileReplacement::State {
  Route route = Route::None;
  bool committed = false;
  bool exists = false;
  std::string target;     // the file itself, links followed
  std::string directory;  // the folder it lies in
  std::string temporary;  // a named temporary file's path, while it exists
  Descriptor file;        // the temporary file, or the target written in place
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;

  // A named temporary this process created and has not yet renamed.
  void RemoveTemporary() {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
  }
  // Gives up the rename route before anything was put in place.
  void Abandon() {
    RemoveTemporary();
    file.Reset();
    route = Route::None;
  }
  std::error_code CreateTemporary();
  bool TakeIdentity(const struct stat& old);
  std::error_code WriteTemporary();
  std::error_code LinkInPlace();
  std::error_code WriteInPlace();
};

// An empty file in the target's folder that nobody else can open before it
// replaces the target.
std::error_code FileReplacement::State::CreateTemporary() {
  if (CanLinkUnnamedFiles()) {
    file.Reset(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (file.Get() >= 0) route = Route::Unnamed;
    // Not every file system can make unnamed files: fall back to a named one.
    else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
      return LastError();
  }
  for (int attempt = 0; route == Route::None && attempt < 100; ++attempt) {
    const std::string name = directory + "/" + TemporaryName();
    file.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.Get() >= 0) {
      temporary = name;
      route = Route::Named;
    } else if (errno != EEXIST) {
      return LastError();
    }
  }
  return route == Route::None ? SystemError(EEXIST) : std::error_code();
}

// The old file's owner, group, mode and extended attributes, or a new file's
// mode, on the temporary; false (errno set) when any of them cannot be given.
// Done before the content is written, so a refusal costs no writing.
bool FileReplacement::State::TakeIdentity(const struct stat& old) {
  const int fd = file.Get();
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(fd, 0666 & ~mask) == 0;
  }
  struct stat made;
  if (::fstat(fd, &made) != 0) return false;
  // Owner first: a change of owner clears set-id bits that fchmod restores.
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return ::fchmod(fd, old.st_mode & 07777) == 0 && CopyAttributes(target, fd);
}

std::error_code FileReplacement::State::WriteTemporary() {
  if (std::error_code error = WriteAllAt(file.Get(), bytes, size, 0)) return error;
  return Sync(file.Get());
}

// Gives the unnamed temporary file a name and renames that over the target.
std::error_code FileReplacement::State::LinkInPlace() {
  const std::string source = "/proc/self/fd/" + std::to_string(file.Get());
  // A new file gets its name directly; linkat never replaces a name.
  if (!exists) {
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return {};
    if (errno != EEXIST) return LastError();
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = directory + "/" + TemporaryName();
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary = name;
      if (::rename(temporary.c_str(), target.c_str()) != 0) return LastError();
      temporary.clear();
      return {};
    }
    if (errno != EEXIST) return LastError();
  }
  return SystemError(EEXIST);
}

// Growth first, so that running out of room leaves the old content whole;
// then the rest over the old bytes, the length and a flush.
std::error_code FileReplacement::State::WriteInPlace() {
  struct stat status;
  if (::fstat(file.Get(), &status) != 0) return LastError();
  const std::size_t old = std::size_t(status.st_size);
  if (size > old) {
    if (std::error_code error = WriteAllAt(file.Get(), bytes + old, size - old, off_t(old))) {
      if (::ftruncate(file.Get(), off_t(old)) != 0) {
        // The old bytes are untouched; only the file's length may stay longer.
      }
      return error;
    }
  }
  if (std::error_code error = WriteAllAt(file.Get(), bytes, size < old ? size : old, 0))
    return error;
  if (::ftruncate(file.Get(), off_t(size)) != 0) return LastError();
  return Sync(file.Get());
}

FileReplacement::FileReplacement() : state(std::make_unique<State>()) {}

FileReplacement::~FileReplacement() {
  // An unnamed temporary vanishes with its descriptor; a named one is ours.
  if (!state->committed) state->RemoveTemporary();
}

std::error_code FileReplacement::Prepare(const std::filesystem::path& nativePath, const void* data,
                                         std::size_t size) {
  const std::string& path = nativePath.native();
  state = std::make_unique<State>();
  State& s = *state;
  s.bytes = static_cast<const std::uint8_t*>(data);
  s.size = size;
  if (path.empty()) return SystemError(ENOENT);
  if (path.back() == '/') return SystemError(EISDIR);
  if (size > std::size_t(std::numeric_limits<off_t>::max())) return SystemError(EFBIG);
  if (std::error_code error = FollowLinks(path, s.target)) return error;
  s.directory = DirectoryOf(s.target);
  if (NameOf(s.target).empty() || NameOf(s.target) == "." || NameOf(s.target) == "..")
    return SystemError(EISDIR);

  struct stat old {};
  s.exists = ::stat(s.target.c_str(), &old) == 0;
  if (!s.exists && errno != ENOENT) return LastError();
  if (s.exists && S_ISDIR(old.st_mode)) return SystemError(EISDIR);
  if (s.exists && !S_ISREG(old.st_mode)) return FileErrc::NotRegularFile;
  if (s.exists) {
    if (std::error_code error = MayWrite(s.target, old, W_OK)) return error;
  }
  struct stat folder {};
  if (::stat(s.directory.c_str(), &folder) != 0) return LastError();
  if (!S_ISDIR(folder.st_mode)) return SystemError(ENOTDIR);
  const std::error_code folderRefused = MayWrite(s.directory, folder, W_OK | X_OK);
  if (!s.exists && folderRefused) return folderRefused;

  // A rename keeps the file's identity only where it can be copied over.
  const bool othersFileInStickyFolder =
      (folder.st_mode & S_ISVTX) && old.st_uid != ::geteuid() && ::geteuid() != 0;
  const bool byRename =
      !s.exists || (old.st_nlink == 1 && !folderRefused && !othersFileInStickyFolder);
  if (byRename) {
    if (std::error_code error = s.CreateTemporary()) {
      s.Abandon();
      // The old file may still be written where a new one cannot be made.
      if (!s.exists || error.value() == ENOSPC || error.value() == EDQUOT || error.value() == EIO)
        return error;
    } else if (s.TakeIdentity(old)) {
      if (std::error_code error = s.WriteTemporary()) {
        s.Abandon();
        return error;
      }
      return {};
    } else {
      const std::error_code error = LastError();
      s.Abandon();
      if (!s.exists) return error;
    }
  }
  // In place: the file itself must be writable; opening it says so for real.
  s.file.Reset(::open(s.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (s.file.Get() < 0) return LastError();
  struct stat opened;
  if (::fstat(s.file.Get(), &opened) != 0) return LastError();
  if (!S_ISREG(opened.st_mode)) return FileErrc::NotRegularFile;
  s.route = Route::InPlace;
  return {};
}

std::error_code FileReplacement::Commit() {
  State& s = *state;
  std::error_code error;
  switch (s.route) {
    case Route::None:
      return SystemError(EINVAL);
    case Route::InPlace:
      error = s.WriteInPlace();
      break;
    case Route::Unnamed:
      error = s.LinkInPlace();
      break;
    case Route::Named:
      if (::rename(s.temporary.c_str(), s.target.c_str()) != 0)
        error = LastError();
      else
        s.temporary.clear();
      break;
  }
  if (error) {
    s.RemoveTemporary();
    return error;
  }
  s.committed = true;
  if (s.route != Route::InPlace) {
    // Makes the rename itself durable; the new file is in place either way.
    Descriptor folder(::open(s.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) ::fsync(folder.Get());
  }
  if (!s.file.Close()) return LastError();
  return {};
}

FileLock::~FileLock() {
  if (fd >= 0) ::close(fd);  // closing releases the lock
}

std::error_code FileLock::Acquire(const std::filesystem::path& nativePath,
                                  std::chrono::milliseconds timeout) {
  const std::string& path = nativePath.native();
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  if (fd >= 0) ::close(fd);
  fd = -1;
  for (;;) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0) return {};
    while (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return {};  // no locks here: go on unlocked
      if (Clock::now() >= deadline) return FileErrc::LockedByAnotherProcess;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A save that renamed a new file over the name while this one waited
    // leaves this lock on the old file: lock the new one.
    struct stat locked, named;
    if (::fstat(file.Get(), &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
        (locked.st_dev != named.st_dev || locked.st_ino != named.st_ino)) {
      if (Clock::now() >= deadline) return FileErrc::LockedByAnotherProcess;
      continue;
    }
    fd = file.Release();
    return {};
  }
}

bool ReadWholeFile(const std::filesystem::path& path, std::unique_ptr<std::uint8_t[]>& bytes,
                   std::int32_t& size) {
  bytes.reset();
  size = 0;
  // Non-blocking, so that a FIFO given as path is refused instead of waited on.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size < 0 || status.st_size > kMaxFileSize)
    return false;
  const std::int64_t length = status.st_size;
  // One byte at least, so that an empty file also has a buffer.
  std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[length > 0 ? length : 1]);
  if (!data) return false;
  // The read fills every byte: its pages are made present in one step.
  AdviseHugePages(data.get(), std::size_t(length), true);
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t got = ::read(file.Get(), data.get() + done, std::size_t(length - done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file shrank since it was measured
    done += got;
  }
  bytes = std::move(data);
  size = std::int32_t(length);
  return true;
}

std::uint8_t* AllocateLargeBytes(std::size_t size) {
  // Placed on a huge page, a buffer is huge pages from end to end, where
  // malloc's own placement leaves up to two huge pages' worth at its ends in
  // small pages, each a fault of its own; from half a huge page up, a whole
  // one costs less than those. Both are released with free().
  if (size >= kHugePage / 2 && size <= std::numeric_limits<std::size_t>::max() - kHugePage) {
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    if (auto* bytes = static_cast<std::uint8_t*>(std::aligned_alloc(kHugePage, rounded))) {
      AdviseHugePages(bytes, rounded);
      return bytes;
    }
  }
  auto* bytes = static_cast<std::uint8_t*>(std::malloc(size > 0 ? size : 1));
  AdviseHugePages(bytes, size);
  return bytes;
}

std::uint8_t* AllocateZeroedBytes(std::size_t size) {
  // Room of huge pages may be reused rather than fresh from the system, so it
  // is filled: a few faults for the whole of it. Below that, calloc skips the
  // fill for pages fresh from the system.
  if (size >= kHugePage / 2) {
    std::uint8_t* bytes = AllocateLargeBytes(size);
    if (bytes != nullptr) std::memset(bytes, 0, size);
    return bytes;
  }
  return static_cast<std::uint8_t*>(std::calloc(size > 0 ? size : 1, 1));
}

void ReleaseLargeBytes(std::uint8_t* bytes) { std::free(bytes); }
