/*
 * Checks how number text from the command line becomes a stored float. A table of texts goes
 * through ParseNumberArgument, each with its exact float or a refusal; a second test hands doubles
 * straight to StoredNumber, which lets it try a NaN that no accepted text can give.
 */
#include "cli/number_arg.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "testing/case_name.h"

namespace {

// An empty expected means the text must be refused.
struct NumberCase {
  const char* text;
  std::optional<float> expected;
};

// GoogleTest finds this by argument type, so it stays in NumberCase's namespace. The quotes make
// the blank in " 1" visible.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumberArgumentTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberArgumentTest, ParsesWholeArgumentOnly) {
  const NumberCase& c = GetParam();
  std::optional<float> got = ParseNumberArgument(c.text);
  // Stops here on a mismatch, since the comparison below dereferences both optionals.
  ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
  if (got) {
    // Bits tell -0 from 0: "-0" must keep its sign and "-0.00005" must lose it, which float
    // equality would not notice.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*got), std::bit_cast<std::uint32_t>(*c.expected))
        << c.text;
  }
}

// Tiny and huge texts take different paths. "1e-400" is out of range even for a double and returns
// 0 directly, while "-1e-50" fits a double and becomes -0 when cast to float. Likewise "-1e400"
// overflows the double, but "1e39" fails only as a float.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberArgumentTest,
    ::testing::Values(NumberCase{"1.5", 1.5f}, NumberCase{"-2", -2.0f}, NumberCase{"+3", 3.0f},
                      NumberCase{".25", 0.25f}, NumberCase{"-.25", -0.25f},
                      NumberCase{"12.", 12.0f}, NumberCase{"007", 7.0f}, NumberCase{"1e+07", 1e7f},
                      NumberCase{"2.5E-3", 0.0025f}, NumberCase{"0.1", 0.1f},
                      NumberCase{"-0", -0.0f},
                      // The editor's fields store a magnitude below 0.0001 as 0.
                      NumberCase{"0.0001", 0.0001f}, NumberCase{"0.00005", 0.0f},
                      NumberCase{"-0.00005", 0.0f}, NumberCase{"1e-400", 0.0f},
                      // Rounds to a negative zero first, which stays as a typed "-0" does.
                      NumberCase{"-1e-50", -0.0f},
                      NumberCase{"340282346638528859811704183484516925440",
                                 std::numeric_limits<float>::max()},
                      // Not numbers, or not only numbers.
                      NumberCase{"", std::nullopt}, NumberCase{"abc", std::nullopt},
                      NumberCase{"1,5", std::nullopt}, NumberCase{"1.5.2", std::nullopt},
                      NumberCase{"-", std::nullopt}, NumberCase{".", std::nullopt},
                      NumberCase{"-.", std::nullopt}, NumberCase{"1e", std::nullopt},
                      NumberCase{"1e+", std::nullopt}, NumberCase{" 1", std::nullopt},
                      NumberCase{"1 ", std::nullopt}, NumberCase{"1-2", std::nullopt},
                      NumberCase{"--1", std::nullopt}, NumberCase{"inf", std::nullopt},
                      NumberCase{"nan", std::nullopt}, NumberCase{"0x10", std::nullopt},
                      // Beyond the float range.
                      NumberCase{"1e39", std::nullopt}, NumberCase{"-1e400", std::nullopt},
                      NumberCase{"1000000000000000000000000000000000000000000", std::nullopt}),
    [](const auto& info) { return test_support::CaseName(info.param.text); });

TEST(StoredNumberTest, RoundsSnapsAndRefusesNonFinite) {
  EXPECT_EQ(StoredNumber(0.1), 0.1f);
  EXPECT_EQ(StoredNumber(5e-5), 0.0f);
  EXPECT_FALSE(StoredNumber(1e300).has_value());
  EXPECT_FALSE(StoredNumber(std::numeric_limits<double>::quiet_NaN()).has_value());
}

}  // namespace
