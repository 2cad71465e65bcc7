// Reading a hardpoint table back from JSON or CSV text. The text comes from
// the user: every shape error is reported, nothing throws.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/hex_digit.h"
#include "cli/message_text.h"
#include "cli/number_arg.h"
#include "cli/table_io.h"
#include "hardpoints/number_text.h"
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

// The offset of the first byte that is not part of well-formed UTF-8;
// text.size() when there is none.
std::size_t FirstNotUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (const std::size_t length = Utf8Sequence(text.substr(i))) {
      i += length;
    } else {
      return i;
    }
  }
  return text.size();
}

// A NUL would end the name in the file and leave the rest hidden there.
bool HoldsNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

// Why a table's value text was refused: not a number, or out of range.
std::string ValueProblem(std::string_view text) {
  if (IsDecimalNumber(text)) return Quoted(text) + " is out of range" + kOutOfFloatRange;
  return Quoted(text) + " is not a number";
}

// A "values" item as a float, or what is wrong with it.
Result<float> FloatFromJson(const Json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (std::optional<float> read = TableValue(text)) return *read;
    return Failure{ValueProblem(text)};
  }
  if (value.is_number()) {
    if (std::optional<float> read = StoredNumber(value.get<double>())) return *read;
    return Failure{value.dump() + " is out of range" + kOutOfFloatRange};
  }
  return Failure{Excerpt(value.dump()) + " is not a number"};
}

// The name of "values" item k, as the CSV column and the option call it.
std::string ValueItem(std::size_t k) {
  return "\"values\" item " + std::to_string(k) + " (" + kValueFields[k].option + ")";
}

// The value a display shows, for comparing what a row says twice: the
// editor's text of it, before any rounding of tiny magnitudes to 0. Made in
// place, as every row of an import compares six.
struct ShownValue {
  explicit ShownValue(float value) : end(FormatValueTo(text, text + sizeof text, value)) {}
  std::string_view View() const { return {text, std::size_t(end - text)}; }
  char text[48];
  char* end;
};

// A row with both "floats" and "values" (as export writes it) is taken bit
// for bit from its floats, which is right only when the values say the same;
// an edited value would otherwise be dropped without a word.
Status CheckValuesAgree(const FileFloats& floats, const Json& values) {
  const EditorValues stored = ValuesFromTransform(TransformFromFileFloats(floats));
  for (std::size_t k = 0; k < EditorValues::kCount; ++k) {
    const Json& item = values[k];
    std::optional<float> given;
    if (item.is_string()) {
      const std::string& text = item.get_ref<const std::string&>();
      given = NonFiniteValue(text);
      // The notation "values" take alone; from_chars takes no plus sign.
      std::string_view number = text;
      if (number.starts_with('+')) number.remove_prefix(1);
      double read = 0;
      const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), read);
      if (!given && IsDecimalNumber(text) && error == std::errc() &&
          end == number.data() + number.size())
        given = static_cast<float>(read);
    } else if (item.is_number()) {
      given = static_cast<float>(item.get<double>());
    }
    // The same float shows the same text, whatever it is.
    const float value = stored.At(int(k));
    if (given && std::bit_cast<std::uint32_t>(*given) == std::bit_cast<std::uint32_t>(value))
      continue;
    const ShownValue shown(value);
    if (!given || ShownValue(*given).View() != shown.View())
      return Failure{"has \"floats\" and \"values\" that disagree (" +
                     std::string(kValueFields[k].option) + ": " + std::string(shown.View()) +
                     " from the floats, " +
                     Excerpt(item.dump()) + " in the values); give only one of them"};
  }
  return Done{};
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
  constexpr std::size_t kValues = EditorValues::kCount;
  auto values = item.find("values");
  if (values != item.end() && (!values->is_array() || values->size() != kValues))
    return Failure{"\"values\" must list " + std::to_string(kValues) + " numbers"};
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
    if (values != item.end()) {
      if (Status agree = CheckValuesAgree(read, *values); !agree) return Failure{agree.Error()};
    }
    row.floats = read;
    return row;
  }
  if (values == item.end()) return Failure{"has neither \"floats\" nor \"values\""};
  for (std::size_t k = 0; k < kValues; ++k) {
    Result<float> value = FloatFromJson((*values)[k]);
    if (!value) return Failure{ValueItem(k) + ": " + value.Error()};
    row.values.At(static_cast<int>(k)) = *value;
  }
  return row;
}

