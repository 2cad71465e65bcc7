// The UTF-8/UTF-16 codec against a plain reference of the same rules: every
// invalid UTF-8 sequence (maximal subpart) and every unpaired surrogate
// becomes U+FFFD. The input is read both as UTF-8 bytes and as UTF-16 units.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "hardpoints/utf.h"

namespace {

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    out += char16_t(0xD800 + ((c - 0x10000) >> 10));
    out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Decoding by the table of well-formed UTF-8 byte sequences; a sequence
// broken off at its first unexpected byte counts as one U+FFFD.
std::u16string ReferenceToUtf16(const std::string& bytes, bool& valid) {
  std::u16string out;
  valid = true;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned b = std::uint8_t(bytes[i]);
    int need = 0;
    unsigned low = 0x80, high = 0xBF;
    char32_t c = 0;
    if (b < 0x80) {
      out += char16_t(b);
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      need = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, c = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, c = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      out += u'\uFFFD';
      valid = false;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int got = 0;
    for (; got < need && j < bytes.size(); ++got, ++j) {
      const unsigned t = std::uint8_t(bytes[j]);
      if (t < low || t > high) break;
      c = c << 6 | (t & 0x3F);
      low = 0x80, high = 0xBF;
    }
    if (got == need) {
      AppendUtf16(out, c);
    } else {
      out += u'\uFFFD';
      valid = false;
    }
    i = j;
  }
  return out;
}

std::string ReferenceToUtf8(const std::u16string& text, bool& valid) {
  std::string out;
  valid = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
      valid = false;
    } else {
      AppendUtf8(out, u);
    }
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
