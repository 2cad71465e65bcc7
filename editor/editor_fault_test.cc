// Saving onto a file or into a folder that is read-only: the editor says so,
// offers the save pick, and nothing on disk changes. Read-only is the mode
// bits, also for root, who could write anyway.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "editor/editor_fixture.h"
#include "testing/status_printer.h"

namespace {

namespace fs = std::filesystem;

const std::u16string kCannotWrite = u"File is open or is read only";
const std::u16string kFilter = u"Iff file (*.iff)|*.iff||";

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ReadOnlyCase {
  const char* name;
  bool fileReadOnly;
  bool folderReadOnly;
  bool saveAs;  // Save As onto the other, existing file instead of Save
  bool newFile = false;  // Save As to a name that does not exist yet
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlySaveTest : public EditorFixture, public ::testing::WithParamInterface<ReadOnlyCase> {
 protected:
  ~ReadOnlySaveTest() override {
    // Writable again, so that the folder can be removed.
    fs::permissions(dir, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(dir)) {
      fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write);
    }
  }
};

TEST_P(ReadOnlySaveTest, FailsWithTheMessageAndChangesNothing) {
  const ReadOnlyCase& c = GetParam();
  const FilePick three = LoadThree();
  const FilePick other = c.newFile ? PathPick("new.iff") : WriteMesh("other.iff", {{u"z", {}}});
  view.Replace(IDC_NAME, u"renamed");
  view.Press(IDC_UPDATE);

  const fs::path target = ToUtf8(c.saveAs ? other.fullPath : three.fullPath);
  if (c.fileReadOnly) fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
  if (c.folderReadOnly) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const std::string bytes = c.newFile ? "" : Contents(target);
  std::vector<fs::path> listing(fs::directory_iterator(dir), fs::directory_iterator{});
  const auto mode = fs::status(target).permissions();  // none for a new file

  if (c.saveAs) {
    view.ScriptPick(other);
    view.ScriptPick(std::nullopt);  // the save pick offered after the failure
    view.Press(IDC_SAVE_AS);
  } else {
    view.ScriptPick(std::nullopt);
    view.Press(IDC_SAVE);
  }

  std::vector<LoggedMessage> expected = {{MessageKind::Notice, kCannotWrite},
                                         {MessageKind::SavePick, kFilter}};
  if (c.saveAs) expected.insert(expected.begin(), {MessageKind::SavePick, kFilter});
  EXPECT_EQ(view.Messages(), expected);
  EXPECT_EQ(Contents(target), bytes);
  EXPECT_EQ(fs::status(target).permissions(), mode);
  std::vector<fs::path> after(fs::directory_iterator(dir), fs::directory_iterator{});
  std::sort(listing.begin(), listing.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, listing) << "a temporary file was left behind";
  // The edit is still there to be saved elsewhere.
  EXPECT_EQ(editor.Table().NameAt(0), u"renamed");
  EXPECT_TRUE(view.Enabled(IDC_SAVE));
  EXPECT_EQ(editor.FilePath(), three.fullPath);
}

INSTANTIATE_TEST_SUITE_P(
    EditorFault, ReadOnlySaveTest,
    ::testing::Values(ReadOnlyCase{"ReadOnlyFile", true, false, false},
                      ReadOnlyCase{"ReadOnlyFileInReadOnlyFolder", true, true, false},
                      ReadOnlyCase{"SaveAsOntoReadOnlyFile", true, false, true},
                      ReadOnlyCase{"SaveAsNewFileIntoReadOnlyFolder", false, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A writable file in a folder that may not be written is saved in place: the
// folder keeps its names, the file its mode.
TEST_F(EditorFixture, WritableFileInReadOnlyFolderIsSaved) {
  const FilePick three = LoadThree();
  view.Replace(IDC_NAME, u"renamed");
  view.Press(IDC_UPDATE);
  const fs::path target = ToUtf8(three.fullPath);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  std::vector<fs::path> listing(fs::directory_iterator(dir), fs::directory_iterator{});
  view.Press(IDC_SAVE);
  EXPECT_EQ(view.Messages(), std::vector<LoggedMessage>{});
  fs::permissions(dir, fs::perms::owner_all);
  std::vector<fs::path> after(fs::directory_iterator(dir), fs::directory_iterator{});
  EXPECT_EQ(after, listing);
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  HardpointTable table;
  HardpointDocument document(table, nullptr);
  ASSERT_OK(document.Load(three.fullPath));
  EXPECT_EQ(table.NameAt(0), u"renamed");
}

}  // namespace
