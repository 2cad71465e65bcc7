/*
 * Drives the editor through a FakeView and checks what follows in the records, the list, the
 * fields, the button states, the message log and the files on disk. A typical test loads a small
 * mesh, types into fields, presses a button and compares the logged messages in order. An answer
 * or a pick has to be scripted before the press that asks for it, and the fixture fails a test
 * that leaves one unused. Load forgets the messages of the loading, while PressLoad keeps them for
 * tests about the load itself. The KeepInSight tests also record the list's state reports and
 * compare their exact sequence.
 */
#include "editor/editor.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/editor_fixture.h"

namespace {

using Names = std::vector<std::u16string>;

// These texts are compared whole with the logged ones, so a new wording, punctuation mark or line
// break in the editor has to be followed here.
const std::u16string kFilter = u"Iff file (*.iff)|*.iff||";
const std::u16string kChanged = u"Hardpoint has changed.\nDo you want to update it?";
const std::u16string kApply =
    u"Current hardpoint has not been updated.\nApply changes before saving?";
const std::u16string kDiscard = u"There are unsaved changes.\nDiscard them?";
const std::u16string kSure = u"Are you sure?";
const std::u16string kCannotWrite = u"File is open or is read only";
const std::u16string kTooLarge = u"File is too large to save";
const std::u16string kDamaged = u"File is damaged and cannot be saved";

// The controls that go on and off together with a loaded mesh. The list, Load and Quit are left
// out on purpose, as ExpectAlwaysOn wants them enabled in both states.
constexpr int kFields[] = {IDC_NAME, IDC_X, IDC_Y, IDC_Z, IDC_YAW, IDC_PITCH, IDC_ROLL};

// Enabled states of Update, Add, Delete, Save and Save As, in that order.
struct Buttons {
  // The tests fill this by position: Buttons{false, true, true, false, false} means that Add and
  // Delete are on and the other three off, the state right after a load.
  bool update, add, del, save, saveAs;
  bool operator==(const Buttons&) const = default;
};

// Lets gtest print the five states by name when a comparison fails, instead of a dump of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Buttons& b) {
  return os << "update " << b.update << ", add " << b.add << ", delete " << b.del << ", save "
            << b.save << ", save as " << b.saveAs;
}

class EditorTest : public EditorFixture {
 protected:
  // The order has to be that of the members: all five values are bool, so two swapped lines would
  // still compile and every comparison would quietly read the wrong button.
  Buttons ButtonStates() const {
    return {view.Enabled(IDC_UPDATE), view.Enabled(IDC_ADD), view.Enabled(IDC_DELETE),
            view.Enabled(IDC_SAVE), view.Enabled(IDC_SAVE_AS)};
  }
  void ExpectFields(bool on) {
    for (const int id : kFields) EXPECT_EQ(view.Enabled(id), on) << "field " << id;
  }
  // The never-disabled controls.
  void ExpectAlwaysOn() {
    EXPECT_TRUE(view.Enabled(IDC_HARDPOINT_LIST));
    EXPECT_TRUE(view.Enabled(IDC_LOAD));
    EXPECT_TRUE(view.Enabled(IDC_QUIT));
  }
  void ExpectShowing(const std::u16string& name, const std::u16string& x) {
    EXPECT_EQ(view.Text(IDC_NAME), name);
    EXPECT_EQ(view.Text(IDC_X), x);
  }
  // Takes a copy before clearing, so that the next call returns only what was logged in between. A
  // test can thus check one press after another.
  std::vector<LoggedMessage> TakeMessages() {
    auto messages = view.Messages();
    view.ClearMessages();
    return messages;
  }
  // Changes X of the current hardpoint without applying it.
  void EditX(std::u16string_view text) { view.Replace(IDC_X, text); }
};

// Nothing is pressed here: this is the state the fixture's constructor leaves after Attach and
// Start. The number fields read 0 and only the name is blank.
TEST_F(EditorTest, StartsWithNoFile) {
  EXPECT_EQ(view.Title(), u"Tevlo Hardpoint Editor");
  EXPECT_EQ(appTitle, u"Tevlo Hardpoint Editor");
  ExpectFields(false);
  ExpectAlwaysOn();
  EXPECT_EQ(ButtonStates(), (Buttons{false, false, false, false, false}));
  EXPECT_EQ(view.Text(IDC_NAME), u"");
  for (const int id : {IDC_X, IDC_Y, IDC_Z, IDC_YAW, IDC_PITCH, IDC_ROLL}) {
    EXPECT_EQ(view.Text(id), u"0");
  }
  EXPECT_FALSE(editor.HardpointChanged());
  EXPECT_TRUE(view.Messages().empty());
  EXPECT_TRUE(view.Close()) << "nothing to lose: no question";
  EXPECT_TRUE(view.ListHint()) << "the empty list says how to load a mesh";
}

TEST_F(EditorTest, LoadShowsTheFirstHardpoint) {
  const FilePick pick = WriteMesh("three.iff", {{u"a", {1, 10, 100, 0, 0, 0}},
                                                {u"b", {2, 20, 200, 0, 0, 0}},
                                                {u"c", {3, 30, 300, 0, 0, 0}}});
  PressLoad(pick);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::OpenPick, kFilter}}));
  EXPECT_EQ(view.Title(), u"Tevlo Hardpoint Editor : three.iff");
  EXPECT_EQ(editor.FilePath(), pick.fullPath);
  EXPECT_EQ(editor.FileName(), u"three.iff");
  EXPECT_EQ(view.ListTexts(), (Names{u"a", u"b", u"c"}));
  // Both states on the first item and no other bit: the selection and the keyboard focus start out
  // together, which the KeepInSight tests rely on for their first reports.
  EXPECT_EQ(view.List().StateAt(0), ListSelected | ListFocused);
  EXPECT_EQ(view.List().SelectionMark(), 0);
  EXPECT_EQ(view.ListVisibleItem(), 0);
  EXPECT_EQ(view.Focus(), IDC_HARDPOINT_LIST);
  EXPECT_EQ(editor.SelectedIndex(), 0);
  ExpectShowing(u"a", u"1");
  EXPECT_EQ(view.Text(IDC_Y), u"10");
  EXPECT_EQ(view.Text(IDC_Z), u"100");
  ExpectFields(true);
  ExpectAlwaysOn();
  // Update is off because the fields show the record as stored, and Save is off because the table
  // matches the file.
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, false, false}));
  EXPECT_FALSE(editor.HardpointChanged());
  EXPECT_FALSE(view.ListHint());
}

