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
#include "iff/in_place_write.h"
#include "iff/temporary_name.h"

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

}  // namespace

std::string TemporaryNameFor(std::string_view fileName, int slot) {
  // FNV-1a, then the slot: the same names for the same file in every process.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : fileName) hash = (hash ^ std::uint8_t(c)) * 0x100000001b3u;
  hash = (hash ^ std::uint64_t(slot + 1)) * 0x100000001b3u;
  std::string name(kTemporaryPrefix);
  for (std::size_t k = 0; k < kTemporaryRandomLength; ++k) {
    name += kTemporaryDigits[hash % kTemporaryDigits.size()];
    hash = hash / kTemporaryDigits.size() ^ (hash << 29);
  }
  return name.append(kTemporarySuffix);
}

namespace {

// The name for the given attempt at naming a temporary for target: its own
// slots first, then random names.
std::string TemporaryPath(const std::string& directory, const std::string& target, int attempt) {
  return directory + "/" +
         (attempt < kTemporarySlots ? TemporaryNameFor(NameOf(target), attempt) : TemporaryName());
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

// A folder this large (its own size, which grows with its names) is not
// read whole on a save: some thousands of names.
constexpr off_t kSmallFolder = 256 * 1024;

// Removes the temporaries that saves killed between naming one and renaming
// it left in a folder: only names of this writer's own making, only regular
// files of this user, and only when their lock is free, which proves that
// the save that wrote them is gone. A small folder is read whole, so that
// any save there removes them; in a large one only target's own temporary
// names are looked at, so that the next save of the same file removes its
// leftovers at the cost of a few lookups. Best effort: a save goes on
// whatever happens here.
void RemoveLeftoverTemporaries(const std::string& directory, const std::string& target) {
  Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) return;
  std::vector<std::string> names;
  struct stat status;
  if (::fstat(folder.Get(), &status) == 0 && status.st_size > kSmallFolder) {
    for (int slot = 0; slot < kTemporarySlots; ++slot)
      names.push_back(TemporaryNameFor(NameOf(target), slot));
  } else {
    const int listed = ::dup(folder.Get());
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
      ::close(listed);
      return;
    }
    while (const dirent* entry = ::readdir(entries)) {
      if (IsTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    ::closedir(entries);
  }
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
  std::unique_ptr<DiskFile> file;  // the temporary file
  std::unique_ptr<DiskFile> inPlace;  // the target, on the in-place route
  FileSystem* fileSystem = &SystemFileSystem();
  InPlaceOutcome outcome;  // of the in-place write
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  // Content given piece by piece: written to the temporary as it comes, or
  // held here for the in-place route; the first failure is kept.
  bool streaming = false;
  std::vector<std::uint8_t> held;
  std::error_code streamError;

  // A named temporary this process created and has not yet renamed.
  void RemoveTemporary() {
    if (!temporary.empty()) fileSystem->Remove(temporary);
    temporary.clear();
  }
  // Gives up the rename route before anything was put in place.
  void Abandon() {
    RemoveTemporary();
    file.reset();
    route = Route::None;
  }
  std::error_code Prepare(const std::string& path, const void* data, std::size_t count);
  std::error_code Append(const void* data, std::size_t count);
  std::error_code Commit();
  std::error_code Open(const std::string& path, bool knownSize);
  std::error_code CreateTemporary();
  std::error_code CreateNamedTemporary();
  std::error_code WriteTemporary();
  std::error_code LinkInPlace();
};

// A new state for another Prepare, on the same file system.
void Restart(std::unique_ptr<FileReplacement::State>& state) {
  FileSystem* fileSystem = state->fileSystem;
  state = std::make_unique<FileReplacement::State>();
  state->fileSystem = fileSystem;
}

// An empty file in the target's folder that nobody else can open before it
// replaces the target.
std::error_code FileReplacement::State::CreateTemporary() {
  const std::error_code unnamed = fileSystem->CreateUnnamed(directory, file);
  if (!unnamed) {
    route = Route::Unnamed;
    return {};
  }
  // Not every file system can make unnamed files: fall back to a named one.
  if (unnamed != std::errc::not_supported) return unnamed;
  // A named temporary could never be renamed away in an append-only folder.
  if (appendOnly) return SystemError(EPERM);
  return CreateNamedTemporary();
}

std::error_code FileReplacement::State::CreateNamedTemporary() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryPath(directory, target, attempt);
    const std::error_code error = fileSystem->CreatePrivate(name, file);
    if (error == std::errc::file_exists) continue;
    if (error) return error;
    temporary = name;
    route = Route::Named;
    return {};
  }
  return SystemError(EEXIST);
}

