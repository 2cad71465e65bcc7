#include "cli/number_arg.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "hardpoints/number_text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits starting at i.
std::size_t DigitRun(std::string_view text, std::size_t i) {
  std::size_t n = 0;
  while (i + n < text.size() && IsDigit(text[i + n])) ++n;
  return n;
}

}  // namespace

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?
bool IsDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissaDigits = DigitRun(text, i);
  i += mantissaDigits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    std::size_t fraction = DigitRun(text, i);
    i += fraction;
    mantissaDigits += fraction;
  }
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = DigitRun(text, i);
    if (exponent == 0) return false;
    i += exponent;
  }
  return i == text.size();
}

std::optional<float> ParseNumberArgument(std::string_view text) {
  if (!IsDecimalNumber(text)) return std::nullopt;
  // from_chars takes no leading plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  double parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Too small for a double: far below the snap bound, so it stores 0.
    // Too large: no float can hold it.
    if (OverflowsDouble(text.front() == '-' ? text.substr(1) : text, false)) return std::nullopt;
    return 0.0f;
  }
  if (error != std::errc()) return std::nullopt;
  return StoredNumber(parsed);
}

std::optional<float> StoredNumber(double number) {
  // Nearest float, as the editor's fields do.
  const float value = static_cast<float>(number);
  if (!std::isfinite(value)) return std::nullopt;
  return SnapTiny(value);
}
