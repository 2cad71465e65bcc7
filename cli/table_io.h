// The hardpoint table as text: the aligned listing, JSON and CSV out, and
// JSON and CSV back in.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "hardpoints/hardpoint_table.h"

// Aligned columns: index, name, X, Y, Z, Yaw, Pitch, Roll, numbers in the
// editor's display form; one header line. Names go through EscapeControls.
std::string FormatTableText(const HardpointTable& table);
// The same, written to out.
void WriteTableText(std::ostream& out, const HardpointTable& table);
// Text for a terminal: control characters (C0, DEL and C1) become escapes
// (\n, \t, \x1b, \u009b), as do the bidirectional controls U+202A..U+202E
// and U+2066..U+2069 and the separators U+2028 and U+2029 (\u202e), and so
// does each byte that is not part of
// well-formed UTF-8 (\xff), so a name or path from a hostile source cannot
// move the cursor or change the terminal. A backslash stays as it is.
std::string EscapeControls(std::string_view utf8);
// {"file": ..., "hardpoints": [{"index", "name", "values", "floats"}]}, one
// line; floats are the raw bit patterns of f0..f11 in file order.
std::string FormatJson(std::string_view path, const HardpointTable& table);
// The same, written to out as it is made, for tables of any size.
void WriteJson(std::ostream& out, std::string_view path, const HardpointTable& table);
// A JSON string for text that should be UTF-8; bytes that are not become
// U+FFFD.
std::string JsonText(std::string_view text);
// The JSON string of valid UTF-8 text (names, which come from UTF-16),
// appended to out: the bytes nlohmann::json's dump gives it, made without
// building a JSON value, for listings of many names.
void AppendJsonString(std::string& out, std::string_view utf8);
// The values of record i as the editor shows them.
using ValueDisplay = std::array<std::string, EditorValues::kCount>;
ValueDisplay DisplayValues(const HardpointTable& table, int i);
// The CSV header's fields: "name", then the value options (x,y,z,yaw,pitch,roll).
std::vector<std::string> CsvHeader();
// The same as one line of text, without its line end.
std::string CsvHeaderLine();
// Header "name,x,y,z,yaw,pitch,roll", RFC 4180 quoting and line ends. With a
// file, a leading "file" column holds it on every row (listings of several
// files).
std::string FormatCsv(const HardpointTable& table,
                      std::optional<std::string_view> file = std::nullopt);
// The same, written to out as it is made; without header, the rows alone (the
// second and later files of a listing).
void WriteCsv(std::ostream& out, const HardpointTable& table,
              std::optional<std::string_view> file = std::nullopt, bool header = true);

// One row read back: raw floats when the text carries them, otherwise the
// values, which go through the orientation conversion.
struct TableRow {
  std::u16string name;
  std::optional<FileFloats> floats;
  EditorValues values;
};

// The rows of a table text, or what is wrong with the text.
using ParsedTable = Result<std::vector<TableRow>>;

ParsedTable ParseJsonTable(std::string_view text);
ParsedTable ParseCsvTable(std::string_view text);

// Empties the table and appends the rows in order.
void ReplaceTable(HardpointTable& table, const std::vector<TableRow>& rows);
