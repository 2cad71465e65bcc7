#include "hardpoints/utf.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Stores c at out and returns the position after it.
char* PutUtf8(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Stores c at out and returns the position after it.
char16_t* PutUtf16(char16_t* out, char32_t c) {
  if (c < 0x10000) {
    *out++ = static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 | (c >> 10));
    *out++ = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
  return out;
}

// The well-formed byte sequences of UTF-8: for a lead byte, how many
// continuation bytes follow and the range the first of them must lie in
// (the narrower ranges exclude overlongs, surrogates and values past U+10FFFF).
struct LeadRule {
  int continuations;
  std::uint8_t low, high;
};

bool RuleFor(std::uint8_t lead, LeadRule& rule) {
  if (lead >= 0xC2 && lead <= 0xDF)
    rule = {1, 0x80, 0xBF};
  else if (lead == 0xE0)
    rule = {2, 0xA0, 0xBF};
  else if (lead == 0xED)
    rule = {2, 0x80, 0x9F};
  else if (lead >= 0xE1 && lead <= 0xEF)
    rule = {2, 0x80, 0xBF};
  else if (lead == 0xF0)
    rule = {3, 0x90, 0xBF};
  else if (lead >= 0xF1 && lead <= 0xF3)
    rule = {3, 0x80, 0xBF};
  else if (lead == 0xF4)
    rule = {3, 0x80, 0x8F};
  else
    return false;
  return true;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  // Names are short and mostly ASCII: one copy, without a buffer of the
  // longest case filled first.
  if (std::all_of(text.begin(), text.end(), [](char16_t u) { return u < 0x80; })) {
    return std::string(text.begin(), text.end());
  }
  // At most three bytes a unit: a pair of units takes four.
  std::string out(3 * text.size(), '\0');
  char* put = out.data();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      put = PutUtf8(put, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      put = PutUtf8(put, kReplacement);  // a surrogate without its partner
    } else {
      put = PutUtf8(put, u);
    }
  }
  out.resize(std::size_t(put - out.data()));
  return out;
}

std::size_t Utf8Sequence(std::string_view bytes, char32_t* character) {
  if (bytes.empty()) return 0;
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  char32_t c = lead;
  LeadRule rule{0, 0, 0};
  if (lead >= 0x80) {
    if (!RuleFor(lead, rule) || bytes.size() <= std::size_t(rule.continuations)) return 0;
    c = lead & (0x3F >> rule.continuations);
    for (int k = 1; k <= rule.continuations; ++k) {
      const auto b = static_cast<std::uint8_t>(bytes[std::size_t(k)]);
      if (b < (k == 1 ? rule.low : 0x80) || b > (k == 1 ? rule.high : 0xBF)) return 0;
      c = (c << 6) | (b & 0x3F);
    }
  }
  if (character) *character = c;
  return std::size_t(rule.continuations) + 1;
}

// Each maximal subpart of an ill-formed sequence (the longest prefix of a
// well-formed sequence, or else a single byte) becomes one U+FFFD, and decoding
// resumes at the first byte that did not fit.
std::u16string ToUtf16(std::string_view bytes) {
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) {
    return std::u16string(bytes.begin(), bytes.end());
  }
  // Never more units than bytes: a pair of units takes four bytes, and each
  // U+FFFD at least one.
  std::u16string out(bytes.size(), u'\0');
  char16_t* put = out.data();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    ++i;
    if (lead < 0x80) {
      *put++ = static_cast<char16_t>(lead);
      continue;
    }
    LeadRule rule;
    if (!RuleFor(lead, rule)) {
      *put++ = static_cast<char16_t>(kReplacement);
      continue;
    }
    char32_t c = lead & (0x3F >> rule.continuations);
    int taken = 0;
    while (taken < rule.continuations && i < bytes.size()) {
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      const std::uint8_t low = taken == 0 ? rule.low : 0x80;
      const std::uint8_t high = taken == 0 ? rule.high : 0xBF;
      if (b < low || b > high) break;
      c = (c << 6) | (b & 0x3F);
      ++taken;
      ++i;
    }
    put = PutUtf16(put, taken == rule.continuations ? c : kReplacement);
  }
  out.resize(std::size_t(put - out.data()));
  return out;
}

std::filesystem::path PathFromUtf16(std::u16string_view text) {
#ifdef _WIN32
  return std::filesystem::path(std::wstring(text.begin(), text.end()));
#else
  return std::filesystem::path(ToUtf8(text));
#endif
}
