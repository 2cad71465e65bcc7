/*
 * Checks that hardpoint tables survive as text: CSV and JSON go out, come back and are compared
 * with the table they came from, while malformed texts must be refused with a message that names
 * the fault. The listing, the CSV and the escapes are compared with exact strings written by hand,
 * and JSON name escaping with what nlohmann::json produces. Most tests build a small table, format
 * it, parse the text into rows and, where bits matter, rebuild a table with ReplaceTable. Tests
 * share no state, only the helpers TableOf and AwkwardTable and the BadText cases, so they can run
 * in any order.
 */
#include "cli/table_io.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "hardpoints/utf.h"

namespace {

// Gives each name a different position, so that swapped or lost rows show up: five names get x of
// 1, 2.25, 3.5, 4.75 and 6, with y the negative of each. The step of 1.25 keeps these exact in a
// float.
HardpointTable TableOf(const std::vector<std::u16string>& names) {
  HardpointTable table;
  float x = 1;
  for (const std::u16string& name : names) {
    table.AddFromValues(name, EditorValues{x, -x, 0.5f, 10, 20, 30});
    x += 1.25f;
  }
  return table;
}

TEST(CsvTest, AwkwardNamesSurviveTheRoundTrip) {
  HardpointTable table = TableOf({u"plain", u"a,b", u"say \"hi\"", u"two\r\nlines", u""});
  std::string csv = FormatCsv(table);
  // The search starts at the line end before the name, which proves that the quote opens the
  // field. A comma alone is enough to cause quoting, and a quote inside is doubled as well.
  EXPECT_NE(csv.find("\r\n\"a,b\","), std::string::npos);
  EXPECT_NE(csv.find("\r\n\"say \"\"hi\"\"\","), std::string::npos);
  ParsedTable parsed = ParseCsvTable(csv);
  // ASSERT rather than EXPECT: the lines below read the rows through parsed, so the test has to
  // stop here when there are none. The size check guards the indexing in the same way.
  ASSERT_TRUE(parsed) << parsed.Error();
  ASSERT_EQ(parsed->size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ((*parsed)[i].name, table.NameAt(i));
    EXPECT_FALSE((*parsed)[i].floats.has_value());
    // Compared with what the table reports, not with the numbers given to TableOf, because angles
    // pass through a rotation and can come back slightly changed.
    EditorValues shown = table.GetValues(i);
    // The display form has seven digits, so the values come back close.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR((*parsed)[i].values.At(k), shown.At(k), 1e-4);
  }
}

// The text starts with a UTF-8 byte order mark, has a blank line after the header and another
// between the rows, and ends right after the last number. Blank lines give no rows, so two rows
// are expected. Numbers may start with a point or carry an exponent with a plus sign; 0.5 and 1e7
// are exact floats, so plain equality works.
TEST(CsvTest, AcceptsLineFeedsBomBlankLinesAndNoFinalNewline) {
  ParsedTable parsed = ParseCsvTable(
      "\xEF\xBB\xBFname,x,y,z,yaw,pitch,roll\n\nA,1,2,3,4,5,6\n\nB,-1,.5,0,0,0,1e+07");
  ASSERT_TRUE(parsed) << parsed.Error();
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[1].name, u"B");
  EXPECT_EQ((*parsed)[1].values.y, 0.5f);
  EXPECT_EQ((*parsed)[1].values.roll, 1e7f);
}

// A text to refuse and the words its message must contain. Because only a part is matched, a case
// can pin the exact position or just the cause.
struct BadText {
  const char* text;
  const char* error;  // a part of the message
};

