// The names a save gives its temporary file beside the target, in the order
// it tries them: a few derived from the target's name, so that the next
// save of the same file finds a killed save's leftover by name, without
// reading a folder that may hold many thousands of files. POSIX only.
#pragma once

#include <string>
#include <string_view>

inline constexpr int kTemporarySlots = 4;

// ".iff-save-XXXXXXXXXXXX.tmp" for slot 0 .. kTemporarySlots - 1 of a file
// name (no folder).
std::string TemporaryNameFor(std::string_view fileName, int slot);