std::error_code FileReplacement::State::WriteTemporary() {
  if (std::error_code error = WriteAll(*file, 0, bytes, size)) return error;
  return file->Sync();
}

// Gives the unnamed temporary file a name and renames that over the target.
std::error_code FileReplacement::State::LinkInPlace() {
  // A new file gets its name directly; a link never replaces a name.
  if (!exists) {
    const std::error_code error = fileSystem->Link(*file, target);
    if (!error) return {};
    if (error != std::errc::file_exists || appendOnly) return error;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryPath(directory, target, attempt);
    const std::error_code error = fileSystem->Link(*file, name);
    if (error == std::errc::file_exists) continue;
    if (error) return error;
    temporary = name;
    if (std::error_code renamed = fileSystem->Rename(temporary, target)) return renamed;
    temporary.clear();
    return {};
  }
  return SystemError(EEXIST);
}

FileReplacement::FileReplacement() : state(std::make_unique<State>()) {}

FileReplacement::FileReplacement(FileSystem& fileSystem) : state(std::make_unique<State>()) {
  state->fileSystem = &fileSystem;
}

FileReplacement::~FileReplacement() {
  // An unnamed temporary vanishes with its descriptor; a named one is ours.
  if (!state->committed) state->RemoveTemporary();
}

Status FileReplacement::Prepare(const std::filesystem::path& nativePath, const void* data,
                                std::size_t size) {
  Restart(state);
  return WriteStatus(state->Prepare(nativePath.native(), data, size));
}

Status FileReplacement::PrepareStream(const std::filesystem::path& nativePath) {
  Restart(state);
  state->streaming = true;
  return WriteStatus(state->Open(nativePath.native(), false));
}

Status FileReplacement::Append(const void* data, std::size_t count) {
  return WriteStatus(state->Append(data, count));
}

Status FileReplacement::Commit() {
  const std::error_code error = state->Commit();
  if (state->route == Route::InPlace) return InPlaceStatus(state->outcome);
  return WriteStatus(error);
}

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
    s.streamError = WriteAll(*s.file, s.size, from, count);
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
    if (!s.appendOnly) RemoveLeftoverTemporaries(s.directory, s.target);
    if (std::error_code error = s.CreateTemporary()) {
      s.Abandon();
      // The old file may still be written where a new one cannot be made.
      if (!s.exists || error.value() == ENOSPC || error.value() == EDQUOT || error.value() == EIO)
        return error;
    } else if (const std::error_code refused =
                   s.fileSystem->TakeIdentity(*s.file, s.exists ? s.target : std::string())) {
      // Done before the content is written, so a refusal costs no writing.
      s.Abandon();
      if (!s.exists) return refused;
    } else {
      return {};
    }
  }
  // In place: the file itself must be writable, and readable, since its old
  // bytes are kept to put back after a failed write; opening it says so for
  // real.
  if (std::error_code error = s.fileSystem->OpenExisting(s.target, s.inPlace)) return error;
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
    } else if (std::error_code synced = s.file->Sync()) {
      s.Abandon();
      return synced;
    }
  }
  switch (s.route) {
    case Route::None:
      return SystemError(EINVAL);
    case Route::InPlace:
      // A backup could never leave an append-only folder.
      s.outcome = WriteInPlace(*s.fileSystem, *s.inPlace, s.appendOnly ? "" : s.directory,
                               s.bytes, s.size);
      error = s.outcome.error;
      break;
    case Route::Unnamed:
      error = s.LinkInPlace();
      break;
    case Route::Named:
      error = s.fileSystem->Rename(s.temporary, s.target);
      if (!error) s.temporary.clear();
      break;
  }
  if (error) {
    s.RemoveTemporary();
    return error;
  }
  s.committed = true;
  // The content is flushed: a failure to close changes nothing on the disk.
  if (s.route == Route::InPlace) {
    s.inPlace->Close();
    return {};
  }
  // Makes the rename itself durable; the new file is in place either way.
  (void)s.fileSystem->SyncFolder(s.directory);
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
  const auto nanoseconds = [](const timespec& time) {
    return std::int64_t(std::uint64_t(time.tv_sec) * 1'000'000'000u + std::uint64_t(time.tv_nsec));
  };
  return FileStamp{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
                   std::int64_t(status.st_size), nanoseconds(status.st_mtim),
                   nanoseconds(status.st_ctim)};
}

Result<FileBytes> ReadWholeFile(const std::filesystem::path& path) {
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
