// The FileSystem seam on Windows, with wide paths.
#include <windows.h>

#include <limits>
#include <string>
#include <vector>

#include "iff/file_io.h"
#include "iff/file_system.h"

namespace {

// Backs the portable file interface with Windows handles and turns failed system calls into error
// codes of the system category. WindowsFileSystem opens or creates a handle and passes it on
// inside a WindowsFile, which owns it until Close or destruction. Reads and writes carry their own
// offset, so no call depends on where an earlier one left the file position. Operations without a
// counterpart here answer not_supported. LastError reads the thread's last error, so it has to run
// before another system call can overwrite that value.
std::error_code LastError() { return {int(GetLastError()), std::system_category()}; }

// Sole owner of one handle. Copying is deleted because two owners would close the same handle
// twice. INVALID_HANDLE_VALUE marks a file that Close has already given up.
class WindowsFile : public DiskFile {
 public:
  explicit WindowsFile(HANDLE h) : handle(h) {}
  ~WindowsFile() override {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  // Reads at most one Step, so got may be smaller than size even before the end of the file, and a
  // caller that wants everything has to go on from offset + got. On an error got is left as it
  // was.
  std::error_code Read(std::uint64_t offset, void* bytes, std::size_t size,
                       std::size_t& got) override {
    OVERLAPPED at = At(offset);
    DWORD n = 0;
    if (!ReadFile(handle, bytes, Step(size), &n, &at)) {
      // With an offset in the OVERLAPPED, a synchronous read that starts at or past the end fails
      // with this code. It is turned into success with got = 0, the usual sign for the end of a
      // file.
      if (GetLastError() == ERROR_HANDLE_EOF)
        n = 0;
      else
        return LastError();
    }
    got = n;
    return {};
  }
  // May write less than asked: a size above 1 GiB is cut by Step, and put tells how far this call
  // came.
  std::error_code Write(std::uint64_t offset, const void* bytes, std::size_t size,
                        std::size_t& put) override {
    OVERLAPPED at = At(offset);
    DWORD n = 0;
    if (!WriteFile(handle, bytes, Step(size), &n, &at)) return LastError();
    put = n;
    return {};
  }
  std::error_code Sync() override {
    return FlushFileBuffers(handle) ? std::error_code() : LastError();
  }
  // Sets the end of the file by handle and length alone, without moving the file position first.
  std::error_code Truncate(std::uint64_t length) override {
    FILE_END_OF_FILE_INFO end;
    end.EndOfFile.QuadPart = LONGLONG(length);
    return SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end)
               ? std::error_code()
               : LastError();
  }
  std::error_code Allocate(std::uint64_t length) override {
    // Windows file systems store no holes unless asked to, and overwrite in
    // place: only growth needs room. Reserved room beyond the end goes when
    // the file is closed.
    std::uint64_t size = 0;
    // The present size decides whether there is anything to reserve: with 500 bytes in the file, a
    // length of 400 or 500 succeeds at once and 501 asks for room.
    if (std::error_code error = Size(size)) return error;
    if (length <= size) return {};
    FILE_ALLOCATION_INFO room;
    room.AllocationSize.QuadPart = LONGLONG(length);
    // Reserves disk space without moving the end of the file, so Size still gives the old length
    // afterwards.
    if (SetFileInformationByHandle(handle, FileAllocationInfo, &room, sizeof room)) return {};
    const DWORD error = GetLastError();
    // Only a full disk is reported as a real failure. Other refusals become not_supported, which
    // tells the caller that room could not be reserved here, not that the disk lacks it.
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return LastError();
    return std::make_error_code(std::errc::not_supported);
  }
  std::error_code Size(std::uint64_t& size) override {
    LARGE_INTEGER length;
    if (!GetFileSizeEx(handle, &length)) return LastError();
    size = std::uint64_t(length.QuadPart);
    return {};
  }
  std::error_code CloneFrom(DiskFile&) override {
    return std::make_error_code(std::errc::not_supported);
  }
  std::error_code Close() override {
    const BOOL closed = CloseHandle(handle);
    // Cleared even when CloseHandle fails, so that the destructor does not close the same handle
    // value again.
    handle = INVALID_HANDLE_VALUE;
    return closed ? std::error_code() : LastError();
  }
  HANDLE Get() const { return handle; }

 private:
  // Splits the offset into the two 32-bit halves that Windows takes: 0x100000010 becomes Offset
  // 0x10 and OffsetHigh 1. The rest of the structure stays zero, so no event is attached.
  static OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = DWORD(offset & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(offset >> 32);
    return at;
  }
  // Caps one transfer at 0x40000000 bytes (1 GiB), since the system calls count in 32 bits. A
  // plain cast would turn a size of 0x100000000 into 0 and the transfer would make no progress.
  static DWORD Step(std::size_t size) { return DWORD(size < 0x40000000u ? size : 0x40000000u); }

