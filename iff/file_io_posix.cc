// Whole-file read, replacement and locking on POSIX systems (Linux first:
// O_TMPFILE and extended attributes are used where the system has them).
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "iff/file_io.h"

namespace {

constexpr std::int64_t kMaxFileSize = std::numeric_limits<std::int32_t>::max();
constexpr int kMaxLinkHops = 40;  // as the kernel's own limit for a path

std::error_code SystemError(int number) { return {number, std::generic_category()}; }
std::error_code LastError() { return SystemError(errno); }

class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : fd(descriptor) {}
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
constexpr std::string_view kTemporaryPrefix = ".iff-save-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kTemporaryDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kTemporaryRandomLength = 12;

std::string TemporaryName() {
  static std::mt19937_64 random{std::random_device{}()};
  std::string name(kTemporaryPrefix);
  for (std::size_t k = 0; k < kTemporaryRandomLength; ++k)
    name += kTemporaryDigits[random() % kTemporaryDigits.size()];
  return name.append(kTemporarySuffix);
}

// Exactly the names TemporaryName makes; anything else is someone else's.
bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryRandomLength + kTemporarySuffix.size() ||
      name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
      name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix)
    return false;
  const std::string_view random = name.substr(kTemporaryPrefix.size(), kTemporaryRandomLength);
  return random.find_first_not_of(kTemporaryDigits) == std::string_view::npos;
}

// The lock a named temporary holds while it exists.
enum class TemporaryLock { Taken, HeldElsewhere, NotAvailable };