// Both kinds of unsaved work are present: 7 is stored in the table but not saved, 8 is only typed.
// The log holds the pick and no discard question, so the question may come only once a file has
// been picked.
TEST_F(EditorTest, CancelledLoadChangesNothingEvenWithUnsavedWork) {
  LoadThree();
  EditX(u"7");
  view.Press(IDC_UPDATE);
  EditX(u"8");
  view.ClearMessages();
  view.ScriptPick(std::nullopt);
  view.Press(IDC_LOAD);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::OpenPick, kFilter}}));
  EXPECT_EQ(view.ListTexts(), (Names{u"a", u"b", u"c"}));
  EXPECT_EQ(view.Text(IDC_X), u"8");
  EXPECT_TRUE(editor.HardpointChanged());
  EXPECT_EQ(ButtonStates(), (Buttons{true, true, true, true, true}));
}

TEST_F(EditorTest, FailedLoadLeavesNoFileState) {
  LoadThree();
  const FilePick missing = PathPick("missing.iff");
  PressLoad(missing);
  EXPECT_EQ(TakeMessages(),
            (std::vector<LoggedMessage>{{MessageKind::OpenPick, kFilter},
                                        {MessageKind::Notice, u"Failed to open file"}}));
  EXPECT_EQ(view.List().Count(), 0);
  EXPECT_EQ(editor.Table().Count(), 0);
  EXPECT_EQ(view.Title(), appTitle);
  ExpectFields(false);
  ExpectAlwaysOn();
  EXPECT_EQ(ButtonStates(), (Buttons{false, false, false, false, false}));
  // After a failed load the path and name are those of the file that could not be opened, although
  // the title has gone back to the bare one and the table is empty.
  EXPECT_EQ(editor.FilePath(), missing.fullPath);
  EXPECT_EQ(editor.FileName(), u"missing.iff");
  ExpectShowing(u"", u"0");
  EXPECT_TRUE(view.ListHint()) << "nothing is loaded again";
}

// The document's own messages come through the application's message box.
struct BadFileCase {
  const char* bytes;
  // Given separately because the contents hold zero bytes: taken as a C string, "FORM\0..." would
  // end after four characters.
  std::size_t size;
  const char16_t* message;
};

// gtest finds PrintTo through the type of its argument and uses it to show the parameter of a
// failed case.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << CaseName(c.message); }

class LoadFailure : public EditorTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(LoadFailure, ShowsTheDocumentsMessage) {
  LoadThree();
  const FilePick pick = PathPick("bad.iff");
  // A case with null bytes writes nothing, so its load meets a path that does not exist.
  if (GetParam().bytes) {
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // the load reads them.
    std::ofstream(dir / "bad.iff", std::ios::binary)
        << std::string(GetParam().bytes, GetParam().size);
  }
  PressLoad(pick);
  EXPECT_EQ(TakeMessages(),
            (std::vector<LoggedMessage>{{MessageKind::OpenPick, kFilter},
                                        {MessageKind::Notice, GetParam().message}}));
  EXPECT_EQ(view.List().Count(), 0);
  EXPECT_EQ(editor.Table().Count(), 0);
  EXPECT_EQ(view.Title(), appTitle);
  EXPECT_EQ(ButtonStates(), (Buttons{false, false, false, false, false}));
  ExpectFields(false);
}

// A complete FORM with the big-endian length 4, holding nothing but a type other than DETA. It is
// well formed, so the type alone is what gets it refused.
const char kNotDeta[] = "FORM\0\0\0\4ABCD";
// The length 0x0e is 14: 4 bytes of type, 8 of chunk header and 2 of data. The literal is split
// after \x0e because a hex escape takes every hex digit that follows, and the D and E of DETA
// would be drawn into it.
const char kNoHard[] =
    "FORM\0\0\0\x0e"
    "DETA"
    "DATA\0\0\0\2xy";

// sizeof counts the zero that ends a literal, hence the - 1: kNotDeta is written as 12 bytes and
// kNoHard as 22. The test names are made from the messages alone, so a further case needs a
// message of its own.
INSTANTIATE_TEST_SUITE_P(Files, LoadFailure,
                         ::testing::Values(BadFileCase{nullptr, 0, u"Failed to open file"},
                                           BadFileCase{kNotDeta, sizeof kNotDeta - 1,
                                                       u"File is not a DETA mesh"},
                                           BadFileCase{kNoHard, sizeof kNoHard - 1,
                                                       u"File does not contain a HARD form"}),
                         [](const auto& info) { return CaseName(info.param.message); });

TEST_F(EditorTest, LoadOfAFileWithoutHardpoints) {
  Load(WriteMesh("empty.iff", {}));
  EXPECT_EQ(view.List().Count(), 0);
  EXPECT_EQ(view.List().SelectionMark(), -1);
  ExpectFields(true);
  // Add and Delete go on with the file and not with the number of records, so Delete is on here
  // with nothing to delete. DeleteWithoutASelectionMarkAsksNothing covers pressing it.
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, false, false}));
  ExpectShowing(u"", u"0");
  EXPECT_EQ(view.Title(), u"Tevlo Hardpoint Editor : empty.iff");
  EXPECT_FALSE(view.ListHint()) << "a mesh is loaded, though its list is empty";
}

// The state the fields no longer show is not kept either: Add on a file
// without hardpoints stores what the fields show.
TEST_F(EditorTest, LoadForgetsTheValuesOfTheFileBefore) {
  LoadThree();
  // Record c has 3, 30 and 300, none of them zero, so a value left over from this file would show
  // up in the record added below.
  view.ClickItem(2);
  Load(WriteMesh("empty.iff", {}));
  EXPECT_EQ(editor.SelectedIndex(), -1);
  EXPECT_EQ(editor.CurrentName(), u"");
  view.Replace(IDC_NAME, u"n");
  view.Press(IDC_ADD);
  ASSERT_EQ(editor.Table().Count(), 1);
  const EditorValues stored = editor.Table().GetValues(0);
  EXPECT_EQ(stored.x, 0.0f);
  EXPECT_EQ(stored.y, 0.0f);
  EXPECT_EQ(stored.z, 0.0f);
}

TEST_F(EditorTest, LoadPickedLoadsWithoutThePick) {
  const FilePick pick = WriteMesh("given.iff", {{u"g", {5, 0, 0, 0, 0, 0}}});
  editor.LoadPicked(pick);
  EXPECT_TRUE(view.Messages().empty());
  EXPECT_EQ(view.Title(), u"Tevlo Hardpoint Editor : given.iff");
  ExpectShowing(u"g", u"5");
}

// Selecting another entry.

TEST_F(EditorTest, SelectingShowsTheEntryWithoutAQuestion) {
  LoadThree();
  view.ClickItem(2);
  EXPECT_TRUE(view.Messages().empty());
  EXPECT_EQ(editor.SelectedIndex(), 2);
  ExpectShowing(u"c", u"3");
  EXPECT_EQ(view.List().SelectionMark(), 2);
  EXPECT_FALSE(view.Enabled(IDC_UPDATE));
  EXPECT_FALSE(editor.HardpointChanged());
}

