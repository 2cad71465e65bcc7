/*
 * Holds one file open under an exclusive lock through the Win32 API. Open takes the handle and the
 * lock together, or neither. ReadAll, Append and Resize work on the stored handle and need an Open
 * that succeeded. Reads and writes pass their offsets explicitly, so they do not depend on the
 * handle's file pointer. Closing the handle gives up the lock, whether through Close, Remove, a
 * new Open or the destructor.
 */
#include <windows.h>

#include <system_error>

#include "iff/file_io.h"
#include "iff/locked_file.h"

namespace {

std::error_code LastError() { return {int(GetLastError()), std::system_category()}; }

// The whole file's range, locked as one, so the lock stays whatever its size.
constexpr DWORD kWholeRange = MAXDWORD;

}  // namespace

LockedFile::~LockedFile() { Close(); }

bool LockedFile::IsOpen() const { return handle != nullptr; }

Status LockedFile::Open(const std::filesystem::path& path, bool create) {
  Close();
  HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return Status(Cause::CannotRead, std::make_error_code(std::errc::no_such_file_or_directory));
    }
    return Status(create ? Cause::CannotWrite : Cause::CannotRead, LastError());
  }
  // Zero offsets start the lock at the file's first byte. LOCKFILE_FAIL_IMMEDIATELY makes a second
  // opener return at once instead of waiting for the holder.
  OVERLAPPED at{};
  if (!LockFileEx(opened, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeRange,
                  kWholeRange, &at)) {
    // Read before CloseHandle, which may set its own last error.
    const DWORD error = GetLastError();
    CloseHandle(opened);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
      return Status(Cause::Locked, FileErrc::LockedByAnotherProcess);
    }
    return Status(Cause::CannotRead, std::error_code(int(error), std::system_category()));
  }
  handle = opened;
  filePath = path;
  return Done{};
}

Result<std::vector<std::uint8_t>> LockedFile::ReadAll(std::size_t limit) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return Result<std::vector<std::uint8_t>>(Cause::CannotRead, LastError());
  if (size.QuadPart < 0 || std::uint64_t(size.QuadPart) > limit) return Cause::TooLarge;
  std::vector<std::uint8_t> bytes(std::size_t(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at{};
    // The offset goes in as two 32-bit halves: byte 0x100000005 is Offset 5 and OffsetHigh 1.
    at.Offset = DWORD(done);
    at.OffsetHigh = DWORD(std::uint64_t(done) >> 32);
    DWORD got = 0;
    if (!ReadFile(handle, bytes.data() + done, DWORD(bytes.size() - done), &got, &at)) {
      return Result<std::vector<std::uint8_t>>(Cause::CannotRead, LastError());
    }
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

Status LockedFile::Append(const void* bytes, std::size_t size) {
  LARGE_INTEGER end;
  // The end is read once, and each partial write goes on from there. With 8 bytes in the file and
  // 3 of 10 written, the next write goes to offset 11.
  if (!GetFileSizeEx(handle, &end)) return Status(Cause::CannotWrite, LastError());
  const auto* from = static_cast<const std::uint8_t*>(bytes);
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at{};
    const std::uint64_t offset = std::uint64_t(end.QuadPart) + done;
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD wrote = 0;
    if (!WriteFile(handle, from + done, DWORD(size - done), &wrote, &at) || wrote == 0) {
      return Status(Cause::CannotWrite, LastError());
    }
    done += wrote;
  }
  if (!FlushFileBuffers(handle)) return Status(Cause::CannotWrite, LastError());
  return Done{};
}

Status LockedFile::Resize(std::uint64_t size) {
  LARGE_INTEGER to;
  to.QuadPart = LONGLONG(size);
  // SetEndOfFile cuts or extends at the file pointer, so the pointer has to be moved first.
  if (!SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) || !SetEndOfFile(handle) ||
      !FlushFileBuffers(handle)) {
    return Status(Cause::CannotWrite, LastError());
  }
  return Done{};
}

Status LockedFile::Remove() {
  // Marked for removal while still locked (every opener shares deletion);
  // it goes once the last handle is closed.
  const bool removed = DeleteFileW(filePath.c_str());
  // Taken before Close, whose CloseHandle could replace the error DeleteFileW left.
  const std::error_code why = LastError();
  Close();
  return removed ? Status(Done{}) : Status(Cause::CannotWrite, why);
}

void LockedFile::Close() {
  if (handle) CloseHandle(handle);
  handle = nullptr;
}
