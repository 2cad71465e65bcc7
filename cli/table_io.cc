#include "cli/table_io.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/number_arg.h"
#include "editor/number_text.h"
#include "hardpoints/utf.h"

namespace {

using Json = nlohmann::json;

std::string Display(float value) { return ToUtf8(FormatValue(value)); }


std::string Hex(float value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(value));
  return text;
}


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

std::array<std::string, 6> DisplayValues(const HardpointTable& table, int i) {
  EditorValues values = table.GetValues(i);
  std::array<std::string, 6> texts;
  for (int k = 0; k < 6; ++k) texts[k] = Display(values.At(k));
  return texts;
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
    } else if (c == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80) {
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
  std::vector<std::array<std::string, 8>> lines;
  lines.push_back({"Index", "Name", "X", "Y", "Z", "Yaw", "Pitch", "Roll"});
  for (int i = 0; i < table.Count(); ++i) {
    std::array<std::string, 6> values = DisplayValues(table, i);
    lines.push_back({std::to_string(i), EscapeControls(ToUtf8(table.NameAt(i))), values[0],
                     values[1], values[2],
                     values[3], values[4], values[5]});
  }
  std::array<std::size_t, 8> widths{};
  for (const auto& line : lines) {
    for (int c = 0; c < 8; ++c) widths[c] = std::max(widths[c], TextWidth(line[c]));
  }
  std::string out;
  for (const auto& line : lines) {
    std::string text;
    for (int c = 0; c < 8; ++c) {
      if (c > 0) text += "  ";
      text += Padded(line[c], widths[c], c != 1);
    }
    // The name column is padded on the right; a last column never is.
    text.erase(text.find_last_not_of(' ') + 1);
    out += text + '\n';
  }
  return out;
}

std::string FormatJson(std::string_view path, const HardpointTable& table) {
  std::string out = "{\"file\": " + JsonText(path) + ", \"hardpoints\": [";
  for (int i = 0; i < table.Count(); ++i) {
    if (i > 0) out += ", ";
    out += "{\"index\": " + std::to_string(i) +
           ", \"name\": " + JsonText(ToUtf8(table.NameAt(i))) + ", \"values\": [";
    std::array<std::string, 6> values = DisplayValues(table, i);
    for (int k = 0; k < 6; ++k) out += (k > 0 ? ", \"" : "\"") + values[k] + '"';
    out += "], \"floats\": [";
    FileFloats floats = table.FileFloatsAt(i);
    for (int k = 0; k < 12; ++k) out += (k > 0 ? ", \"" : "\"") + Hex(floats[k]) + '"';
    out += "]}";
  }
  return out + "]}\n";
}

std::string FormatCsv(const HardpointTable& table, std::optional<std::string_view> file) {
  const std::string fileField = file ? CsvField(std::string(*file)) + ',' : "";
  std::string out = (file ? "file," : "") + std::string("name,x,y,z,yaw,pitch,roll\r\n");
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