TEST_F(EditorTest, SelectingWithAnEditYesStoresItThenShowsTheNewEntry) {
  LoadThree();
  EditX(u"7");
  view.ClearMessages();
  view.ScriptAnswer(Answer::Yes);
  view.ClickItem(2);
  // However many list reports the click makes, the question may be asked only for the first one
  // that finds the edit pending. The answer has to settle it before the next report arrives.
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::YesNo, kChanged}}))
      << "asked once";
  EXPECT_EQ(editor.Table().GetValues(0).x, 7.0f) << "stored into the record that was current";
  EXPECT_EQ(editor.Table().GetValues(2).x, 3.0f);
  EXPECT_EQ(editor.SelectedIndex(), 2);
  ExpectShowing(u"c", u"3");
  EXPECT_EQ(view.List().SelectedItem(), 2);
  EXPECT_EQ(view.List().FocusedItem(), 2);
  EXPECT_EQ(view.List().SelectionMark(), 2);
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, true, true}));
  EXPECT_FALSE(editor.HardpointChanged());
}

// The counterpart of the Yes case: the typed 7 goes nowhere, so record a keeps 1 and Save stays
// off.
TEST_F(EditorTest, SelectingWithAnEditNoDropsIt) {
  LoadThree();
  EditX(u"7");
  view.ClearMessages();
  view.ScriptAnswer(Answer::No);
  view.ClickItem(1);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::YesNo, kChanged}}));
  EXPECT_EQ(editor.Table().GetValues(0).x, 1.0f);
  ExpectShowing(u"b", u"2");
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, false, false}));
  EXPECT_FALSE(editor.HardpointChanged());
  EXPECT_TRUE(view.Close()) << "nothing unsaved any more";
}

// Name and X are edited together to show that a refused name takes the whole edit with it: X stays
// 1 in the table. The refusal does not hold the selection back either, so c becomes current after
// the error.
TEST_F(EditorTest, SelectingWithARenameToADuplicateStoresNothing) {
  LoadThree();
  view.Replace(IDC_NAME, u"b");
  EditX(u"7");
  view.ClearMessages();
  view.ScriptAnswer(Answer::Yes);
  view.ClickItem(2);
  EXPECT_EQ(TakeMessages(),
            (std::vector<LoggedMessage>{{MessageKind::YesNo, kChanged},
                                        {MessageKind::Error, u"Hardpoint 'b' already exists"}}));
  EXPECT_EQ(TableNames(), (Names{u"a", u"b", u"c"}));
  EXPECT_EQ(editor.Table().GetValues(0).x, 1.0f);
  ExpectShowing(u"c", u"3");
  EXPECT_EQ(editor.SelectedIndex(), 2);
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, false, false}));
}

// Update.

TEST_F(EditorTest, UpdateAppliesAndReselectsTheMark) {
  LoadThree();
  // The second record and not the first: a reselection that fell back to the start of the list
  // would otherwise go unnoticed.
  view.ClickItem(1);
  view.Replace(IDC_NAME, u"renamed");
  EditX(u"7.5");
  EXPECT_TRUE(view.Enabled(IDC_UPDATE));
  EXPECT_TRUE(editor.HardpointChanged());
  view.Press(IDC_UPDATE);
  EXPECT_TRUE(view.Messages().empty());
  EXPECT_EQ(TableNames(), (Names{u"a", u"renamed", u"c"}));
  EXPECT_EQ(view.ListTexts(), (Names{u"a", u"renamed", u"c"}));
  EXPECT_EQ(editor.Table().GetValues(1).x, 7.5f);
  EXPECT_EQ(editor.SelectedIndex(), 1);
  EXPECT_EQ(view.List().SelectedItem(), 1);
  EXPECT_EQ(view.List().SelectionMark(), 1);
  EXPECT_EQ(view.Focus(), IDC_HARDPOINT_LIST);
  ExpectShowing(u"renamed", u"7.5");
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, true, true}));
  EXPECT_FALSE(editor.HardpointChanged());
}

TEST_F(EditorTest, UpdateShowsTheValuesAsStored) {
  LoadThree();
  view.Replace(IDC_YAW, u"30");
  view.Replace(IDC_PITCH, u"12.345678");
  // Taken before the press, while the values are still those of the typed text. StoredText then
  // sends them through the transform as storing does, which may change the last digits of
  // 12.345678; index 3 is the yaw and 4 the pitch.
  EditorValues typed = editor.Values();
  view.Press(IDC_UPDATE);
  EXPECT_EQ(view.Text(IDC_YAW), StoredText(typed, 3));
  EXPECT_EQ(view.Text(IDC_PITCH), StoredText(typed, 4));
  EXPECT_EQ(FormatValue(editor.Values().pitch), StoredText(typed, 4));
}

struct DuplicateCase {
  const char16_t* rename;
  bool refused;
};

void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << CaseName(c.rename); }

class UpdateNames : public EditorTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(UpdateNames, RefusesOnlyAnotherRecordsExactName) {
  LoadThree();
  view.Replace(IDC_NAME, GetParam().rename);
  EditX(u"9");
  view.Press(IDC_UPDATE);
  // Holds for a refused update as well: the text stays in the fields, but it no longer counts as a
  // pending edit and Update goes grey. Only the next change of a field turns Update on again.
  EXPECT_FALSE(editor.HardpointChanged());
  EXPECT_FALSE(view.Enabled(IDC_UPDATE));
  if (GetParam().refused) {
    EXPECT_EQ(view.Messages(),
              (std::vector<LoggedMessage>{
                  {MessageKind::Error,
                   u"Hardpoint '" + std::u16string(GetParam().rename) + u"' already exists"}}));
    EXPECT_EQ(TableNames(), (Names{u"a", u"b", u"c"}));
    EXPECT_EQ(editor.Table().GetValues(0).x, 1.0f);
    EXPECT_EQ(view.Text(IDC_NAME), GetParam().rename) << "the fields keep the user's text";
    EXPECT_EQ(view.Text(IDC_X), u"9");
    EXPECT_FALSE(view.Enabled(IDC_SAVE));
    view.Type(IDC_X, u"1");
    EXPECT_TRUE(view.Enabled(IDC_UPDATE)) << "until the next change";
  } else {
    EXPECT_TRUE(view.Messages().empty());
    EXPECT_EQ(editor.Table().NameAt(0), GetParam().rename);
    EXPECT_EQ(editor.Table().GetValues(0).x, 9.0f);
  }
}

