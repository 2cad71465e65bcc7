/*
 * Checks the conversions between UTF-8 and UTF-16 in three ways. Tables of hand-written cases fix
 * the expected result for chosen inputs, ill-formed ones included. A round trip takes all scalar
 * values through both directions and through Utf8Sequence. Last, ToUtf16 is compared with a second
 * decoder, written differently, on all strings of up to four bytes from a small alphabet, so a
 * slip in its range table would have to be repeated there to pass unseen.
 */
#include "hardpoints/utf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hardpoints/test_mesh.h"

namespace {

// Appends byte by byte, so a zero is kept; a plain literal turned into a std::string would end at
// it.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

std::u16string Units(std::initializer_list<int> list) {
  std::u16string s;
  for (int u : list) s += static_cast<char16_t>(u);
  return s;
}

constexpr int R = 0xFFFD;

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::u16string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's label in place of its
// raw fields.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

class ToUtf16Test : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ToUtf16Test, Decodes) { EXPECT_EQ(ToUtf16(GetParam().bytes), GetParam().text); }

// A well-formed sequence is one wherever it starts, and the bytes of an
// ill-formed part never start one: walking the bytes one sequence (or one
// bad byte) at a time finds what decoding finds besides its U+FFFDs.
TEST_P(ToUtf16Test, SequencesAreWhatDecodingFinds) {
  const std::string& bytes = GetParam().bytes;
  std::u32string found;
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    const std::size_t length = Utf8Sequence(std::string_view(bytes).substr(i), &c);
    // A length past the end would carry i beyond the string.
    ASSERT_LE(length, bytes.size() - i);
    if (length) found += c;
    // Length 0 means an ill-formed start; stepping one byte keeps the walk moving. E1 80 C2 62
    // fails at its first three bytes and then yields 62.
    i += length ? length : 1;
  }
  std::u16string expected = ToUtf16(bytes);
  // This drops a U+FFFD that was really encoded in the input too, while found would keep it, so a
  // case containing EF BF BD would fail here.
  std::erase(expected, char16_t(R));
  std::u16string walked;
  for (char32_t c : found) {
    if (c < 0x10000) {
      walked += char16_t(c);
    } else {
      walked += char16_t(0xD800 + ((c - 0x10000) >> 10));
      walked += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  EXPECT_EQ(walked, expected);
}

// Each case runs through both tests above. In "cut before ascii", F0 9F begins a well-formed
// sequence and becomes one U+FFFD, then 41 stands for itself. In "overlong three", E0 allows only
// A0 to BF next, so 9F does not fit and the three bytes are replaced one by one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToUtf16Test,
    ::testing::Values(
        DecodeCase{"empty", "", u""},
        DecodeCase{"nul passes", Bytes({0x00, 0x41}), Units({0, 0x41})},
        DecodeCase{"ascii", "Gun_01", u"Gun_01"},
        DecodeCase{"two bytes", Bytes({0xC3, 0xA9, 0xDF, 0xBF}), Units({0xE9, 0x7FF})},
        DecodeCase{"three bytes",
                   Bytes({0xE0, 0xA0, 0x80, 0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80, 0xEF, 0xBF, 0xBF}),
                   Units({0x800, 0xD7FF, 0xE000, 0xFFFF})},
        DecodeCase{"supplementary",
                   Bytes({0xF0, 0x90, 0x80, 0x80, 0xF0, 0x9F, 0x9A, 0x80, 0xF4, 0x8F, 0xBF, 0xBF}),
                   Units({0xD800, 0xDC00, 0xD83D, 0xDE80, 0xDBFF, 0xDFFF})},
        // The Unicode standard's examples of U+FFFD per maximal subpart.
        DecodeCase{
            "standard: mixed",
            Bytes({0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64}),
            Units({0x61, R, R, R, 0x62, R, 0x63, R, R, 0x64})},
        DecodeCase{"standard: non-shortest forms",
                   Bytes({0xC0, 0xAF, 0xE0, 0x80, 0xBF, 0xF0, 0x81, 0x82, 0x41}),
                   Units({R, R, R, R, R, R, R, R, 0x41})},
        DecodeCase{"standard: surrogates",
                   Bytes({0xED, 0xA0, 0x80, 0xED, 0xBF, 0xBF, 0xED, 0xAF, 0x41}),
                   Units({R, R, R, R, R, R, R, R, 0x41})},
        DecodeCase{"standard: other ill-formed",
                   Bytes({0xF4, 0x91, 0x92, 0x93, 0xFF, 0x41, 0x80, 0xBF, 0x42}),
                   Units({R, R, R, R, R, 0x41, R, R, 0x42})},
        DecodeCase{"standard: truncated",
                   Bytes({0xE1, 0x80, 0xE2, 0xF0, 0x91, 0x92, 0xF1, 0xBF, 0x41}),
                   Units({R, R, R, R, 0x41})},
        DecodeCase{"overlong two", Bytes({0xC1, 0xBF}), Units({R, R})},
        DecodeCase{"overlong three", Bytes({0xE0, 0x9F, 0xBF}), Units({R, R, R})},
        DecodeCase{"overlong four", Bytes({0xF0, 0x8F, 0xBF, 0xBF}), Units({R, R, R, R})},
        DecodeCase{"above 10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80}), Units({R, R, R, R})},
        DecodeCase{"lead F5", Bytes({0xF5, 0x80, 0x80, 0x80}), Units({R, R, R, R})},
        DecodeCase{"lone continuation", Bytes({0x80}), Units({R})},
        DecodeCase{"cut at end: 2", Bytes({0x41, 0xC3}), Units({0x41, R})},
        DecodeCase{"cut at end: 3", Bytes({0xE2, 0x82}), Units({R})},
        DecodeCase{"cut at end: 4", Bytes({0xF0, 0x9F, 0x9A}), Units({R})},
        DecodeCase{"cut before ascii", Bytes({0xF0, 0x9F, 0x41}), Units({R, 0x41})}),
    test_support::NameByWhat());

struct EncodeCase {
  const char* what;
  std::u16string text;
  std::string bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.what; }

class ToUtf8Test : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ToUtf8Test, Encodes) { EXPECT_EQ(ToUtf8(GetParam().text), GetParam().bytes); }

