/*
 * Keeps one regular file open under an exclusive flock, reading it whole and growing it at its
 * end. Open sets the descriptor and the path only after its checks pass; reads, appends and
 * resizes then work through that descriptor, while removal goes by the stored path. Appends and
 * resizes report success only after fdatasync. Closing the descriptor gives up the lock, so Open
 * must succeed again before further use.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "iff/file_io.h"
#include "iff/locked_file.h"

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

LockedFile::~LockedFile() { Close(); }

bool LockedFile::IsOpen() const { return fd >= 0; }

Status LockedFile::Open(const std::filesystem::path& path, bool create) {
  Close();
  // The lock belongs to the open file description, so O_CLOEXEC keeps an exec'd child from
  // inheriting it and holding it on. O_NOFOLLOW makes a symbolic link as the last part of path
  // fail to open.
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
  const int opened = ::open(path.c_str(), flags, 0600);
  if (opened < 0) return Status(create ? Cause::CannotWrite : Cause::CannotRead, LastError());
  struct stat status;
  if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(opened);
    return Status(Cause::CannotRead, FileErrc::NotRegularFile);
  }
  if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    const std::error_code why = taken ? std::error_code(FileErrc::LockedByAnotherProcess) : LastError();
    ::close(opened);
    return Status(taken ? Cause::Locked : Cause::CannotRead, why);
  }
  // The name may have been removed (by the writer that held it) while this
  // one waited for it: then it is no longer the file at path.
  struct stat named;
  // Inode numbers are unique only within one device, so both are compared.
  if (::stat(path.c_str(), &named) != 0 || named.st_ino != status.st_ino ||
      named.st_dev != status.st_dev) {
    ::close(opened);
    return Status(Cause::CannotRead, std::make_error_code(std::errc::no_such_file_or_directory));
  }
  fd = opened;
  filePath = path;
  return Done{};
}

Result<std::vector<std::uint8_t>> LockedFile::ReadAll(std::size_t limit) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return Result<std::vector<std::uint8_t>>(Cause::CannotRead, LastError());
  // Checked before the buffer is allocated, so limit also bounds the memory taken.
  if (status.st_size < 0 || std::uint64_t(status.st_size) > limit) return Cause::TooLarge;
  std::vector<std::uint8_t> bytes(std::size_t(status.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Result<std::vector<std::uint8_t>>(Cause::CannotRead, LastError());
    if (got == 0) break;
    done += std::size_t(got);
  }
  // Drops the unread tail if the file became shorter after fstat.
  bytes.resize(done);
  return bytes;
}

Status LockedFile::Append(const void* bytes, std::size_t size) {
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) return Status(Cause::CannotWrite, LastError());
  const auto* from = static_cast<const std::uint8_t*>(bytes);
  std::size_t done = 0;
  while (done < size) {
    // Offsets count from the end found once above: with end 100, a first write of 4 bytes puts the
    // next at 104.
    const ssize_t wrote = ::pwrite(fd, from + done, size - done, end + off_t(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return Status(Cause::CannotWrite, wrote < 0 ? LastError() : std::make_error_code(std::errc::io_error));
    done += std::size_t(wrote);
  }
  if (::fdatasync(fd) != 0) return Status(Cause::CannotWrite, LastError());
  return Done{};
}

Status LockedFile::Resize(std::uint64_t size) {
  if (::ftruncate(fd, off_t(size)) != 0 || ::fdatasync(fd) != 0) {
    return Status(Cause::CannotWrite, LastError());
  }
  return Done{};
}

Status LockedFile::Remove() {
  // Unlinked while still locked, so no other process takes it in between.
  const bool removed = ::unlink(filePath.c_str()) == 0;
  // Taken before Close, whose own calls may change errno.
  const std::error_code why = LastError();
  Close();
  return removed ? Status(Done{}) : Status(Cause::CannotWrite, why);
}

void LockedFile::Close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}