// Record a is the current one. The names b and c belong to other records and are refused; B
// differs in case, bb only begins with a taken name, and a is the record's own name, so these
// three are stored.
INSTANTIATE_TEST_SUITE_P(Names, UpdateNames,
                         ::testing::Values(DuplicateCase{u"b", true}, DuplicateCase{u"c", true},
                                           DuplicateCase{u"B", false}, DuplicateCase{u"a", false},
                                           DuplicateCase{u"bb", false}),
                         [](const auto& info) { return "to_" + CaseName(info.param.rename); });

// Both records already have the same name in the file. The duplicate check must not run for a name
// that was left alone, or neither record could be changed without renaming it first.
TEST_F(EditorTest, UpdateWithoutRenamingAllowsANameTwiceInTheFile) {
  Load(WriteMesh("twice.iff", {{u"same", {1, 0, 0, 0, 0, 0}}, {u"same", {2, 0, 0, 0, 0, 0}}}));
  EditX(u"5");
  view.Press(IDC_UPDATE);
  EXPECT_TRUE(view.Messages().empty());
  EXPECT_EQ(editor.Table().GetValues(0).x, 5.0f);
}

// Nothing at the current index (a file without hardpoints): nothing is read
// or written, and Update goes grey.
TEST_F(EditorTest, UpdateWithNoCurrentRecordTouchesNothing) {
  Load(WriteMesh("empty.iff", {}));
  EditX(u"4");
  // Typing turns Update on without regard to whether there is a current record. The press
  // therefore has to cope with none, and turns the button off without turning Save on.
  EXPECT_TRUE(view.Enabled(IDC_UPDATE));
  view.Press(IDC_UPDATE);
  EXPECT_TRUE(view.Messages().empty());
  EXPECT_EQ(editor.Table().Count(), 0);
  EXPECT_EQ(view.List().Count(), 0);
  EXPECT_FALSE(view.Enabled(IDC_UPDATE));
  EXPECT_FALSE(view.Enabled(IDC_SAVE));
  EXPECT_EQ(view.Text(IDC_X), u"4");
  EXPECT_EQ(editor.Values().x, 4.0f) << "kept for Add";
}

// The record is gone but the fields can still be typed into. The 4 must neither bring the record
// back nor be written to an index past the end of the empty table.
TEST_F(EditorTest, UpdateAfterTheLastRecordWasDeletedTouchesNothing) {
  Load(WriteMesh("one.iff", {{u"only", {1, 0, 0, 0, 0, 0}}}));
  view.ScriptAnswer(Answer::Yes);
  view.Press(IDC_DELETE);
  EditX(u"4");
  view.Press(IDC_UPDATE);
  EXPECT_EQ(editor.Table().Count(), 0);
  EXPECT_FALSE(view.Enabled(IDC_UPDATE));
}

// Save.

TEST_F(EditorTest, SaveWritesTheTableAndDisablesSave) {
  const FilePick pick = LoadThree();
  view.Replace(IDC_NAME, u"x");
  view.Press(IDC_UPDATE);
  view.Press(IDC_SAVE);
  EXPECT_TRUE(view.Messages().empty());
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, false, false}));
  // NamesOnDisk reads the file into a table of its own, so this checks what was written and not
  // what the editor holds in memory.
  EXPECT_EQ(NamesOnDisk(pick.fullPath), (Names{u"x", u"b", u"c"}));
  EXPECT_TRUE(view.Close());
}

struct SaveAnswerCase {
  Answer answer;
  bool saved;        // the file was written
  bool applied;      // the edit is in the file
  bool stillEdited;  // hardpointChanged and Update afterwards
};

void PrintTo(const SaveAnswerCase& c, std::ostream* os) {
  *os << (c.answer == Answer::Yes ? "Yes" : c.answer == Answer::No ? "No" : "Cancel");
}

class SaveWithAnEdit : public EditorTest, public ::testing::WithParamInterface<SaveAnswerCase> {};

// Two renames make the outcome readable from the file. The first is stored as b2 and the second
// stays typed, so the first name on disk is a when nothing was written, b2 when the save left the
// edit out, and "edited" when it was applied first.
TEST_P(SaveWithAnEdit, AsksToApplyFirst) {
  const SaveAnswerCase& c = GetParam();
  const FilePick pick = LoadThree();
  view.Replace(IDC_NAME, u"b2");
  view.Press(IDC_UPDATE);  // something to save
  view.Replace(IDC_NAME, u"edited");
  view.ScriptAnswer(c.answer);
  view.Press(IDC_SAVE);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::YesNoCancel, kApply}}));
  const Names onDisk = NamesOnDisk(pick.fullPath);
  if (!c.saved) {
    EXPECT_EQ(onDisk, (Names{u"a", u"b", u"c"}));
    // Cancel stops the save before anything happens, so the stored b2 still waits for a save and
    // the typed name still waits for Update.
    EXPECT_EQ(ButtonStates(), (Buttons{true, true, true, true, true}));
  } else {
    EXPECT_EQ(onDisk, (Names{c.applied ? u"edited" : u"b2", u"b", u"c"}));
    EXPECT_FALSE(view.Enabled(IDC_SAVE));
    EXPECT_FALSE(view.Enabled(IDC_SAVE_AS));
  }
  // After No the file is written and yet the edit is pending: Save is off while Update stays on.
  // Yes settles both.
  EXPECT_EQ(editor.HardpointChanged(), c.stillEdited);
  EXPECT_EQ(view.Enabled(IDC_UPDATE), c.stillEdited);
  EXPECT_EQ(view.Text(IDC_NAME), u"edited");
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveWithAnEdit,
                         ::testing::Values(SaveAnswerCase{Answer::Yes, true, true, false},
                                           SaveAnswerCase{Answer::No, true, false, true},
                                           SaveAnswerCase{Answer::Cancel, false, false, true}),
                         [](const auto& info) {
                           const Answer a = info.param.answer;
                           return a == Answer::Yes ? "Yes" : a == Answer::No ? "No" : "Cancel";
                         });

// The stored 5 gives the save something to write. The rename to c is then refused, and the save
// goes on with the table as it stands instead of stopping at the error.
TEST_F(EditorTest, SaveYesSavesEvenWhenTheApplyMeetsADuplicate) {
  const FilePick pick = LoadThree();
  EditX(u"5");
  view.Press(IDC_UPDATE);
  view.Replace(IDC_NAME, u"c");
  view.ScriptAnswer(Answer::Yes);
  view.Press(IDC_SAVE);
  EXPECT_EQ(TakeMessages(),
            (std::vector<LoggedMessage>{{MessageKind::YesNoCancel, kApply},
                                        {MessageKind::Error, u"Hardpoint 'c' already exists"}}));
  // The names are the same as before the save, so this only shows that no second c got in. That
  // the file was written is seen from Save going off.
  EXPECT_EQ(NamesOnDisk(pick.fullPath), (Names{u"a", u"b", u"c"}));
  EXPECT_FALSE(view.Enabled(IDC_SAVE)) << "saved";
  EXPECT_FALSE(editor.HardpointChanged());
}

