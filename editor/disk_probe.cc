/*
 * Tells whether a file still holds the bytes last loaded or saved, going from cheap tests to the
 * costly one: stamp, then size, then a hash of the whole content. The comparison reaches the file
 * through the probe it is given. SystemDisk supplies the probe that reads real files.
 */
#include "editor/disk_probe.h"

#include "iff/content_hash.h"

namespace {

class SystemProbe final : public DiskProbe {
 public:
  Result<FileStamp> Stamp(const std::filesystem::path& path) override { return StampFile(path); }
  Result<std::uint64_t> Hash(const std::filesystem::path& path) override {
    Result<FileBytes> read = ReadWholeFile(path);
    if (!read) return read.AsStatus();
    return ContentHash(read->bytes.get(), std::size_t(read->size));
  }
};

}  // namespace

DiskProbe& SystemDisk() {
  static SystemProbe probe;
  return probe;
}

DiskChange CompareWithDisk(DiskProbe& probe, const std::filesystem::path& path, DiskState& known,
                           Status* gone) {
  return CompareWithDisk(probe, path, probe.Stamp(path), known, gone);
}

DiskChange CompareWithDisk(DiskProbe& probe, const std::filesystem::path& path,
                           const Result<FileStamp>& stamp, DiskState& known, Status* gone) {
  if (!stamp) {
    if (gone) *gone = Status(Cause::CannotWrite, stamp.AsStatus().SystemError());
    return DiskChange::Gone;
  }
  if (*stamp == known.stamp) return DiskChange::Same;
  // Another size is other bytes; the same size may still be the same bytes.
  if (stamp->size != known.stamp.size) return DiskChange::Changed;
  const Result<std::uint64_t> hash = probe.Hash(path);
  if (!hash) {
    if (gone) *gone = Status(Cause::CannotWrite, hash.AsStatus().SystemError());
    return DiskChange::Gone;
  }
  if (*hash != known.hash) return DiskChange::Changed;
  // The stamp was taken before the bytes were hashed, so it never describes a newer state than the
  // one compared. The hash already matches and stays.
  known.stamp = *stamp;
  return DiskChange::Same;
}
