// Whole-file transfer: the one place that reads and writes files on disk, for
// the IFF image and for every other file the project writes. With the
// file-system seam (file_system.h) the only platform-specific code of the
// module. Paths are native: bytes on POSIX, UTF-16 on Windows, passed to the
// system as they are.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/status.h"

class FileSystem;

// A whole file's bytes; bytes is never null, also for an empty file.
struct FileBytes {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::int32_t size = 0;
};

// Reads a whole regular file smaller than 2 GiB. Cause::CannotRead, with the
// system's error, when the file cannot be opened, is not a regular file, is
// too large or changes while it is read.
Result<FileBytes> ReadWholeFile(const std::filesystem::path& path);

// Room for a large buffer that is filled as it is used, released with
// ReleaseLargeBytes: on Linux advised for transparent huge pages, which spares
// most of the page faults of touching it. Null when the memory is not there.
std::uint8_t* AllocateLargeBytes(std::size_t size);
// The same, zero-filled; memory fresh from the system is zero already and
// costs no fill.
std::uint8_t* AllocateZeroedBytes(std::size_t size);
void ReleaseLargeBytes(std::uint8_t* bytes);

// Causes of a failed read or write that have no system error number of
// their own.
enum class FileErrc {
  NotRegularFile = 1,      // the file is a device, a FIFO, a socket...
  LockedByAnotherProcess,  // FileLock gave up waiting
  ChangedWhileRead,        // the file ended before the size it had when the read began
};
const std::error_category& FileCategory();
std::error_code make_error_code(FileErrc error);
template <>
struct std::is_error_code_enum<FileErrc> : std::true_type {};

// What the system says of a regular file at a path, following links: enough
// to tell whether it is still the file a program read or wrote.
struct FileStamp {
  // With inode, the file's identity (Windows: volume serial number and file
  // index).
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  // The last write time in the system's own ticks (POSIX: nanoseconds since
  // the epoch; Windows: FILETIME's 100 ns ticks).
  std::int64_t modified = 0;
  // The last change of the file's bytes or attributes, in the same ticks
  // (POSIX st_ctim; Windows ChangeTime): no program can set it back, so a
  // write whose modification time was put back still shows.
  std::int64_t changed = 0;
  bool operator==(const FileStamp&) const = default;
  // Whether both are stamps of one file, under whatever names.
  bool IsSameFile(const FileStamp& other) const {
    return device == other.device && inode == other.inode;
  }
};

// Never opens the file for reading, so that a FIFO never makes it wait.
// Cause::CannotRead with the system's error when the file cannot be looked
// at, and with FileErrc::NotRegularFile when it is a folder, a device, a
// FIFO...
Result<FileStamp> StampFile(const std::filesystem::path& path);

// A write's outcome: success without an error, else Cause::CannotWrite
// carrying it.
Status WriteStatus(std::error_code error);

// Replaces a file's content, in two steps so that several files can be made
// ready before any of them changes. Writing through a symbolic link updates
// the file it names (a dangling link gets its file created). The file keeps
// its identity: owner, group, mode and extended attributes (ACLs included).
//
// Two routes:
// - by rename, crash-atomic: the new content goes into a temporary file that
//   has no name until it is complete (or a private 0600 one where the file
//   system cannot do that), which then replaces the old file in one rename.
//   A temporary that has a name is locked while it exists, so a later save in
//   the same folder can tell a leftover of a killed save (its lock is free)
//   from one being written, and removes it;
// - in place, where a rename would change the file's identity (other hard
//   links, an owner that cannot be kept, a folder that may not be written, an
//   append-only folder, a sticky folder holding another user's file): the new
//   content is written over the old, cut to length and flushed. Before the
//   first byte changes, the file size limit is checked against the final
//   size, the old content is copied to a private backup file (beside the
//   file, else in the temporary folder) and flushed, and room for the new
//   content is reserved; a write that still fails midway puts the old
//   content and length back. When even that fails, the failure names the
//   backup, which stays. Only a crash during the write can leave a mix of
//   both, and then the backup holds the old content.
// A file with no write permission bit at all is refused even to root, and so
// is a new file in a folder with none. No step ever removes a file it did not
// create, except an unlocked leftover of this writer's own naming.
class FileReplacement {
 public:
  FileReplacement();
  // Writes in place through fileSystem, which must outlive this object (tests
  // give one that fails as a disk does).
  explicit FileReplacement(FileSystem& fileSystem);
  ~FileReplacement();  // abandons anything prepared and not committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Checks the target and makes the new content ready; on the rename route it
  // is written and flushed. bytes must stay valid until Commit. Every step
  // fails with Cause::CannotWrite and the system's error.
  Status Prepare(const std::filesystem::path& path, const void* bytes, std::size_t size);
  // Prepare for content given piece by piece with Append, for text too large
  // to build in memory first: on the rename route each piece goes straight
  // into the temporary file; on the in-place route the pieces are held in
  // memory until Commit.
  Status PrepareStream(const std::filesystem::path& path);
  // The next piece; once one fails, every later call and Commit say why.
  Status Append(const void* bytes, std::size_t size);
  // Puts the prepared content in place. On failure the old content is kept.
  // On the rename route the new file stays locked (as FileLock locks) until
  // this object is gone, so that a caller can still put the old content back
  // before anyone else edits the file.
  Status Commit();

  struct State;

 private:
  std::unique_ptr<State> state;
};

// Prepare and Commit in one.
Status WriteWholeFile(const std::filesystem::path& path, const void* bytes, std::size_t size);

// An exclusive advisory lock on a file, held from a read to the write that
// replaces it. A lock follows the file's name: when a save replaced the file
// while this one waited, it locks the new file instead. Windows has no
// advisory locks of this kind: there Acquire does nothing.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Waits up to timeout for the lock. Cause::Locked, with
  // FileErrc::LockedByAnotherProcess, when it stays taken; a file that cannot
  // be opened is not locked and not an error (reading it reports that).
  Status Acquire(const std::filesystem::path& path, std::chrono::milliseconds timeout);

 private:
  int fd = -1;
};

// The order in which to lock several files: indices into paths, sorted by the
// files' device and then inode (names of one file stay together; files that
// cannot be found last, in the order given). Two commands that lock the same
// files in this one order never wait on each other.
std::vector<std::size_t> LockOrder(const std::vector<std::filesystem::path>& paths);
