// Whole-file reading of the tool's own text files (tables); they are written
// with WriteWholeFile (iff/file_io.h) like every file the project writes.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

#include "cli/result.h"

// The file's bytes; a failure when it cannot be read or is larger than
// maxBytes (a message of its own, with the limit).
Result<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes);
// The same for a whole stream (standard input).
Result<std::string> ReadStream(std::istream& in, std::size_t maxBytes);
