// Undo and redo of the commands, the fields' own typing, the quick copies,
// and the file changed on disk, against the editor alone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "editor/editor_fixture.h"
#include "iff/content_hash.h"

namespace {

using Names = std::vector<std::u16string>;

const std::u16string kChanged = u"Hardpoint has changed.\nDo you want to update it?";
const std::u16string kSure = u"Are you sure?";
const std::u16string kOverwrite = u"The file has changed on disk since it was loaded.\nOverwrite it?";
const std::u16string kReload = u"The file has changed on disk.\nReload it?";
const std::u16string kCannotWrite = u"File is open or is read only";
const std::u16string kRemoved = u"The file was removed from disk.";
const std::u16string kDiscard = u"There are unsaved changes.\nDiscard them?";

// Everything the window shows.
struct Shown {
  Names rows;
  std::vector<unsigned> states;
  int mark = -1;
  std::map<int, std::u16string> texts;
  std::map<int, bool> enabled;
  std::u16string title;
  int focus = 0;
  int current = -1;
  bool unsaved = false;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  out << "rows";
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    out << ' ' << ToUtf8(s.rows[i]) << '/' << s.states[i];
  }
  out << " mark " << s.mark << " texts";
  for (const auto& [id, text] : s.texts) out << " " << id << ":" << ToUtf8(text);
  out << " enabled";
  for (const auto& [id, on] : s.enabled) out << " " << id << ":" << on;
  return out << " focus " << s.focus << " current " << s.current << " unsaved " << s.unsaved;
}

constexpr int kControls[] = {IDC_NAME, IDC_X,    IDC_Y,      IDC_Z,   IDC_YAW,    IDC_PITCH,
                             IDC_ROLL, IDC_SAVE, IDC_UPDATE, IDC_ADD, IDC_DELETE, IDC_SAVE_AS};

class UndoTest : public EditorFixture {
 protected:
  Shown Now() const {
    Shown s;
    s.rows = view.ListTexts();
    for (int i = 0; i < view.List().Count(); ++i) s.states.push_back(view.List().StateAt(i));
    s.mark = view.List().SelectionMark();
    for (const int id : kControls) {
      s.texts[id] = view.Text(id);
      s.enabled[id] = view.Enabled(id);
    }
    s.title = view.Title();
    s.focus = view.Focus();
    s.current = editor.SelectedIndex();
    s.unsaved = editor.HasUnsavedWork();
    return s;
  }
  // A command or menu entry with the keyboard in control `in`.
  void Run(int id, int in = IDC_HARDPOINT_LIST) {
    view.FocusControl(in);
    ASSERT_TRUE(RunEditorCommand(editor, id));
  }
  void Undo(int in = IDC_HARDPOINT_LIST) { Run(IDM_UNDO, in); }
  void Redo(int in = IDC_HARDPOINT_LIST) { Run(IDM_REDO, in); }
  Names Rows() const { return view.ListTexts(); }
};

struct CommandCase {
  const char* name;
  std::vector<Hardpoint> file;
  int select;  // clicked first; -1: none
  std::function<void(FakeView&)> run;
  Names after;
};

const std::vector<Hardpoint> kThree = {{u"a", {1, 10, 100, 0, 0, 0}},
                                       {u"b", {2, 20, 200, 45, 0, 0}},
                                       {u"c", {3, 30, 300, 0, 0, 0}}};