// U+FFFD in UTF-8: 0xFFFD splits into the bits 1111, 111111 and 111101, which give EF, BF and BD.
const std::string kReplacementBytes = Bytes({0xEF, 0xBF, 0xBD});

// In "high then pair" the first D800 is followed by another high surrogate, so it alone is
// replaced; the second must still pair with DC00 and give U+10000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToUtf8Test,
    ::testing::Values(
        EncodeCase{"empty", u"", ""}, EncodeCase{"nul", Units({0}), Bytes({0})},
        EncodeCase{"bmp", Units({0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}),
                   Bytes({0x41, 0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF})},
        EncodeCase{"pair", Units({0xD83D, 0xDE80}), Bytes({0xF0, 0x9F, 0x9A, 0x80})},
        EncodeCase{"lone high at end", Units({0x41, 0xD800}), "A" + kReplacementBytes},
        EncodeCase{"lone low", Units({0xDC00, 0x41}), kReplacementBytes + "A"},
        EncodeCase{"reversed pair", Units({0xDC00, 0xD800}), kReplacementBytes + kReplacementBytes},
        EncodeCase{"high then pair", Units({0xD800, 0xD800, 0xDC00}),
                   kReplacementBytes + Bytes({0xF0, 0x90, 0x80, 0x80})}),
    test_support::NameByWhat());

TEST(UtfTest, EveryScalarValueRoundTrips) {
  std::u16string all;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are not scalar values and would come back as U+FFFD.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      all += char16_t(c);
    } else {
      // For 0x1F680 the offset is 0xF680: its upper bits 0x3D give D83D, its lower ten 0x280 give
      // DE80.
      all += char16_t(0xD800 + ((c - 0x10000) >> 10));
      all += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  const std::string utf8 = ToUtf8(all);
  // 128 one-byte, 1920 two-byte, 61440 three-byte, 1048576 four-byte values.
  EXPECT_EQ(utf8.size(), 128u + 1920u * 2 + 61440u * 3 + 1048576u * 4);
  EXPECT_EQ(ToUtf16(utf8), all);
  // And each one is a sequence of its own, read back as itself.
  char32_t expected = 0;
  for (std::size_t i = 0; i < utf8.size(); ++expected) {
    // The increment lands on D800 after D7FF, but the text goes on with E000.
    if (expected == 0xD800) expected = 0xE000;
    char32_t c = 0;
    const std::size_t length = Utf8Sequence(std::string_view(utf8).substr(i), &c);
    ASSERT_EQ(c, expected) << "at byte " << i;
    // A length of 0 must stop the test here, or i would never advance.
    ASSERT_EQ(length, expected < 0x80 ? 1u : expected < 0x800 ? 2u : expected < 0x10000 ? 3u : 4u);
    i += length;
  }
  // After the last value, 10FFFF, the increment leaves 0x110000; a smaller number would mean the
  // text ended early.
  EXPECT_EQ(expected, 0x110000u);
}

