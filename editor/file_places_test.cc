#include "editor/file_places.h"

#include <gtest/gtest.h>

#include "hardpoints/utf.h"

namespace {

std::filesystem::path P(const char16_t* text) { return PathFromUtf16(text); }

TEST(PickFoldersTest, CurrentFileFirstThenTheLastPick) {
  PickFolders folders;
  EXPECT_EQ(folders.StartFolder(u""), std::filesystem::path()) << "nothing known yet";
  folders.Picked(u"/meshes/ships/a.iff");
  EXPECT_EQ(folders.StartFolder(u""), P(u"/meshes/ships"));
  EXPECT_EQ(folders.StartFolder(u"/work/b.iff"), P(u"/work"));
  folders.Picked(u"");  // a cancelled pick forgets nothing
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
  for (const Case c : {Case{u"/a/ship.iff", true}, Case{u"SHIP.IFF", true}, Case{u"x.Iff", true},
                       Case{u".iff", true}, Case{u"ship.iff.txt", false}, Case{u"ship.if", false},
                       Case{u"shipiff", false}, Case{u"iff", false}, Case{u"", false},
                       Case{u"/a.iff/readme", false}}) {
    EXPECT_EQ(IsMeshFileName(c.path), c.mesh) << ToUtf8(c.path);
  }
}

}  // namespace
