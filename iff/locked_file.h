// A small file kept open under an exclusive lock and grown by appends, each
// flushed to the disk before it returns: for a log that must outlive a kill
// or a power cut, and whose lock tells other processes whether its writer is
// still running. The lock is the system's own (POSIX flock, Windows
// LockFileEx), so it goes with the process that held it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/status.h"

class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();  // releases the lock, keeps the file
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Opens path, creating it (not its folder) when create says so, and takes
  // its lock without waiting. Cause::Locked with
  // FileErrc::LockedByAnotherProcess while another process holds it;
  // Cause::CannotRead with the system's error when it cannot be opened (an
  // absent file that is not to be created: std::errc::no_such_file_or_directory).
  Status Open(const std::filesystem::path& path, bool create);
  bool IsOpen() const;
  // The whole file, at most limit bytes (Cause::TooLarge past it).
  Result<std::vector<std::uint8_t>> ReadAll(std::size_t limit);
  // Writes bytes at the end and flushes them (fsync, FlushFileBuffers).
  Status Append(const void* bytes, std::size_t size);
  // Cuts or extends the file to size and flushes.
  Status Resize(std::uint64_t size);
  // Removes the file and releases the lock.
  Status Remove();
  void Close();

 private:
  std::filesystem::path filePath;
#ifdef _WIN32
  void* handle = nullptr;
#else
  int fd = -1;
#endif
};