// Makes the loaded file's path unwritable: a folder takes its place.
void BlockPath(const std::u16string& path) {
  const std::filesystem::path p(ToUtf8(path));
  // The file has to go first, as create_directory cannot make a folder where a file stands. A
  // folder cannot be opened for writing whatever the permissions, so the failure does not depend
  // on the user who runs the tests.
  std::filesystem::remove(p);
  std::filesystem::create_directory(p);
}

TEST_F(EditorTest, FailedSaveOffersSaveAsAndCancelKeepsSaveEnabled) {
  const FilePick pick = LoadThree();
  view.Replace(IDC_NAME, u"x");
  view.Press(IDC_UPDATE);
  BlockPath(pick.fullPath);
  // An empty pick is a cancel. It has to be scripted although Save As is never pressed, because
  // the failed Save opens the pick by itself.
  view.ScriptPick(std::nullopt);
  view.Press(IDC_SAVE);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::Notice, kCannotWrite},
                                                        {MessageKind::SavePick, kFilter}}));
  EXPECT_TRUE(view.Enabled(IDC_SAVE));
  EXPECT_TRUE(view.Enabled(IDC_SAVE_AS));
  EXPECT_EQ(view.Title(), u"Tevlo Hardpoint Editor : three.iff");
}

// One press of Save does it all: the write to three.iff fails, the pick supplies other.iff, and
// the table goes there with the rename in it. The title follows to the new file.
TEST_F(EditorTest, FailedSaveThenSaveAsToAnotherFile) {
  const FilePick pick = LoadThree();
  view.Replace(IDC_NAME, u"x");
  view.Press(IDC_UPDATE);
  BlockPath(pick.fullPath);
  const FilePick other = PathPick("other.iff");
  view.ScriptPick(other);
  view.Press(IDC_SAVE);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::Notice, kCannotWrite},
                                                        {MessageKind::SavePick, kFilter}}));
  EXPECT_EQ(NamesOnDisk(other.fullPath), (Names{u"x", u"b", u"c"}));
  EXPECT_EQ(view.Title(), u"Tevlo Hardpoint Editor : other.iff");
}

// The folder stands where the first two picks want to write, so both fail. A failure brings a
// notice and then a new pick, which makes three picks and two notices in the log before the third
// pick succeeds.
TEST_F(EditorTest, SaveAsRetriesUntilASaveSucceeds) {
  LoadThree();
  view.Replace(IDC_NAME, u"x");
  view.Press(IDC_UPDATE);
  std::filesystem::create_directory(dir / "folder.iff");
  const FilePick blocked = PathPick("folder.iff");
  const FilePick good{(dir / "new.iff").u16string(), u"new.iff"};
  view.ScriptPick(blocked);
  view.ScriptPick(blocked);
  view.ScriptPick(good);
  view.Press(IDC_SAVE_AS);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::SavePick, kFilter},
                                                        {MessageKind::Notice, kCannotWrite},
                                                        {MessageKind::SavePick, kFilter},
                                                        {MessageKind::Notice, kCannotWrite},
                                                        {MessageKind::SavePick, kFilter}}));
  EXPECT_EQ(view.Title(), u"Tevlo Hardpoint Editor : new.iff");
  EXPECT_EQ(editor.FilePath(), good.fullPath);
  EXPECT_EQ(editor.FileName(), u"new.iff");
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, false, false}));
  ExpectFields(true);
  // Save now writes to the new path.
  view.Replace(IDC_NAME, u"y");
  view.Press(IDC_UPDATE);
  view.Press(IDC_SAVE);
  EXPECT_EQ(NamesOnDisk(good.fullPath), (Names{u"y", u"b", u"c"}));
}

TEST_F(EditorTest, SaveAsCancelledAfterAFailureStops) {
  LoadThree();
  view.Replace(IDC_NAME, u"x");
  view.Press(IDC_UPDATE);
  std::filesystem::create_directory(dir / "folder.iff");
  view.ScriptPick(PathPick("folder.iff"));
  view.ScriptPick(std::nullopt);
  view.Press(IDC_SAVE_AS);
  // Pick, notice and pick again: the cancel ends the retries without a further notice. The title
  // below shows that a path which could not be written is not taken over.
  EXPECT_EQ(view.Messages().size(), 3u);
  EXPECT_EQ(view.Title(), u"Tevlo Hardpoint Editor : three.iff");
  EXPECT_TRUE(view.Enabled(IDC_SAVE));
}

// Save As does not apply a pending edit; the edit stays pending (not lost
// unasked on close) and can still be applied.
TEST_F(EditorTest, SaveAsKeepsAPendingEditPending) {
  LoadThree();
  view.Replace(IDC_NAME, u"x");
  view.Press(IDC_UPDATE);
  EditX(u"6");
  const FilePick target = PathPick("new.iff");
  view.ScriptPick(target);
  view.Press(IDC_SAVE_AS);
  // The table still holds 1, since the 6 exists only in the fields.
  EXPECT_EQ(editor.Table().GetValues(0).x, 1.0f);
  EXPECT_TRUE(editor.HardpointChanged());
  // Update on with Save off looks odd but is right here: the file now matches the table, while the
  // fields do not.
  EXPECT_EQ(ButtonStates(), (Buttons{true, true, true, false, false}));
  view.ClearMessages();
  // The fixture wants this answer used up, so it also proves that the close asked. The question is
  // due to the typed 6 alone, as Save is already off.
  view.ScriptAnswer(Answer::No);
  EXPECT_FALSE(view.Close());
}

// The writer's capacity is 9,999,999 bytes: another path would not help.
TEST_F(EditorTest, TooLargeToSaveSaysSoAndOffersNoPick) {
  // The padding leaves 99 bytes of the capacity for all the headers and the one hardpoint. The new
  // name has 56 characters in place of one, and those 55 more take the file over the limit.
  const FilePick pick = WriteMesh("big.iff", {{u"a", {1, 0, 0, 0, 0, 0}}}, 9'999'900);
  Load(pick);
  ASSERT_EQ(editor.Table().Count(), 1);
  view.Replace(IDC_NAME, u"a_much_longer_name_than_before_so_that_it_no_longer_fits");
  view.Press(IDC_UPDATE);
  view.ClearMessages();
  view.Press(IDC_SAVE);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::Notice, kTooLarge}}));
  EXPECT_TRUE(view.Enabled(IDC_SAVE));
  view.ScriptPick(PathPick("elsewhere.iff"));
  view.Press(IDC_SAVE_AS);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::SavePick, kFilter},
                                                        {MessageKind::Notice, kTooLarge}}));
  // The size has to be refused before the target is created, or an empty or partial file would be
  // left at the new path.
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.iff"));
  EXPECT_EQ(view.Title(), u"Tevlo Hardpoint Editor : big.iff");
}

