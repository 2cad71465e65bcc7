/*
 * Passes file operations on to a real file system and makes chosen ones fail. Operations on the
 * system and on the files it opens draw numbers from one shared counter in NextCall before they
 * reach the real side, so a fault can be set at any step of a longer sequence. Opened files come
 * back wrapped in a FaultFile, which adds the limits on writing and syncing. Each wrapper refers
 * back to its file system, which must therefore outlive it.
 */
#include "testing/fault_file_system.h"

#include <algorithm>

namespace test_support {

namespace {

// The limits on total writes, on overwriting and on syncing hold only for a file opened with
// beingSaved; the numbered faults and writeAtMost hold for every wrapped file.
class FaultFile : public DiskFile {
 public:
  FaultFile(FaultFileSystem& owner, std::unique_ptr<DiskFile> file, bool beingSaved)
      : fileSystem(owner), real(std::move(file)), saved(beingSaved) {
    // Asks the real file directly, so that opening uses up just one call number.
    if (saved) real->Size(oldLength);
  }

  std::error_code Read(std::uint64_t offset, void* bytes, std::size_t size,
                       std::size_t& got) override {
    if (std::error_code error = fileSystem.NextCall()) return error;
    return real->Read(offset, bytes, size, got);
  }
  std::error_code Write(std::uint64_t offset, const void* bytes, std::size_t size,
                        std::size_t& put) override {
    if (std::error_code error = fileSystem.NextCall()) return error;
    const FileFaults& faults = fileSystem.Faults();
    // A write cut short here still succeeds; the caller learns from put that bytes are left over.
    size = std::min(size, faults.writeAtMost);
    // Fails once, after that many bytes. With a limit of 10 and writes of 8, the first goes
    // through whole, the second is cut to 2, the third fails, and later ones are no longer held
    // back by this limit.
    if (saved && !failedOnce && faults.writeFailsAfter != kNever) {
      if (written >= faults.writeFailsAfter) {
        failedOnce = true;
        return faults.callError;
      }
      size = std::min(size, faults.writeFailsAfter - written);
    }
    if (saved && offset < oldLength) {
      // Only the part over old bytes needs new room.
      const std::size_t over = std::size_t(std::min<std::uint64_t>(size, oldLength - offset));
      // With room for 4, a write of 10 over old bytes is cut to 4 and the next one there finds no
      // space. Unlike the fault above this one lasts, but writes that start at or past the old
      // length still go through.
      const std::size_t room =
          faults.overwriteRoom > overwritten ? faults.overwriteRoom - overwritten : 0;
      if (room == 0) return std::make_error_code(std::errc::no_space_on_device);
      if (over > room) size = room;
      overwritten += std::min(over, room);
    }
    const std::error_code error = real->Write(offset, bytes, size, put);
    // Counts what the real file took, which may be less than it was offered.
    if (!error && saved) written += put;
    return error;
  }
  std::error_code Sync() override {
    if (std::error_code error = fileSystem.NextCall()) return error;
    if (saved && fileSystem.Faults().syncFails) return std::make_error_code(std::errc::io_error);
    return real->Sync();
  }
  std::error_code Truncate(std::uint64_t length) override {
    if (std::error_code error = fileSystem.NextCall()) return error;
    return real->Truncate(length);
  }
  std::error_code Allocate(std::uint64_t length) override {
    if (std::error_code error = fileSystem.NextCall()) return error;
    return real->Allocate(length);
  }
  std::error_code Size(std::uint64_t& size) override {
    if (std::error_code error = fileSystem.NextCall()) return error;
    return real->Size(size);
  }
  std::error_code CloneFrom(DiskFile& source) override {
    if (std::error_code error = fileSystem.NextCall()) return error;
    // The real file must be given a real source and not a wrapper, so a source of another kind is
    // refused.
    auto* other = dynamic_cast<FaultFile*>(&source);
    // Shared blocks would let the put-back past the disk being full.
    if (other == nullptr || fileSystem.Faults().overwriteRoom != kNever)
      return std::make_error_code(std::errc::not_supported);
    return real->CloneFrom(*other->real);
  }
  std::error_code Close() override {
    if (std::error_code error = fileSystem.NextCall()) {
      // The real file is closed even when the call is to fail, so that no handle stays open; its
      // own result gives way to the planned error.
      real->Close();
      return error;
    }
    return real->Close();
  }

