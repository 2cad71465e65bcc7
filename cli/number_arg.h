// Numbers given on the command line. The same text means the same number
// whatever the locale, and the whole argument must be the number.
#pragma once

#include <optional>
#include <string_view>

// Decimal notation with an optional sign, point and exponent ("-1.5",
// ".25", "1e+07"). Refuses anything else ("abc", "1,5", "", "inf", "0x1")
// and numbers beyond the float range. Like the editor's fields, a magnitude
// below 0.0001 is stored as 0.
std::optional<float> ParseNumberArgument(std::string_view text);
// Whether text has the decimal notation above: when it does and
// ParseNumberArgument still refuses it, the number is out of range.
bool IsDecimalNumber(std::string_view text);

// The float a field stores for number: the nearest float, 0 for a magnitude
// below 0.0001; nullopt when it is not finite as a float.
std::optional<float> StoredNumber(double number);
