#include "hardpoints/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

// std::to_chars and std::from_chars never look at the locale, unlike printf
// and wcstod, so the decimal point is "." everywhere.

namespace {

// "%0.7g" of a value that is a whole number of 1/1024ths below 10^7 in
// magnitude with at most seven significant digits: its decimal digits are
// exact, so there is nothing to round, and they are written from integers.
// to_chars with a precision goes through a general routine many times
// slower, and a listing shows six values a hardpoint. Null, with nothing
// written, for any other value. Writes at most 13 characters.
char* FormatExactShort(char* out, double value) {
  const double scaled = value * 1024;  // exact: a power of two
  if (!(std::fabs(value) < 1e7) || scaled != std::trunc(scaled)) return nullptr;
  const auto units = static_cast<std::uint64_t>(std::fabs(scaled));
  const std::uint64_t whole = units >> 10;
  // units / 1024 = units * 5^10 / 10^10: the fraction's ten decimal places.
  std::uint64_t fraction = (units & 1023) * 9'765'625;
  int places = fraction == 0 ? 0 : 10;
  for (; places > 0 && fraction % 10 == 0; --places) fraction /= 10;
  char wholeDigits[8], fractionDigits[10];
  const int wholeLength = int(std::to_chars(wholeDigits, wholeDigits + 8, whole).ptr - wholeDigits);
  const int fractionLength =
      int(std::to_chars(fractionDigits, fractionDigits + 10, fraction).ptr - fractionDigits);
  // Zeros before the fraction's first digit count only after a whole part.
  const int significant = whole > 0 ? wholeLength + places : fractionLength;
  if (significant > 7) return nullptr;
  if (std::signbit(value)) *out++ = '-';
  out = std::copy(wholeDigits, wholeDigits + wholeLength, out);
  if (places > 0) {
    *out++ = '.';
    out = std::fill_n(out, places - fractionLength, '0');
    out = std::copy(fractionDigits, fractionDigits + fractionLength, out);
  }
  return out;
}

}  // namespace

char* FormatValueTo(char* first, char* last, float value) {
  if (last - first >= 16) {
    if (char* end = FormatExactShort(first, static_cast<double>(value))) return end;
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