TEST(CsvTest, RefusesMalformedTables) {
  const BadText cases[] = {
      {"", "first line"},
      {"name,x,y,z,yaw,pitch\r\n", "first line"},
      {"name,x,y,z,yaw,pitch,roll\r\nA,1,2,3,4,5\r\n", "line 2: 6 fields where the header has 7"},
      {"name,x,y,z,yaw,pitch,roll\r\nA,1,2,3,4,5,6,7\r\n",
       "line 2: 8 fields where the header has 7"},
      {"name,x,y,z,yaw,pitch,roll\r\nA,1,2,3,4,5,6\r\nB,1,2,3,4,5,x\r\n",
       "line 3, column 13, byte offset 54: roll 'x' is not a number"},
      {"name,x,y,z,yaw,pitch,roll\r\nA,1;5,2,3,4,5,6\r\n", "x '1;5' is not a number"},
      {"name,x,y,z,yaw,pitch,roll\r\nA,,2,3,4,5,6\r\n", "x '' is not a number"},
      {"name,x,y,z,yaw,pitch,roll\r\n\"A,1,2,3,4,5,6\r\n",
       "line 2, column 1, byte offset 27: a quote that is never closed"},
      {"name,x,y,z,yaw,pitch,roll\r\n\"A\"B,1,2,3,4,5,6\r\n", "after a closing quote"},
      {"name,x,y,z,yaw,pitch,roll\r\nA\"B,1,2,3,4,5,6\r\n", "quote inside a field"},
  };
  for (const BadText& c : cases) {
    ParsedTable parsed = ParseCsvTable(c.text);
    EXPECT_FALSE(parsed) << c.text;
    EXPECT_NE(parsed.Error().find(c.error), std::string::npos)
        << c.text << " gave " << parsed.Error();
  }
}

TEST(JsonTest, FloatsComeBackBitForBit) {
  HardpointTable table = TableOf({u"a", u"b"});
  FileFloats odd{};
  odd[0] = std::bit_cast<float>(0x7fc00001u);  // a NaN payload
  odd[1] = -0.0f;
  odd[2] = 3.0f;                               // a scaled block no rotation reads back to
  odd[3] = std::bit_cast<float>(0x00000001u);  // the smallest subnormal
  table.AddFromFile(u"odd", odd);
  // The JSON text is a temporary that is gone after this statement, so the parsed rows must own
  // what they hold. They do: names are std::u16string and floats are stored by value.
  ParsedTable parsed = ParseJsonTable(FormatJson("x.iff", table));
  ASSERT_TRUE(parsed) << parsed.Error();
  HardpointTable back;
  ReplaceTable(back, *parsed);
  ASSERT_EQ(back.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.NameAt(i), table.NameAt(i));
    for (int k = 0; k < 12; ++k) {
      // Compared as integers because float equality would hide what this test is about: a NaN is
      // unequal even to itself, and -0.0 equals 0.0.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back.FileFloatsAt(i)[k]),
                std::bit_cast<std::uint32_t>(table.FileFloatsAt(i)[k]));
    }
  }
}

TEST(JsonTest, RowsWithOnlyValuesGoThroughTheConversion) {
  // One list may mix numbers with numbers in quotes. The last value, 0.00005, is read as exactly
  // zero, which is why the expected row below is built with a roll of 0.
  ParsedTable parsed = ParseJsonTable(
      R"({"hardpoints": [{"name": "n", "values": ["1", 2, "3.5", "10", "20", "0.00005"]}]})");
  ASSERT_TRUE(parsed) << parsed.Error();
  ASSERT_EQ(parsed->size(), 1u);
  EXPECT_FALSE((*parsed)[0].floats.has_value());
  EXPECT_EQ((*parsed)[0].values.y, 2.0f);
  EXPECT_EQ((*parsed)[0].values.roll, 0.0f);
  HardpointTable table;
  ReplaceTable(table, *parsed);
  HardpointTable expected;
  // The same six numbers put straight into a table. Equal bits in all twelve floats show that a
  // row without floats is converted just as AddFromValues does it.
  expected.AddFromValues(u"n", EditorValues{1, 2, 3.5f, 10, 20, 0});
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(table.FileFloatsAt(0)[k]),
              std::bit_cast<std::uint32_t>(expected.FileFloatsAt(0)[k]));
  }
}

// A value written with a plus sign is the number after it, also when the
// text is too long to sit inside the string it came in.
TEST(JsonTest, ValuesWithAPlusSignAgreeWithTheirFloats) {
  for (const std::string x : {"+1.5", "+1.500000000000000000000000000000000000000000000000"}) {
    SCOPED_TRACE(x);
    // The row carries both forms. The fourth float, f3, holds x, and 3fc00000 is the bit pattern
    // of 1.5, which both spellings stand for; 3f800000 is 1, so the other floats make an unrotated
    // block at y and z of 0.
    ParsedTable parsed = ParseJsonTable(
        R"({"hardpoints": [{"name": "n", "values": [")" + x +
        R"(", "0", "0", "0", "0", "0"], "floats": ["3f800000", "00000000", "00000000",
        "3fc00000", "00000000", "3f800000", "00000000", "00000000", "00000000", "00000000",
        "3f800000", "00000000"]}]})");
    ASSERT_TRUE(parsed) << parsed.Error();
    ASSERT_EQ(parsed->size(), 1u);
  }
}

