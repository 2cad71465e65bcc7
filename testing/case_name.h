// Names of parameterised test cases, made of the text each case is about.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// Letters and digits kept; the characters that tell numbers apart spelled
// out ("-" minus, "+" plus, "." point, "," comma), anything else "_";
// "empty" for no text. Different texts a test tells apart get different
// names.
std::string CaseName(std::string_view text);
std::string CaseName(std::u16string_view text);

// For INSTANTIATE_TEST_SUITE_P: names each case by its `what` text.
struct NameByWhat {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return CaseName(info.param.what);
  }
};

}  // namespace test_support
