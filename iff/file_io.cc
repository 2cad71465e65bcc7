// Whole-file read and an all-or-nothing whole-file write, for POSIX and
// Windows. A target is only ever replaced by a rename of a complete, flushed
// temporary file, so a failed save leaves the old file as it was.
#include "iff/file_io.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <string_view>
#endif

namespace {

constexpr std::int64_t kMaxFileSize = std::numeric_limits<std::int32_t>::max();

// A short hidden name, so that a long target name cannot make it too long;
// the process id and a counter keep concurrent saves apart.
std::string TemporaryName(unsigned long processId) {
  static std::atomic<unsigned> counter{0};
  return ".iff-save-" + std::to_string(processId) + "-" + std::to_string(counter++) + ".tmp";
}

std::unique_ptr<std::uint8_t[]> Allocate(std::int64_t size) {
  // One byte at least, so that an empty file also has a buffer.
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size > 0 ? size : 1]);
}

}  // namespace

#ifdef _WIN32

namespace {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), n);
  return wide;
}

class Handle {
 public:
  explicit Handle(HANDLE h) : handle(h) {}
  ~Handle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle; }
  bool Close() {
    const BOOL ok = CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    return ok != 0;
  }

 private:
  HANDLE handle;
};

}  // namespace

bool ReadWholeFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& bytes,
                   std::int32_t& size) {
  bytes.reset();
  size = 0;
  const std::wstring wide = Widen(path);
  if (wide.empty()) return false;
  Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE || GetFileType(file.Get()) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file.Get(), &length) || length.QuadPart > kMaxFileSize) return false;
  auto data = Allocate(length.QuadPart);
  if (!data) return false;
  std::int64_t done = 0;
  while (done < length.QuadPart) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), data.get() + done, DWORD(length.QuadPart - done), &got, nullptr) ||
        got == 0)
      return false;
    done += got;
  }
  bytes = std::move(data);
  size = std::int32_t(length.QuadPart);
  return true;
}

bool WriteWholeFile(const std::string& path, const std::uint8_t* bytes, std::int32_t size) {
  const std::wstring target = Widen(path);
  if (target.empty() || target.back() == L'\\' || target.back() == L'/') return false;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;
  const std::size_t slash = target.find_last_of(L"\\/");
  const std::string name = TemporaryName(GetCurrentProcessId());
  const std::wstring temporary = (slash == std::wstring::npos ? L"" : target.substr(0, slash + 1)) +
                                 std::wstring(name.begin(), name.end());
  Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::int32_t done = 0;
  while (ok && done < size) {
    DWORD put = 0;
    ok = WriteFile(file.Get(), bytes + done, DWORD(size - done), &put, nullptr) && put > 0;
    done += std::int32_t(put);
  }
  ok = ok && FlushFileBuffers(file.Get());
  ok = file.Close() && ok;
  // Hidden, system and archive flags carry over to the new file.
  if (ok && exists) SetFileAttributesW(temporary.c_str(), attributes);
  ok = ok && MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

#else

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd; }
  bool Close() {
    const int result = ::close(fd);
    fd = -1;
    return result == 0;
  }

 private:
  int fd;
};

// Read-only means no owner-write bit, checked by hand: for root, access()
// and open() pass over the permission bits.
bool Writable(const std::string& path, const struct stat& status) {
  return (status.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// The process id in a name TemporaryName made, or 0 for any other name.
pid_t TemporaryOwner(std::string_view name) {
  constexpr std::string_view prefix = ".iff-save-", suffix = ".tmp";
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  long long id = 0;
  unsigned counter = 0;
  const char* end = name.data() + name.size();
  const auto first = std::from_chars(name.data(), end, id);
  if (first.ec != std::errc() || first.ptr == end || *first.ptr != '-') return 0;
  const auto second = std::from_chars(first.ptr + 1, end, counter);
  if (second.ec != std::errc() || second.ptr != end || id <= 0 || id > INT_MAX) return 0;
  return pid_t(id);
}

// A save killed between creating its temporary file and the rename leaves
// that file behind; a later save in the same directory removes the ones whose
// process is gone. A live or unknown owner's file is left alone.
void RemoveStaleTemporaries(const std::string& directory) {
  DIR* folder = ::opendir(directory.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    const pid_t owner = TemporaryOwner(entry->d_name);
    if (owner == 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat status;
    if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode)) {
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
  }
  ::closedir(folder);
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::int32_t size) {
  std::int32_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd, bytes + done, std::size_t(size - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += std::int32_t(put);
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& bytes,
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
  auto data = Allocate(length);
  if (!data) return false;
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

bool WriteWholeFile(const std::string& path, const std::uint8_t* bytes, std::int32_t size) {
  if (path.empty() || path.back() == '/' || size < 0) return false;
  // Replace what a symbolic link points to, not the link.
  std::string target = path;
  struct stat status;
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return false;
    target = resolved;
    if (!S_ISREG(status.st_mode) || !Writable(target, status)) return false;
  }
  const std::size_t slash = target.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  struct stat directoryStatus;
  if (::stat(directory.c_str(), &directoryStatus) != 0 || !S_ISDIR(directoryStatus.st_mode) ||
      !Writable(directory, directoryStatus))
    return false;

  const std::string temporary = directory + "/" + TemporaryName((unsigned long)::getpid());
  Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.Get() < 0) return false;
  bool ok = true;
  if (exists) {
    // Owner first: a change of owner clears the set-id bits that fchmod restores.
    if (::fchown(file.Get(), status.st_uid, status.st_gid) != 0) {
      // Not permitted for an ordinary user; the file stays theirs.
    }
    ok = ::fchmod(file.Get(), status.st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(file.Get(), bytes, size);
  ok = ok && ::fsync(file.Get()) == 0;
  ok = file.Close() && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable; the new file is in place either way.
  Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
  RemoveStaleTemporaries(directory);
  return true;
}

#endif
