/*
 * Builds the text pieces of messages with plain byte and digit work, using no locale. Quoted
 * relies on Excerpt for the cut and on Thousands for the length.
 */
#include "cli/message_text.h"

#include <algorithm>

std::string Excerpt(std::string_view text) {
  if (text.size() <= kExcerptBytes) return std::string(text);
  // Longer than the limit, so text[cut], the first byte left out, exists.
  std::size_t cut = kExcerptBytes;
  // Back to the start of a UTF-8 sequence, so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string Quoted(std::string_view text) {
  if (text.size() <= kExcerptBytes) return "'" + std::string(text) + "'";
  return "'" + Excerpt(text) + "' (" + Thousands(std::int64_t(text.size())) + " bytes)";
}

std::string Thousands(std::int64_t value) {
  std::string digits = std::to_string(value);
  const int first = digits[0] == '-' ? 1 : 0;
  // Stopping at first keeps a comma from following the sign: -123 stays as it is.
  for (int at = int(digits.size()) - 3; at > first; at -= 3) digits.insert(std::size_t(at), ",");
  return digits;
}

std::string PositionIn(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    // The CR of a CRLF is passed over and its LF ends the line.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1) +
         ", byte offset " + std::to_string(offset);
}