const CommandCase kCommands[] = {
    {"UpdateNameAndValue", kThree, 1,
     [](FakeView& v) {
       v.Replace(IDC_NAME, u"bee");
       v.Replace(IDC_YAW, u"-30");
       v.Press(IDC_UPDATE);
     },
     {u"a", u"bee", u"c"}},
    {"UpdateOfTheLast", kThree, 2,
     [](FakeView& v) {
       v.Replace(IDC_X, u"7");
       v.Press(IDC_UPDATE);
     },
     {u"a", u"b", u"c"}},
    {"Add", kThree, 1,
     [](FakeView& v) {
       v.Replace(IDC_NAME, u"d");
       v.Press(IDC_ADD);
     },
     {u"a", u"b", u"c", u"d"}},
    {"AddToAnEmptyFile", {}, -1,
     [](FakeView& v) {
       v.Replace(IDC_NAME, u"first");
       v.Replace(IDC_Z, u"2");
       v.Press(IDC_ADD);
     },
     {u"first"}},
    {"DeleteInTheMiddle", kThree, 1,
     [](FakeView& v) {
       v.ScriptAnswer(Answer::Yes);
       v.Press(IDC_DELETE);
     },
     {u"a", u"c"}},
    {"DeleteTheFirst", kThree, 0,
     [](FakeView& v) {
       v.ScriptAnswer(Answer::Yes);
       v.Press(IDC_DELETE);
     },
     {u"b", u"c"}},
    {"DeleteTheOnlyOne", {{u"only", {1, 2, 3, 0, 0, 0}}}, 0,
     [](FakeView& v) {
       v.ScriptAnswer(Answer::Yes);
       v.Press(IDC_DELETE);
     },
     {}},
    {"Duplicate", kThree, 1, [](FakeView&) {}, {u"a", u"b", u"b_2", u"c"}},
    {"MirrorCopy", kThree, 2, [](FakeView&) {}, {u"a", u"b", u"c", u"c_mirror"}},
};

// A command's run for the cases the view cannot press: the menu's.
void RunCase(const CommandCase& c, FakeView& view, Editor& editor) {
  if (std::strcmp(c.name, "Duplicate") == 0) {
    RunEditorCommand(editor, IDM_DUPLICATE);
  } else if (std::strcmp(c.name, "MirrorCopy") == 0) {
    RunEditorCommand(editor, IDM_MIRROR_XZ);
  } else {
    c.run(view);
  }
}

// Undo shows all it showed before the command, nothing unsaved; redo all it
// showed after; again and again, and the file saved after a redo holds what
// it holds after the command.
TEST_F(UndoTest, EveryCommandTakenBackAndDoneAgainShowsWhatItShowed) {
  for (const CommandCase& c : kCommands) {
    SCOPED_TRACE(c.name);
    const FilePick pick = WriteMesh(std::string(c.name) + ".iff", c.file);
    Load(pick);
    if (c.select >= 0) view.ClickItem(c.select);
    const Shown before = Now();
    EXPECT_FALSE(editor.CanUndo());
    RunCase(c, view, editor);
    const Shown after = Now();
    EXPECT_EQ(after.rows, c.after);
    EXPECT_TRUE(after.unsaved);
    EXPECT_TRUE(editor.CanUndo());
    // With no record left to show, the fields keep what was typed.
    Shown undone = before;
    if (before.rows.empty()) undone.texts = after.texts;
    for (int round = 0; round < 2; ++round) {
      Undo();
      EXPECT_EQ(Now(), undone) << "undo " << round;
      EXPECT_FALSE(editor.CanUndo());
      Redo();
      EXPECT_EQ(Now(), after) << "redo " << round;
      EXPECT_FALSE(editor.CanRedo());
    }
    view.ClearMessages();
    const std::string redoneName = std::string(c.name) + "-redone.iff";
    view.ScriptPick(PathPick(redoneName));
    view.Press(IDC_SAVE_AS);
    Load(pick);
    if (c.select >= 0) view.ClickItem(c.select);
    RunCase(c, view, editor);
    const std::string directName = std::string(c.name) + "-direct.iff";
    view.ScriptPick(PathPick(directName));
    view.Press(IDC_SAVE_AS);
    EXPECT_EQ(test_support::ReadFile(dir / redoneName), test_support::ReadFile(dir / directName));
    view.ClearMessages();
  }
}

