// Whole-file reading and writing of the tool's own text files (tables).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The file's bytes, or nullopt when it cannot be read or is larger than
// maxBytes.
std::optional<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes);

// Writes content to path through a temporary file in the same folder, so that
// path holds either its old bytes or all the new ones; an existing file keeps
// its permission bits.
bool WriteTextFile(const std::string& path, const std::string& content);
