// Test support: an editor in a FakeView, initialised as the window does it,
// and mesh files written to a scratch folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/fake_view.h"
#include "editor/file_places.h"
#include "hardpoints/number_text.h"
#include "hardpoints/utf.h"
#include "testing/case_name.h"
#include "testing/iff_bytes.h"
#include "testing/scratch_dir.h"

struct Hardpoint {
  std::u16string name;
  EditorValues values;
};

// FORM "DETA" holding FORM "HARD" with one chunk per hardpoint, then, when
// padding is given, a chunk of that many bytes.
inline std::string MeshBytes(const std::vector<Hardpoint>& hardpoints, std::size_t padding = 0) {
  std::string hard;
  for (const Hardpoint& h : hardpoints) {
    const FileFloats floats = FileFloatsFromTransform(TransformFromValues(h.values));
    hard += test_support::Chunk("HARD", test_support::HardpointData(floats, ToUtf8(h.name) + '\0'));
  }
  std::string deta = test_support::Form("HARD", hard);
  if (padding) deta += test_support::Chunk("DATA", std::string(padding, 'x'));
  return test_support::Form("DETA", deta);
}

using test_support::CaseName;

// The text a field shows for a value once it has been through a stored
// transform.
inline std::u16string StoredText(const EditorValues& values, int i) {
  return FormatValue(ValuesFromTransform(TransformFromValues(values)).At(i));
}

class EditorFixture : public ::testing::Test {
 protected:
  EditorFixture() {
    view.Attach(&editor);
    editor.Start();
  }
  void TearDown() override {
    EXPECT_TRUE(view.ScriptUsedUp()) << "a scripted answer was not asked for";
  }

  FilePick PathPick(const std::string& fileName) {
    return FilePickOf((dir / fileName).u16string());
  }
  FilePick WriteMesh(const std::string& fileName, const std::vector<Hardpoint>& hardpoints,
                     std::size_t padding = 0) {
    test_support::WriteFile(dir / fileName, MeshBytes(hardpoints, padding));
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
  test_support::ScratchDir scratch;
  const std::filesystem::path dir = scratch.Path();
};
