#include "hardpoints/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/german_locale.h"

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string Printf(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%0.7g", static_cast<double>(value));
  return buffer;
}

// Bit-exact, so that -0 and 0 differ; any NaN matches a NaN of the same sign.
bool SameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  }
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

struct FormatCase {
  float value;
  const char* text;
};

const FormatCase kFormatCases[] = {
    {0.0f, "0"},
    {-0.0f, "-0"},
    {1e7f, "1e+07"},
    {9999999.0f, "9999999"},
    {12345678.0f, "1.234568e+07"},
    {1e-5f, "1e-05"},
    {0.0001f, "0.0001"},
    {0.5f, "0.5"},
    {-0.25f, "-0.25"},
    {1.0f / 3.0f, "0.3333333"},
    {123456.8f, "123456.8"},
    {0.1f, "0.1"},
    {100.0f, "100"},
    {std::numeric_limits<float>::max(), "3.402823e+38"},
    {std::numeric_limits<float>::denorm_min(), "1.401298e-45"},
    {std::numeric_limits<float>::infinity(), "inf"},
    {-std::numeric_limits<float>::infinity(), "-inf"},
    {std::numeric_limits<float>::quiet_NaN(), "nan"},
};

TEST(FormatValue, MatchesPrintfG7) {
  for (const auto& c : kFormatCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Narrow(FormatValue(c.value)), c.text);
    EXPECT_EQ(Printf(c.value), c.text);
  }
}

// Values with short exact decimals and long ones, written without the
// general routine; every one must still read as printf writes it, at seven
// significant digits, on the 1/1024 steps, at 10^7 and away from them.
TEST(FormatValue, MatchesPrintfForShortAndLongDecimals) {
  std::vector<float> values = {1234567.5f, 123456.5f,     9999999.0f,     9999998.5f,
                               1048576.5f, 0.0009765625f, 0.00048828125f, 999.9990234375f,
                               1e7f,       8388607.5f,    16777215.0f,    0.0001f,
                               5e-5f};
  for (int k = -20000; k <= 20000; ++k) values.push_back(float(k) / 1024);  // |v| < 20
  for (int k = 0; k < 100000; ++k) values.push_back(float(k) * 97.0f);      // whole, to 9.7e6
  for (float v = 1000.0f; v < 1e7f; v *= 1.37f) {
    for (float step : {0.5f, 0.25f, 0.125f, 0.0625f, 0.0009765625f})
      values.push_back(std::floor(v) + step);
  }
  std::uint32_t bits = 12345;
  for (int k = 0; k < 100000; ++k) {
    bits = bits * 1664525u + 1013904223u;  // every kind of float, NaN and infinity included
    values.push_back(std::bit_cast<float>(bits));
  }
  for (const float v : values) {
    for (const float signedValue : {v, -v}) {
      char buffer[40];
      const std::string text(buffer, FormatValueTo(buffer, buffer + sizeof buffer, signedValue));
      if (std::isnan(signedValue)) continue;  // printf's NaN text varies by library
      ASSERT_EQ(text, Printf(signedValue)) << std::bit_cast<std::uint32_t>(signedValue);
    }
  }
}

// The general routine the display form is defined by: to_chars of the
// widened float with seven significant digits, as printf's "%0.7g" writes it.
std::string GeneralRoutine(float value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer,
                                           static_cast<double>(value),
                                           std::chars_format::general, 7)
                                 .ptr);
}

// Values are written by integer arithmetic wherever the fixed notation
// applies; the digits must be the general routine's for every kind of float:
// where the notation changes (0.0001, 10^7), where rounding carries into the
// next digit or the next power of ten, exact ties, subnormals, both zeros,
// the extremes, and random bit patterns.
TEST(FormatValue, AgreesWithTheGeneralRoutineEverywhere) {
  std::vector<float> values = {0.0f,
                               1e-5f,
                               1e-4f,
                               9.9999995e-5f,
                               9.999999e-5f,
                               0.001f,
                               9999999.0f,
                               9999999.5f,
                               1e7f,
                               1234567.5f,  // ties, to the even digit
                               1234568.5f,
                               0.5f,
                               8388607.5f,
                               8388608.0f,
                               16777215.0f,
                               std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::infinity()};
  // Every float within 3,000 steps of each power of ten from 10^-6 to 10^8
  // and of each point where seven nines round up to it.
  for (int exponent = -6; exponent <= 8; ++exponent) {
    for (const double edge : {std::pow(10.0, exponent), 9.9999995 * std::pow(10.0, exponent - 1)}) {
      const auto middle = std::bit_cast<std::int32_t>(static_cast<float>(edge));
      for (std::int32_t step = -3000; step <= 3000; ++step)
        values.push_back(std::bit_cast<float>(middle + step));
    }
  }
  // Seven-digit halves, exact in a float up to 2^23, and their neighbours.
  for (std::uint32_t k = 1'000'000; k < 8'388'608; k += 977) {
    const float tie = float(k) + 0.5f;
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 0.0f));
    values.push_back(std::nextafter(tie, 1e9f));
  }
  // A stride through every positive float, subnormals to infinity.
  for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 8191)
    values.push_back(std::bit_cast<float>(bits));
  std::mt19937 random(7);
  for (int k = 0; k < 300'000; ++k) values.push_back(std::bit_cast<float>(std::uint32_t(random())));
  for (const float v : values) {
    for (const float signedValue : {v, -v}) {
      char buffer[40];
      const std::string text(buffer, FormatValueTo(buffer, buffer + sizeof buffer, signedValue));
      ASSERT_EQ(text, GeneralRoutine(signedValue)) << std::bit_cast<std::uint32_t>(signedValue);
      if (!std::isnan(signedValue)) {
        ASSERT_EQ(text, Printf(signedValue));
      }
    }
  }
}

