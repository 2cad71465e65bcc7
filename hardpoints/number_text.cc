#include "hardpoints/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

// std::to_chars and std::from_chars never look at the locale, unlike printf
// and wcstod, so the decimal point is "." everywhere.

namespace {

constexpr std::uint64_t kPowersOfTen[] = {1,         10,         100,         1'000,
                                          10'000,    100'000,    1'000'000,   10'000'000,
                                          100'000'000, 1'000'000'000, 10'000'000'000,
                                          100'000'000'000};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// "%0.7g" of zero or of a float whose seven significant digits, rounded,
// stand in [0.0001, 10^7): the fixed notation, which nearly every value in a
// table takes. The general routine of to_chars with a precision costs many times
// more, and a listing shows six values a hardpoint. Null, with nothing
// written, for any other value (subnormals, infinities, NaN and the
// exponent notation). Writes at most 16 bytes, of which at most 14 count.
//
// A normal float is m * 2^e with a 24-bit m. For `places` decimal places
// its digits are m * 10^places / 2^-e, rounded half to even as printf
// rounds the exact value: below 10^7 that is at most 2^24 * 10^11 < 2^61
// over a shift of at most 2^41, exact in 64 bits.
char* FormatFixed(char* out, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if ((bits & 0x7FFFFFFF) == 0) {  // "0" and "-0", which unturned hardpoints have three of
    if (bits >> 31) *out++ = '-';
    *out++ = '0';
    return out;
  }
  const int biased = int(bits >> 23 & 0xFF);
  if (biased == 0 || biased == 0xFF) return nullptr;
  const int shift = 150 - biased;  // value = m / 2^shift
  // 2^24 > 10^7; 2^-15 < 0.0001 rounds away.
  if (shift < 0 || shift > 40) return nullptr;
  const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  const auto digitsAt = [m, shift](int places) {
    const std::uint64_t scaled = m * kPowersOfTen[places];
    std::uint64_t q = scaled >> shift;
    if (shift > 0) {
      const std::uint64_t rest = scaled & ((std::uint64_t(1) << shift) - 1);
      const std::uint64_t half = std::uint64_t(1) << (shift - 1);
      if (rest > half || (rest == half && (q & 1))) ++q;
    }
    return q;
  };
  // log10(2) is a little over 1233/4096: a guess at the decimal exponent
  // that is at most two too small, corrected below (also for a rounding that
  // carries into the next power of ten, as printf decides after rounding).
  int places = 6 - (((23 - shift) * 1233) >> 12);
  std::uint64_t digits = 0;
  for (int tries = 0; tries < 4; ++tries) {
    if (places < 0 || places > 11) return nullptr;
    digits = digitsAt(places);
    if (digits >= 10'000'000) {
      --places;
    } else if (digits < 1'000'000) {
      ++places;
    } else {
      break;
    }
  }
  // Seven digits; places beyond 10 mean an exponent below -4.
  if (digits < 1'000'000 || digits >= 10'000'000 || places > 10) return nullptr;
  // The seven digits as the bytes of one word, first digit lowest, made in a
  // register: stored a byte at a time and read back whole, they would wait
  // on the stores.
  static_assert(std::endian::native == std::endian::little);
  const auto a = std::uint32_t(digits / 10'000), b = std::uint32_t(digits % 10'000);
  const auto pair = [](std::uint32_t n) {
    std::uint16_t two;
    std::memcpy(&two, kDigitPairs + 2 * n, 2);
    return std::uint64_t(two);
  };
  const std::uint64_t text = std::uint64_t('0' + a / 100) | pair(a % 100) << 8 |
                             pair(b / 100) << 24 | pair(b % 100) << 40;
  const int whole = 7 - places;  // digits before the point; -3 to 0 below 1
  // Without the trailing zeros of the fraction: the last digit that is not
  // '0', or the whole part.
  const std::uint64_t notZero = (text ^ 0x0030303030303030) & 0x00FFFFFFFFFFFFFF;
  const int kept = std::max(whole, (63 - std::countl_zero(notZero)) / 8 + 1);
  if (bits >> 31) *out++ = '-';
  if (whole > 0) {
    std::memcpy(out, &text, 8);
    out += whole;
    if (kept > whole) {
      *out = '.';
      const std::uint64_t fraction = text >> (8 * whole);
      std::memcpy(out + 1, &fraction, 8);
      out += 1 + kept - whole;
    }
  } else {
    std::memcpy(out, "0.000", 5);
    out += 2 - whole;
    std::memcpy(out, &text, 8);
    out += kept;
  }
  return out;
}

}  // namespace

char* FormatValueTo(char* first, char* last, float value) {
  if (last - first >= 16) {
    if (char* end = FormatFixed(first, value)) return end;
  }
  return std::to_chars(first, last, static_cast<double>(value), std::chars_format::general, 7).ptr;
}

std::u16string FormatValue(float value) {
  char buffer[40];
  return std::u16string(buffer, FormatValueTo(buffer, buffer + sizeof buffer, value));
}

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// from_chars leaves the value alone when it is out of range; wcstod gives
// infinity for overflow and a zero for underflow. Tell them apart by where
// the first significant digit stands against the exponent.
bool OverflowsDouble(std::string_view number, bool hex) {
  const char exponentMark = hex ? 'p' : 'e';
  long long position = 0;  // digits before the point, or minus zeros after it
  bool seenPoint = false, seenDigit = false;
  std::size_t i = 0;
  for (; i < number.size(); ++i) {
    const char c = number[i];
    if ((c | 0x20) == exponentMark) break;
    if (c == '.') {
      seenPoint = true;
    } else if (!seenDigit && c == '0') {
      if (seenPoint) --position;
    } else {
      seenDigit = true;
      if (!seenPoint) ++position;
    }
  }
  long long exponent = 0;
  bool negative = false;
  if (i < number.size()) {
    ++i;
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) negative = number[i++] == '-';
    for (; i < number.size() && exponent < 1'000'000; ++i)
      exponent = exponent * 10 + (number[i] - '0');
  }
  if (negative) exponent = -exponent;
  return (hex ? 4 * position : position) + exponent > 0;
}

float SnapTiny(float value) {
  // The nearest float to 0.0001.
  constexpr float kSmallest = 0.0001f;
  return value != 0 && value > -kSmallest && value < kSmallest ? 0.0f : value;
}

float ParseValue(const std::u16string& text) {
  // Only ASCII can be part of a number.
  std::string ascii;
  for (const char16_t c : text) {
    if (c >= 0x80) break;
    ascii.push_back(static_cast<char>(c));
  }
  std::string_view rest = ascii;
  while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  // No number at all ("", "-", ".", "-.", a second sign) gives a plain 0.
  if (rest.empty() || rest.front() == '-' || rest.front() == '+') return 0.0f;

  auto format = std::chars_format::general;
  bool hex = false;
  if (rest.size() > 2 && rest[0] == '0' && (rest[1] | 0x20) == 'x' &&
      (IsHexDigit(rest[2]) || (rest[2] == '.' && rest.size() > 3 && IsHexDigit(rest[3])))) {
    rest.remove_prefix(2);
    format = std::chars_format::hex;
    hex = true;
  }
  double value = 0;
  const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, format);
  if (result.ec == std::errc::invalid_argument) {
    return 0.0f;
  } else if (result.ec == std::errc::result_out_of_range) {
    const std::string_view number(rest.data(), static_cast<std::size_t>(result.ptr - rest.data()));
    value = OverflowsDouble(number, hex) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  // A "-" before "nan" gives a NaN with its sign bit set, as wcstod does.
  return static_cast<float>(negative ? -value : value);
}