TEST(JsonTest, RefusesMalformedTables) {
  // Messages number hardpoints from 0, unlike the CSV lines. 1e300 is a valid JSON number but far
  // above the largest float, about 3.4e38, so it is out of range rather than not a number. The
  // float 3f80000 has only seven digits, while 3f80000g has the right length and a wrong
  // character. In the repeated-key cases the second copy is the fifth key of its row in the first
  // case and the twelfth in the other two.
  const BadText cases[] = {
      {"", "not valid JSON"},
      {"{\"hardpoints\": [", "not valid JSON"},
      {"[]", "not a JSON object"},
      {"{}", "no \"hardpoints\" list"},
      {"{\"hardpoints\": {}}", "no \"hardpoints\" list"},
      {"{\"hardpoints\": [1]}", "hardpoint 0 is not an object"},
      {"{\"hardpoints\": [{\"values\": [0,0,0,0,0,0]}]}", "hardpoint 0 has no \"name\""},
      {"{\"hardpoints\": [{\"name\": 5, \"values\": [0,0,0,0,0,0]}]}", "no \"name\""},
      {"{\"hardpoints\": [{\"name\": \"a\"}]}", "neither"},
      {"{\"hardpoints\": [{\"name\": \"a\", \"values\": [0,0,0,0,0]}]}", "6 numbers"},
      {"{\"hardpoints\": [{\"name\": \"a\", \"values\": [0,0,0,0,0,\"1,5\"]}]}", "not a number"},
      {"{\"hardpoints\": [{\"name\": \"a\", \"values\": [0,0,0,0,0,null]}]}", "not a number"},
      {"{\"hardpoints\": [{\"name\": \"a\", \"values\": [0,0,0,0,0,1e300]}]}", "out of range"},
      {"{\"hardpoints\": [{\"name\": \"a\", \"floats\": [\"00000000\"]}]}", "12 floats"},
      {"{\"hardpoints\": [{\"name\": \"a\", \"floats\": [\"3f80000\",\"0\",\"0\",\"0\",\"0\",\"0\","
       "\"0\",\"0\",\"0\",\"0\",\"0\",\"0\"]}]}",
       "8 hex digits"},
      {"{\"hardpoints\": [{\"name\": \"a\", \"values\": [0,0,0,0,0,0]}, {\"name\": \"b\", "
       "\"floats\": [\"3f80000g\",\"00000000\",\"00000000\",\"00000000\",\"00000000\","
       "\"00000000\",\"00000000\",\"00000000\",\"00000000\",\"00000000\",\"00000000\","
       "\"00000000\"]}]}",
       "hardpoint 1 \"floats\" must be 8 hex digits"},
      // A key given twice, among the first few of a row and past them.
      {"{\"hardpoints\": [{\"name\": \"a\", \"values\": [0,0,0,0,0,0], \"k1\": 1, \"k2\": 2, "
       "\"k1\": 3}]}",
       "hardpoint 0 has the key 'k1' twice"},
      {"{\"hardpoints\": [{\"name\": \"a\", \"values\": [0,0,0,0,0,0]}, {\"name\": \"b\", "
       "\"values\": [0,0,0,0,0,0], \"k1\": 1, \"k2\": 2, \"k3\": 3, \"k4\": 4, \"k5\": 5, "
       "\"k6\": 6, \"k7\": 7, \"k8\": 8, \"k9\": 9, \"k8\": 10}]}",
       "hardpoint 1 has the key 'k8' twice"},
      {"{\"hardpoints\": [{\"name\": \"a\", \"values\": [0,0,0,0,0,0], \"k1\": 1, \"k2\": 2, "
       "\"k3\": 3, \"k4\": 4, \"k5\": 5, \"k6\": 6, \"k7\": 7, \"k8\": 8, \"k9\": 9, "
       "\"k9\": 10}]}",
       "hardpoint 0 has the key 'k9' twice"},
  };
  for (const BadText& c : cases) {
    ParsedTable parsed = ParseJsonTable(c.text);
    EXPECT_FALSE(parsed) << c.text;
    EXPECT_NE(parsed.Error().find(c.error), std::string::npos)
        << c.text << " gave " << parsed.Error();
  }
}