  DiskFile& Real() { return *real; }

 private:
  FaultFileSystem& fileSystem;
  std::unique_ptr<DiskFile> real;
  bool saved;
  // The length at opening; a later Truncate or Write doesn't change it.
  std::uint64_t oldLength = 0;
  std::size_t overwritten = 0;
  std::size_t written = 0;
  bool failedOnce = false;
};

}  // namespace

FaultFileSystem::FaultFileSystem(FileFaults given, std::filesystem::path folder, FileSystem& base)
    : faults(given), temporaryFolder(std::move(folder)), real(base) {}

std::error_code FaultFileSystem::NextCall() {
  // A failing call uses up its number too. With failCall 3, call 3 alone fails, or with
  // everyLaterCall 3, 4, 5 and so on.
  const std::size_t call = calls++;
  if (call == faults.failCall || (faults.everyLaterCall && call > faults.failCall))
    return faults.callError;
  return {};
}

std::error_code FaultFileSystem::OpenExisting(const std::filesystem::path& path,
                                              std::unique_ptr<DiskFile>& file) {
  return Opened(&FileSystem::OpenExisting, path, file, true);
}

std::error_code FaultFileSystem::CreatePrivate(const std::filesystem::path& path,
                                               std::unique_ptr<DiskFile>& file) {
  return Opened(&FileSystem::CreatePrivate, path, file, false);
}

std::error_code FaultFileSystem::Opened(Opener open, const std::filesystem::path& path,
                                        std::unique_ptr<DiskFile>& file, bool beingSaved) {
  if (std::error_code error = NextCall()) return error;
  std::unique_ptr<DiskFile> opened;
  // Calls the chosen member on the real file system. The caller's file is set only after success,
  // so a failure leaves it as it was.
  if (std::error_code error = (real.*open)(path, opened)) return error;
  file = std::make_unique<FaultFile>(*this, std::move(opened), beingSaved);
  return {};
}

std::error_code FaultFileSystem::CreateUnnamed(const std::filesystem::path& folder,
                                               std::unique_ptr<DiskFile>& file) {
  if (std::error_code error = NextCall()) return error;
  std::unique_ptr<DiskFile> made;
  if (std::error_code error = real.CreateUnnamed(folder, made)) return error;
  // A new file has no old content, so it isn't treated as being saved.
  file = std::make_unique<FaultFile>(*this, std::move(made), false);
  return {};
}

// Takes off the wrapper before a file is handed to the real file system; a file that isn't wrapped
// is passed on as it is.
DiskFile& FaultFileSystem::Real(DiskFile& file) {
  auto* ours = dynamic_cast<FaultFile*>(&file);
  return ours != nullptr ? ours->Real() : file;
}

std::error_code FaultFileSystem::Link(DiskFile& file, const std::filesystem::path& path) {
  if (std::error_code error = NextCall()) return error;
  return real.Link(Real(file), path);
}

std::error_code FaultFileSystem::Rename(const std::filesystem::path& from,
                                        const std::filesystem::path& to) {
  if (std::error_code error = NextCall()) return error;
  return real.Rename(from, to);
}

std::error_code FaultFileSystem::TakeIdentity(DiskFile& file, const std::filesystem::path& model) {
  if (std::error_code error = NextCall()) return error;
  return real.TakeIdentity(Real(file), model);
}

std::error_code FaultFileSystem::Remove(const std::filesystem::path& path) {
  if (std::error_code error = NextCall()) return error;
  return real.Remove(path);
}

std::error_code FaultFileSystem::SyncFolder(const std::filesystem::path& folder) {
  if (std::error_code error = NextCall()) return error;
  return real.SyncFolder(folder);
}

std::filesystem::path FaultFileSystem::TemporaryFolder() { return temporaryFolder; }

// Neither this nor TemporaryFolder takes a call number, so asking them doesn't shift which call
// fails.
std::uint64_t FaultFileSystem::FileSizeLimit() { return real.FileSizeLimit(); }

}  // namespace test_support
