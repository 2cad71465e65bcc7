// Number text in both directions, with "." as the decimal point whatever the
// locale.
#pragma once

#include <string>
#include <string_view>

// What a number's text may hold, as the editor's number fields accept it.
inline constexpr std::u16string_view kNumberCharacters = u"-.0123456789";

// printf's "%0.7g" of the float widened to double.
std::u16string FormatValue(float value);
// The same text as bytes into [first, last), which must hold 16 or more;
// returns the end of what was written.
char* FormatValueTo(char* first, char* last, float value);
// wcstod's rules: the longest leading number ("", "-", ".", "-." give 0),
// rounded to the nearest float.
float ParseValue(const std::u16string& text);

// What a number field stores: a magnitude below 0.0001 is 0.
float SnapTiny(float value);
// For a number without its sign that from_chars found out of range: true
// when it is too large for a double, false when too small. hex: the digits
// after "0x", with a binary exponent.
bool OverflowsDouble(std::string_view number, bool hex);
