// A file system that fails as disks do, over the real one: a test gives it
// to FileReplacement and the in-place write meets the faults through the one
// seam it uses on every platform.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "iff/file_system.h"

namespace test_support {

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

struct FileFaults {
  // The call (counting every call through the seam from 0) that fails with
  // callError; with everyLaterCall, each one after it as well (a disk gone).
  std::size_t failCall = kNever;
  bool everyLaterCall = false;
  std::error_code callError = std::make_error_code(std::errc::io_error);
  // Once this many bytes were written to the file being saved, the next write
  // to it fails with callError; later ones work again.
  std::size_t writeFailsAfter = kNever;
  // A copy-on-write disk nearly full: the file being saved (one opened with
  // OpenExisting) may have this many bytes below its old length written
  // over, and each write past that fails with ENOSPC, a put-back's too.
  std::size_t overwriteRoom = kNever;
  // Each write puts at most this many bytes.
  std::size_t writeAtMost = kNever;
  // Every flush of the file being saved fails with EIO.
  bool syncFails = false;
};

class FaultFileSystem : public FileSystem {
 public:
  // temporaryFolder stands for the user's temporary folder.
  FaultFileSystem(FileFaults faults, std::filesystem::path temporaryFolder,
                  FileSystem& real = SystemFileSystem());

  // Calls through the seam so far.
  std::size_t Calls() const { return calls; }

  std::error_code OpenExisting(const std::filesystem::path& path,
                               std::unique_ptr<DiskFile>& file) override;
  std::error_code CreatePrivate(const std::filesystem::path& path,
                                std::unique_ptr<DiskFile>& file) override;
  std::error_code CreateUnnamed(const std::filesystem::path& folder,
                                std::unique_ptr<DiskFile>& file) override;
  std::error_code Link(DiskFile& file, const std::filesystem::path& path) override;
  std::error_code Rename(const std::filesystem::path& from,
                         const std::filesystem::path& to) override;
  std::error_code TakeIdentity(DiskFile& file, const std::filesystem::path& model) override;
  std::error_code Remove(const std::filesystem::path& path) override;
  std::error_code SyncFolder(const std::filesystem::path& folder) override;
  std::filesystem::path TemporaryFolder() override;
  std::uint64_t FileSizeLimit() override;

  // The fault the next call meets, if any; counts the call.
  std::error_code NextCall();
  const FileFaults& Faults() const { return faults; }

 private:
  using Opener = std::error_code (FileSystem::*)(const std::filesystem::path&,
                                                 std::unique_ptr<DiskFile>&);
  // The real file under one of ours.
  static DiskFile& Real(DiskFile& file);
  // A file the real file system opened, with the faults put in its way.
  std::error_code Opened(Opener open, const std::filesystem::path& path,
                         std::unique_ptr<DiskFile>& file, bool beingSaved);

  FileFaults faults;
  std::filesystem::path temporaryFolder;
  FileSystem& real;
  std::size_t calls = 0;
};

}  // namespace test_support