// Several steps back to the loaded file leave nothing unsaved, and closing
// asks nothing; a step away from it brings the question back; a command
// after an undo drops what could be done again.
TEST_F(UndoTest, StepsFollowTheStateOnDisk) {
  LoadThree();
  const Shown loaded = Now();
  view.Replace(IDC_X, u"5");
  view.Press(IDC_UPDATE);
  view.Replace(IDC_NAME, u"d");
  view.Press(IDC_ADD);
  Run(IDM_DUPLICATE);
  EXPECT_EQ(Rows(), (Names{u"a", u"b", u"c", u"d", u"d_2"}));
  Undo();
  Undo();
  Undo();
  EXPECT_EQ(Now(), loaded);
  EXPECT_TRUE(view.Close()) << "nothing to discard";
  Redo();
  view.ScriptAnswer(Answer::No);
  EXPECT_FALSE(view.Close());
  EXPECT_EQ(view.Messages().back(), (LoggedMessage{MessageKind::YesNo, kDiscard}));
  // Saved here: one step either way leaves unsaved changes.
  view.Press(IDC_SAVE);
  EXPECT_FALSE(editor.HasUnsavedWork());
  Undo();
  EXPECT_TRUE(editor.HasUnsavedWork());
  EXPECT_TRUE(view.Enabled(IDC_SAVE));
  Redo();
  EXPECT_FALSE(editor.HasUnsavedWork());
  EXPECT_FALSE(view.Enabled(IDC_SAVE));
  Redo();
  EXPECT_TRUE(editor.HasUnsavedWork());
  // A new command where the saved state could only be redone to: no step
  // leads back to it any more.
  Undo();
  Undo();
  view.ClickItem(2);
  Run(IDM_MIRROR_YZ);
  EXPECT_FALSE(editor.CanRedo());
  Undo();
  EXPECT_TRUE(editor.HasUnsavedWork()) << "the file holds the update, not this";
  // Load starts afresh.
  view.ScriptAnswer(Answer::Yes);
  LoadThree();
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_FALSE(editor.CanRedo());
}

// A refused Update or Add changes nothing, so it leaves no step.
TEST_F(UndoTest, RefusedCommandsLeaveNoStep) {
  LoadThree();
  view.Replace(IDC_NAME, u"b");
  view.Press(IDC_UPDATE);
  view.Replace(IDC_NAME, u"c");
  view.Press(IDC_ADD);
  EXPECT_EQ(view.Messages().size(), 2u);
  EXPECT_FALSE(editor.CanUndo());
}

// Nothing to take back: the entries are grey, and running them anyway does
// nothing and says nothing, with or without a file.
TEST_F(UndoTest, NothingToTakeBackDoesNothing) {
  const auto entries = [this] {
    std::vector<bool> on;
    for (const MenuEntry& entry : kListMenu) {
      if (entry.id) on.push_back(CommandEnabled(editor, entry.id));
    }
    return on;
  };
  // Undo, Redo, Duplicate, the three mirror copies, Delete, the view.
  EXPECT_EQ(entries(), (std::vector<bool>{false, false, false, false, false, false, false, true}));
  for (const int id : {IDM_UNDO, IDM_REDO, IDM_DUPLICATE, IDM_MIRROR_XY}) Run(id);
  LoadThree();
  const Shown loaded = Now();
  EXPECT_EQ(entries(), (std::vector<bool>{false, false, true, true, true, true, true, true}));
  Undo();
  Redo();
  EXPECT_EQ(Now(), loaded);
  EXPECT_TRUE(view.Messages().empty());
  Run(IDM_DUPLICATE);
  EXPECT_EQ(entries(), (std::vector<bool>{true, false, true, true, true, true, true, true}));
  Undo();
  EXPECT_EQ(entries(), (std::vector<bool>{false, true, true, true, true, true, true, true}));
}

TEST_F(UndoTest, MenuEntriesNameTheirKeys) {
  const std::map<int, std::string> keys = {
      {IDM_UNDO, "Ctrl+Z"},      {IDM_REDO, "Ctrl+Y"},      {IDM_DUPLICATE, "Ctrl+D"},
      {IDM_MIRROR_YZ, ""},       {IDM_MIRROR_XZ, ""},       {IDM_MIRROR_XY, ""},
      {IDC_DELETE, "Del"},       {IDM_HARDPOINT_VIEW, "F2"}, {IDC_SAVE_AS, "Ctrl+Shift+S"},
  };
  for (const auto& [id, key] : keys) EXPECT_EQ(MenuKeyText(id), key) << id;
}

