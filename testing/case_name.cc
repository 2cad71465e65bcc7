/*
 * Spells a test's text as a name of letters, digits and underscores, with one template serving
 * both string types: "-1.5" becomes "minus1point5".
 */
#include "testing/case_name.h"

namespace test_support {

namespace {

template <typename Char>
std::string NameOf(std::basic_string_view<Char> text) {
  std::string name;
  for (const Char c : text) {
    // Plain ranges keep the locale out; a UTF-16 surrogate pair gives two underscores.
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      name += char(c);
    } else {
      name += c == '-'   ? "minus"
              : c == '+' ? "plus"
              : c == '.' ? "point"
              : c == ',' ? "comma"
                         : "_";
    }
  }
  return name.empty() ? "empty" : name;
}

}  // namespace

std::string CaseName(std::string_view text) { return NameOf(text); }
std::string CaseName(std::u16string_view text) { return NameOf(text); }

}  // namespace test_support
