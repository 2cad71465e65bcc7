// Whole-file reading of the tool's own text files (tables); they are written
// with WriteWholeFile (iff/file_io.h) like every file the project writes.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

// The file's bytes, or nullopt when it cannot be read or is larger than
// maxBytes.
std::optional<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes);
// The same for a whole stream (standard input).
std::optional<std::string> ReadStream(std::istream& in, std::size_t maxBytes);