// In a field, its own typing goes back first, a change at a time, and comes
// again; refused keys were no change; new typing drops what could come
// again; once none is left, no edit is pending and the next undo is the
// last command's.
TEST_F(UndoTest, FieldTypingIsTakenBackFirstOneChangeAtATime) {
  LoadThree();
  view.Replace(IDC_NAME, u"bee");
  view.Press(IDC_UPDATE);
  view.PlaceCaret(IDC_X, 1, 1);
  view.Type(IDC_X, u"2q5");  // "q" is refused
  EXPECT_EQ(view.Text(IDC_X), u"125");
  view.Type(IDC_NAME, u"s");
  Undo(IDC_X);
  EXPECT_EQ(view.Text(IDC_X), u"12");
  EXPECT_EQ(view.Selection(IDC_X).start, 2);
  EXPECT_EQ(editor.Values().x, 12.0f);
  Redo(IDC_X);
  EXPECT_EQ(view.Text(IDC_X), u"125");
  EXPECT_EQ(editor.Values().x, 125.0f);
  Undo(IDC_X);
  view.Type(IDC_X, u"7");
  EXPECT_EQ(view.Text(IDC_X), u"127");
  Redo(IDC_X);  // nothing of the field's to redo, nor a command
  EXPECT_EQ(view.Text(IDC_X), u"127");
  Undo(IDC_X);
  Undo(IDC_X);
  EXPECT_EQ(view.Text(IDC_X), u"1");
  EXPECT_TRUE(editor.HardpointChanged()) << "the name still holds typing";
  EXPECT_TRUE(view.Enabled(IDC_UPDATE));
  Undo(IDC_NAME);
  EXPECT_EQ(view.Text(IDC_NAME), u"bee");
  EXPECT_EQ(editor.CurrentName(), u"bee");
  EXPECT_FALSE(editor.HardpointChanged());
  EXPECT_FALSE(view.Enabled(IDC_UPDATE));
  EXPECT_TRUE(view.Messages().empty());
  Undo(IDC_NAME);
  EXPECT_EQ(view.Text(IDC_NAME), u"a") << "the update taken back, unasked";
  EXPECT_TRUE(view.Messages().empty());
}

// Typing past what is kept still leaves an edit pending when all that is
// kept is taken back.
TEST_F(UndoTest, LongTypingKeepsItsEditPending) {
  LoadThree();
  view.PlaceCaret(IDC_NAME, 1, 1);
  view.Type(IDC_NAME, std::u16string(FieldHistory::kLimit + 5, u'x'));
  for (std::size_t i = 0; i < FieldHistory::kLimit + 5; ++i) Undo(IDC_NAME);
  EXPECT_EQ(view.Text(IDC_NAME), u"axxxxx");
  EXPECT_TRUE(editor.HardpointChanged());
  EXPECT_FALSE(editor.CanUndo());
}