// A file whose hardpoints load but whose other elements are damaged: a save
// would lose what lies past the damage, so none is written anywhere.
TEST_F(EditorTest, DamagedFileSaysSoAndOffersNoPick) {
  const FilePick pick = WriteMesh("damaged.iff", {{u"a", {1, 0, 0, 0, 0, 0}}});
  // Appends a chunk behind the mesh whose header claims 0x64, that is 100 bytes, while only the 5
  // of "short" follow. The header needs its length of 8 spelled out because of its zero bytes. The
  // result is read back at once, for the comparison at the end of the test.
  const std::string before = [&] {
    std::ofstream(dir / "damaged.iff", std::ios::binary | std::ios::app)
        << std::string("JUNK\0\0\0\x64", 8) << "short";
    std::ifstream in(dir / "damaged.iff", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  Load(pick);
  ASSERT_EQ(editor.Table().Count(), 1);
  EditX(u"2");
  view.Press(IDC_UPDATE);
  view.ClearMessages();
  view.Press(IDC_SAVE);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::Notice, kDamaged}}));
  // The edit is still unsaved after the refusal, so Save must not go off as it does after a
  // successful save.
  EXPECT_TRUE(view.Enabled(IDC_SAVE));
  view.ScriptPick(PathPick("elsewhere.iff"));
  view.Press(IDC_SAVE_AS);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::SavePick, kFilter},
                                                        {MessageKind::Notice, kDamaged}}));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.iff"));
  std::ifstream in(dir / "damaged.iff", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

// Delete.

TEST_F(EditorTest, DeleteRemovesTheEntryAtTheMark) {
  // The middle record goes, so that both neighbours have to survive and c has to move from index 2
  // to 1 in the table and in the list alike.
  LoadThree();
  view.ClickItem(1);
  view.ScriptAnswer(Answer::Yes);
  view.Press(IDC_DELETE);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::YesNo, kSure}}));
  EXPECT_EQ(TableNames(), (Names{u"a", u"c"}));
  EXPECT_EQ(view.ListTexts(), (Names{u"a", u"c"}));
  EXPECT_EQ(editor.SelectedIndex(), 0);
  ExpectShowing(u"a", u"1");
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, true, true}));
}

TEST_F(EditorTest, DeleteNoRemovesNothing) {
  LoadThree();
  EditX(u"5");
  view.ScriptAnswer(Answer::No);
  view.Press(IDC_DELETE);
  EXPECT_EQ(TableNames(), (Names{u"a", u"b", u"c"}));
  // After No the typed 5 is still pending, so Update stays on. Save stays off, as no record has
  // changed.
  EXPECT_EQ(ButtonStates(), (Buttons{true, true, true, false, false}));
  EXPECT_TRUE(editor.HardpointChanged());
}

TEST_F(EditorTest, DeleteDropsAPendingEdit) {
  LoadThree();
  view.ClickItem(2);
  EditX(u"5");
  view.ScriptAnswer(Answer::Yes);
  view.Press(IDC_DELETE);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::YesNo, kSure}}))
      << "no update question while the list is rebuilt";
  EXPECT_FALSE(editor.HardpointChanged());
  // The 5 was typed for c, which is gone. It must not end up in the record that becomes current
  // when the list is filled again.
  EXPECT_EQ(editor.Table().GetValues(0).x, 1.0f);
}

TEST_F(EditorTest, DeletingTheLastHardpointKeepsDeleteOffUntilSaveAs) {
  Load(WriteMesh("one.iff", {{u"only", {1, 0, 0, 0, 0, 0}}}));
  view.ScriptAnswer(Answer::Yes);
  view.Press(IDC_DELETE);
  EXPECT_EQ(view.List().Count(), 0);
  // Delete goes off with the last record. Save and Save As are on all the same, because an empty
  // table also differs from the file.
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, false, true, true}));
  view.Replace(IDC_NAME, u"new1");
  view.Press(IDC_ADD);
  view.Replace(IDC_NAME, u"new2");
  view.Press(IDC_ADD);
  EXPECT_EQ(TableNames(), (Names{u"new1", u"new2"}));
  // Two records are back in the table, but adding does not turn Delete on again. The successful
  // Save As below does.
  EXPECT_FALSE(view.Enabled(IDC_DELETE));
  view.ScriptPick(PathPick("saved.iff"));
  view.Press(IDC_SAVE_AS);
  EXPECT_TRUE(view.Enabled(IDC_DELETE));
}

TEST_F(EditorTest, DeleteWithoutASelectionMarkAsksNothing) {
  Load(WriteMesh("empty.iff", {}));
  // The load turned Delete on although the list has no mark. Pressing it then only turns the
  // button off: there is no question, and Save stays off because nothing was removed.
  ASSERT_TRUE(view.Enabled(IDC_DELETE));
  view.Press(IDC_DELETE);
  EXPECT_TRUE(view.Messages().empty());
  EXPECT_FALSE(view.Enabled(IDC_DELETE));
  EXPECT_FALSE(view.Enabled(IDC_SAVE));
}

// Add.

TEST_F(EditorTest, AddAppendsAndSelectsTheNewEntry) {
  LoadThree();
  view.Replace(IDC_NAME, u"d");
  EditX(u"4");
  view.Press(IDC_ADD);
  EXPECT_TRUE(view.Messages().empty());
  EXPECT_EQ(TableNames(), (Names{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(editor.Table().GetValues(3).x, 4.0f);
  EXPECT_EQ(editor.Table().GetValues(0).x, 1.0f) << "the current record is not changed";
  // The new record goes to the end, here index 3, and becomes the current one. The fields then
  // show a stored record, so the typed text no longer counts as an edit of a.
  EXPECT_EQ(editor.SelectedIndex(), 3);
  EXPECT_EQ(view.List().SelectedItem(), 3);
  EXPECT_EQ(view.List().SelectionMark(), 3);
  EXPECT_EQ(view.Focus(), IDC_HARDPOINT_LIST);
  ExpectShowing(u"d", u"4");
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, true, true}));
  EXPECT_FALSE(editor.HardpointChanged());
}

