// How the editor looks at the file it loaded or saved, to notice that
// another program changed it: a seam, so that tests change what the disk
// says without waiting for clocks.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/status.h"
#include "iff/file_io.h"

class DiskProbe {
 public:
  virtual ~DiskProbe() = default;
  // StampFile's answer.
  virtual Result<FileStamp> Stamp(const std::filesystem::path& path) = 0;
  // ContentHash of the file's bytes as ReadWholeFile reads them.
  virtual Result<std::uint64_t> Hash(const std::filesystem::path& path) = 0;
};

// The real disk.
DiskProbe& SystemDisk();

// What the editor remembers of the file as it last loaded or saved it.
struct DiskState {
  FileStamp stamp;
  std::uint64_t hash = 0;
};

enum class DiskChange {
  Same,     // the same bytes (maybe through another file, or a new time)
  Changed,  // other bytes
  Gone,     // no regular file there any more, or it cannot be read
};

// Compares the file at path with what was remembered; a file whose stamp
// changed but whose bytes did not is the Same, and known becomes its new
// stamp so that it is not read again. gone says why when it is Gone.
DiskChange CompareWithDisk(DiskProbe& probe, const std::filesystem::path& path, DiskState& known,
                           Status* gone = nullptr);
// The same with the file's stamp as the caller just took it.
DiskChange CompareWithDisk(DiskProbe& probe, const std::filesystem::path& path,
                           const Result<FileStamp>& stamp, DiskState& known,
                           Status* gone = nullptr);
