// The UTF-8/UTF-16 codec against a reference built from the definitions
// rather than from decoding rules: every scalar value is encoded, and the
// encodings and their prefixes are what a decoder may accept. Every invalid
// UTF-8 sequence (maximal subpart) and every unpaired surrogate becomes
// U+FFFD. The input is read both as UTF-8 bytes and as UTF-16 units.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "hardpoints/utf.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A scalar value's UTF-8: the shortest length whose payload (7 bits, or
// 5n + 1 for n bytes) holds the value; each continuation byte carries six
// bits, the lowest last; the lead byte starts with n ones.
std::string EncodeScalar(char32_t c) {
  int n = 1;
  while (c >= (char32_t(1) << (n == 1 ? 7 : 5 * n + 1))) ++n;
  if (n == 1) return std::string(1, char(c));
  std::string out(std::size_t(n), '\0');
  for (int k = n - 1; k > 0; --k) {
    out[std::size_t(k)] = char(0x80 | (c % 64));
    c /= 64;
  }
  out[0] = char(((0xFF00 >> n) & 0xFF) | c);
  return out;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += char16_t(c);
    return;
  }
  const char32_t offset = c - 0x10000;  // twenty bits, split ten and ten
  out += char16_t(0xD800 + offset / 0x400);
  out += char16_t(0xDC00 + offset % 0x400);
}

// Up to four bytes and their count, as one sortable key.
std::uint64_t Key(const std::string& bytes, std::size_t at, std::size_t count) {
  std::uint64_t key = count;
  for (std::size_t k = 0; k < count; ++k) key = key << 8 | std::uint8_t(bytes[at + k]);
  return key;
}

// Every well-formed UTF-8 sequence with its scalar value, and every proper
// prefix of one, each sorted by key.
struct Utf8Tables {
  std::vector<std::pair<std::uint64_t, char32_t>> complete;
  std::vector<std::uint64_t> prefixes;
};

const Utf8Tables& Tables() {
  static const Utf8Tables tables = [] {
    Utf8Tables t;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;  // surrogates are no scalar values
      const std::string bytes = EncodeScalar(c);
      t.complete.emplace_back(Key(bytes, 0, bytes.size()), c);
      for (std::size_t k = 1; k < bytes.size(); ++k) t.prefixes.push_back(Key(bytes, 0, k));
    }
    std::sort(t.complete.begin(), t.complete.end());
    std::sort(t.prefixes.begin(), t.prefixes.end());
    t.prefixes.erase(std::unique(t.prefixes.begin(), t.prefixes.end()), t.prefixes.end());
    return t;
  }();
  return tables;
}

// At each position the longest run of bytes that is a well-formed sequence
// or a prefix of one: a whole sequence gives its value, a prefix (the
// maximal subpart) one U+FFFD; a byte that starts nothing is one U+FFFD.
std::u16string ReferenceToUtf16(const std::string& bytes, bool& valid) {
  const Utf8Tables& t = Tables();
  std::u16string out;
  valid = true;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t taken = 1;
    char32_t c = kReplacement;
    bool whole = false;
    for (std::size_t k = std::min<std::size_t>(4, bytes.size() - i); k > 0; --k) {
      const std::uint64_t key = Key(bytes, i, k);
      const auto found = std::lower_bound(t.complete.begin(), t.complete.end(),
                                          std::pair<std::uint64_t, char32_t>(key, 0));
      if (found != t.complete.end() && found->first == key) {
        taken = k, c = found->second, whole = true;
        break;
      }
      if (std::binary_search(t.prefixes.begin(), t.prefixes.end(), key)) {
        taken = k;
        break;
      }
    }
    if (!whole) valid = false;
    AppendUtf16(out, c);
    i += taken;
  }
  return out;
}

// A high surrogate and the low one after it make one value; any other
// surrogate stands alone and becomes U+FFFD.
std::string ReferenceToUtf8(const std::u16string& text, bool& valid) {
  const auto high = [](char16_t u) { return u >= 0xD800 && u < 0xDC00; };
  const auto low = [](char16_t u) { return u >= 0xDC00 && u < 0xE000; };
  std::string out;
  valid = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (high(text[i]) && i + 1 < text.size() && low(text[i + 1])) {
      c = 0x10000 + (char32_t(text[i] - 0xD800) * 0x400) + char32_t(text[i + 1] - 0xDC00);
      ++i;
    } else if (high(text[i]) || low(text[i])) {
      c = kReplacement;
      valid = false;
    }
    out += EncodeScalar(c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // As UTF-8 bytes.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  bool validUtf8 = false;
  const std::u16string text = ToUtf16(bytes);
  FUZZ_CHECK(text == ReferenceToUtf16(bytes, validUtf8));
  // The output is well-formed UTF-16, so it comes back exactly...
  bool validUtf16 = false;
  const std::string again = ToUtf8(text);
  FUZZ_CHECK(again == ReferenceToUtf8(text, validUtf16));
  FUZZ_CHECK(validUtf16);
  FUZZ_CHECK(ToUtf16(again) == text);
  // ...and valid UTF-8 survives the round trip byte for byte.
  if (validUtf8) FUZZ_CHECK(again == bytes);

  // As UTF-16 units, in the platform's order.
  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  const std::string encoded = ToUtf8(units);
  FUZZ_CHECK(encoded == ReferenceToUtf8(units, validUtf16));
  bool encodedValid = false;
  const std::u16string decoded = ToUtf16(encoded);
  FUZZ_CHECK(decoded == ReferenceToUtf16(encoded, encodedValid));
  FUZZ_CHECK(encodedValid);
  if (validUtf16) FUZZ_CHECK(decoded == units);
  return 0;
}
