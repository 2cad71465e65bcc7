/*
 * Checks the path and filter helpers against tables of cases, and PickFolders by one object taken
 * through a row of picks, where each expectation rests on the picks before it. The paths are only
 * text, so none of the files has to exist. The cases that depend on the platform's separators
 * carry one expected name for Windows and one for the rest.
 */
#include "editor/file_places.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "hardpoints/utf.h"

namespace {

// Goes through the same conversion as the code under test, so folders outside ASCII compare equal
// whatever the platform's own path encoding is.
std::filesystem::path P(const char16_t* text) { return PathFromUtf16(text); }

TEST(PickFoldersTest, CurrentFileFirstThenTheLastPick) {
  PickFolders folders;
  EXPECT_EQ(folders.StartFolder(u""), std::filesystem::path()) << "nothing known yet";
  folders.Picked(u"/meshes/ships/a.iff");
  EXPECT_EQ(folders.StartFolder(u""), P(u"/meshes/ships"));
  // The current file's folder wins but isn't remembered: the next check with no current file still
  // gets /meshes/ships.
  EXPECT_EQ(folders.StartFolder(u"/work/b.iff"), P(u"/work"));
  folders.Picked(u"");       // a cancelled pick forgets nothing
  folders.Picked(u"c.iff");  // nor does a bare name
  EXPECT_EQ(folders.StartFolder(u""), P(u"/meshes/ships"));
  folders.Picked(u"/other/\u00e9t\u00e9/d.iff");
  EXPECT_EQ(folders.StartFolder(u""), P(u"/other/\u00e9t\u00e9"));
}

TEST(MeshFileNameTest, TheExtensionInAnyCase) {
  struct Case {
    const char16_t* path;
    bool mesh;
  };
  // ".iff" alone is just the four characters needed. "shipiff" fails because its last four are
  // "piff", with no point, and "/a.iff/readme" because only the end of the whole path counts.
  for (const Case c : {Case{u"/a/ship.iff", true}, Case{u"SHIP.IFF", true}, Case{u"x.Iff", true},
                       Case{u".iff", true}, Case{u"ship.iff.txt", false}, Case{u"ship.if", false},
                       Case{u"shipiff", false}, Case{u"iff", false}, Case{u"", false},
                       Case{u"/a.iff/readme", false}}) {
    EXPECT_EQ(IsMeshFileName(c.path), c.mesh) << ToUtf8(c.path);
  }
}

TEST(FilterEntriesTest, NamesWithTheirPatterns) {
  struct Case {
    const char16_t* filter;
    std::vector<std::pair<std::u16string, std::u16string>> entries;
  };
  // "Dangling" is a single part and makes no entry, while "Dangling|" splits into the name and an
  // empty second part, which is enough for an entry with empty patterns.
  const Case cases[] = {
      {u"Iff file (*.iff)|*.iff||", {{u"Iff file (*.iff)", u"*.iff"}}},
      {u"Meshes|*.iff;*.msh||", {{u"Meshes", u"*.iff;*.msh"}}},
      {u"A|*.a|B|*.b||", {{u"A", u"*.a"}, {u"B", u"*.b"}}},
      {u"A|*.a||B|*.b||", {{u"A", u"*.a"}}},  // nothing after the end
      {u"A|*.a", {{u"A", u"*.a"}}},           // unterminated
      {u"", {}},
      {u"||", {}},
      {u"|*.iff||", {}},
      {u"Dangling", {}},
      {u"Dangling|", {{u"Dangling", u""}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::u16string, std::u16string>> got;
    // FilterEntry declares no comparison, so the entries are turned into pairs, which compare and
    // print by themselves.
    for (const FilterEntry& e : FilterEntries(c.filter)) got.emplace_back(e.name, e.patterns);
    EXPECT_EQ(got, c.entries) << ToUtf8(c.filter);
  }
}

TEST(LastPathComponentTest, AfterEitherSlash) {
  struct Case {
    const char16_t* path;
    const char16_t* last;
  };
  for (const Case c : {Case{u"/data/ships/Fighter One.iff", u"Fighter One.iff"},
                       Case{u"C:\\Ships\\b.iff", u"b.iff"}, Case{u"C:\\mixed/dir\\c.iff", u"c.iff"},
                       Case{u"d:/x/y.iff", u"y.iff"}, Case{u"plain.iff", u"plain.iff"},
                       Case{u"/trailing/", u""}, Case{u"", u""}}) {
    EXPECT_EQ(LastPathComponent(std::u16string_view(c.path)), c.last) << ToUtf8(c.path);
    // Widens the text unit by unit for the wchar_t overload. That holds on every platform because
    // the cases are plain ASCII.
    const std::wstring wide(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    EXPECT_EQ(LastPathComponent(std::wstring_view(wide)),
              std::wstring(c.last, c.last + std::char_traits<char16_t>::length(c.last)));
  }
}

// The name a pick shows in the title: after the platform's separators only.
TEST(FilePickOfTest, TheNameFollowsThePlatformsSeparators) {
  struct Case {
    const char16_t* path;
    const char16_t* name;
    const char16_t* windowsName;  // where the backslash separates too
  };
  // Outside Windows a backslash is an ordinary character of a file name, so "C:\Ships\b.iff" has
  // no separator there and is its own name.
  for (const Case c : {Case{u"/data/ships/Fighter One.iff", u"Fighter One.iff", u"Fighter One.iff"},
                       Case{u"C:\\Ships\\b.iff", u"C:\\Ships\\b.iff", u"b.iff"},
                       Case{u"/odd/back\\slash.iff", u"back\\slash.iff", u"slash.iff"},
                       Case{u"plain.iff", u"plain.iff", u"plain.iff"}, Case{u"", u"", u""}}) {
    const FilePick pick = FilePickOf(c.path);
    EXPECT_EQ(pick.fullPath, c.path);
#ifdef _WIN32
    EXPECT_EQ(pick.fileName, c.windowsName) << ToUtf8(c.path);
#else
    EXPECT_EQ(pick.fileName, c.name) << ToUtf8(c.path);
#endif
  }
}

TEST(DroppedMeshFileTest, ExactlyOneMeshFile) {
  struct Case {
    std::vector<std::u16string> paths;
    bool taken;
  };
  const Case cases[] = {
      {{u"/ships/a.iff"}, true},
      {{u"/ships/A.IFF"}, true},
      {{u"/ships/notes.txt"}, false},
      {{u"/ships/a.iff", u"/ships/b.iff"}, false},
      {{u"/ships/a.iff", u"x.txt"}, false},
      {{}, false},
      {{u""}, false},  // a file the host could not name
  };
  for (const Case& c : cases) {
    const std::optional<FilePick> pick = DroppedMeshFile(c.paths);
    // Ends the test on a mismatch, so paths[0] below is read only for cases marked as taken, and
    // those have one path.
    ASSERT_EQ(pick.has_value(), c.taken) << c.paths.size();
    if (pick) {
      EXPECT_EQ(pick->fullPath, c.paths[0]);
      // The expected name comes from FilePickOf itself, so this holds with either platform's
      // separators.
      EXPECT_EQ(pick->fileName, FilePickOf(c.paths[0]).fileName);
    }
  }
}

}  // namespace
