// The list menu's glTF entries: the table out to a 3D package's file, and a
// package's edit of it back in as one step that undo takes back.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "editor/commands.h"
#include "editor/editor_fixture.h"

namespace {

using Json = nlohmann::json;

class GltfMenuTest : public EditorFixture {
 protected:
  // The rows as the floats the file stores, in table order, taken as a snapshot to compare before
  // and after a command.
  std::vector<FileFloats> Floats() const {
    std::vector<FileFloats> floats;
    for (int i = 0; i < editor.Table().Count(); ++i)
      floats.push_back(editor.Table().FileFloatsAt(i));
    return floats;
  }
  // Compares bits, not values: 0 and -0 differ, and a NaN equals itself. The sizes are compared
  // first, so memcmp never reads past the shorter list.
  static bool Same(const std::vector<FileFloats>& a, const std::vector<FileFloats>& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(FileFloats)) == 0;
  }
  // The answer to the file pick has to be scripted before the command runs, since the command asks
  // for it on the way. A failed ASSERT in here leaves only this helper, not the calling test.
  void Export(const std::string& name) {
    view.ScriptPick(PathPick(name));
    ASSERT_TRUE(RunEditorCommand(editor, IDM_EXPORT_GLTF));
  }
  void Import(const std::string& name) {
    view.ScriptPick(PathPick(name));
    ASSERT_TRUE(RunEditorCommand(editor, IDM_IMPORT_GLTF));
  }
};

TEST_F(GltfMenuTest, EntriesNeedAnOpenFile) {
  EXPECT_FALSE(CommandEnabled(editor, IDM_EXPORT_GLTF));
  EXPECT_FALSE(CommandEnabled(editor, IDM_IMPORT_GLTF));
  LoadThree();
  EXPECT_TRUE(CommandEnabled(editor, IDM_EXPORT_GLTF));
  EXPECT_TRUE(CommandEnabled(editor, IDM_IMPORT_GLTF));
  std::vector<std::string> texts;
  for (const MenuEntry& entry : kListMenu)
    if (entry.id == IDM_EXPORT_GLTF || entry.id == IDM_IMPORT_GLTF) texts.push_back(entry.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Export to glTF...", "Import from glTF..."}));
}

TEST_F(GltfMenuTest, ImportOfAPackagesEditIsOneStep) {
  LoadThree();
  const std::vector<FileFloats> before = Floats();
  Export("three.gltf");
  // What the package did: b moved, c deleted, d added under the mesh's node.
  Json document = Json::parse(test_support::ReadFile(dir / "three.gltf"));
  // Node 0 is the mesh's node, and the hardpoints a, b and c follow as nodes 1 to 3, so table
  // index i is node i + 1. The edits below count on that order.
  ASSERT_EQ(document["nodes"][0]["name"], "three.iff");
  // A glTF matrix is stored column by column, so element 12 is the x of the translation. Node 2 is
  // "b", whose x is expected as 9 at table index 1.
  document["nodes"][2]["matrix"][12] = 9;
  // A deleted node: its place in the list kept, as a bare node at the top.
  document["nodes"][0]["children"] = {1, 2};
  document["nodes"][3] = Json::object();
  document["nodes"].push_back({{"name", "d"}, {"translation", {4, 5, 6}}});
  // Children are named by node index. After the push the new node is the last one, size() - 1, and
  // only this entry puts it under the mesh's node.
  document["nodes"][0]["children"].push_back(document["nodes"].size() - 1);
  test_support::WriteFile(dir / "edited.gltf", document.dump());

  view.ClearMessages();
  Import("edited.gltf");
  // The pick, then the changes.
  ASSERT_EQ(view.Messages().size(), 2u);
  EXPECT_EQ(view.Messages()[0].kind, MessageKind::OpenPick);
  EXPECT_EQ(view.Messages()[1],
            (LoggedMessage{MessageKind::Notice,
                           u"edited.gltf:\nmoved: \"b\" (index 1)\nremoved: \"c\" (was index 2)\n"
                           u"added: \"d\" (index 2)\n1 added, 1 removed, 1 moved, 0 renamed\n"}));
  // With c gone, d takes index 2, the place c had, as the notice says.
  EXPECT_EQ(TableNames(), (std::vector<std::u16string>{u"a", u"b", u"d"}));
  EXPECT_EQ(editor.Table().GetValues(1).x, 9.0f);
  EXPECT_EQ(editor.Table().GetValues(2).z, 6.0f);
  EXPECT_TRUE(editor.HasUnsavedWork());
  const std::vector<FileFloats> after = Floats();
  // The untouched "a" must come back bit for bit, although it went out to glTF and in again.
  EXPECT_TRUE(std::memcmp(&after[0], &before[0], sizeof(FileFloats)) == 0);

  ASSERT_TRUE(RunEditorCommand(editor, IDM_UNDO));
  EXPECT_EQ(TableNames(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_TRUE(Same(Floats(), before));
  // One undo took back the move, the removal and the addition together, and nothing is left to
  // undo. With the table as loaded, there is no unsaved work either.
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_FALSE(editor.HasUnsavedWork());
  ASSERT_TRUE(RunEditorCommand(editor, IDM_REDO));
  EXPECT_TRUE(Same(Floats(), after));
  // The list on screen must follow the redo too: a, b and d.
  EXPECT_EQ(view.ListTexts().size(), 3u);
}

// The exported file read back, unmoved, changes nothing and leaves no step.
TEST_F(GltfMenuTest, UnchangedFileLeavesNoStep) {
  LoadThree();
  Export("three.glb");
  Import("three.glb");
  // The messages weren't cleared after the export, so only the last one is looked at. The notice
  // comes even when all its counts are 0.
  EXPECT_EQ(view.Messages().back(),
            (LoggedMessage{MessageKind::Notice,
                           u"three.glb:\n0 added, 0 removed, 0 moved, 0 renamed\n"}));
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_FALSE(editor.HasUnsavedWork());
}

TEST_F(GltfMenuTest, BrokenFileIsNamedAndChangesNothing) {
  LoadThree();
  const std::vector<FileFloats> before = Floats();
  // Node 0 lists index 0 among its children, the shortest possible cycle. The file is valid JSON,
  // so the refusal comes from checking the nodes and not from parsing.
  test_support::WriteFile(
      dir / "broken.gltf",
      "{\"asset\":{\"version\":\"2.0\"},\"nodes\":[{\"name\":\"x\",\"children\":[0]}]}");
  view.ClearMessages();
  Import("broken.gltf");
  ASSERT_EQ(view.Messages().size(), 2u);
  EXPECT_EQ(view.Messages()[1],
            (LoggedMessage{MessageKind::Error,
                           u"broken.gltf: node 0 \"x\" is its own child (a cycle of nodes)"}));
  // The refusal must come before any row is touched: the floats stay bit for bit the same, and no
  // step is left to undo.
  EXPECT_TRUE(Same(Floats(), before));
  EXPECT_FALSE(editor.CanUndo());
}

}  // namespace
