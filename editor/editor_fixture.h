// Test support: an editor in a FakeView, initialised as the window does it,
// and mesh files written to a scratch folder.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/fake_view.h"
#include "editor/number_text.h"
#include "hardpoints/utf.h"

struct Hardpoint {
  std::u16string name;
  EditorValues values;
};

inline std::string BigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

inline std::string IffChunk(const std::string& id, std::string data) {
  std::string chunk = id + BigEndian(static_cast<std::uint32_t>(data.size())) + data;
  if (data.size() % 2) chunk.push_back('\0');
  return chunk;
}

inline std::string IffForm(const std::string& type, const std::string& contents) {
  return "FORM" + BigEndian(static_cast<std::uint32_t>(4 + contents.size())) + type + contents;
}

// FORM "DETA" holding FORM "HARD" with one chunk per hardpoint, then, when
// padding is given, a chunk of that many bytes.
inline std::string MeshBytes(const std::vector<Hardpoint>& hardpoints, std::size_t padding = 0) {
  std::string hard;
  for (const Hardpoint& h : hardpoints) {
    const FileFloats floats = FileFloatsFromTransform(TransformFromValues(h.values));
    std::string data(48, '\0');
    for (int k = 0; k < 12; ++k) {
      std::uint32_t bits;
      std::memcpy(&bits, &floats[k], 4);
      for (int b = 0; b < 4; ++b) data[4 * k + b] = static_cast<char>(bits >> (8 * b));
    }
    data += ToUtf8(h.name);
    data.push_back('\0');
    hard += IffChunk("HARD", data);
  }
  std::string deta = IffForm("HARD", hard);
  if (padding) deta += IffChunk("DATA", std::string(padding, 'x'));
  return IffForm("DETA", deta);
}

// A test name made of a text: letters and digits kept, "-" as "m", "." as
// "p", anything else as "_".
inline std::string CaseName(std::u16string_view text) {
  std::string name;
  for (const char16_t c : text) {
    if (c < 0x80 && std::isalnum(static_cast<unsigned char>(c))) {
      name += static_cast<char>(c);
    } else {
      name += c == u'-' ? 'm' : c == u'.' ? 'p' : '_';
    }
  }
  return name.empty() ? "empty" : name;
}

// The text a field shows for a value once it has been through a stored
// transform.
inline std::u16string StoredText(const EditorValues& values, int i) {
  return FormatValue(ValuesFromTransform(TransformFromValues(values)).At(i));
}

class EditorFixture : public ::testing::Test {
 protected:
  EditorFixture() {
    std::random_device random;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    dir = std::filesystem::temp_directory_path() /
          ("editor_test_" + name + "_" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    view.Attach(&editor);
    editor.ResetEditor();
    editor.ShowValues();
  }
  ~EditorFixture() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  void TearDown() override {
    EXPECT_TRUE(view.ScriptUsedUp()) << "a scripted answer was not asked for";
  }

  FilePick PathPick(const std::string& fileName) {
    return FilePick{(dir / fileName).u16string(), ToUtf16(fileName)};
  }
  FilePick WriteMesh(const std::string& fileName, const std::vector<Hardpoint>& hardpoints,
                     std::size_t padding = 0) {
    std::ofstream(dir / fileName, std::ios::binary) << MeshBytes(hardpoints, padding);
    return PathPick(fileName);
  }
  // The Load button with the pick answered.
  void PressLoad(const FilePick& pick) {
    view.ScriptPick(pick);
    view.Press(IDC_LOAD);
  }
  // The same, for tests about what comes after: the messages are forgotten.
  void Load(const FilePick& pick) {
    PressLoad(pick);
    view.ClearMessages();
  }
  // Three hardpoints a, b, c at x = 1, 2, 3.
  FilePick LoadThree() {
    const FilePick pick = WriteMesh("three.iff", {{u"a", {1, 10, 100, 0, 0, 0}},
                                                  {u"b", {2, 20, 200, 0, 0, 0}},
                                                  {u"c", {3, 30, 300, 0, 0, 0}}});
    Load(pick);
    return pick;
  }
  // The names stored in the file at path, as a fresh load reads them.
  std::vector<std::u16string> NamesOnDisk(const std::u16string& path) {
    HardpointTable table;
    HardpointDocument document(table, [](const std::u16string&) {});
    std::vector<std::u16string> names;
    if (!document.Load(PathFromUtf16(path))) return {u"<unreadable>"};
    for (int i = 0; i < table.Count(); ++i) names.push_back(table.NameAt(i));
    return names;
  }
  std::vector<std::u16string> TableNames() const {
    std::vector<std::u16string> names;
    for (int i = 0; i < editor.Table().Count(); ++i) names.push_back(editor.Table().NameAt(i));
    return names;
  }

  FakeView view;
  Editor editor{view};
  std::filesystem::path dir;
};
