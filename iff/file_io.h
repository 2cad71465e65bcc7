// Whole-file transfer for the IFF image; the only platform-specific code of
// the module. Paths are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Reads a whole regular file smaller than 2 GiB. False, with bytes empty and
// size 0, when the file cannot be opened, is not a regular file, is too large
// or the read comes up short.
bool ReadWholeFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& bytes,
                   std::int32_t& size);

// Replaces the file at path with size bytes: a temporary file beside it is
// written, flushed to disk and renamed over it, keeping an existing target's
// permission bits. False, with the target untouched and no temporary file
// left, when the target or its directory is read-only or not what it should
// be, or when any write, flush, close or the rename fails.
bool WriteWholeFile(const std::string& path, const std::uint8_t* bytes, std::int32_t size);