  HANDLE handle;
};

class WindowsFileSystem : public FileSystem {
 public:
  std::error_code OpenExisting(const std::filesystem::path& path,
                               std::unique_ptr<DiskFile>& file) override {
    // Other openers may read the file meanwhile but not write to it. The open itself fails if
    // someone already holds the file for writing.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    // Wrapped before the type check, so that the early return below closes the handle. The
    // caller's file is set only after the check has passed.
    auto opened = std::make_unique<WindowsFile>(handle);
    if (GetFileType(handle) != FILE_TYPE_DISK) return FileErrc::NotRegularFile;
    file = std::move(opened);
    return {};
  }
  std::error_code CreatePrivate(const std::filesystem::path& path,
                                std::unique_ptr<DiskFile>& file) override {
    // Shared with nobody while it is open: Windows' own kind of lock. Its
    // ACL may be set through the handle (TakeIdentity).
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC, 0,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Both codes become the generic file_exists, which lets a caller tell a taken name from
      // other failures without knowing Windows codes.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        return std::make_error_code(std::errc::file_exists);
      return LastError();
    }
    file = std::make_unique<WindowsFile>(handle);
    return {};
  }
  // Windows has no unnamed files.
  std::error_code CreateUnnamed(const std::filesystem::path&, std::unique_ptr<DiskFile>&) override {
    return std::make_error_code(std::errc::not_supported);
  }
  std::error_code Link(DiskFile&, const std::filesystem::path&) override {
    return std::make_error_code(std::errc::not_supported);
  }
  // A rename over the old file, which the file system does in one step.
  std::error_code Rename(const std::filesystem::path& from,
                         const std::filesystem::path& to) override {
    // Without the replace flag an existing target would make the move fail. Write-through holds
    // the call back until the move is on disk. Copying is not allowed as a fallback, so a target
    // on another volume gives an error.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? std::error_code()
               : LastError();
  }
  // What ReplaceFileW keeps: attributes (a hidden or system file stays one),
  // the ACL, the creation time. Best effort, as ReplaceFileW's own merge of
  // them is.
  std::error_code TakeIdentity(DiskFile& file, const std::filesystem::path& model) override {
    // The handle is needed, which only this class can supply. Another DiskFile is the one case
    // that is reported as an error; from here on the result is success, whatever could be copied.
    auto* own = dynamic_cast<WindowsFile*>(&file);
    if (own == nullptr) return std::make_error_code(std::errc::invalid_argument);
    if (model.empty()) return {};
    const HANDLE old = CreateFileW(model.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE) return {};
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(old, FileBasicInfo, &basic, sizeof basic)) {
      // Zero in a field means leave it unchanged, so the other times of the new file stay as they
      // are.
      FILE_BASIC_INFO given{};
      given.CreationTime = basic.CreationTime;
      given.FileAttributes =
          basic.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
      // Zero would mean no change here too, and the new file would keep the attributes it was
      // created with. NORMAL says explicitly that none of the four is set.
      if (given.FileAttributes == 0) given.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      SetFileInformationByHandle(own->Get(), FileBasicInfo, &given, sizeof given);
    }
    DWORD needed = 0;
    // Asked with no buffer only to learn the size; the call fails and fills in needed.
    GetKernelObjectSecurity(old, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed > 0) {
      std::vector<std::uint8_t> security(needed);
      if (GetKernelObjectSecurity(old, DACL_SECURITY_INFORMATION, security.data(), needed, &needed))
        SetKernelObjectSecurity(own->Get(), DACL_SECURITY_INFORMATION, security.data());
    }
    CloseHandle(old);
    return {};
  }
  std::error_code Remove(const std::filesystem::path& path) override {
    return DeleteFileW(path.c_str()) ? std::error_code() : LastError();
  }
  // Windows makes a new name durable with the file's own flush.
  std::error_code SyncFolder(const std::filesystem::path&) override { return {}; }
  std::filesystem::path TemporaryFolder() override {
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH) return {};
    std::wstring path(folder, n);
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
  }
  std::uint64_t FileSizeLimit() override { return std::numeric_limits<std::uint64_t>::max(); }
};

}  // namespace

FileSystem& SystemFileSystem() {
  // Built on the first call and shared by all callers, who get a reference and must not delete it.
  // It has no fields, so there is no state to guard.
  static WindowsFileSystem fileSystem;
  return fileSystem;
}