// Differs from a refused Update: here the edit stays pending and Update stays on, so the typed
// name can still be corrected or applied to the current record.
TEST_F(EditorTest, AddWithAnExistingNameChangesNothing) {
  LoadThree();
  view.Replace(IDC_NAME, u"c");
  view.Press(IDC_ADD);
  EXPECT_EQ(TakeMessages(),
            (std::vector<LoggedMessage>{{MessageKind::Error, u"Hardpoint 'c' already exists"}}));
  EXPECT_EQ(TableNames(), (Names{u"a", u"b", u"c"}));
  EXPECT_TRUE(editor.HardpointChanged());
  EXPECT_TRUE(view.Enabled(IDC_UPDATE));
  EXPECT_FALSE(view.Enabled(IDC_SAVE));
}

// An empty name is treated like any other: it may be stored, but a second record with it is
// refused, and the message shows it as two quotes with nothing between.
TEST_F(EditorTest, AnEmptyNameIsAcceptedOnce) {
  LoadThree();
  view.Replace(IDC_NAME, u"");
  EXPECT_EQ(editor.CurrentName(), u"");
  view.Press(IDC_ADD);
  EXPECT_EQ(editor.Table().Count(), 4);
  EXPECT_EQ(editor.Table().NameAt(3), u"");
  // Back to record a, whose name is not empty, so that clearing the name field is a change again
  // and the second Add runs with another record current.
  view.ClickItem(0);
  view.Replace(IDC_NAME, u"");
  view.Press(IDC_ADD);
  EXPECT_EQ(TakeMessages(),
            (std::vector<LoggedMessage>{{MessageKind::Error, u"Hardpoint '' already exists"}}));
}

// Unsaved work is never dropped without asking.

struct CloseCase {
  bool update;  // Update pressed: Save enabled
  bool edit;    // then an unapplied edit
  bool asked;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << (c.update ? "unsaved" : "saved") << (c.edit ? "_edited" : "");
}

class CloseWith : public EditorTest, public ::testing::WithParamInterface<CloseCase> {};

// Either kind of unsaved work is enough for the question, and having both still brings it only
// once for each attempt. No keeps the window open; Yes, given through the Quit button, lets it
// close.
TEST_P(CloseWith, AsksOnlyWithUnsavedWork) {
  LoadThree();
  if (GetParam().update) {
    EditX(u"5");
    view.Press(IDC_UPDATE);
  }
  if (GetParam().edit) EditX(u"6");
  if (!GetParam().asked) {
    EXPECT_TRUE(view.Close());
    EXPECT_TRUE(view.Messages().empty());
    return;
  }
  view.ScriptAnswer(Answer::No);
  EXPECT_FALSE(view.Close());
  view.ScriptAnswer(Answer::Yes);
  EXPECT_TRUE(view.Press(IDC_QUIT));
  EXPECT_EQ(view.Messages(), (std::vector<LoggedMessage>{{MessageKind::YesNo, kDiscard},
                                                         {MessageKind::YesNo, kDiscard}}));
}

INSTANTIATE_TEST_SUITE_P(States, CloseWith,
                         ::testing::Values(CloseCase{false, false, false},
                                           CloseCase{true, false, true},
                                           CloseCase{false, true, true},
                                           CloseCase{true, true, true}),
                         [](const auto& info) {
                           return std::string(info.param.update ? "unsaved" : "saved") +
                                  (info.param.edit ? "_edited" : "");
                         });

// Leaves 5 in the table and 6 in the field before the load, so that a No can be seen to keep both:
// the stored value and the typed one are checked separately.
TEST_F(EditorTest, LoadOverUnsavedWorkNoChangesNothing) {
  const FilePick first = LoadThree();
  EditX(u"5");
  view.Press(IDC_UPDATE);
  EditX(u"6");
  const FilePick second = WriteMesh("second.iff", {{u"z", {9, 0, 0, 0, 0, 0}}});
  view.ClearMessages();
  view.ScriptAnswer(Answer::No);
  PressLoad(second);
  // The question comes after the pick. Until it is answered, neither the path nor the title may be
  // taken from the picked file.
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::OpenPick, kFilter},
                                                        {MessageKind::YesNo, kDiscard}}));
  EXPECT_EQ(editor.FilePath(), first.fullPath);
  EXPECT_EQ(view.Title(), u"Tevlo Hardpoint Editor : three.iff");
  EXPECT_EQ(view.ListTexts(), (Names{u"a", u"b", u"c"}));
  EXPECT_EQ(editor.Table().GetValues(0).x, 5.0f);
  EXPECT_EQ(view.Text(IDC_X), u"6");
  EXPECT_EQ(ButtonStates(), (Buttons{true, true, true, true, true}));
}

// Yes discards: the list notifications of the clearing find the edit after
// the table is gone, and neither ask about it nor apply it.
TEST_F(EditorTest, LoadOverAnUnappliedEditYesDiscardsIt) {
  LoadThree();
  EditX(u"6");
  // Written before the load so that its z and 9 can be told from anything left of the first file.
  const FilePick second = WriteMesh("second.iff", {{u"z", {9, 0, 0, 0, 0, 0}}});
  view.ClearMessages();
  view.ScriptAnswer(Answer::Yes);
  PressLoad(second);
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::OpenPick, kFilter},
                                                        {MessageKind::YesNo, kDiscard}}));
  EXPECT_EQ(TableNames(), (Names{u"z"}));
  ExpectShowing(u"z", u"9");
  EXPECT_FALSE(editor.HardpointChanged());
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, false, false}));
}

TEST_F(EditorTest, LoadPickedAsksTooBeforeDroppingWork) {
  LoadThree();
  EditX(u"6");
  view.ClearMessages();
  view.ScriptAnswer(Answer::No);
  editor.LoadPicked(WriteMesh("second.iff", {}));
  EXPECT_EQ(TakeMessages(), (std::vector<LoggedMessage>{{MessageKind::YesNo, kDiscard}}));
  EXPECT_EQ(view.ListTexts(), (Names{u"a", u"b", u"c"}));
}

// Update and Add leave the keyboard on the current record, in sight. The
// focus moves only after the command's own reports, which stay as they were,
// and its reports change nothing in the editor.
struct ListReport {
  int item;
  // The new state comes first in the braces, while PrintTo shows a report as old->new. Keep this
  // in mind when copying a failure's output into an expected list.
  unsigned newState, oldState;
  bool operator==(const ListReport&) const = default;
};

void PrintTo(const ListReport& r, std::ostream* os) {
  *os << "(" << r.item << ": " << r.oldState << "->" << r.newState << ")";
}

using ListReports = std::vector<ListReport>;

class KeepInSight : public EditorTest {
 protected:
  // Called once the list is set up, right before the press or load under test, so that the reports
  // of the first load and of the click stay out of the comparison.
  void Record() {
    reports.clear();
    view.onListReport = [this](int item, unsigned newState, unsigned oldState) {
      reports.push_back({item, newState, oldState});
    };
  }
  ListReports reports;
};

constexpr unsigned kS = ListSelected;
constexpr unsigned kF = ListFocused;