TEST(FormatValue, NegativeNanKeepsItsSign) {
  EXPECT_EQ(Narrow(FormatValue(-std::numeric_limits<float>::quiet_NaN())), "-nan");
}

struct ParseCase {
  const char16_t* text;
  float value;
};

const float kInf = std::numeric_limits<float>::infinity();

const ParseCase kParseCases[] = {
    // No number: a plain (positive) zero.
    {u"", 0.0f},
    {u"-", 0.0f},
    {u".", 0.0f},
    {u"-.", 0.0f},
    {u"--3", 0.0f},
    {u"-+3", 0.0f},
    {u"x1", 0.0f},
    // The longest leading number.
    {u"-0", -0.0f},
    {u".5", 0.5f},
    {u"5.", 5.0f},
    {u"-.25", -0.25f},
    {u"007", 7.0f},
    {u"1-2", 1.0f},
    {u"1.2.3", 1.2f},
    {u"12abc", 12.0f},
    {u" \t12", 12.0f},
    {u"+3", 3.0f},
    {u"1e3", 1000.0f},
    {u"1e", 1.0f},
    {u"1e+", 1.0f},
    {u"2E-2", 0.02f},
    {u"0x10", 16.0f},
    {u"0x", 0.0f},
    {u"0x.8p1", 1.0f},
    {u"1,5", 1.0f},
    {u"1\u0663", 1.0f},  // an Arabic-Indic digit is not a digit here
    {u"inf", kInf},
    {u"-Infinity", -kInf},
    // Rounded to the nearest float, through the double.
    {u"0.1", 0.1f},
    {u"16777217", 16777216.0f},
    {u"3.4028235e38", std::numeric_limits<float>::max()},
    {u"3.5e38", kInf},
    {u"1e-50", 0.0f},
    {u"-1e-50", -0.0f},
    // Beyond the double's range.
    {u"1e400", kInf},
    {u"-1e400", -kInf},
    {u"1e-400", 0.0f},
    {u"-1e-400", -0.0f},
    {u"0x1p2000", kInf},
};

TEST(ParseValue, FollowsWcstod) {
  for (const auto& c : kParseCases) {
    const std::string text = Narrow(c.text);
    SCOPED_TRACE(text);
    EXPECT_TRUE(SameFloat(ParseValue(c.text), c.value)) << ParseValue(c.text);
  }
}

TEST(ParseValue, NanParsesAsNan) {
  EXPECT_TRUE(std::isnan(ParseValue(u"nan")));
  EXPECT_TRUE(std::isnan(ParseValue(u"-nan(123)")));
}

// Long digit strings whose value lies outside the double's range only
// because of their length.
TEST(ParseValue, OutOfRangeByLength) {
  EXPECT_TRUE(SameFloat(ParseValue(std::u16string(400, u'9')), kInf));
  EXPECT_TRUE(SameFloat(ParseValue(u"-" + std::u16string(400, u'9') + u"e-80"), -kInf));
  EXPECT_TRUE(SameFloat(ParseValue(u"0." + std::u16string(400, u'0') + u"1"), 0.0f));
  EXPECT_TRUE(SameFloat(ParseValue(u"0." + std::u16string(400, u'0') + u"1e420"), 1e19f));
}

// The platform's wcstod in the C locale, as a second opinion on the table.
TEST(ParseValue, AgreesWithWcstodInTheCLocale) {
  for (const auto& c : kParseCases) {
    std::wstring wide(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    SCOPED_TRACE(Narrow(c.text));
    wchar_t* end = nullptr;
    double parsed = std::wcstod(wide.c_str(), &end);
    // No number at all gives 0 by the C standard; the Windows C library
    // keeps a leading minus sign there ("-." gives -0).
    if (end == wide.c_str()) parsed = 0;
    const float expected = static_cast<float>(parsed);
    EXPECT_TRUE(SameFloat(ParseValue(c.text), expected)) << ParseValue(c.text);
  }
}

TEST(NumberText, RoundTripsThroughTheDisplayForm) {
  for (const float v : {0.5f, -1.25f, 1e7f, 123.4567f, 1e-5f, 3.402823e38f}) {
    EXPECT_EQ(FormatValue(ParseValue(FormatValue(v))), FormatValue(v));
  }
}

// A comma-decimal locale changes what printf and wcstod do, never our text.
class NumberTextGermanLocale : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_GERMAN_LOCALE(german); }
  const test_support::GermanLocale german;
};

TEST_F(NumberTextGermanLocale, NothingChanges) {
  ASSERT_EQ(Printf(0.5f), "0,5") << "the locale is in force";
  for (const auto& c : kFormatCases) {
    EXPECT_EQ(Narrow(FormatValue(c.value)), c.text);
  }
  for (const auto& c : kParseCases) {
    EXPECT_TRUE(SameFloat(ParseValue(c.text), c.value)) << Narrow(c.text);
  }
  EXPECT_EQ(ParseValue(u"0,5"), 0.0f);
}

}  // namespace