TEST(JsonTest, EscapesNamesAndReplacesBytesThatAreNotUtf8) {
  HardpointTable table = TableOf({u"q\"uote\\back\nline", u"\u00e9t\u00e9"});
  std::string json = FormatJson("bad\xff.iff", table);
  // With exceptions turned off, a text that does not parse gives a discarded value, which the next
  // line reports together with the text.
  nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(parsed.is_discarded()) << json;
  EXPECT_EQ(parsed["file"], "bad\xEF\xBF\xBD.iff");
  EXPECT_EQ(parsed["hardpoints"][0]["name"], "q\"uote\\back\nline");
  EXPECT_EQ(parsed["hardpoints"][1]["name"], "\xC3\xA9t\xC3\xA9");  // raw UTF-8, not \u escapes
  // Parsing turns an escape and the raw bytes into the same string, so only a search in the
  // unparsed text can tell which one was written.
  EXPECT_NE(json.find("\"\xC3\xA9t\xC3\xA9\""), std::string::npos);
}

// The hand-made escaping of names gives nlohmann::json's bytes exactly, over
// every control character, the characters JSON escapes, DEL and C1 controls
// (left as they are), non-ASCII of every length and surrogates without their
// partner (which reach it as U+FFFD, as names do through ToUtf8).
TEST(JsonTest, NameEscapingMatchesNlohmannByteForByte) {
  std::vector<std::u16string> names = {u"",
                                       u"plain",
                                       u"q\"uote",
                                       u"back\\slash",
                                       u"\"\\\"",
                                       u"/",
                                       u"\x7f del",
                                       u"\u0080\u009b c1",
                                       u"\u00e9t\u00e9",
                                       u"\u20ac\uffff",
                                       u"\U0001F680 pair",
                                       u"\xD800 lone",
                                       u"lone \xDFFF",
                                       u"\xDC00\xD800 reversed",
                                       u"tail \\"};
  std::u16string controls;
  // Starts at U+0000, so the name holds a zero character in its middle once it is joined with
  // others. It is kept because the strings carry their length.
  for (char16_t c = 0; c < 0x20; ++c) controls += c;
  names.push_back(controls);
  // Puts escapes at both ends of a plain run, so the change from escaped to copied text and back
  // is covered.
  names.push_back(controls + u"between" + controls);
  for (const std::u16string& name : names) {
    const std::string utf8 = ToUtf8(name);
    std::string mine = "prefix ";  // appended to, not replaced
    AppendJsonString(mine, utf8);
    // By default dump throws on text that is not valid UTF-8, so the names must go through ToUtf8
    // first.
    EXPECT_EQ(mine, "prefix " + nlohmann::json(utf8).dump()) << JsonText(utf8);
  }
}

// A table cut short, as by a full disk or an interrupted copy.
TEST(TruncatedTableTest, EveryPrefixFailsCleanlyOrReadsFewerRows) {
  HardpointTable table = TableOf({u"a,b", u"say \"hi\"", u"c"});
  const std::string json = FormatJson("x.iff", table);
  for (std::size_t n = 0; n < json.size(); ++n) {
    // Only the final line feed may go; anything more leaves the JSON open.
    ParsedTable parsed = ParseJsonTable(std::string_view(json).substr(0, n));
    EXPECT_EQ(bool(parsed), n == json.size() - 1) << n;
  }
  const std::string csv = FormatCsv(table);
  for (std::size_t n = 0; n < csv.size(); ++n) {
    ParsedTable parsed = ParseCsvTable(std::string_view(csv).substr(0, n));
    // A shortened CSV can still be a whole table, so success is allowed and only the row count is
    // bounded. Without its last three bytes, for example, the final roll of 30 becomes 3 and all
    // three rows are still read.
    if (parsed) {
      EXPECT_LE(parsed->size(), 3u) << n;
    }
  }
}

