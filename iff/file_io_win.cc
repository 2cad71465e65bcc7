// Whole-file read and replacement on Windows, with wide paths. An existing
// file is replaced with ReplaceFileW, which keeps its attributes, ACLs and
// creation time; a file with other hard links is written in place.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "iff/file_io.h"

namespace {

constexpr std::int64_t kMaxFileSize = std::numeric_limits<std::int32_t>::max();

std::error_code LastError() { return {int(GetLastError()), std::system_category()}; }
std::error_code Error(DWORD code) { return {int(code), std::system_category()}; }

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : handle(h) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle; }
  bool Valid() const { return handle != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE other = INVALID_HANDLE_VALUE) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = other;
  }
  bool Close() {
    const BOOL ok = CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    return ok != 0;
  }

 private:
  HANDLE handle;
};

std::error_code WriteAll(HANDLE file, const std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t step = size - done < 0x40000000u ? size - done : 0x40000000u;
    DWORD put = 0;
    if (!WriteFile(file, bytes + done, DWORD(step), &put, nullptr)) return LastError();
    if (put == 0) return Error(ERROR_WRITE_FAULT);
    done += put;
  }
  return {};
}

// Writes size bytes at offset.
std::error_code WriteAllAt(HANDLE file, const std::uint8_t* bytes, std::size_t size,
                           std::size_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = LONGLONG(offset);
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return LastError();
  return WriteAll(file, bytes, size);
}

std::error_code SetLength(HANDLE file, std::size_t length) {
  LARGE_INTEGER at;
  at.QuadPart = LONGLONG(length);
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) return LastError();
  return {};
}

enum class Route { None, Temporary, InPlace };

}  // namespace

struct FileReplacement::State {
  Route route = Route::None;
  bool committed = false;
  bool exists = false;
  std::wstring target;
  std::wstring temporary;
  Handle file;
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  // A test's write fault on the in-place route.
  std::size_t faultAfter = std::numeric_limits<std::size_t>::max();
  std::error_code faultError;

  // Content given piece by piece: written to the temporary as it comes, or
  // held here for the in-place route; the first failure is kept.
  bool streaming = false;
  std::vector<std::uint8_t> held;
  std::error_code streamError;

  std::error_code Prepare(const std::wstring& path, const void* data, std::size_t count);
  std::error_code Append(const void* data, std::size_t count);
  std::error_code Commit();
  std::error_code Open(const std::wstring& path);
  std::error_code FinishTemporary(std::error_code written);
  std::error_code WriteInPlace();
  std::error_code WriteNew(std::size_t from, std::size_t to, std::size_t& written);
  void RemoveTemporary() {
    file.Reset();
    if (!temporary.empty()) DeleteFileW(temporary.c_str());
    temporary.clear();
  }
};

FileReplacement::FileReplacement() : state(std::make_unique<State>()) {}

FileReplacement::~FileReplacement() {
  if (!state->committed) state->RemoveTemporary();
}

Status FileReplacement::Prepare(const std::filesystem::path& path, const void* data,
                                std::size_t size) {
  state = std::make_unique<State>();
  return WriteStatus(state->Prepare(path.native(), data, size));
}

Status FileReplacement::PrepareStream(const std::filesystem::path& path) {
  state = std::make_unique<State>();
  state->streaming = true;
  return WriteStatus(state->Open(path.native()));
}

Status FileReplacement::Append(const void* data, std::size_t count) {
  return WriteStatus(state->Append(data, count));
}

Status FileReplacement::Commit() { return WriteStatus(state->Commit()); }

std::error_code FileReplacement::State::Prepare(const std::wstring& path, const void* data,
                                                std::size_t count) {
  State& s = *this;
  s.bytes = static_cast<const std::uint8_t*>(data);
  s.size = count;
  if (std::error_code error = s.Open(path)) return error;
  if (s.route == Route::InPlace) return {};
  return s.FinishTemporary(WriteAll(s.file.Get(), s.bytes, s.size));
}

std::error_code FileReplacement::State::Append(const void* data, std::size_t count) {
  State& s = *this;
  if (s.streamError) return s.streamError;
  if (!s.streaming || s.route == Route::None) return Error(ERROR_INVALID_FUNCTION);
  const auto* from = static_cast<const std::uint8_t*>(data);
  if (s.route == Route::InPlace) {
    // Written over the old content only once it is all here.
    try {
      s.held.insert(s.held.end(), from, from + count);
    } catch (const std::bad_alloc&) {
      s.streamError = Error(ERROR_NOT_ENOUGH_MEMORY);
    }
  } else {
    s.streamError = WriteAll(s.file.Get(), from, count);
  }
  return s.streamError;
}

// Flushes and closes the temporary file after its content was written (with
// written's outcome); on failure it is removed.
std::error_code FileReplacement::State::FinishTemporary(std::error_code written) {
  std::error_code error = written;
  if (!error && !FlushFileBuffers(file.Get())) error = LastError();
  if (!error && !file.Close()) error = LastError();
  if (error) RemoveTemporary();
  return error;
}

