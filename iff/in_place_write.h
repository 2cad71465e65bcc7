// A file's new content written over its old one, for the files that must
// keep their identity (other hard links, an owner that a new file could not
// have...): told once, over the FileSystem seam, for every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "base/status.h"
#include "iff/file_system.h"

struct InPlaceOutcome {
  std::error_code error;  // the first cause; none when the new content is in place
  // Set only when the old content could not be put back: the file that holds
  // it, whole and flushed.
  std::filesystem::path backup;
};

// Writes size bytes over file, never leaving a mix
// that the caller is not told about. Before the first byte changes: the size
// limit is checked, the old content is copied to a private backup file (in
// folder, else in the temporary folder; folder is empty where the file's own
// folder must take no backup) and flushed, and room for the whole
// new content is reserved; none of that possible, nothing changes. A write
// that fails midway puts the old content and length back from the backup;
// when even that fails, the backup stays and the outcome names it. The backup
// goes once the outcome is known and the file holds one content whole.
InPlaceOutcome WriteInPlace(FileSystem& fileSystem, DiskFile& file,
                            const std::filesystem::path& folder, const std::uint8_t* bytes,
                            std::size_t size);

// The outcome as a write's Status; a kept backup is named in its words.
Status InPlaceStatus(const InPlaceOutcome& outcome);
