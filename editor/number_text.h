// Number text in both directions, with "." as the decimal point whatever the
// locale.
#pragma once

#include <string>

// printf's "%0.7g" of the float widened to double.
std::u16string FormatValue(float value);
// The same text as bytes into [first, last), which must hold 16 or more;
// returns the end of what was written.
char* FormatValueTo(char* first, char* last, float value);
// wcstod's rules: the longest leading number ("", "-", ".", "-." give 0),
// rounded to the nearest float.
float ParseValue(const std::u16string& text);