TemporaryLock LockTemporary(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return TemporaryLock::Taken;
  return errno == EWOULDBLOCK ? TemporaryLock::HeldElsewhere : TemporaryLock::NotAvailable;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporaries that saves killed between naming one and renaming
// it left in a folder: only names of this writer's own making, only regular
// files of this user, and only when their lock is free, which proves that
// the save that wrote them is gone. Best effort: a save goes on whatever
// happens here.
void RemoveLeftoverTemporaries(const std::string& directory) {
  Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) return;
  const int listed = ::dup(folder.Get());
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries)) {
    if (IsTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  for (const std::string& name : names) {
    Descriptor file(
        ::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened, named;
    if (file.Get() < 0 || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_uid != ::geteuid() || LockTemporary(file.Get()) != TemporaryLock::Taken)
      continue;
    // Still the file that was locked: not renamed away or replaced meanwhile.
    if (::fstatat(folder.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(opened, named))
      ::unlinkat(folder.Get(), name.c_str(), 0);
  }
}

// A folder marked append-only (chattr +a) takes new names but lets none be
// removed or renamed away: a temporary there could never leave.
bool IsAppendOnly(const std::string& directory) {
#ifdef FS_IOC_GETFLAGS
  Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
  int flags = 0;
  return folder.Get() >= 0 && ::ioctl(folder.Get(), FS_IOC_GETFLAGS, &flags) == 0 &&
         (flags & FS_APPEND_FL) != 0;
#else
  (void)directory;
  return false;
#endif
}

// A file size limit (ulimit -f) below size would stop a write partway.
std::error_code CheckSizeLimit(std::size_t size) {
  rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      size > limit.rlim_cur)
    return SystemError(EFBIG);
  return {};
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
  bool appendOnly = false;  // the folder's: nothing may be renamed or removed there
  std::string target;       // the file itself, links followed
  std::string directory;    // the folder it lies in
  std::string temporary;    // a named temporary file's path, while it exists
  Descriptor file;          // the temporary file, or the target written in place
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  // A test's write fault on the in-place route: writes fail with faultError
  // once faultAfter bytes of the new content are out.
  std::size_t faultAfter = std::numeric_limits<std::size_t>::max();
  std::error_code faultError;
  // Content given piece by piece: written to the temporary as it comes, or
  // held here for the in-place route; the first failure is kept.
  bool streaming = false;
  std::vector<std::uint8_t> held;
  std::error_code streamError;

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
  std::error_code Prepare(const std::string& path, const void* data, std::size_t count);
  std::error_code Append(const void* data, std::size_t count);
  std::error_code Commit();
  std::error_code Open(const std::string& path, bool knownSize);
  std::error_code CreateTemporary();
  std::error_code CreateNamedTemporary();
  bool TakeIdentity(const struct stat& old);
  std::error_code WriteTemporary();
  std::error_code LinkInPlace();
  std::error_code WriteInPlace();
  std::error_code WriteNew(std::size_t from, std::size_t to, std::size_t& written);
};

// An empty file in the target's folder that nobody else can open before it
// replaces the target.
std::error_code FileReplacement::State::CreateTemporary() {
  if (CanLinkUnnamedFiles()) {
    file.Reset(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (file.Get() >= 0) {
      // Locked before it ever has a name, for the moment between linking it
      // in and the rename.
      LockTemporary(file.Get());
      route = Route::Unnamed;
      return {};
    }
    // Not every file system can make unnamed files: fall back to a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
      return LastError();
  }
  // A named temporary could never be renamed away in an append-only folder.
  if (appendOnly) return SystemError(EPERM);
  return CreateNamedTemporary();
}

std::error_code FileReplacement::State::CreateNamedTemporary() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = directory + "/" + TemporaryName();
    file.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.Get() < 0) {
      if (errno != EEXIST) return LastError();
      continue;
    }
    // Another save's clean-up may take an unlocked temporary for a leftover in
    // the instant before it is locked: then it is that save's to remove, and
    // this one takes a new name. Where the file system has no locks, no
    // clean-up can take it either.
    const TemporaryLock lock = LockTemporary(file.Get());
    struct stat opened, named;
    if (lock != TemporaryLock::HeldElsewhere && ::fstat(file.Get(), &opened) == 0 &&
        ::stat(name.c_str(), &named) == 0 && SameFile(opened, named)) {
      temporary = name;
      route = Route::Named;
      return {};
    }
    file.Reset();
  }
  return SystemError(EEXIST);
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
    if (errno != EEXIST || appendOnly) return LastError();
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

// Writes bytes [from, to) of the new content at their place in the file,
// counting what is out in written (a test's fault stops it partway).
std::error_code FileReplacement::State::WriteNew(std::size_t from, std::size_t to,
                                                 std::size_t& written) {
  while (from < to) {
    std::size_t step = to - from;
    if (written >= faultAfter) return faultError;
    step = std::min(step, faultAfter - written);
    if (std::error_code error = WriteAllAt(file.Get(), bytes + from, step, off_t(from)))
      return error;
    from += step;
    written += step;
  }
  return {};
}

// Over the old content, never leaving a mix of old and new that the caller
// is not told about: the size limit is checked and growth reserved before the
// first byte changes, and a write that still fails puts the old bytes back
// (held in memory meanwhile) and the old length.
std::error_code FileReplacement::State::WriteInPlace() {
  const int fd = file.Get();
  if (std::error_code error = CheckSizeLimit(size)) return error;
  struct stat status;
  if (::fstat(fd, &status) != 0) return LastError();
  if (status.st_size > kMaxFileSize) return SystemError(EFBIG);  // too much to hold
  const std::size_t old = std::size_t(status.st_size);
  std::unique_ptr<std::uint8_t[]> kept(new (std::nothrow) std::uint8_t[old > 0 ? old : 1]);
  if (!kept) return SystemError(ENOMEM);
  for (std::size_t done = 0; done < old;) {
    const ssize_t got = ::pread(fd, kept.get() + done, old - done, off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastError();
    if (got == 0) return SystemError(EIO);  // shrank under us
    done += std::size_t(got);
  }
#ifdef FALLOC_FL_KEEP_SIZE
  // Room for the growth, taken without changing what the file holds.
  if (size > old && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(old), off_t(size - old)) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return LastError();
#endif

  std::size_t written = 0;
  std::error_code error;
  // Growth first: where the reservation was not possible, running out of
  // room here still leaves the old content whole.
  if (size > old) error = WriteNew(old, size, written);
  const std::size_t overwritten = std::min(size, old);
  if (!error) error = WriteNew(0, overwritten, written);
  if (!error && size < old && ::ftruncate(fd, off_t(size)) != 0) error = LastError();
  if (!error) error = Sync(fd);
  if (!error) return {};

  // Put back what may have changed: the bytes written over, a tail cut off,
  // the length. The old file then stands as it was, and the caller hears the
  // first cause.
  std::error_code undo = WriteAllAt(fd, kept.get(), old, 0);
  if (!undo && ::ftruncate(fd, off_t(old)) != 0) undo = LastError();
  if (!undo) undo = Sync(fd);
  (void)undo;  // nothing more can be done: the first cause is the one to tell
  return error;
}

FileReplacement::FileReplacement() : state(std::make_unique<State>()) {}

FileReplacement::~FileReplacement() {
  // An unnamed temporary vanishes with its descriptor; a named one is ours.
  if (!state->committed) state->RemoveTemporary();
}

void FileReplacement::FailInPlaceWritesAfter(std::size_t after, std::error_code error) {
  state->faultAfter = after;
  state->faultError = error;
}

Status FileReplacement::Prepare(const std::filesystem::path& nativePath, const void* data,
                                std::size_t size) {
  state = std::make_unique<State>();
  return WriteStatus(state->Prepare(nativePath.native(), data, size));
}

Status FileReplacement::PrepareStream(const std::filesystem::path& nativePath) {
  state = std::make_unique<State>();
  state->streaming = true;
  return WriteStatus(state->Open(nativePath.native(), false));
}

Status FileReplacement::Append(const void* data, std::size_t count) {
  return WriteStatus(state->Append(data, count));
}

Status FileReplacement::Commit() { return WriteStatus(state->Commit()); }

std::error_code FileReplacement::State::Prepare(const std::string& path, const void* data,
                                                std::size_t count) {
  State& s = *this;
  s.bytes = static_cast<const std::uint8_t*>(data);
  s.size = count;
  if (std::error_code error = s.Open(path, true)) return error;
  if (s.route == Route::InPlace) return {};
  if (std::error_code error = s.WriteTemporary()) {
    s.Abandon();
    return error;
  }
  return {};
}

std::error_code FileReplacement::State::Append(const void* data, std::size_t count) {
  State& s = *this;
  if (s.streamError) return s.streamError;
  if (!s.streaming || s.route == Route::None) return SystemError(EINVAL);
  const auto* from = static_cast<const std::uint8_t*>(data);
  if (s.route == Route::InPlace) {
    // Written over the old content only once it is all here.
    try {
      s.held.insert(s.held.end(), from, from + count);
    } catch (const std::bad_alloc&) {
      s.streamError = SystemError(ENOMEM);
    }
  } else {
    s.streamError = WriteAllAt(s.file.Get(), from, count, off_t(s.size));
    s.size += count;
  }
  return s.streamError;
}

// Checks the target, picks the route and, on the rename route, makes the
// temporary file with the target's identity. knownSize: size is the final
// size, to check against the file size limit now.
std::error_code FileReplacement::State::Open(const std::string& path, bool knownSize) {
  State& s = *this;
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
  // Whichever route: a write the size limit would stop is refused up front.
  if (knownSize) {
    if (std::error_code error = CheckSizeLimit(size)) return error;
  }
  s.appendOnly = IsAppendOnly(s.directory);

  // A rename keeps the file's identity only where it can be copied over.
  const bool othersFileInStickyFolder =
      (folder.st_mode & S_ISVTX) && old.st_uid != ::geteuid() && ::geteuid() != 0;
  const bool byRename = !s.exists || (old.st_nlink == 1 && !folderRefused &&
                                      !othersFileInStickyFolder && !s.appendOnly);
  if (byRename) {
    if (!s.appendOnly) RemoveLeftoverTemporaries(s.directory);
    if (std::error_code error = s.CreateTemporary()) {
      s.Abandon();
      // The old file may still be written where a new one cannot be made.
      if (!s.exists || error.value() == ENOSPC || error.value() == EDQUOT || error.value() == EIO)
        return error;
    } else if (s.TakeIdentity(old)) {
      return {};
    } else {
      const std::error_code error = LastError();
      s.Abandon();
      if (!s.exists) return error;
    }
  }
  // In place: the file itself must be writable, and readable, since its old
  // bytes are kept to put back after a failed write; opening it says so for
  // real.
  s.file.Reset(::open(s.target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (s.file.Get() < 0) return LastError();
  struct stat opened;
  if (::fstat(s.file.Get(), &opened) != 0) return LastError();
  if (!S_ISREG(opened.st_mode)) return FileErrc::NotRegularFile;
  s.route = Route::InPlace;
  return {};
}

std::error_code FileReplacement::State::Commit() {
  State& s = *this;
  std::error_code error;
  if (s.streaming && s.route != Route::None) {
    if (s.streamError) {
      s.Abandon();
      return s.streamError;
    }
    if (s.route == Route::InPlace) {
      s.bytes = s.held.data();
      s.size = s.held.size();
    } else if (std::error_code synced = Sync(s.file.Get())) {
      s.Abandon();
      return synced;
    }
  }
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
  if (s.route == Route::InPlace) return s.file.Close() ? std::error_code() : LastError();
  // Makes the rename itself durable; the new file is in place either way.
  Descriptor folder(::open(s.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
  // The descriptor stays open: its lock now guards the file under its name.
  return {};
}

FileLock::~FileLock() {
  if (fd >= 0) ::close(fd);  // closing releases the lock
}

Status FileLock::Acquire(const std::filesystem::path& nativePath,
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
      if (Clock::now() >= deadline) return Status(Cause::Locked, FileErrc::LockedByAnotherProcess);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A save that renamed a new file over the name while this one waited
    // leaves this lock on the old file: lock the new one.
    struct stat locked, named;
    if (::fstat(file.Get(), &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
        !SameFile(locked, named)) {
      if (Clock::now() >= deadline) return Status(Cause::Locked, FileErrc::LockedByAnotherProcess);
      continue;
    }
    fd = file.Release();
    return {};
  }
}

std::vector<std::size_t> LockOrder(const std::vector<std::filesystem::path>& paths) {
  // Files that cannot be found sort after every device and inode.
  using Key = std::tuple<bool, dev_t, ino_t, std::size_t>;
  std::vector<Key> keys;
  keys.reserve(paths.size());
  for (std::size_t k = 0; k < paths.size(); ++k) {
    struct stat status;
    if (::stat(paths[k].c_str(), &status) == 0)
      keys.emplace_back(false, status.st_dev, status.st_ino, k);
    else
      keys.emplace_back(true, dev_t(0), ino_t(0), k);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::size_t> order;
  order.reserve(keys.size());
  for (const Key& key : keys) order.push_back(std::get<3>(key));
  return order;
}

Result<FileStamp> StampFile(const std::filesystem::path& path) {
  const auto refused = [](std::error_code error) {
    return Result<FileStamp>(Cause::CannotRead, error);
  };
  // stat opens nothing: a FIFO is looked at, not waited on.
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return refused(LastError());
  if (!S_ISREG(status.st_mode)) return refused(FileErrc::NotRegularFile);
  // In unsigned arithmetic: a time past the year 2262 wraps instead of
  // overflowing, and still differs from its neighbours.
  const std::uint64_t nanoseconds =
      std::uint64_t(status.st_mtim.tv_sec) * 1'000'000'000u + std::uint64_t(status.st_mtim.tv_nsec);
  return FileStamp{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
                   std::int64_t(status.st_size), std::int64_t(nanoseconds)};
}

Result<FileBytes> ReadWholeFile(const std::filesystem::path& path, const FirstBytesCheck& check) {
  const auto refused = [](std::error_code error) {
    return Result<FileBytes>(Cause::CannotRead, error);
  };
  // Non-blocking, so that a FIFO given as path is refused instead of waited on.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0) return refused(LastError());
  if (S_ISDIR(status.st_mode)) return refused(SystemError(EISDIR));
  if (!S_ISREG(status.st_mode)) return refused(FileErrc::NotRegularFile);
  if (status.st_size < 0 || status.st_size > kMaxFileSize) return refused(SystemError(EFBIG));
  const std::int64_t length = status.st_size;
  if (check) {
    FileHead head;
    head.size = length;
    head.readAt = [&](std::int64_t offset, std::uint8_t* into,
                      std::int32_t count) -> Result<std::int32_t> {
      std::int32_t done = 0;
      while (done < count) {
        const ssize_t got =
            ::pread(file.Get(), into + done, std::size_t(count - done), offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return refused(LastError()).AsStatus();
        if (got == 0) break;
        done += std::int32_t(got);
      }
      return done;
    };
    head.dataAt = [&](std::int64_t offset) -> std::int64_t {
      const off_t data = ::lseek(file.Get(), off_t(offset), SEEK_DATA);
      if (data >= 0) return std::int64_t(data);
      return errno == ENXIO ? length : offset;  // ENXIO: a hole to the end
    };
    if (Status checked = check(head); !checked) return checked;
  }
  // One byte at least, so that an empty file also has a buffer.
  std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[length > 0 ? length : 1]);
  if (!data) return refused(SystemError(ENOMEM));
  // The read fills every byte: its pages are made present in one step.
  AdviseHugePages(data.get(), std::size_t(length), true);
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t got = ::read(file.Get(), data.get() + done, std::size_t(length - done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refused(LastError());
    if (got == 0) return refused(FileErrc::ChangedWhileRead);  // it shrank since it was measured
    done += got;
  }
  return FileBytes{std::move(data), std::int32_t(length)};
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