// Joins two runs of reports in the order of time, so that a test can name the command's own
// reports apart from those that must follow them.
ListReports Then(ListReports first, const ListReports& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST_F(KeepInSight, UpdateFocusesTheMarkedRecordAfterItsReports) {
  LoadThree();
  view.ClickItem(1);
  view.Replace(IDC_NAME, u"renamed");
  EditX(u"7.5");
  Record();
  view.Press(IDC_UPDATE);
  // Each entry is item, new state, old state. The first two take the states off the old entries,
  // the third selects and focuses item 0 of the refilled list, the fourth takes the selection away
  // from it and the fifth gives it to item 1.
  const ListReports command = {
      {0, 0, kS | kF}, {0, 0, kF}, {0, kS | kF, 0}, {0, kF, kS | kF}, {1, kS, 0}};
  // Only now does the focus leave item 0 and join the selection on item 1. Moved any earlier, it
  // would change the command's own sequence.
  EXPECT_EQ(reports, Then(command, {{0, 0, kF}, {1, kS | kF, kS}}));
  EXPECT_EQ(view.List().FocusedItem(), 1);
  EXPECT_EQ(view.List().SelectedItem(), 1);
  EXPECT_EQ(view.List().SelectionMark(), 1);
  EXPECT_EQ(view.ListVisibleItem(), 1);
  EXPECT_EQ(editor.SelectedIndex(), 1);
  ExpectShowing(u"renamed", u"7.5");
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, true, true}));
  EXPECT_FALSE(editor.HardpointChanged());
  EXPECT_TRUE(view.Messages().empty());
}

TEST_F(KeepInSight, AddFocusesTheNewRecordAfterItsReports) {
  LoadThree();
  view.ClickItem(2);
  view.Replace(IDC_NAME, u"d");
  EditX(u"4");
  Record();
  view.Press(IDC_ADD);
  // One clearing report where the update of the second record has two: the current record was the
  // last, so no later item was left to take the focus. After the refill the selection goes from
  // item 0 to the new item 3.
  const ListReports command = {{0, 0, kS | kF}, {0, kS | kF, 0}, {0, kF, kS | kF}, {3, kS, 0}};
  EXPECT_EQ(reports, Then(command, {{0, 0, kF}, {3, kS | kF, kS}}));
  EXPECT_EQ(view.List().FocusedItem(), 3);
  EXPECT_EQ(view.List().SelectionMark(), 3);
  EXPECT_EQ(view.ListVisibleItem(), 3);
  EXPECT_EQ(editor.SelectedIndex(), 3);
  ExpectShowing(u"d", u"4");
  EXPECT_EQ(ButtonStates(), (Buttons{false, true, true, true, true}));
  EXPECT_FALSE(editor.HardpointChanged());
}

// On the first record the focus is already where it belongs: nothing is
// reported after the list is filled.
TEST_F(KeepInSight, UpdateOfTheFocusedRecordReportsNothingMore) {
  LoadThree();
  view.Replace(IDC_NAME, u"first");
  Record();
  view.Press(IDC_UPDATE);
  // Three clearing reports for three items, since the focus starts on the first and is handed on
  // twice. The refill then gives item 0 both states in one report, and no further move is needed.
  EXPECT_EQ(reports, (ListReports{{0, 0, kS | kF}, {0, 0, kF}, {0, 0, kF}, {0, kS | kF, 0}}));
  EXPECT_EQ(view.ListVisibleItem(), 0);
  ExpectShowing(u"first", u"1");
}


// Load empties the loaded list from its last item: a few reports, whatever
// the list's length and wherever the user left the focus, where emptying
// from the front would report the focus handed on for every item.
struct LoadOverCase {
  const char* name;
  int items;
  int clicked;  // -1: the first record, as the Load left it
  // Only the reports of emptying the old list. The test adds the single one that the new list
  // makes when its first item gets both states.
  ListReports clearing;
};

void PrintTo(const LoadOverCase& c, std::ostream* os) { *os << c.name; }

class LoadOver : public KeepInSight, public ::testing::WithParamInterface<LoadOverCase> {};

TEST_P(LoadOver, EmptiesTheListWithAFewReports) {
  const LoadOverCase& c = GetParam();
  std::vector<Hardpoint> hardpoints;
  for (int i = 0; i < c.items; ++i) {
    // Builds a distinct name for each index: 0 gives hAa, 30 gives hEb and 59 gives hHc. The
    // scheme holds for up to 676 items; beyond that the last letter would leave the alphabet. X is
    // the index itself.
    hardpoints.push_back({u"h" + std::u16string(1, char16_t(u'A' + i % 26)) +
                              std::u16string(1, char16_t(u'a' + i / 26)),
                          {float(i), 0, 0, 0, 0, 0}});
  }
  Load(WriteMesh("first.iff", hardpoints));
  if (c.clicked >= 0) view.ClickItem(c.clicked);
  const FilePick second = WriteMesh("second.iff", {{u"y", {8, 0, 0, 0, 0, 0}},
                                                   {u"z", {9, 0, 0, 0, 0, 0}}});
  Record();
  // Load forgets the messages but not the reports, so the sequence is still there to compare.
  Load(second);
  EXPECT_EQ(reports, Then(c.clearing, {{0, kS | kF, 0}}));
  EXPECT_EQ(TableNames(), (Names{u"y", u"z"}));
  ExpectShowing(u"y", u"8");
  EXPECT_EQ(view.List().FocusedItem(), 0);
  EXPECT_EQ(view.List().SelectionMark(), 0);
}

// Four reports for 2 items as for 60: the focus leaves the current record, goes to the last item,
// and then selection and focus are dropped. These losses are reported from item 0 even where 30 or
// 59 was current. With the current record already last, as in OneItem and LastCurrent, the focus
// need not move and a single report drops both states.
INSTANTIATE_TEST_SUITE_P(
    Lists, LoadOver,
    ::testing::Values(
        LoadOverCase{"OneItem", 1, -1, {{0, 0, kS | kF}}},
        LoadOverCase{"TwoItems", 2, -1, {{0, kS, kS | kF}, {1, kF, 0}, {0, 0, kS}, {0, 0, kF}}},
        LoadOverCase{"ManyItems", 60, -1, {{0, kS, kS | kF}, {59, kF, 0}, {0, 0, kS}, {0, 0, kF}}},
        LoadOverCase{"MiddleCurrent", 60, 30, {{30, kS, kS | kF}, {59, kF, 0}, {0, 0, kS}, {0, 0, kF}}},
        LoadOverCase{"LastCurrent", 60, 59, {{0, 0, kS | kF}}}),
    [](const ::testing::TestParamInfo<LoadOverCase>& info) { return std::string(info.param.name); });

}  // namespace