// An independent statement of the maximal-subpart rule: decode a well-formed
// sequence where one starts; else replace the longest prefix that some
// continuation would make well-formed, or else one byte.
namespace reference {
// Accepts s only if the whole of it is one sequence. It decodes first and judges the value
// afterwards, where RuleFor limits the second byte instead.
std::optional<char32_t> WellFormed(const std::string& s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  int n;
  char32_t c;
  if (b0 < 0x80)
    n = 1, c = b0;
  else if ((b0 & 0xE0) == 0xC0)
    n = 2, c = b0 & 0x1F;
  else if ((b0 & 0xF0) == 0xE0)
    n = 3, c = b0 & 0x0F;
  else if ((b0 & 0xF8) == 0xF0)
    n = 4, c = b0 & 0x07;
  else
    return std::nullopt;
  if (int(s.size()) != n) return std::nullopt;
  for (int k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  // Indexed by length: the smallest value that needs that many bytes. C1 BF decodes to 0x7F, below
  // 0x80, so it is refused as overlong.
  const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < minimum[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

// Adds at least one byte, so a sequence that is already complete gives false.
bool CompletesToWellFormed(const std::string& prefix) {
  // Only the second byte has a lead-dependent range, so trying the lowest and
  // the highest continuation byte finds a completion whenever one exists.
  for (int fill : {0x80, 0xBF})
    for (std::size_t total = prefix.size() + 1; total <= 4; ++total)
      if (WellFormed(prefix + std::string(total - prefix.size(), char(fill)))) return true;
  return false;
}

std::u16string Decode(const std::string& s) {
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size()) {
    bool done = false;
    // The lead byte fixes the length, so at most one n can match; the order of trying does not
    // matter.
    for (std::size_t n = std::min<std::size_t>(4, s.size() - i); n >= 1 && !done; --n) {
      if (auto c = WellFormed(s.substr(i, n))) {
        if (*c < 0x10000) {
          out += char16_t(*c);
        } else {
          out += char16_t(0xD800 + ((*c - 0x10000) >> 10));
          out += char16_t(0xDC00 + ((*c - 0x10000) & 0x3FF));
        }
        i += n;
        done = true;
      }
    }
    if (done) continue;
    // Three bytes at most, since a proper prefix of a sequence of up to four is no longer. The
    // search stops at 1 untested, so a byte that can start nothing is still consumed. For F0 9F 41
    // it tries 3, settles on 2 and leaves 41 to be decoded.
    std::size_t n = std::min<std::size_t>(3, s.size() - i);
    while (n > 1 && !CompletesToWellFormed(s.substr(i, n))) --n;
    out += char16_t(0xFFFD);
    i += n;
  }
  return out;
}

}  // namespace reference

TEST(UtfTest, AgreesWithTheMaximalSubpartRuleOnShortSequences) {
  // Mostly the edges of the lead and continuation ranges, where a wrong bound would show: 8F and
  // 90, for instance, part what may follow F4 from what may follow F0.
  const int alphabet[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                          0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                          0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  // Holds all strings of the previous length. The empty one only seeds the first round, and the
  // last round makes 25^4 = 390625 strings.
  std::vector<std::string> inputs{""};
  int failures = 0;
  for (int length = 1; length <= 4; ++length) {
    std::vector<std::string> longer;
    for (const std::string& s : inputs)
      for (int b : alphabet) longer.push_back(s + char(b));
    for (const std::string& s : longer) {
      const std::u16string got = ToUtf16(s), want = reference::Decode(s);
      // The count goes up only on a mismatch, and only the first five are reported, so a broken
      // decoder does not flood the log.
      if (got != want && ++failures <= 5) {
        std::string hex;
        for (unsigned char c : s) hex += " " + std::to_string(c);
        ADD_FAILURE() << "bytes" << hex;
      }
      // Whatever came out encodes and decodes again unchanged.
      if (ToUtf16(ToUtf8(got)) != got && ++failures <= 5) ADD_FAILURE() << "re-encode";
    }
    inputs = std::move(longer);
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
