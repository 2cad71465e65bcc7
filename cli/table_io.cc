#include "cli/table_io.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/commands.h"
#include "cli/number_arg.h"
#include "editor/number_text.h"
#include "hardpoints/utf.h"

namespace {

using Json = nlohmann::json;

std::string Display(float value) { return ToUtf8(FormatValue(value)); }

// Columns are measured in code points so that non-ASCII names line up.
std::size_t TextWidth(std::string_view utf8) {
  return std::count_if(utf8.begin(), utf8.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

std::string Padded(const std::string& text, std::size_t width, bool right) {
  std::string fill(width - std::min(width, TextWidth(text)), ' ');
  return right ? fill + text : text + fill;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

ValueDisplay DisplayValues(const HardpointTable& table, int i) {
  EditorValues values = table.GetValues(i);
  ValueDisplay texts;
  for (int k = 0; k < EditorValues::kCount; ++k) texts[k] = Display(values.At(k));
  return texts;
}

std::vector<std::string> CsvHeader() {
  std::vector<std::string> header = {"name"};
  for (const ValueField& field : kValueFields) header.emplace_back(field.option);
  return header;
}

std::string CsvHeaderLine() {
  std::string line;
  for (const std::string& column : CsvHeader()) line += (line.empty() ? "" : ",") + column;
  return line;
}

// Names and paths may hold bytes that are not UTF-8; they are shown with
// U+FFFD rather than refused.
std::string JsonText(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string EscapeControls(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    } else if (c == 0xC2 && i + 1 < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80) {
      // U+0080..U+009F: the C1 controls, CSI (U+009B) among them.
      const unsigned char low = static_cast<unsigned char>(utf8[++i]);
      out += {'\\', 'u', '0', '0', kHex[low >> 4], kHex[low & 15]};
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string FormatTableText(const HardpointTable& table) {
  // Index and name, then the values.
  constexpr std::size_t kColumns = 2 + EditorValues::kCount;
  std::vector<std::array<std::string, kColumns>> lines;
  lines.push_back({"Index", "Name"});
  for (std::size_t k = 0; k < std::size(kValueFields); ++k)
    lines[0][2 + k] = kValueFields[k].heading;
  for (int i = 0; i < table.Count(); ++i) {
    const ValueDisplay values = DisplayValues(table, i);
    auto& line = lines.emplace_back();
    line[0] = std::to_string(i);
    line[1] = EscapeControls(ToUtf8(table.NameAt(i)));
    std::copy(values.begin(), values.end(), line.begin() + 2);
  }
  std::array<std::size_t, kColumns> widths{};
  for (const auto& line : lines) {
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], TextWidth(line[c]));
  }
  std::string out;
  for (const auto& line : lines) {
    std::string text;
    for (std::size_t c = 0; c < kColumns; ++c) {
      if (c > 0) text += "  ";
      text += Padded(line[c], widths[c], c != 1);
    }
    // The name column is padded on the right; a last column never is.
    text.erase(text.find_last_not_of(' ') + 1);
    out += text + '\n';
  }
  return out;
}

namespace {

// Collects text in a block and hands it to the stream a block at a time.
class BlockWriter {
 public:
  explicit BlockWriter(std::ostream& out) : out(out) { block.reserve(kBlock + 256); }
  ~BlockWriter() { Flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void Put(std::string_view text) {
    block += text;
    if (block.size() >= kBlock) Flush();
  }
  void Put(char c) { block += c; }
  void Flush() {
    out.write(block.data(), std::streamsize(block.size()));
    block.clear();
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  std::ostream& out;
  std::string block;
};

// A JSON string of valid UTF-8 (names come from UTF-16, so they are),
// escaped as nlohmann::json's dump escapes it.
void PutJsonString(BlockWriter& w, std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  w.Put('"');
  std::size_t plain = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    w.Put(utf8.substr(plain, i - plain));
    plain = i + 1;
    switch (c) {
      case '"':
        w.Put("\\\"");
        break;
      case '\\':
        w.Put("\\\\");
        break;
      case '\b':
        w.Put("\\b");
        break;
      case '\f':
        w.Put("\\f");
        break;
      case '\n':
        w.Put("\\n");
        break;
      case '\r':
        w.Put("\\r");
        break;
      case '\t':
        w.Put("\\t");
        break;
      default: {
        const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        w.Put(std::string_view(escaped, sizeof escaped));
      }
    }
  }
  w.Put(utf8.substr(plain));
  w.Put('"');
}

}  // namespace

void WriteJson(std::ostream& out, std::string_view path, const HardpointTable& table) {
  static const char kHex[] = "0123456789abcdef";
  BlockWriter w(out);
  w.Put("{\"file\": ");
  w.Put(JsonText(path));
  w.Put(", \"hardpoints\": [");
  char number[48];
  for (int i = 0; i < table.Count(); ++i) {
    if (i > 0) w.Put(", ");
    w.Put("{\"index\": ");
    w.Put(std::string_view(number, std::to_chars(number, number + sizeof number, i).ptr));
    w.Put(", \"name\": ");
    PutJsonString(w, ToUtf8(table.NameAt(i)));
    w.Put(", \"values\": [");
    const EditorValues values = table.GetValues(i);
    for (int k = 0; k < EditorValues::kCount; ++k) {
      w.Put(k > 0 ? ", \"" : "\"");
      w.Put(std::string_view(number, FormatValueTo(number, number + sizeof number, values.At(k))));
      w.Put('"');
    }
    w.Put("], \"floats\": [");
    const FileFloats floats = table.FileFloatsAt(i);
    for (int k = 0; k < 12; ++k) {
      if (k > 0) w.Put(", ");
      const std::uint32_t bits = std::bit_cast<std::uint32_t>(floats[k]);
      char hex[10] = {'"'};
      for (int digit = 0; digit < 8; ++digit)
        hex[1 + digit] = kHex[(bits >> (28 - 4 * digit)) & 15];
      hex[9] = '"';
      w.Put(std::string_view(hex, sizeof hex));
    }
    w.Put("]}");
  }
  w.Put("]}\n");
}

std::string FormatJson(std::string_view path, const HardpointTable& table) {
  std::ostringstream out;
  WriteJson(out, path, table);
  return std::move(out).str();
}

std::string FormatCsv(const HardpointTable& table, std::optional<std::string_view> file) {
  const std::string fileField = file ? CsvField(std::string(*file)) + ',' : "";
  std::string out = (file ? "file," : "") + CsvHeaderLine() + "\r\n";
  for (int i = 0; i < table.Count(); ++i) {
    out += fileField + CsvField(ToUtf8(table.NameAt(i)));
    for (const std::string& value : DisplayValues(table, i)) out += ',' + value;
    out += "\r\n";
  }
  return out;
}

void ReplaceTable(HardpointTable& table, const std::vector<TableRow>& rows) {
  table.Clear();
  for (const TableRow& row : rows) {
    if (row.floats) {
      table.AddFromFile(row.name, *row.floats);
    } else {
      table.AddFromValues(row.name, row.values);
    }
  }
}