// RFC 4180 records with the line each starts on and where each field starts
// (a byte offset in the whole text); lines with nothing on them are skipped.
struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
  std::vector<std::size_t> starts;
};

Result<std::vector<CsvRecord>> SplitCsv(std::string_view text) {
  std::vector<CsvRecord> records;
  const std::string_view whole = text;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t base = whole.size() - text.size();  // the byte order mark's
  const auto at = [&](std::size_t offset) { return PositionIn(whole, base + offset); };
  std::size_t i = 0;
  int line = 1;
  auto lineEnd = [&](std::size_t at) {
    return at >= text.size() || text[at] == '\r' || text[at] == '\n';
  };
  while (i < text.size()) {
    CsvRecord record{line, {}, {}};
    while (true) {
      std::string field;
      const std::size_t start = i;
      if (i < text.size() && text[i] == '"') {
        ++i;
        while (true) {
          if (i >= text.size()) return Failure{at(start) + ": a quote that is never closed"};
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
        if (!lineEnd(i) && text[i] != ',') return Failure{at(i) + ": text after a closing quote"};
      } else {
        while (!lineEnd(i) && text[i] != ',') {
          if (text[i] == '"') return Failure{at(i) + ": a quote inside a field"};
          field += text[i++];
        }
      }
      record.fields.push_back(std::move(field));
      record.starts.push_back(base + start);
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

// Replays a parse that failed, to say where: the hardpoint, the key and the
// item it stopped in, and the line, column and byte. Only the first levels are
// kept; deeper ones are only counted, so nesting costs no memory.
class JsonErrorPlace : public nlohmann::json_sax<Json> {
 public:
  explicit JsonErrorPlace(std::string_view json) : text(json) {}

  // What went wrong and where, after a parse that returned false.
  std::string Message() const { return message; }

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override {
    if (depth <= kKept) levels[depth - 1].key = name.substr(0, kExcerptBytes + 1);
    return true;
  }

  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& error) override {
    // The parser's position is just past what it read; a number too large
    // is named where it starts.
    const bool overflow = error.id == 406;
    std::size_t offset = position > 0 ? position - 1 : 0;
    if (overflow && position >= lastToken.size()) offset = position - lastToken.size();
    std::string what;
    if (overflow) {
      what = Quoted(lastToken) + " is out of range" + kOutOfFloatRange;
    } else {
      // "syntax error while parsing value - invalid literal; last read: '...'":
      // the part after " - ", with the text read cut short.
      const std::string full = error.what();
      const std::size_t dash = full.find(" - ");
      what = dash == std::string::npos ? "syntax error" : full.substr(dash + 3);
      const std::string read = "; last read: '" + lastToken + "'";
      if (const std::size_t at = what.find(read); at != std::string::npos)
        what.replace(at, read.size(), "; last read: " + Quoted(lastToken));
    }
    const std::string where = Where();
    if (overflow) {
      message = PositionIn(text, offset) + ": " + (where.empty() ? "" : where + ": ") + what;
    } else {
      message = PositionIn(text, offset) + ": not valid JSON" +
                (where.empty() ? "" : " in " + where) + ": " + what;
    }
    return false;
  }

 private:
  static constexpr int kKept = 4;  // the object, "hardpoints", a row, its values
  struct Level {
    bool array = false;
    std::string key;        // an object's latest key
    std::size_t count = 0;  // an array's items so far
  };

  bool Value() {
    if (depth > 0 && depth <= kKept && levels[depth - 1].array) ++levels[depth - 1].count;
    return true;
  }
  bool Open(bool array) {
    Value();
    ++depth;
    if (depth <= kKept) levels[depth - 1] = Level{array, {}, 0};
    return true;
  }
  bool Close() {
    --depth;
    return true;
  }

  // "hardpoint 3 \"values\" item 5 (roll)" when the parse stopped in a row.
  std::string Where() const {
    if (depth < 2 || levels[0].array || levels[0].key != "hardpoints" || !levels[1].array)
      return "";
    if (depth == 2) return "hardpoint " + std::to_string(levels[1].count);
    std::string where = "hardpoint " + std::to_string(levels[1].count - 1);
    if (!levels[2].array && !levels[2].key.empty()) {
      where += " \"" + Excerpt(levels[2].key) + "\"";
      if (depth >= 4 && levels[3].array) {
        // An item that is itself a list or object was counted when it opened.
        const std::size_t item = levels[3].count - (depth > 4 ? 1 : 0);
        where += " item " + std::to_string(item);
        if (levels[2].key == "values" && item < EditorValues::kCount)
          where += std::string(" (") + kValueFields[item].option + ")";
      }
    }
    return where;
  }

  std::string_view text;
  Level levels[kKept];
  int depth = 0;
  std::string message;
};

// The keys of one JSON object so far. A row has a few short keys, searched
// in a list that keeps its room from row to row; past those, a set, so an
// object of a million keys still takes no more than a sort's time.
class KeySet {
 public:
  // False when key is in the set already.
  bool Insert(const std::string& key) {
    if (std::find(first.begin(), first.end(), key) != first.end()) return false;
    if (first.size() < kListed) {
      first.push_back(key);
      return true;
    }
    return rest.insert(key).second;
  }
  void Clear() {
    first.clear();
    rest.clear();
  }

 private:
  static constexpr std::size_t kListed = 8;
  std::vector<std::string> first;
  std::set<std::string> rest;
};

}  // namespace

ParsedTable ParseJsonTable(std::string_view text) {
  // Each hardpoint is read into a row as soon as its object is complete and
  // then dropped, so a large table never exists as a whole JSON tree.
  std::vector<TableRow> rows;
  std::string rowError;
  bool inList = false;  // inside the top-level "hardpoints" array
  // Keys so far in the top object and in the row being read: a key given
  // twice would leave one of its values silently unused.
  KeySet topKeys, rowKeys;
  const auto twice = [&](std::string error) {
    if (rowError.empty()) rowError = std::move(error);
  };
  const auto take = [&](int depth, Json::parse_event_t event, Json& value) {
    if (depth == 1 && event == Json::parse_event_t::key) {
      const std::string& key = value.get_ref<const std::string&>();
      if (!topKeys.Insert(key)) twice("the key " + Quoted(key) + " is given twice");
      inList = key == "hardpoints";
      return true;
    }
    if (inList && depth == 2 && event == Json::parse_event_t::object_start) rowKeys.Clear();
    if (inList && depth == 3 && event == Json::parse_event_t::key) {
      const std::string& key = value.get_ref<const std::string&>();
      if (!rowKeys.Insert(key)) {
        twice("hardpoint " + std::to_string(rows.size()) + " has the key " + Quoted(key) +
              " twice");
      }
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
  if (document.is_discarded()) {
    JsonErrorPlace place(text);
    Json::sax_parse(text.begin(), text.end(), &place);
    return Failure{place.Message().empty() ? "not valid JSON" : place.Message()};
  }
  if (!document.is_object()) return Failure{"not a JSON object"};
  auto list = document.find("hardpoints");
  if (list == document.end() || !list->is_array()) return Failure{"no \"hardpoints\" list"};
  if (!rowError.empty()) return Failure{rowError};
  return rows;
}

ParsedTable ParseCsvTable(std::string_view text) {
  // As JSON is: a name is never turned into other characters than were given.
  if (const std::size_t bad = FirstNotUtf8(text); bad < text.size()) {
    const char byte[] = {HexDigit(std::uint8_t(text[bad]) >> 4), HexDigit(std::uint8_t(text[bad]))};
    return Failure{PositionIn(text, bad) + ": not valid UTF-8 (the byte 0x" + std::string(byte, 2) +
                   ")"};
  }
  const Result<std::vector<CsvRecord>> split = SplitCsv(text);
  if (!split) return Failure{split.Error()};
  const std::vector<CsvRecord>& records = *split;
  const std::vector<std::string> header = CsvHeader();
  if (records.empty() || records[0].fields != header)
    return Failure{"the first line must be " + CsvHeaderLine()};
  std::vector<TableRow> rows;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    if (record.fields.size() != header.size())
      return Failure{"line " + std::to_string(record.line) + ": " +
                     std::to_string(record.fields.size()) + " fields where the header has " +
                     std::to_string(header.size())};
    // Where field f starts, and which column it is in.
    const auto at = [&](std::size_t f) {
      return PositionIn(text, record.starts[f]) + ": " + header[f] + " ";
    };
    TableRow row;
    if (HoldsNul(record.fields[0])) return Failure{at(0) + "has a NUL character"};
    row.name = ToUtf16(record.fields[0]);
    for (int k = 0; k < EditorValues::kCount; ++k) {
      const std::string& field = record.fields[std::size_t(k) + 1];
      std::optional<float> value = TableValue(field);
      if (!value) return Failure{at(std::size_t(k) + 1) + ValueProblem(field)};
      row.values.At(k) = *value;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}
