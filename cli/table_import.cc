// Reading a hardpoint table back from JSON or CSV text. The text comes from
// the user: every shape error is reported, nothing throws.
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "cli/number_arg.h"
#include "cli/table_io.h"
#include "hardpoints/utf.h"

namespace {

using Json = nlohmann::json;

std::optional<float> FloatFromHex(const std::string& text) {
  if (text.size() != 8) return std::nullopt;
  std::uint32_t bits = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + 8, bits, 16);
  if (error != std::errc() || end != text.data() + 8) return std::nullopt;
  return std::bit_cast<float>(bits);
}

// What export writes for values no finite float has.
std::optional<float> NonFiniteValue(std::string_view text) {
  if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
  if (text == "-nan") return -std::numeric_limits<float>::quiet_NaN();
  if (text == "inf") return std::numeric_limits<float>::infinity();
  if (text == "-inf") return -std::numeric_limits<float>::infinity();
  return std::nullopt;
}

// A value as export writes it: a number, or one of the texts above.
std::optional<float> TableValue(std::string_view text) {
  if (std::optional<float> value = NonFiniteValue(text)) return value;
  return ParseNumberArgument(text);
}

// A NUL would end the name in the file and leave the rest hidden there.
bool HoldsNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

std::optional<float> FloatFromJson(const Json& value) {
  if (value.is_string()) return TableValue(value.get_ref<const std::string&>());
  if (value.is_number()) return StoredNumber(value.get<double>());
  return std::nullopt;
}

// One hardpoint's object; a failure says what is wrong with it.
Result<TableRow> ReadJsonRow(const Json& item) {
  if (!item.is_object()) return Failure{"is not an object"};
  auto name = item.find("name");
  if (name == item.end() || !name->is_string()) return Failure{"has no \"name\" text"};
  if (HoldsNul(name->get_ref<const std::string&>()))
    return Failure{"has a NUL character in its name"};
  TableRow row;
  row.name = ToUtf16(name->get_ref<const std::string&>());
  if (auto floats = item.find("floats"); floats != item.end()) {
    if (!floats->is_array() || floats->size() != 12)
      return Failure{"\"floats\" must list 12 floats"};
    FileFloats read{};
    for (std::size_t k = 0; k < 12; ++k) {
      const Json& word = (*floats)[k];
      std::optional<float> value;
      if (word.is_string()) value = FloatFromHex(word.get_ref<const std::string&>());
      if (!value) return Failure{"\"floats\" must be 8 hex digits each"};
      read[k] = *value;
    }
    row.floats = read;
    return row;
  }
  auto values = item.find("values");
  if (values == item.end()) return Failure{"has neither \"floats\" nor \"values\""};
  constexpr std::size_t kValues = EditorValues::kCount;
  if (!values->is_array() || values->size() != kValues)
    return Failure{"\"values\" must list " + std::to_string(kValues) + " numbers"};
  for (std::size_t k = 0; k < kValues; ++k) {
    std::optional<float> value = FloatFromJson((*values)[k]);
    if (!value) return Failure{"\"values\" holds something that is not a number"};
    row.values.At(static_cast<int>(k)) = *value;
  }
  return row;
}

// RFC 4180 records with the line each starts on; lines with nothing on them
// are skipped.
struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
};

Result<std::vector<CsvRecord>> SplitCsv(std::string_view text) {
  std::vector<CsvRecord> records;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t i = 0;
  int line = 1;
  auto lineEnd = [&](std::size_t at) {
    return at >= text.size() || text[at] == '\r' || text[at] == '\n';
  };
  while (i < text.size()) {
    CsvRecord record{line, {}};
    while (true) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        while (true) {
          if (i >= text.size())
            return Failure{"line " + std::to_string(record.line) + ": unclosed quote"};
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
        if (!lineEnd(i) && text[i] != ',')
          return Failure{"line " + std::to_string(line) + ": text after a closing quote"};
      } else {
        while (!lineEnd(i) && text[i] != ',') {
          if (text[i] == '"')
            return Failure{"line " + std::to_string(line) + ": quote inside a field"};
          field += text[i++];
        }
      }
      record.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      break;
    }
    // End of record: CRLF, LF or the end of the text.
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
    ++line;
    bool blank = record.fields.size() == 1 && record.fields[0].empty();
    if (!blank) records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

ParsedTable ParseJsonTable(std::string_view text) {
  // Each hardpoint is read into a row as soon as its object is complete and
  // then dropped, so a large table never exists as a whole JSON tree.
  std::vector<TableRow> rows;
  std::string rowError;
  bool inList = false;  // inside the top-level "hardpoints" array
  const auto take = [&](int depth, Json::parse_event_t event, Json& value) {
    if (depth == 1 && event == Json::parse_event_t::key) {
      inList = value == "hardpoints";
      return true;
    }
    if (!inList || depth != 2) return true;
    const bool whole = event == Json::parse_event_t::object_end ||
                       event == Json::parse_event_t::array_end ||
                       event == Json::parse_event_t::value;
    if (!whole) return true;
    if (rowError.empty()) {
      Result<TableRow> row = ReadJsonRow(value);
      if (!row) {
        rowError = "hardpoint " + std::to_string(rows.size()) + " " + row.Error();
      } else {
        rows.push_back(std::move(*row));
      }
    }
    return false;  // drop it from the tree
  };
  Json document = Json::parse(text.begin(), text.end(), take, false);
  if (document.is_discarded()) return Failure{"not valid JSON"};
  if (!document.is_object()) return Failure{"not a JSON object"};
  auto list = document.find("hardpoints");
  if (list == document.end() || !list->is_array()) return Failure{"no \"hardpoints\" list"};
  if (!rowError.empty()) return Failure{rowError};
  return rows;
}

ParsedTable ParseCsvTable(std::string_view text) {
  const Result<std::vector<CsvRecord>> split = SplitCsv(text);
  if (!split) return Failure{split.Error()};
  const std::vector<CsvRecord>& records = *split;
  const std::vector<std::string> header = CsvHeader();
  if (records.empty() || records[0].fields != header)
    return Failure{"the first line must be " + CsvHeaderLine()};
  std::vector<TableRow> rows;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    std::string where = "line " + std::to_string(record.line) + ": ";
    if (record.fields.size() != header.size())
      return Failure{where + "expected " + std::to_string(header.size()) + " fields"};
    TableRow row;
    if (HoldsNul(record.fields[0])) return Failure{where + "the name has a NUL character"};
    row.name = ToUtf16(record.fields[0]);
    for (int k = 0; k < EditorValues::kCount; ++k) {
      std::optional<float> value = TableValue(record.fields[k + 1]);
      if (!value)
        return Failure{where + header[k + 1] + " is not a number: '" + record.fields[k + 1] + "'"};
      row.values.At(k) = *value;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}