// From the list, an edit not yet applied is asked about first: Yes applies
// it and goes no further, No drops it and goes on. The quick copies ask the
// same, and copy the record as it then is.
TEST_F(UndoTest, AnEditNotYetAppliedIsAskedAboutFirst) {
  struct Case {
    const char* name;
    int command;
    Answer answer;
    Names rows;
    float x0;
  };
  const Case cases[] = {
      {"undo yes", IDM_UNDO, Answer::Yes, {u"a", u"b", u"c", u"d"}, 9},
      {"undo no", IDM_UNDO, Answer::No, {u"a", u"b", u"c"}, 1},
      {"redo yes", IDM_REDO, Answer::Yes, {u"a", u"b", u"c"}, 9},
      {"duplicate yes", IDM_DUPLICATE, Answer::Yes, {u"a", u"a_2", u"b", u"c", u"d"}, 9},
      {"duplicate no", IDM_DUPLICATE, Answer::No, {u"a", u"a_2", u"b", u"c", u"d"}, 1},
      {"mirror no", IDM_MIRROR_XY, Answer::No, {u"a", u"a_mirror", u"b", u"c", u"d"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (editor.HasUnsavedWork()) view.ScriptAnswer(Answer::Yes);
    LoadThree();
    view.Replace(IDC_NAME, u"d");
    view.Press(IDC_ADD);
    if (c.command == IDM_REDO) Undo();
    view.ClickItem(0);
    view.Replace(IDC_X, u"9");
    view.ScriptAnswer(c.answer);
    Run(c.command);
    EXPECT_EQ(view.Messages(), (std::vector<LoggedMessage>{{MessageKind::YesNo, kChanged}}));
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(editor.Table().GetValues(0).x, c.x0);
    if (c.command == IDM_DUPLICATE) {
      EXPECT_EQ(editor.Table().GetValues(1).x, c.x0);
    }
    EXPECT_FALSE(editor.HardpointChanged());
    view.ClearMessages();
  }
}

// The disk as the test says it is: the real file, with a stamp the test may
// move on, and the looks it was asked for counted.
class ScriptedDisk : public DiskProbe {
 public:
  Result<FileStamp> Stamp(const std::filesystem::path& path) override {
    ++stamps;
    Result<FileStamp> stamp = SystemDisk().Stamp(path);
    if (stamp) stamp->modified += ticks;
    return stamp;
  }
  Result<std::uint64_t> Hash(const std::filesystem::path& path) override {
    ++hashes;
    return SystemDisk().Hash(path);
  }
  std::int64_t ticks = 0;  // added to every time the disk says
  int hashes = 0;
  int stamps = 0;
};

class DiskTest : public UndoTest {
 protected:
  DiskTest() { editor.UseDisk(disk); }
  // Another program's write of the same size at the same moment: only the
  // stamp's clock tells.
  void Overwrite(const std::filesystem::path& path, const std::string& bytes) {
    test_support::WriteFile(path, bytes);
    ++disk.ticks;
  }
  // Save asked once before overwriting their change, No by default, and the
  // No it was answered kept their bytes and the edits.
  void ExpectOverwriteDeclined(const std::filesystem::path& path, const std::string& theirs) {
    EXPECT_EQ(view.Messages(),
              (std::vector<LoggedMessage>{{MessageKind::YesNoDefaultNo, kOverwrite}}));
    EXPECT_EQ(test_support::ReadFile(path), theirs);
    EXPECT_TRUE(editor.HasUnsavedWork());
  }
  ScriptedDisk disk;
};

const std::vector<Hardpoint> kOtherThree = {{u"x", {1, 10, 100, 0, 0, 0}},
                                            {u"y", {2, 20, 200, 0, 0, 0}},
                                            {u"z", {3, 30, 300, 0, 0, 0}}};

// The same size and the same identity: the bytes decide, once.
TEST_F(DiskTest, SaveAsksOnlyWhenTheBytesChanged) {
  const FilePick pick = LoadThree();
  const std::filesystem::path path = PathFromUtf16(pick.fullPath);
  const std::string loaded = test_support::ReadFile(path);
  view.Replace(IDC_X, u"5");
  view.Press(IDC_UPDATE);
  Overwrite(path, loaded);
  view.Press(IDC_SAVE);
  EXPECT_TRUE(view.Messages().empty()) << "written again, unchanged";
  EXPECT_EQ(disk.hashes, 1);
  EXPECT_FALSE(editor.HasUnsavedWork());

  const std::string mine = test_support::ReadFile(path);
  const std::string theirs = MeshBytes(kOtherThree);
  ASSERT_EQ(theirs.size(), mine.size());
  view.Replace(IDC_X, u"6");
  view.Press(IDC_UPDATE);
  Overwrite(path, theirs);
  view.ScriptAnswer(Answer::No);
  view.Press(IDC_SAVE);
  ExpectOverwriteDeclined(path, theirs);
  EXPECT_EQ(view.Text(IDC_X), u"6");
  view.ScriptAnswer(Answer::Yes);
  view.Press(IDC_SAVE);
  EXPECT_NE(test_support::ReadFile(path), theirs);
  EXPECT_FALSE(editor.HasUnsavedWork());
  // Save As over the loaded path asks the same.
  view.ClearMessages();
  view.Replace(IDC_X, u"7");
  view.Press(IDC_UPDATE);
  Overwrite(path, theirs);
  view.ScriptPick(pick);
  view.ScriptAnswer(Answer::No);
  view.Press(IDC_SAVE_AS);
  EXPECT_EQ(view.Messages().back(), (LoggedMessage{MessageKind::YesNoDefaultNo, kOverwrite}));
  EXPECT_EQ(test_support::ReadFile(path), theirs);
}

// Coming back: a reload is offered only with nothing unsaved, once for each
// change, and not for bytes written again unchanged.
TEST_F(DiskTest, ComingBackOffersAReloadOncePerChange) {
  const FilePick pick = LoadThree();
  const std::filesystem::path path = PathFromUtf16(pick.fullPath);
  const std::string loaded = test_support::ReadFile(path);
  editor.OnActivate();
  Overwrite(path, loaded);
  const int stamps = disk.stamps;
  editor.OnActivate();
  EXPECT_TRUE(view.Messages().empty());
  EXPECT_EQ(disk.stamps, stamps + 1) << "coming back looks at the file once";
  Overwrite(path, MeshBytes(kOtherThree));
  view.ScriptAnswer(Answer::No);
  editor.OnActivate();
  editor.OnActivate();
  EXPECT_EQ(view.Messages(), (std::vector<LoggedMessage>{{MessageKind::YesNo, kReload}}));
  EXPECT_EQ(Rows(), (Names{u"a", u"b", u"c"}));
  // Declined, the save still asks before overwriting.
  view.Replace(IDC_X, u"5");
  view.Press(IDC_UPDATE);
  view.ScriptAnswer(Answer::No);
  view.Press(IDC_SAVE);
  EXPECT_EQ(view.Messages().back(), (LoggedMessage{MessageKind::YesNoDefaultNo, kOverwrite}));
  Undo();
  ++disk.ticks;
  view.ScriptAnswer(Answer::Yes);
  view.ClearMessages();
  editor.OnActivate();
  EXPECT_EQ(view.Messages(), (std::vector<LoggedMessage>{{MessageKind::YesNo, kReload}}));
  EXPECT_EQ(Rows(), (Names{u"x", u"y", u"z"}));
  EXPECT_FALSE(editor.CanUndo());
  // Unsaved work: nothing asked until Save.
  view.ClearMessages();
  view.Replace(IDC_X, u"8");
  Overwrite(path, loaded);
  editor.OnActivate();
  EXPECT_TRUE(view.Messages().empty());
}

// Save As compares files, not path texts: any name of the loaded file (a
// hard link, a symbolic link, the path another file was renamed onto) asks
// before another program's change is overwritten, and No keeps it; a copy
// is another file, and an unchanged file is no change.
TEST_F(DiskTest, SaveAsAsksForEveryNameOfAChangedFile) {
  namespace fs = std::filesystem;
  enum class Alias { HardLink, SymbolicLink, Copy, ItsOwnPath };
  enum class Change { None, InPlace, ByRename };
  const struct {
    const char* what;
    Alias alias;
    Change change;
    bool asks;
  } cases[] = {
      {"a hard link, changed in place", Alias::HardLink, Change::InPlace, true},
      {"a symbolic link, changed in place", Alias::SymbolicLink, Change::InPlace, true},
      {"a symbolic link, replaced by a rename", Alias::SymbolicLink, Change::ByRename, true},
      {"its own path, replaced by a rename", Alias::ItsOwnPath, Change::ByRename, true},
      {"a hard link, unchanged", Alias::HardLink, Change::None, false},
      {"a symbolic link, unchanged", Alias::SymbolicLink, Change::None, false},
      {"a copy made before the change", Alias::Copy, Change::InPlace, false},
  };
  const std::string theirs = MeshBytes(kOtherThree);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (editor.HasUnsavedWork()) view.ScriptAnswer(Answer::Yes);
    fs::remove(dir / "alias.iff");
    const FilePick pick = LoadThree();
    const fs::path path = PathFromUtf16(pick.fullPath);
    const FilePick target = c.alias == Alias::ItsOwnPath ? pick : PathPick("alias.iff");
    std::error_code error;
    if (c.alias == Alias::HardLink) fs::create_hard_link(path, dir / "alias.iff", error);
    if (c.alias == Alias::SymbolicLink)
      fs::create_symlink(path.filename(), dir / "alias.iff", error);
    if (c.alias == Alias::Copy) fs::copy_file(path, dir / "alias.iff", error);
    // Windows gives symbolic links only to some users.
    if (error && c.alias == Alias::SymbolicLink) continue;
    ASSERT_FALSE(error) << error.message();
    view.Replace(IDC_X, u"5");
    view.Press(IDC_UPDATE);
    if (c.change == Change::InPlace) Overwrite(path, theirs);
    if (c.change == Change::ByRename) {
      test_support::WriteFile(dir / "new.iff", theirs);
      fs::rename(dir / "new.iff", path);
    }
    const std::string before = test_support::ReadFile(dir / "alias.iff");
    view.ScriptPick(target);
    if (c.asks) view.ScriptAnswer(Answer::No);
    view.Press(IDC_SAVE_AS);
    if (c.asks) {
      EXPECT_EQ(view.Messages(),
                (std::vector<LoggedMessage>{{MessageKind::SavePick, u"Iff file (*.iff)|*.iff||"},
                                            {MessageKind::YesNoDefaultNo, kOverwrite}}));
      EXPECT_EQ(test_support::ReadFile(path), theirs);
      EXPECT_TRUE(editor.HasUnsavedWork());
    } else {
      EXPECT_EQ(view.Messages().size(), 1u) << "only the pick";
      EXPECT_FALSE(editor.HasUnsavedWork());
      EXPECT_NE(test_support::ReadFile(PathFromUtf16(target.fullPath)), before);
    }
    view.ClearMessages();
  }
}

// A change of the same size in place, its last write time put back as
// `touch -r` does: the stamp's change time tells, and the bytes decide.
TEST_F(DiskTest, SaveNoticesAnInPlaceChangeWhoseTimeWasPutBack) {
  const FilePick pick = WriteMesh("three.iff", {{u"a", {1, 10, 100, 0, 0, 0}},
                                                {u"b", {2, 20, 200, 0, 0, 0}},
                                                {u"c", {3, 30, 300, 0, 0, 0}}});
  const std::filesystem::path path = PathFromUtf16(pick.fullPath);
  const auto time = test_support::AnHourAgoInWholeSeconds();
  std::filesystem::last_write_time(path, time);
  Load(pick);
  const std::string loaded = test_support::ReadFile(path);
  const std::string theirs = MeshBytes(kOtherThree);
  ASSERT_EQ(theirs.size(), loaded.size());
  view.Replace(IDC_X, u"5");
  view.Press(IDC_UPDATE);
  ASSERT_TRUE(test_support::RewriteInPlaceAtTime(path, theirs, time));
  view.ScriptAnswer(Answer::No);
  view.Press(IDC_SAVE);
  ExpectOverwriteDeclined(path, theirs);
  // Their bytes put back the same way are no change: the bytes decide.
  ASSERT_TRUE(test_support::RewriteInPlaceAtTime(path, loaded, time));
  view.ClearMessages();
  view.Press(IDC_SAVE);
  EXPECT_TRUE(view.Messages().empty());
  EXPECT_FALSE(editor.HasUnsavedWork());
}

// Removed, or a folder in its place: Save says that it was removed, or what
// a failed save says, offers another path, and makes nothing.
TEST_F(DiskTest, AFileGoneIsReportedOnSave) {
  const struct {
    bool folder;
    std::u16string notice;
  } cases[] = {{false, kRemoved}, {true, kCannotWrite}};
  for (const auto& [folder, notice] : cases) {
    SCOPED_TRACE(folder ? "folder" : "removed");
    if (editor.HasUnsavedWork()) view.ScriptAnswer(Answer::Yes);
    const FilePick pick = LoadThree();
    const std::filesystem::path path = PathFromUtf16(pick.fullPath);
    view.Replace(IDC_X, u"5");
    view.Press(IDC_UPDATE);
    std::filesystem::remove(path);
    if (folder) std::filesystem::create_directory(path);
    view.ScriptPick(std::nullopt);
    view.Press(IDC_SAVE);
    EXPECT_EQ(view.Messages(),
              (std::vector<LoggedMessage>{{MessageKind::Notice, notice},
                                          {MessageKind::SavePick, u"Iff file (*.iff)|*.iff||"}}));
    EXPECT_EQ(std::filesystem::exists(path), folder);
    EXPECT_TRUE(editor.HasUnsavedWork());
    editor.OnActivate();
    std::filesystem::remove(path);
    view.ClearMessages();
  }
}

}  // namespace
