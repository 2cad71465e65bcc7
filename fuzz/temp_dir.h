// A private temporary directory for one fuzzing process, removed at exit.
// The targets pass mesh bytes through real files because that is the only way
// the image and the document take them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Path of name inside the process's temporary directory.
std::string TempPath(const std::string& name);
void WriteFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
