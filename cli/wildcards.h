// File name patterns for the Windows tool: Windows shells hand "*.iff" to a
// program as it is typed, where Unix shells expand it first. The tool expands
// its own arguments as those shells do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether name matches pattern: "*" any run of characters, "?" exactly one
// character (a code point, so one accented letter or one emoji), anything
// else itself, ASCII letters in either case (Windows names are
// case-insensitive). A name starting with "." matches only a pattern that
// does too. Both are UTF-8.
bool WildcardMatch(std::string_view pattern, std::string_view name);
// Whether text holds "*" or "?", which no Windows file name can.
bool HasWildcard(std::string_view text);

// Each argument holding "*" or "?" becomes the paths that match it, sorted,
// with "/" or "\\" between the folders of the pattern; one that matches
// nothing stays as it is, as in a shell. Wildcards may stand in any part of
// the path. Arguments are UTF-8.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& arguments);
