// The file system as the save path sees it: the few operations a save needs,
// by rename or in place, behind one small interface, so that a test can put
// a failing disk underneath it and the write in place is told once for
// every platform. The
// platform's own files implement it (SystemFileSystem); testing/ has one that
// injects faults. Errors are the platform's, except the few that the
// callers tell apart, which every platform gives as std::errc values:
// file_exists, not_supported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

// An open regular file, for reading and writing at offsets.
class DiskFile {
 public:
  virtual ~DiskFile() = default;
  // Up to size bytes at offset; got is 0 only at the end of the file.
  virtual std::error_code Read(std::uint64_t offset, void* bytes, std::size_t size,
                               std::size_t& got) = 0;
  // Up to size bytes at offset; put may fall short of size.
  virtual std::error_code Write(std::uint64_t offset, const void* bytes, std::size_t size,
                                std::size_t& put) = 0;
  // Content and length on the disk.
  virtual std::error_code Sync() = 0;
  virtual std::error_code Truncate(std::uint64_t length) = 0;
  // Room for bytes [0, length) without changing the file's length or content;
  // std::errc::not_supported where the file system cannot reserve.
  virtual std::error_code Allocate(std::uint64_t length) = 0;
  virtual std::error_code Size(std::uint64_t& size) = 0;
  // Makes this file's content (and length) source's, sharing its blocks
  // (copy-on-write file systems), without taking room for the data;
  // std::errc::not_supported elsewhere.
  virtual std::error_code CloneFrom(DiskFile& source) = 0;
  virtual std::error_code Close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // An existing regular file, for reading and writing; never follows a
  // symbolic link in the last component and never waits on a FIFO.
  virtual std::error_code OpenExisting(const std::filesystem::path& path,
                                       std::unique_ptr<DiskFile>& file) = 0;
  // A new file that only this user may read, locked against other processes
  // while it is open; std::errc::file_exists when the name is taken (also
  // when another process took the new file's lock first).
  virtual std::error_code CreatePrivate(const std::filesystem::path& path,
                                        std::unique_ptr<DiskFile>& file) = 0;
  // A new private file in folder that has no name until Link gives it one
  // (Linux's O_TMPFILE), locked as CreatePrivate's; std::errc::not_supported
  // where the file system cannot make one.
  virtual std::error_code CreateUnnamed(const std::filesystem::path& folder,
                                        std::unique_ptr<DiskFile>& file) = 0;
  // Names a file CreateUnnamed made; never replaces a name:
  // std::errc::file_exists when it is taken.
  virtual std::error_code Link(DiskFile& file, const std::filesystem::path& path) = 0;
  // Renames from over to, replacing to in one step.
  virtual std::error_code Rename(const std::filesystem::path& from,
                                 const std::filesystem::path& to) = 0;
  // Gives a new file the identity of the file at model (POSIX: owner, group,
  // mode, extended attributes; Windows: attributes, ACL, creation time), or a
  // new file's own where model is empty.
  virtual std::error_code TakeIdentity(DiskFile& file, const std::filesystem::path& model) = 0;
  virtual std::error_code Remove(const std::filesystem::path& path) = 0;
  // Makes the names in a folder durable, where the platform needs that.
  virtual std::error_code SyncFolder(const std::filesystem::path& folder) = 0;
  // The folder for this user's temporary files.
  virtual std::filesystem::path TemporaryFolder() = 0;
  // The largest file this process may write (POSIX: ulimit -f).
  virtual std::uint64_t FileSizeLimit() = 0;
};

// The platform's own file system.
FileSystem& SystemFileSystem();

// Writes all of size bytes at offset, through short writes; a write that
// puts nothing is an I/O error.
std::error_code WriteAll(DiskFile& file, std::uint64_t offset, const void* bytes, std::size_t size);
