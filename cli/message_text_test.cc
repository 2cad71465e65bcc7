// The pieces messages are made of: excerpts that never split a character,
// and positions that count lines as the table readers end them.
#include "cli/message_text.h"

#include <gtest/gtest.h>

namespace {

TEST(QuotedTest, CutsLongInputAtACharacterBoundary) {
  const struct {
    std::string text, quoted;
  } cases[] = {
      {"", "''"},
      {std::string(32, 'a'), "'" + std::string(32, 'a') + "'"},
      {std::string(33, 'a'), "'" + std::string(32, 'a') + "...' (33 bytes)"},
      // A two-byte character across the cut goes whole to the part left out.
      {std::string(31, 'a') + "\xC3\xB1" + "b", "'" + std::string(31, 'a') + "...' (34 bytes)"},
      {std::string(30, 'a') + "\xC3\xB1" + "bc",
       "'" + std::string(30, 'a') + "\xC3\xB1...' (34 bytes)"},
      {std::string(1'234'567, 'z'), "'" + std::string(32, 'z') + "...' (1,234,567 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.text), c.quoted) << c.text.size();
}

TEST(PositionInTest, CountsCrlfLfAndLoneCrAsOneLineEndEach) {
  const std::string text = "ab\r\ncd\nef\rgh";
  const struct {
    std::size_t offset;
    const char* position;
  } cases[] = {
      {0, "line 1, column 1, byte offset 0"},
      {3, "line 1, column 4, byte offset 3"},  // the LF of a CRLF
      {4, "line 2, column 1, byte offset 4"},
      {7, "line 3, column 1, byte offset 7"},
      {10, "line 4, column 1, byte offset 10"},
      {12, "line 4, column 3, byte offset 12"},  // the end of the text
      {99, "line 4, column 3, byte offset 12"},  // never past it
  };
  for (const auto& c : cases) EXPECT_EQ(PositionIn(text, c.offset), c.position) << c.offset;
}

TEST(ThousandsTest, GroupsDigitsInThrees) {
  EXPECT_EQ(Thousands(0), "0");
  EXPECT_EQ(Thousands(999), "999");
  EXPECT_EQ(Thousands(1000), "1,000");
  EXPECT_EQ(Thousands(268435456), "268,435,456");
  EXPECT_EQ(Thousands(-1234567), "-1,234,567");
  EXPECT_EQ(Thousands(-123), "-123");
}

}  // namespace
