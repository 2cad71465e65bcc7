/*
 * Replaces each argument that holds "*" or "?" with the paths it matches on disk, and keeps the
 * order of the arguments. ExpandWildcards cuts a pattern into parts at its separators, then Expand
 * walks them recursively, one folder level per part, testing entry names with WildcardMatch. A
 * pattern that matches nothing stays in the result as typed, so the caller still sees it.
 */
#include "cli/wildcards.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The length of the UTF-8 sequence text[at] starts; 1 for a stray byte, so a
// name that is not UTF-8 still moves on byte by byte.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  // 0xC3 0xB1 gives 2; a lone 0xC3 at the end of the text, or a continuation byte in lead
  // position, gives 1.
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (lead >= 0xF8 || at + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// Only A-Z fold, whatever the locale; bytes of accented letters must match exactly.
char Folded(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// Going through u8string has the path read the bytes as UTF-8 instead of the platform's narrow
// encoding.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Expands parts[index...] below folder (as typed so far: prefix).
void Expand(const std::vector<std::string>& parts, const std::vector<char>& separators,
            std::size_t index, const std::string& prefix, std::vector<std::string>& found) {
  if (index == parts.size()) {
    found.push_back(prefix);
    return;
  }
  const std::string& part = parts[index];
  // The separator as typed, put back between this part and the next; the last part gets none.
  const std::string joint = index + 1 < parts.size() ? std::string(1, separators[index]) : "";
  if (!HasWildcard(part)) {
    const std::string next = prefix + part + joint;
    std::error_code error;
    // A plain part must exist for anything below it to match.
    if (index + 1 == parts.size() ? fs::exists(PathOf(prefix + part), error)
                                  : fs::is_directory(PathOf(prefix + part), error))
      Expand(parts, separators, index + 1, next, found);
    return;
  }
  std::error_code error;
  // An empty prefix lists the current folder, yet the names found get no "./" in front. A folder
  // that can't be opened gives no matches.
  fs::directory_iterator entries(PathOf(prefix.empty() ? "." : prefix), error);
  std::vector<std::string> names;
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const std::string name = Utf8Of(entries->path().filename());
    if (!WildcardMatch(part, name)) continue;
    std::error_code kind;
    if (index + 1 < parts.size() && !entries->is_directory(kind)) continue;
    names.push_back(name);
  }
  // Directory order is unspecified; sorting by bytes makes the result repeatable, with "B" before
  // "a".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    Expand(parts, separators, index + 1, prefix + name + joint, found);
}

}  // namespace

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != text.npos; }

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // A leading dot must be typed: "*" skips ".hidden", ".*" finds it.
  if (!name.empty() && name.front() == '.' && (pattern.empty() || pattern.front() != '.'))
    return false;
  // Greedy match with one point to come back to: the last "*" and where the
  // name stood then.
  std::size_t p = 0, n = 0;
  // "*ab" on "aab": the first "a" matches, "b" fails on the second, so the star takes one
  // character and the match restarts at index 1 and succeeds.
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = ++p;
      resumeAt = n;
      continue;
    }
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += SequenceLength(name, n);
      continue;
    }
    if (p < pattern.size() && Folded(pattern[p]) == Folded(name[n])) {
      ++p;
      ++n;
      continue;
    }
    if (starAt == std::string_view::npos) return false;
    // The "*" takes one more character of the name.
    resumeAt += SequenceLength(name, resumeAt);
    n = resumeAt;
    p = starAt;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so only trailing stars may be left in the pattern.
  return p == pattern.size();
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& arguments) {
  std::vector<std::string> result;
  for (const std::string& argument : arguments) {
    if (!HasWildcard(argument)) {
      result.push_back(argument);
      continue;
    }
    // The pattern's parts between separators, each kept as typed; a leading
    // root or drive ("/", "C:\\") is the first part's prefix.
    std::vector<std::string> parts;
    std::vector<char> separators;
    std::string root;
    std::size_t start = 0;
    if (argument.size() >= 2 && argument[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(argument[0]))) {
      start = 2;
    }
    while (start < argument.size() && IsSeparator(argument[start])) ++start;
    root = argument.substr(0, start);
    std::string part;
    for (std::size_t at = start; at < argument.size(); ++at) {
      if (IsSeparator(argument[at])) {
        parts.push_back(part);
        separators.push_back(argument[at]);
        part.clear();
      } else {
        part += argument[at];
      }
    }
    parts.push_back(part);
    std::vector<std::string> found;
    // A doubled or trailing separator leaves an empty part; such a pattern isn't expanded and
    // passes through as typed.
    if (std::none_of(parts.begin(), parts.end(), [](const std::string& x) { return x.empty(); }))
      Expand(parts, separators, 0, root, found);
    if (found.empty())
      result.push_back(argument);
    else
      result.insert(result.end(), found.begin(), found.end());
  }
  return result;
}
