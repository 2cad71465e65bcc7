/*
 * Checks the conversion of filter strings into Qt's name filters, and of paths into picks with a
 * full path and a file name.
 */
#include "editor/qt/file_pick.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

TEST(FilePickTest, FiltersBecomeQtNameFilters) {
  struct Case {
    std::u16string filter;
    QStringList expected;
  };
  // Patterns already shown in the name are not added twice, semicolons become spaces, and an entry
  // lacking a name or patterns yields nothing.
  const Case cases[] = {
      {u"Iff file (*.iff)|*.iff||", {"Iff file (*.iff)"}},
      {u"Meshes|*.iff;*.msh||", {"Meshes (*.iff *.msh)"}},
      {u"A (*.a)|*.a|B|*.b||", {"A (*.a)", "B (*.b)"}},
      {u"", {}},
      {u"|*.iff||", {}},
      {u"Dangling", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QtNameFilters(c.filter), c.expected)
        << QString::fromStdU16String(c.filter).toStdString();
  }
}

TEST(FilePickTest, PickHasAbsolutePathAndLastComponent) {
  const FilePick absolute = FilePickFor("/data/ships/Fighter One.iff");
  EXPECT_EQ(absolute.fullPath, u"/data/ships/Fighter One.iff");
  EXPECT_EQ(absolute.fileName, u"Fighter One.iff");
  // Resolved against the current folder, so the expected path is computed at run time.
  const FilePick relative = FilePickFor("sub/x.iff");
  EXPECT_EQ(QString::fromStdU16String(relative.fullPath),
            QDir::current().absoluteFilePath("sub/x.iff"));
  EXPECT_EQ(relative.fileName, u"x.iff");
}

}  // namespace
