// Pieces of the tool's messages: input quoted short, positions in a text,
// numbers as people write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Input quoted in a message: 'text', cut after kExcerptBytes (at a character
// boundary) and then followed by its whole length, so a huge or binary field
// never becomes a huge message. Control characters are left to the reporter.
inline constexpr std::size_t kExcerptBytes = 32;
std::string Quoted(std::string_view text);
// The text itself, or its first kExcerptBytes and "...".
std::string Excerpt(std::string_view text);

// 268435456 as 268,435,456.
std::string Thousands(std::int64_t value);

// "line L, column C, byte offset B" of offset in text: lines counted from 1
// (CRLF, LF or a lone CR ends one), columns in bytes from 1, the offset from 0.
std::string PositionIn(std::string_view text, std::size_t offset);

// The range of numbers a float holds, as people write it, and the end of a
// message about a number outside it.
inline constexpr const char* kFloatRange = "between -3.4e38 and 3.4e38";
inline constexpr const char* kOutOfFloatRange = "; a value must be between -3.4e38 and 3.4e38";
