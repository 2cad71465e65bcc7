// A command-line argument naming a file, as the path the file functions take.
#pragma once

#include <filesystem>
#include <string>

// On POSIX the bytes as given. On Windows the arguments are UTF-8 (the
// tool's manifest sets that code page), and std::filesystem reads a narrow
// string as UTF-8 only when it is given as char8_t: plain char would go
// through the C locale and garble every non-ASCII name.
inline std::filesystem::path ArgumentPath(const std::string& argument) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
#else
  return std::filesystem::path(argument);
#endif
}
