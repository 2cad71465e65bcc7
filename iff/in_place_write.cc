// The in-place write over the FileSystem seam, the same on every platform.
#include "iff/in_place_write.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <string>

namespace {

constexpr std::uint64_t kMaxFileSize = std::numeric_limits<std::int32_t>::max();

std::error_code Errc(std::errc value) { return std::make_error_code(value); }

std::error_code ReadAll(DiskFile& file, std::uint8_t* bytes, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    std::size_t got = 0;
    if (std::error_code error = file.Read(done, bytes + done, size - done, got)) return error;
    if (got == 0) return Errc(std::errc::io_error);  // shrank under us
    done += got;
  }
  return {};
}

// A hidden name of the temporaries' form, with its own ending: the clean-up
// of leftover temporaries (".tmp") never takes a backup, which after a kill
// midway may hold the only whole copy of the old content.
std::filesystem::path BackupName() {
  static std::mt19937_64 random{
      std::random_device{}() ^
      std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = ".iff-save-";
  for (int k = 0; k < 12; ++k) name += kDigits[random() % (sizeof kDigits - 1)];
  return name + ".old";
}

struct Backup {
  std::unique_ptr<DiskFile> file;
  std::filesystem::path path;
};

// The old content in a new private file of folder, flushed with its name;
// shared blocks where the file system can, else a copy of kept.
std::error_code MakeBackupIn(FileSystem& fileSystem, DiskFile& original,
                             const std::filesystem::path& folder, const std::uint8_t* kept,
                             std::size_t old, Backup& backup) {
  std::error_code error = Errc(std::errc::file_exists);
  for (int attempt = 0; attempt < 100 && error == std::errc::file_exists; ++attempt) {
    backup.path = folder / BackupName();
    error = fileSystem.CreatePrivate(backup.path, backup.file);
  }
  if (error) return error;
  const std::error_code cloned = backup.file->CloneFrom(original);
  if (cloned) error = WriteAll(*backup.file, 0, kept, old);
  if (!error) error = backup.file->Sync();
  if (!error) error = fileSystem.SyncFolder(folder);
  if (error) {
    backup.file.reset();
    fileSystem.Remove(backup.path);
  }
  return error;
}

std::error_code MakeBackup(FileSystem& fileSystem, DiskFile& original,
                           const std::filesystem::path& folder, const std::uint8_t* kept,
                           std::size_t old, Backup& backup) {
  // Beside the file first; where its folder has no room or takes no new
  // names, in the temporary folder.
  std::error_code error;
  if (!folder.empty()) {
    error = MakeBackupIn(fileSystem, original, folder, kept, old, backup);
    if (!error) return {};
  }
  const std::filesystem::path elsewhere = fileSystem.TemporaryFolder();
  if (elsewhere.empty() || elsewhere == folder) return error;
  const std::error_code there = MakeBackupIn(fileSystem, original, elsewhere, kept, old, backup);
  return error && there ? error : there;
}

void Discard(FileSystem& fileSystem, Backup& backup) {
  backup.file.reset();
  fileSystem.Remove(backup.path);
}

}  // namespace

std::error_code WriteAll(DiskFile& file, std::uint64_t offset, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t done = 0; done < size;) {
    std::size_t put = 0;
    if (std::error_code error = file.Write(offset + done, bytes + done, size - done, put))
      return error;
    if (put == 0) return Errc(std::errc::io_error);
    done += put;
  }
  return {};
}

InPlaceOutcome WriteInPlace(FileSystem& fileSystem, DiskFile& file,
                            const std::filesystem::path& folder, const std::uint8_t* bytes,
                            std::size_t size) {
  if (size > fileSystem.FileSizeLimit()) return {Errc(std::errc::file_too_large), {}};
  std::uint64_t length = 0;
  if (std::error_code error = file.Size(length)) return {error, {}};
  if (length > kMaxFileSize) return {Errc(std::errc::file_too_large), {}};  // too much to hold
  const std::size_t old = std::size_t(length);
  // Held in memory as well: the put-back then reads nothing that could fail.
  std::unique_ptr<std::uint8_t[]> kept(new (std::nothrow) std::uint8_t[old > 0 ? old : 1]);
  if (!kept) return {Errc(std::errc::not_enough_memory), {}};
  if (std::error_code error = ReadAll(file, kept.get(), old)) return {error, {}};
  Backup backup;
  if (std::error_code error = MakeBackup(fileSystem, file, folder, kept.get(), old, backup))
    return {error, {}};
  // Room for every byte about to be written, also into holes of a sparse
  // file; where the file system cannot promise it, a write may still fail.
  if (std::error_code error = file.Allocate(size); error && error != std::errc::not_supported) {
    Discard(fileSystem, backup);
    return {error, {}};
  }

  // Growth first: running out of room there still leaves the old content
  // whole.
  std::error_code error;
  if (size > old) error = WriteAll(file, old, bytes + old, size - old);
  if (!error) error = WriteAll(file, 0, bytes, std::min(size, old));
  if (!error && size < old) error = file.Truncate(size);
  if (!error) error = file.Sync();
  if (!error) {
    Discard(fileSystem, backup);
    return {};
  }

  // Put back the old content: shared blocks first, which take no room on the
  // copy-on-write file systems where an overwrite does, then the kept bytes;
  // the old length in either case, even when the bytes would not go back.
  // Cut first: blocks are shared up to the end of a file only, and a tail
  // that is no whole block can be shared only where it ends both files.
  (void)file.Truncate(old);
  std::error_code undo = file.CloneFrom(*backup.file);
  if (undo) undo = WriteAll(file, 0, kept.get(), old);
  const std::error_code cut = file.Truncate(old);
  if (!undo) undo = cut;
  if (!undo) undo = file.Sync();
  if (!undo) {
    Discard(fileSystem, backup);
    return {error, {}};
  }
  backup.file.reset();
  return {error, backup.path};
}

Status InPlaceStatus(const InPlaceOutcome& outcome) {
  if (!outcome.error) return Done{};
  if (outcome.backup.empty()) return Status(Cause::CannotWrite, outcome.error);
  const std::u8string path = outcome.backup.u8string();
  return Status(Cause::CannotWrite, outcome.error,
                "Not saved, and the old content could not be put back: it is in " +
                    std::string(path.begin(), path.end()));
}