// Checks the target, picks the route and, on the rename route, creates the
// temporary file.
std::error_code FileReplacement::State::Open(const std::wstring& path) {
  State& s = *this;
  s.target = path;
  if (s.target.empty()) return Error(ERROR_PATH_NOT_FOUND);
  if (s.target.back() == L'\\' || s.target.back() == L'/') return Error(ERROR_DIRECTORY);
  // Wine's ReplaceFileW fails with ERROR_DIRECTORY on a path without a drive
  // ("ship.iff", "\\meshes\\ship.iff"): every call gets the full path.
  if (DWORD n = GetFullPathNameW(s.target.c_str(), 0, nullptr, nullptr)) {
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(s.target.c_str(), n, full.data(), nullptr);
    if (n > 0 && n < full.size()) s.target.assign(full.data(), n);
  }
  const DWORD attributes = GetFileAttributesW(s.target.c_str());
  s.exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (s.exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return Error(ERROR_DIRECTORY);
  if (s.exists && (attributes & FILE_ATTRIBUTE_READONLY)) return Error(ERROR_ACCESS_DENIED);

  if (s.exists) {
    // A file another program holds open is refused here, before ReplaceFileW
    // would leave a temporary file of its own behind.
    Handle probe(CreateFileW(s.target.c_str(), GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.Valid()) return LastError();
    // Another name of the same file would keep the old content after a
    // replace: write such a file in place.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(probe.Get(), &info) && info.nNumberOfLinks > 1) {
      probe.Reset();
      s.file.Reset(CreateFileW(s.target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!s.file.Valid()) return LastError();
      if (GetFileType(s.file.Get()) != FILE_TYPE_DISK) return FileErrc::NotRegularFile;
      s.route = Route::InPlace;
      return {};
    }
  }

  const std::size_t slash = s.target.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"" : s.target.substr(0, slash + 1);
  for (unsigned attempt = 0; attempt < 100 && !s.file.Valid(); ++attempt) {
    const std::wstring name = folder + L".iff-save-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(GetTickCount() + attempt) + L".tmp";
    s.file.Reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (s.file.Valid())
      s.temporary = name;
    else if (GetLastError() != ERROR_FILE_EXISTS)
      return LastError();
  }
  if (!s.file.Valid()) return Error(ERROR_FILE_EXISTS);
  s.route = Route::Temporary;
  return {};
}

void FileReplacement::FailInPlaceWritesAfter(std::size_t after, std::error_code error) {
  state->faultAfter = after;
  state->faultError = error;
}

std::error_code FileReplacement::State::WriteNew(std::size_t from, std::size_t to,
                                                 std::size_t& written) {
  while (from < to) {
    if (written >= faultAfter) return faultError;
    const std::size_t step = std::min(to - from, faultAfter - written);
    if (std::error_code error = WriteAllAt(file.Get(), bytes + from, step, from)) return error;
    from += step;
    written += step;
  }
  return {};
}

// Over the old content: growth first, so that running out of room leaves the
// old content whole, then the rest; a write that still fails puts the old
// bytes (held in memory meanwhile) and the old length back.
std::error_code FileReplacement::State::WriteInPlace() {
  const HANDLE handle = file.Get();
  LARGE_INTEGER length;
  if (!GetFileSizeEx(handle, &length)) return LastError();
  if (length.QuadPart > kMaxFileSize) return Error(ERROR_FILE_TOO_LARGE);  // too much to hold
  const std::size_t old = std::size_t(length.QuadPart);
  std::unique_ptr<std::uint8_t[]> kept(new (std::nothrow) std::uint8_t[old > 0 ? old : 1]);
  if (!kept) return Error(ERROR_NOT_ENOUGH_MEMORY);
  LARGE_INTEGER start;
  start.QuadPart = 0;
  if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) return LastError();
  for (std::size_t done = 0; done < old;) {
    const std::size_t step = old - done < 0x40000000u ? old - done : 0x40000000u;
    DWORD got = 0;
    if (!ReadFile(handle, kept.get() + done, DWORD(step), &got, nullptr)) return LastError();
    if (got == 0) return Error(ERROR_HANDLE_EOF);  // shrank under us
    done += got;
  }

  std::size_t written = 0;
  std::error_code error;
  if (size > old) error = WriteNew(old, size, written);
  if (!error) error = WriteNew(0, size < old ? size : old, written);
  if (!error && size < old) error = SetLength(handle, size);
  if (!error && !FlushFileBuffers(handle)) error = LastError();
  if (!error) return {};

  // The old file stands as it was; the caller hears the first cause.
  std::error_code undo = WriteAllAt(handle, kept.get(), old, 0);
  if (!undo) undo = SetLength(handle, old);
  if (!undo && !FlushFileBuffers(handle)) undo = LastError();
  (void)undo;
  return error;
}

std::error_code FileReplacement::State::Commit() {
  State& s = *this;
  if (s.route == Route::None) return Error(ERROR_INVALID_FUNCTION);
  if (s.streaming) {
    if (s.route == Route::InPlace) {
      if (s.streamError) return s.streamError;
      s.bytes = s.held.data();
      s.size = s.held.size();
    } else if (std::error_code error = s.FinishTemporary(s.streamError)) {
      s.route = Route::None;
      return error;
    }
  }
  if (s.route == Route::InPlace) {
    if (std::error_code error = s.WriteInPlace()) return error;
    s.committed = true;
    return s.file.Close() ? std::error_code() : LastError();
  }
  const BOOL moved =
      s.exists ? ReplaceFileW(s.target.c_str(), s.temporary.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
               : MoveFileExW(s.temporary.c_str(), s.target.c_str(), MOVEFILE_WRITE_THROUGH);
  if (!moved) {
    const std::error_code error = LastError();
    s.RemoveTemporary();
    return error;
  }
  s.temporary.clear();
  s.committed = true;
  return {};
}

FileLock::~FileLock() = default;

Status FileLock::Acquire(const std::filesystem::path&, std::chrono::milliseconds) { return Done{}; }

// Nothing is locked here, so any order will do: the one given.
std::vector<std::size_t> LockOrder(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::size_t> order(paths.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  return order;
}

Result<FileStamp> StampFile(const std::filesystem::path& path) {
  const auto refused = [](std::error_code error) {
    return Result<FileStamp>(Cause::CannotRead, error);
  };
  const std::wstring& wide = path.native();
  if (wide.empty()) return refused(Error(ERROR_PATH_NOT_FOUND));
  // Attributes only, shared every way, so that no other program's use of the
  // file is in the way; backup semantics let a folder open, to be refused.
  Handle file(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return refused(LastError());
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return refused(FileErrc::NotRegularFile);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.Get(), &info)) return refused(LastError());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return refused(FileErrc::NotRegularFile);
  const auto join = [](DWORD high, DWORD low) { return std::uint64_t(high) << 32 | low; };
  return FileStamp{
      info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
      std::int64_t(join(info.nFileSizeHigh, info.nFileSizeLow)),
      std::int64_t(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime))};
}

Result<FileBytes> ReadWholeFile(const std::filesystem::path& path, const FirstBytesCheck& check) {
  const auto refused = [](std::error_code error) {
    return Result<FileBytes>(Cause::CannotRead, error);
  };
  const std::wstring& wide = path.native();
  if (wide.empty()) return refused(Error(ERROR_PATH_NOT_FOUND));
  Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return refused(LastError());
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return refused(FileErrc::NotRegularFile);
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file.Get(), &length)) return refused(LastError());
  if (length.QuadPart > kMaxFileSize) return refused(Error(ERROR_FILE_TOO_LARGE));
  if (check) {
    FileHead head;
    head.size = length.QuadPart;
    head.readAt = [&](std::int64_t offset, std::uint8_t* into,
                      std::int32_t count) -> Result<std::int32_t> {
      std::int32_t done = 0;
      while (done < count) {
        OVERLAPPED at{};
        at.Offset = DWORD(std::uint64_t(offset + done));
        at.OffsetHigh = DWORD(std::uint64_t(offset + done) >> 32);
        DWORD got = 0;
        if (!ReadFile(file.Get(), into + done, DWORD(count - done), &got, &at)) {
          if (GetLastError() == ERROR_HANDLE_EOF) break;
          return refused(LastError()).AsStatus();
        }
        if (got == 0) break;
        done += std::int32_t(got);
      }
      return done;
    };
    head.dataAt = [](std::int64_t offset) { return offset; };
    if (Status checked = check(head); !checked) return checked;
    // The checks moved the file pointer; the whole read starts at the start.
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN)) return refused(LastError());
  }
  // One byte at least, so that an empty file also has a buffer.
  std::unique_ptr<std::uint8_t[]> data(new (std::nothrow)
                                           std::uint8_t[length.QuadPart > 0 ? length.QuadPart : 1]);
  if (!data) return refused(Error(ERROR_NOT_ENOUGH_MEMORY));
  std::int64_t done = 0;
  while (done < length.QuadPart) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), data.get() + done, DWORD(length.QuadPart - done), &got, nullptr))
      return refused(LastError());
    if (got == 0) return refused(FileErrc::ChangedWhileRead);  // it shrank since it was measured
    done += got;
  }
  return FileBytes{std::move(data), std::int32_t(length.QuadPart)};
}

std::uint8_t* AllocateLargeBytes(std::size_t size) {
  return static_cast<std::uint8_t*>(std::malloc(size > 0 ? size : 1));
}

std::uint8_t* AllocateZeroedBytes(std::size_t size) {
  return static_cast<std::uint8_t*>(std::calloc(size > 0 ? size : 1, 1));
}

void ReleaseLargeBytes(std::uint8_t* bytes) { std::free(bytes); }
