// Whole-file read and replacement on Windows, with wide paths. An existing
// file is replaced in one step, by a rename over it that the file system
// does atomically, once the new file has its attributes, ACL and creation
// time; a file with other hard links is written in place.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "iff/file_io.h"
#include "iff/file_system.h"
#include "iff/in_place_write.h"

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

enum class Route { None, Temporary, InPlace };

}  // namespace

struct FileReplacement::State {
  Route route = Route::None;
  bool committed = false;
  bool exists = false;
  std::wstring target;
  std::wstring temporary;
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

  std::error_code Prepare(const std::wstring& path, const void* data, std::size_t count);
  std::error_code Append(const void* data, std::size_t count);
  std::error_code Commit();
  std::error_code Open(const std::wstring& path);
  std::error_code FinishTemporary(std::error_code written);
  void RemoveTemporary() {
    file.reset();
    if (!temporary.empty()) fileSystem->Remove(temporary);
    temporary.clear();
  }
};

FileReplacement::FileReplacement() : state(std::make_unique<State>()) {}

FileReplacement::FileReplacement(FileSystem& fileSystem) : state(std::make_unique<State>()) {
  state->fileSystem = &fileSystem;
}

namespace {

// A new state for another Prepare, on the same file system.
void Restart(std::unique_ptr<FileReplacement::State>& state) {
  FileSystem* fileSystem = state->fileSystem;
  state = std::make_unique<FileReplacement::State>();
  state->fileSystem = fileSystem;
}

}  // namespace

FileReplacement::~FileReplacement() {
  if (!state->committed) state->RemoveTemporary();
}

Status FileReplacement::Prepare(const std::filesystem::path& path, const void* data,
                                std::size_t size) {
  Restart(state);
  return WriteStatus(state->Prepare(path.native(), data, size));
}

Status FileReplacement::PrepareStream(const std::filesystem::path& path) {
  Restart(state);
  state->streaming = true;
  return WriteStatus(state->Open(path.native()));
}

Status FileReplacement::Append(const void* data, std::size_t count) {
  return WriteStatus(state->Append(data, count));
}

Status FileReplacement::Commit() {
  const std::error_code error = state->Commit();
  if (state->route == Route::InPlace) return InPlaceStatus(state->outcome);
  return WriteStatus(error);
}

std::error_code FileReplacement::State::Prepare(const std::wstring& path, const void* data,
                                                std::size_t count) {
  State& s = *this;
  s.bytes = static_cast<const std::uint8_t*>(data);
  s.size = count;
  if (std::error_code error = s.Open(path)) return error;
  if (s.route == Route::InPlace) return {};
  return s.FinishTemporary(WriteAll(*s.file, 0, s.bytes, s.size));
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
    s.streamError = WriteAll(*s.file, s.size, from, count);
    s.size += count;
  }
  return s.streamError;
}

// Flushes and closes the temporary file after its content was written (with
// written's outcome); on failure it is removed.
std::error_code FileReplacement::State::FinishTemporary(std::error_code written) {
  std::error_code error = written;
  // What ReplaceFileW kept of the old file, given to the new one before it
  // takes the old one's place.
  if (!error) error = fileSystem->TakeIdentity(*file, exists ? target : std::wstring());
  if (!error) error = file->Sync();
  if (!error) error = file->Close();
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
  // Every call gets the full path: the folder of a path without a drive
  // ("ship.iff", "\\meshes\\ship.iff") is then known too.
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
    // A file another program holds open is refused here, before a temporary
    // file is made for nothing.
    Handle probe(CreateFileW(s.target.c_str(), GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.Valid()) return LastError();
    // Another name of the same file would keep the old content after a
    // replace: write such a file in place.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(probe.Get(), &info) && info.nNumberOfLinks > 1) {
      probe.Reset();
      if (std::error_code error = s.fileSystem->OpenExisting(s.target, s.inPlace)) return error;
      s.route = Route::InPlace;
      return {};
    }
  }

  const std::size_t slash = s.target.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"" : s.target.substr(0, slash + 1);
  for (unsigned attempt = 0; attempt < 100 && !s.file; ++attempt) {
    const std::wstring name = folder + L".iff-save-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(GetTickCount() + attempt) + L".tmp";
    const std::error_code error = s.fileSystem->CreatePrivate(name, s.file);
    if (!error)
      s.temporary = name;
    else if (error != std::errc::file_exists)
      return error;
  }
  if (!s.file) return Error(ERROR_FILE_EXISTS);
  s.route = Route::Temporary;
  return {};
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
    s.outcome = WriteInPlace(*s.fileSystem, *s.inPlace,
                             std::filesystem::path(s.target).parent_path(), s.bytes, s.size);
    if (s.outcome.error) return s.outcome.error;
    s.committed = true;
    // The content is flushed: a failure to close changes nothing on the disk.
    s.inPlace->Close();
    return {};
  }
  // One rename replaces the old file: its name never stands empty, as it
  // does for a moment inside ReplaceFileW.
  if (const std::error_code error = s.fileSystem->Rename(s.temporary, s.target)) {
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
  // The change time is not in the handle's summary; its basic information
  // holds it, in the same ticks.
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic))
    return refused(LastError());
  const auto join = [](DWORD high, DWORD low) { return std::uint64_t(high) << 32 | low; };
  return FileStamp{
      info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
      std::int64_t(join(info.nFileSizeHigh, info.nFileSizeLow)),
      std::int64_t(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
      std::int64_t(basic.ChangeTime.QuadPart)};
}

Result<FileBytes> ReadWholeFile(const std::filesystem::path& path) {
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