// The listings' exact bytes for names and values that test the layout:
// non-ASCII and control characters, CSV quoting, an empty name, a name wider
// than its heading, values of every width, NaN and infinities.
HardpointTable AwkwardTable() {
  HardpointTable table;
  table.AddFromValues(u"gun_1", EditorValues{1.5f, -2, 0.25f, 10, 20, 30});
  // Chosen for values that are not shown as given: -0.0001 appears as 0, 1e7 as 1e+07, a yaw of
  // -90 as -90.00001 and a roll of 180 as -180.
  table.AddFromValues(u"\u00e9t\u00e9", EditorValues{-0.0001f, 1e7f, 123456.7f, -90, 45, 180});
  table.AddFromValues(u"tab\there\u009b", EditorValues{0, 0, 0, 0, 0, 0});
  table.AddFromValues(u"a,\"b\"", EditorValues{3, 4, 5, 0, 0, 0});
  table.AddFromValues(u"", EditorValues{-1e-7f, 2, 3, 0, 0, 0});
  table.AddFromValues(u"two\r\nlines", EditorValues{1, 1, 1, 1, 1, 1});
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // The position sits in the fourth, eighth and twelfth floats, so this row shows nan, inf and
  // -inf for X, Y and Z. The other nine are an unrotated block, which gives three zero angles.
  table.AddFromFile(
      u"a_rather_long_name_of_thirty__",
      {1, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0, 1, 0, kInf, 0, 0, 1, -kInf});
  return table;
}

TEST(ListingTest, TableTextIsExact) {
  // Each column is as wide as its widest cell or its heading, with two spaces between columns,
  // names to the left and numbers to the right. Here the last name sets 30 for Name and -90.00001
  // sets 9 for Yaw. Escaped names count at their escaped length.
  EXPECT_EQ(
      FormatTableText(AwkwardTable()),
      "Index  Name                              X      Y         Z        Yaw  Pitch  Roll\n"
      "    0  gun_1                           1.5     -2      0.25         10     20    30\n"
      "    1  \u00e9t\u00e9                               0  1e+07  123456.7  -90.00001     45  "
      "-180\n"
      "    2  tab\\there\\u009b                   0      0         0          0      0     0\n"
      "    3  a,\"b\"                             3      4         5          0      0     0\n"
      "    4                                    0      2         3          0      0     0\n"
      "    5  two\\r\\nlines                      1      1         1          1      1     1\n"
      "    6  a_rather_long_name_of_thirty__  nan    inf      -inf          0      0     0\n");
  // With no rows the headings alone set the widths, and the header line is still written.
  EXPECT_EQ(FormatTableText(HardpointTable()), "Index  Name  X  Y  Z  Yaw  Pitch  Roll\n");
}

TEST(ListingTest, CsvIsExactWithAndWithoutItsFileColumn) {
  const HardpointTable table = AwkwardTable();
  // Unlike the listing, CSV keeps the tab and the C1 control as they are. Only a comma, a quote or
  // a line break in these names leads to quoting, and the empty name is simply an empty field.
  const std::string rows =
      "gun_1,1.5,-2,0.25,10,20,30\r\n"
      "\xC3\xA9"
      "t\xC3\xA9"
      ",0,1e+07,123456.7,-90.00001,45,-180\r\n"
      "tab\there\xC2\x9B"
      ",0,0,0,0,0,0\r\n"
      "\"a,\"\"b\"\"\",3,4,5,0,0,0\r\n"
      ",0,2,3,0,0,0\r\n"
      "\"two\r\nlines\",1,1,1,1,1,1\r\n"
      "a_rather_long_name_of_thirty__,nan,inf,-inf,0,0,0\r\n";
  EXPECT_EQ(FormatCsv(table), "name,x,y,z,yaw,pitch,roll\r\n" + rows);
  const std::string withFile =
      "file,name,x,y,z,yaw,pitch,roll\r\n"
      "\"dir/x,y.iff\",gun_1,1.5,-2,0.25,10,20,30\r\n"
      "\"dir/x,y.iff\",\xC3\xA9"
      "t\xC3\xA9"
      ",0,1e+07,123456.7,-90.00001,45,-180\r\n"
      "\"dir/x,y.iff\",tab\there\xC2\x9B"
      ",0,0,0,0,0,0\r\n"
      "\"dir/x,y.iff\",\"a,\"\"b\"\"\",3,4,5,0,0,0\r\n"
      "\"dir/x,y.iff\",,0,2,3,0,0,0\r\n"
      "\"dir/x,y.iff\",\"two\r\nlines\",1,1,1,1,1,1\r\n"
      "\"dir/x,y.iff\",a_rather_long_name_of_thirty__,nan,inf,-inf,0,0,0\r\n";
  // The path contains a comma, so it is quoted again on every row, while the header's own file
  // field is not.
  EXPECT_EQ(FormatCsv(table, "dir/x,y.iff"), withFile);
  // The second file of a listing: its rows alone.
  std::ostringstream rest;
  WriteCsv(rest, table, "dir/x,y.iff", false);
  // The first line feed ends the header, so everything after it is exactly the rows.
  EXPECT_EQ(rest.str(), withFile.substr(withFile.find('\n') + 1));
}

