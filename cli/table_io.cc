#include "cli/table_io.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/hex_digit.h"
#include "cli/number_arg.h"
#include "hardpoints/number_text.h"
#include "hardpoints/utf.h"
#include "iff/large_allocator.h"

namespace {

using Json = nlohmann::json;

// Room for a value as the editor shows it (FormatValueTo needs 16).
constexpr std::size_t kValueTextRoom = 48;

std::string Display(float value) { return ToUtf8(FormatValue(value)); }

// Columns are measured in code points so that non-ASCII names line up.
std::size_t TextWidth(std::string_view utf8) {
  return std::count_if(utf8.begin(), utf8.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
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

namespace {

// Characters that show other text than what is there: the bidirectional
// embeddings, overrides and isolates reorder what follows them ("evil\u202e
// gnp.exe" shows as "evilexe.png"), and the line and paragraph separators
// break the line.
bool ReordersOrBreaksLines(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string EscapeControls(std::string_view utf8) {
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
      out += {'\\', 'x', HexDigit(c >> 4), HexDigit(c)};
    } else if (c < 0x80) {
      out += char(c);
    } else if (char32_t character = 0;
               const std::size_t length = Utf8Sequence(utf8.substr(i), &character)) {
      if (character <= 0x9F || ReordersOrBreaksLines(character)) {
        // U+0080..U+009F: the C1 controls, CSI (U+009B) among them.
        out += {'\\',
                'u',
                HexDigit(character >> 12),
                HexDigit(character >> 8),
                HexDigit(character >> 4),
                HexDigit(character)};
      } else {
        out.append(utf8.substr(i, length));
      }
      i += length - 1;
    } else {
      // Not UTF-8: a terminal in another encoding could read the byte as a
      // control (0x9B is CSI in 8-bit ones).
      out += {'\\', 'x', HexDigit(c >> 4), HexDigit(c)};
    }
  }
  return out;
}

namespace {

// Collects text in a block and hands it to the stream a block at a time.
// Rows are written into the block in place (Room, then Wrote), with no
// bounds check a byte.
class BlockWriter {
 public:
  explicit BlockWriter(std::ostream& stream) : out(stream), block(new char[kBlock]) {}
  ~BlockWriter() { Flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void Put(std::string_view text) {
    if (used + text.size() > kBlock) {
      Flush();
      if (text.size() > kBlock) {
        out.write(text.data(), std::streamsize(text.size()));
        return;
      }
    }
    std::memcpy(block.get() + used, text.data(), text.size());
    used += text.size();
  }
  void Put(char c) {
    if (used == kBlock) Flush();
    block[used++] = c;
  }
  void PutSpaces(std::size_t count) {
    while (count > 0) {
      if (used == kBlock) Flush();
      const std::size_t run = std::min(count, kBlock - used);
      std::memset(block.get() + used, ' ', run);
      used += run;
      count -= run;
    }
  }
  // Room for `count` bytes (at most kRoom) written in place through the
  // pointer returned; Wrote says where what was written ends.
  static constexpr std::size_t kRoom = 4096;
  char* Room(std::size_t count) {
    if (used + count > kBlock) Flush();
    return block.get() + used;
  }
  void Wrote(const char* end) { used = std::size_t(end - block.get()); }
  void Flush() {
    if (used > 0) out.write(block.get(), std::streamsize(used));
    used = 0;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  std::ostream& out;
  std::unique_ptr<char[]> block;
  std::size_t used = 0;
};

// Appends to a std::string as BlockWriter appends to its block.
struct StringWriter {
  std::string& out;
  void Put(std::string_view text) { out += text; }
  void Put(char c) { out += c; }
};

// AppendJsonString's escaping, into either writer.
template <class Writer>
void PutJsonString(Writer& w, std::string_view utf8) {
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
        const char escaped[] = {'\\', 'u', '0', '0', HexDigit(c >> 4), HexDigit(c)};
        w.Put(std::string_view(escaped, sizeof escaped));
      }
    }
  }
  w.Put(utf8.substr(plain));
  w.Put('"');
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
  StringWriter w{out};
  PutJsonString(w, utf8);
}

void WriteJson(std::ostream& out, std::string_view path, const HardpointTable& table) {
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
      for (int digit = 0; digit < 8; ++digit) hex[1 + digit] = HexDigit(bits >> (28 - 4 * digit));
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

namespace {

// Appends the record's six values, each as the editor shows it, with `before`
// ahead of each one.
void PutValues(BlockWriter& w, const HardpointTable& table, int i, char before) {
  const EditorValues values = table.GetValues(i);
  char* put = w.Room(EditorValues::kCount * (1 + kValueTextRoom));
  for (int k = 0; k < EditorValues::kCount; ++k) {
    *put++ = before;
    put = FormatValueTo(put, put + kValueTextRoom, values.At(k));
  }
  w.Wrote(put);
}

}  // namespace

// Each row at once, straight into the block: a listing of the largest table
// costs about what writing its bytes does.
void WriteCsv(std::ostream& out, const HardpointTable& table, std::optional<std::string_view> file,
              bool header) {
  BlockWriter w(out);
  if (header) {
    if (file) w.Put("file,");
    w.Put(CsvHeaderLine());
    w.Put("\r\n");
  }
  const std::string fileField = file ? CsvField(std::string(*file)) + ',' : "";
  for (int i = 0; i < table.Count(); ++i) {
    w.Put(fileField);
    w.Put(CsvField(ToUtf8(table.NameAt(i))));
    PutValues(w, table, i, ',');
    w.Put("\r\n");
  }
}

std::string FormatCsv(const HardpointTable& table, std::optional<std::string_view> file) {
  std::ostringstream out;
  WriteCsv(out, table, file);
  return std::move(out).str();
}

namespace {

// The aligned listing's cells, kept as one text per row until every
// column's width is known: a row's index, name and values one after another,
// and how long each is.
class TableCells {
 public:
  static constexpr std::size_t kColumns = 2 + EditorValues::kCount;  // index, name, values

  explicit TableCells(const HardpointTable& table) {
    rows.reserve(std::size_t(table.Count()) + 1);
    // About what a row of short names and values takes; only a hint.
    try {
      text.reserve((std::size_t(table.Count()) + 1) * 80);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    Row& heading = rows.emplace_back();
    Add(heading, 0, "Index");
    Add(heading, 1, "Name");
    for (std::size_t k = 0; k < std::size(kValueFields); ++k)
      Add(heading, 2 + k, kValueFields[k].heading);
    for (int i = 0; i < table.Count(); ++i) {
      Row& row = rows.emplace_back();
      const std::string name = EscapeControls(ToUtf8(table.NameAt(i)));
      // Index, name and values written in place: the index and each value
      // take at most kValueTextRoom.
      char* const start = Room(name.size() + (1 + EditorValues::kCount) * kValueTextRoom);
      char* put = std::to_chars(start, start + kValueTextRoom, i).ptr;
      row.lengths[0] = std::uint8_t(put - start);
      widths[0] = std::max<std::size_t>(widths[0], row.lengths[0]);
      put = std::copy(name.begin(), name.end(), put);
      row.nameBytes = name.size();
      row.nameWidth = TextWidth(name);
      widths[1] = std::max(widths[1], row.nameWidth);
      const EditorValues values = table.GetValues(i);
      for (int k = 0; k < EditorValues::kCount; ++k) {
        char* const end = FormatValueTo(put, put + kValueTextRoom, values.At(k));
        const auto length = std::uint8_t(end - put);
        row.lengths[2 + k] = length;
        widths[2 + std::size_t(k)] = std::max<std::size_t>(widths[2 + std::size_t(k)], length);
        put = end;
      }
      used = std::size_t(put - text.data());
    }
    text.resize(used);
  }

  // Padded as the columns' widths ask: the name on its right, every other
  // column on its left, two spaces between columns.
  void Write(BlockWriter& w) const {
    std::size_t start = 0;
    std::size_t lineBytes = 2 * (kColumns - 1) + 1;  // the gaps and the line end
    for (const std::size_t width : widths) lineBytes += width;
    for (const Row& row : rows) {
      // The whole line in place when it fits, as it does but for huge names.
      const std::size_t bytes = lineBytes + row.nameBytes - std::min(row.nameBytes, row.nameWidth);
      if (bytes > BlockWriter::kRoom) {
        WriteCells(w, row, start);
        continue;
      }
      char* put = w.Room(bytes);
      for (std::size_t c = 0; c < kColumns; ++c) {
        const std::size_t length = c == 1 ? row.nameBytes : row.lengths[c];
        const std::size_t fill = widths[c] - std::min(widths[c], c == 1 ? row.nameWidth : length);
        if (c > 0) put = std::fill_n(put, 2, ' ');
        if (c != 1) put = std::fill_n(put, fill, ' ');
        put = std::copy_n(text.data() + start, length, put);
        start += length;
        if (c == 1) put = std::fill_n(put, fill, ' ');
      }
      // The last column is a number or its heading, padded on its left: a
      // line never ends in a space.
      *put++ = '\n';
      w.Wrote(put);
    }
  }

 private:
  struct Row {
    std::size_t nameBytes = 0, nameWidth = 0;
    std::uint8_t lengths[kColumns] = {};  // the other cells: short ASCII text
  };

  // A line cell by cell, for a name too long for the writer's room.
  void WriteCells(BlockWriter& w, const Row& row, std::size_t& start) const {
    for (std::size_t c = 0; c < kColumns; ++c) {
      const std::size_t bytes = c == 1 ? row.nameBytes : row.lengths[c];
      const std::size_t width = c == 1 ? row.nameWidth : bytes;
      const std::string_view content = std::string_view(text).substr(start, bytes);
      start += bytes;
      const std::size_t fill = widths[c] - std::min(widths[c], width);
      if (c > 0) w.Put("  ");
      if (c == 1) {
        w.Put(content);
        w.PutSpaces(fill);
      } else {
        w.PutSpaces(fill);
        w.Put(content);
      }
    }
    w.Put('\n');
  }

  // `count` bytes of room at the end of what is filled: the text's size is
  // the room and `used` what is filled. The room doubles within what was
  // reserved and past it grows as the string does, so no byte beyond the
  // reserve is touched before it is needed.
  char* Room(std::size_t count) {
    if (text.size() - used < count) {
      text.resize(std::max(used + count, std::min(2 * text.size(), text.capacity())));
    }
    return text.data() + used;
  }

  // A cell other than the name: ASCII, a byte a column.
  void Add(Row& row, std::size_t column, std::string_view content) {
    std::copy(content.begin(), content.end(), Room(content.size()));
    used += content.size();
    if (column == 1) {
      row.nameBytes = row.nameWidth = content.size();
    } else {
      row.lengths[column] = std::uint8_t(content.size());
    }
    widths[column] = std::max(widths[column], content.size());
  }

  // Megabytes for a large table, filled once.
  LargeText text;
  std::size_t used = 0;
  LargeVector<Row> rows;
  std::array<std::size_t, kColumns> widths{};
};

}  // namespace

void WriteTableText(std::ostream& out, const HardpointTable& table) {
  const TableCells cells(table);
  BlockWriter w(out);
  cells.Write(w);
}

std::string FormatTableText(const HardpointTable& table) {
  std::ostringstream out;
  WriteTableText(out, table);
  return std::move(out).str();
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