// Lines are written whole into the listing's blocks, and a name longer than
// a block's room a cell at a time: thousands of rows cross many blocks, and
// one name of 5,000 characters stands among them.
TEST(TableTextTest, LongListingsAndLongNamesKeepEveryByte) {
  constexpr int kRows = 3000;
  const std::string longName(5000, 'n');
  HardpointTable table;
  for (int i = 0; i < kRows; ++i) {
    const std::string name = i == kRows / 2 ? longName : "r" + std::to_string(i);
    // Widens the name one char at a time, which is correct only because these names are ASCII.
    table.AddFromValues(std::u16string(name.begin(), name.end()),
                        EditorValues{float(i), float(-i), 0.5f, 0, 0, 0});
  }
  // The text must not be longer than width: the subtraction is unsigned and would wrap to a huge
  // count. The callers below keep to this, the tightest being "-2999" in a width of 5.
  const auto right = [](const std::string& text, std::size_t width) {
    return std::string(width - text.size(), ' ') + text;
  };
  const auto left = [](const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), ' ');
  };
  // Widths: "Index"; the long name; "2999"; "-2999"; "0.5"; "Yaw", "Pitch", "Roll".
  std::string expected = "Index  " + left("Name", longName.size()) +
                         "     X      Y    Z  Yaw  Pitch  Roll\n";
  // The long name widens the column for all rows, so each line is 5,044 bytes and the whole
  // listing about 15 MB. Row 0 needs its own case because the negative of integer 0 is plain 0,
  // shown without a minus sign.
  for (int i = 0; i < kRows; ++i) {
    const std::string name = i == kRows / 2 ? longName : "r" + std::to_string(i);
    expected += right(std::to_string(i), 5) + "  " + left(name, longName.size()) + "  " +
                right(std::to_string(i), 4) + "  " + right(i == 0 ? "0" : "-" + std::to_string(i), 5) +
                "  0.5    0      0     0\n";
  }
  EXPECT_EQ(FormatTableText(table), expected);
}

TEST(TableTextTest, ColumnsLineUpForNonAsciiNames) {
  HardpointTable table = TableOf({u"\u00e9\u00e9", u"abcd"});
  std::string text = FormatTableText(table);
  // Each value column ends at the same code point on every line.
  std::vector<std::size_t> widths;
  std::size_t start = 0;
  // Relies on every line, the last one too, ending in a line feed; start then reaches the size of
  // the text and the loop ends.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    std::size_t width = 0;
    for (char c : line) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    widths.push_back(width);
    start = end + 1;
  }
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths[1], widths[2]);
  EXPECT_EQ(widths[0], widths[1]);
}

// What reaches a terminal: every character that would move the cursor,
// change the terminal, reorder the text or break its line is an escape; the
// characters around those ranges stay as they are.
TEST(EscapeTest, ControlsReorderingAndSeparatorsBecomeEscapes) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"evil\u202egnp.exe", "evil\\u202egnp.exe"},  // right-to-left override
      {"\u202a\u202b\u202c\u202d", "\\u202a\\u202b\\u202c\\u202d"},
      {"\u2066x\u2067y\u2068z\u2069", "\\u2066x\\u2067y\\u2068z\\u2069"},
      {"line\u2028para\u2029", "line\\u2028para\\u2029"},
      {"\u2027\u2029\u202f\u2065\u206a", "\u2027\\u2029\u202f\u2065\u206a"},
      {"\u200f mark", "\u200f mark"},  // a mark reorders nothing after it
      {"c1 \u009b, C0 \x1b, DEL \x7f", "c1 \\u009b, C0 \\x1b, DEL \\x7f"},
      {"\xe2\x80\xae", "\\u202e"},
      {"\xe2\x80", "\\xe2\\x80"},  // cut short: not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.text), c.shown) << c.text;
}

}  // namespace
