/*
 * Drives a hardpoint editor through a HostDriver the way a user would, then checks the window, the
 * messages, the file picks and the bytes on disk. Scenarios are plain functions that take the
 * driver; MakeScenarios pairs them with names, repeating some over replies, ways to close or
 * undoable commands, and HostScenarios builds that list once and hands it out. A typical one
 * writes a mesh, loads it, acts and reads the state back. Answers to questions and picks must be
 * queued before the action that raises them. Messages and picks add up over a scenario, so counts
 * and indexes include those of earlier steps, such as the load's own pick.
 */
#include "editor/host_scenarios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>

#include "editor/control_ids.h"
#include "testing/iff_bytes.h"
#include "testing/scratch_dir.h"

namespace {

// The texts down to kRemoved are compared whole with what the window shows, line breaks included,
// so a reworded message in the editor has to be changed here too. The title grows to kTitle + " :
// ship.iff" once a file is loaded.
const std::u16string kTitle = u"Tevlo Hardpoint Editor";
const std::u16string kChanged = u"Hardpoint has changed.\nDo you want to update it?";
const std::u16string kSure = u"Are you sure?";
const std::u16string kDiscard = u"There are unsaved changes.\nDiscard them?";
const std::u16string kNotAMesh = u"File is not a DETA mesh";
const std::u16string kIffFiles = u"Iff file (*.iff)";
const std::u16string kOverwrite = u"The file has changed on disk since it was loaded.\nOverwrite it?";
const std::u16string kReload = u"The file has changed on disk.\nReload it?";
const std::u16string kRemoved = u"The file was removed from disk.";

// The mesh most scenarios start from. The three points differ in name and in x, so a check on one
// field tells which row was loaded; the numbers are exact as floats, so they read back as the
// short texts "1.5", "-2" and "0.25".
const std::vector<MeshPoint> kShip = {PointAt("nose_gun", 1.5f, -2, 0.25f),
                                      PointAt("left_wing", -4.5f, 0, 0.25f),
                                      PointAt("tail", 0, 0, -10)};
// Same order as kShip: a row index is also an index into the points written to the file.
const std::vector<std::u16string> kShipRows = {u"nose_gun", u"left_wing", u"tail"};

// The order counts: EnabledControls reports in it, and the expected lists are compared element by
// element. A control missing here would never be noticed as wrongly enabled.
constexpr int kAllControls[] = {
    IDC_QUIT, IDC_HARDPOINT_LIST, IDC_NAME, IDC_X,      IDC_Y,   IDC_Z,      IDC_YAW,    IDC_PITCH,
    IDC_ROLL, IDC_LOAD,           IDC_SAVE, IDC_UPDATE, IDC_ADD, IDC_DELETE, IDC_SAVE_AS};
constexpr int kNumberFields[] = {IDC_X, IDC_Y, IDC_Z, IDC_YAW, IDC_PITCH, IDC_ROLL};
// Must keep the relative order of kAllControls to compare equal with EnabledControls.
const std::vector<int> kEnabledAtStart = {IDC_QUIT, IDC_HARDPOINT_LIST, IDC_LOAD};

// Asks the driver about the controls in kAllControls and keeps the enabled ones. Comparing the
// whole result catches a control that is enabled too early as well as one that stays grey.
std::vector<int> EnabledControls(HostDriver& host) {
  std::vector<int> on;
  for (int id : kAllControls) {
    if (host.Enabled(id)) on.push_back(id);
  }
  return on;
}

// Enter presses the first button unless byDefault says otherwise.
void ExpectMessage(HostDriver& host, size_t index, const std::u16string& text, MessageIcon icon,
                   MessageButtons buttons, std::optional<Reply> byDefault = std::nullopt) {
  // The messages are fetched afresh, and index counts from the start of the scenario.
  const std::vector<HostMessage> messages = host.Messages();
  // Guards the element access below. A failed ASSERT returns from this helper only, so the calling
  // scenario goes on; callers that depend on the count assert it themselves.
  ASSERT_LT(index, messages.size());
  const HostMessage& m = messages[index];
  EXPECT_EQ(m.text, text);
  EXPECT_EQ(m.caption, host.ProgramName());
  EXPECT_EQ(m.icon, icon);
  EXPECT_EQ(m.buttons, buttons);
  EXPECT_TRUE(m.ownedByWindow);
  // With no byDefault given, a question is expected to default to Yes and a plain notice to Ok.
  // The overwrite question is the exception here and passes Reply::No.
  const bool question = buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel;
  EXPECT_EQ(m.byDefault, byDefault.value_or(question ? Reply::Yes : Reply::Ok));
}

// The answer goes in before the click, since the click itself opens the pick. It also leaves one
// entry in Picks(), which later counts have to include.
void Load(HostDriver& host, const std::filesystem::path& path) {
  host.AnswerPick(path);
  host.Click(IDC_LOAD);
}

// Writes kShip to ship.iff in the driver's folder and loads it by the button. The returned path
// lets a scenario compare or change the file afterwards. After this call Picks() has one entry
// more, so a following Save As in a fresh scenario is picks[1].
std::filesystem::path LoadShip(HostDriver& host) {
  const std::filesystem::path path = host.Folder() / "ship.iff";
  WriteBytes(path, MeshBytes(kShip));
  Load(host, path);
  return path;
}

// Replaces a field's text as a user does: select all of it, then type.
void Retype(HostDriver& host, int id, const std::u16string& text) {
  // The range 0 to -1 selects the whole text. Without it the typing would be inserted at the
  // caret: "8" typed into "1.5" would give a longer number instead of "8".
  host.SetCaret(id, 0, -1);
  host.Type(id, text);
}

// The two flags of PressKey are control and shift, in that order, as PressCtrl below passes them.
void Press(HostDriver& host, int id, Key key) { host.PressKey(id, key, false, false); }
void PressCtrl(HostDriver& host, int id, Key key, bool shift = false) {
  host.PressKey(id, key, true, shift);
}

// The number fields read "0" and the name is empty although none of them can be edited yet. Quit
// has the focus, which is why scenarios that press keys before a load send them to IDC_QUIT.
void StartsWithOnlyListLoadAndQuit(HostDriver& host) {
  EXPECT_TRUE(host.IsOpen());
  EXPECT_EQ(host.Title(), kTitle);
  EXPECT_EQ(EnabledControls(host), kEnabledAtStart);
  EXPECT_EQ(host.Text(IDC_NAME), u"");
  for (int id : kNumberFields) EXPECT_EQ(host.Text(id), u"0") << id;
  EXPECT_EQ(host.FocusedControl(), IDC_QUIT);
  EXPECT_TRUE(host.Rows().empty());
}

// A newcomer's empty editor says in the list what to do; a loaded mesh, even
// one without hardpoints, takes the words away, and a failed load brings them
// back.
void AnEmptyEditorSaysHowToLoad(HostDriver& host) {
  EXPECT_TRUE(host.EmptyListShowsWords()) << "at start";
  const std::filesystem::path empty = host.Folder() / "empty.iff";
  // No points still gives a complete DETA mesh, with an empty HARD form. The rows are empty before
  // and after this load, so only the words in the list tell the two states apart.
  WriteBytes(empty, MeshBytes({}));
  Load(host, empty);
  ASSERT_TRUE(host.Rows().empty());
  EXPECT_FALSE(host.EmptyListShowsWords()) << "with a mesh loaded";
  const std::filesystem::path junk = host.Folder() / "junk.iff";
  WriteBytes(junk, "not an iff file at all");
  host.AnswerMessage(Reply::Ok);
  Load(host, junk);
  // The bare title shows that the failed load also let go of empty.iff, rather than keeping the
  // mesh that was open before.
  EXPECT_EQ(host.Title(), kTitle);
  EXPECT_TRUE(host.EmptyListShowsWords()) << "after a failed load";
}

void LoadShowsTheFirstHardpoint(HostDriver& host) {
  LoadShip(host);
  // Copied once, so that the checks below look at the same list.
  const std::vector<HostPick> picks = host.Picks();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_FALSE(picks[0].save);
  EXPECT_EQ(picks[0].filterNames, std::vector<std::u16string>{kIffFiles});
  EXPECT_EQ(host.Title(), kTitle + u" : ship.iff");
  EXPECT_EQ(host.Rows(), kShipRows);
  // A load selects row 0 and moves the focus to the list, so arrow keys work without a click
  // first.
  EXPECT_EQ(host.SelectedRows(), std::vector<int>{0});
  EXPECT_EQ(host.FocusedControl(), IDC_HARDPOINT_LIST);
  EXPECT_EQ(host.Text(IDC_NAME), u"nose_gun");
  EXPECT_EQ(host.Text(IDC_X), u"1.5");
  EXPECT_EQ(host.Text(IDC_Y), u"-2");
  EXPECT_EQ(host.Text(IDC_Z), u"0.25");
  EXPECT_EQ(host.Text(IDC_YAW), u"0");
  // Update, Save and Save As are the three left out: nothing has been typed and the table equals
  // the file.
  EXPECT_EQ(EnabledControls(host),
            (std::vector<int>{IDC_QUIT, IDC_HARDPOINT_LIST, IDC_NAME, IDC_X, IDC_Y, IDC_Z, IDC_YAW,
                              IDC_PITCH, IDC_ROLL, IDC_LOAD, IDC_ADD, IDC_DELETE}));
  EXPECT_TRUE(host.Messages().empty());
}

void LoadOfABadFileWarnsAndKeepsTheEmptyEditor(HostDriver& host) {
  // Two kinds of bad file with one message: a well-formed IFF form of another type, and bytes that
  // are no IFF at all. The length 12 is passed because the text holds zero bytes; without it the
  // string would end after "FORM". Its parts are 4 bytes of tag, 4 of size and 4 of type, and the
  // size of 4 counts just "MESH".
  const std::pair<const char*, std::string> files[] = {
      {"other.iff", std::string("FORM\0\0\0\4MESH", 12)},
      {"junk.iff", "not an iff file at all"},
  };
  for (size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(files[i].first);
    const std::filesystem::path path = host.Folder() / files[i].first;
    WriteBytes(path, files[i].second);
    host.AnswerMessage(Reply::Ok);
    Load(host, path);
    // Messages from earlier rounds stay in the list, so file i leaves i + 1 messages and its own
    // is at index i. The ASSERT stops the scenario if a file was taken silently.
    ASSERT_EQ(host.Messages().size(), i + 1);
    ExpectMessage(host, i, kNotAMesh, MessageIcon::Warning, MessageButtons::Ok);
    EXPECT_EQ(host.Title(), kTitle);
    EXPECT_EQ(EnabledControls(host), kEnabledAtStart);
  }
}

// Keys are refused after they were typed, so each step checks the caret as well as the text:
// putting the old text back must not send the caret to the start or the end.
void NumberFilterRefusesKeysWithTheCaretInPlace(HostDriver& host) {
  LoadShip(host);
  // A letter after "1" vanishes and the caret goes back behind the 1.
  host.SetCaret(IDC_X, 1, 1);
  host.Type(IDC_X, u"q");
  EXPECT_EQ(host.Text(IDC_X), u"1.5");
  EXPECT_EQ(host.Caret(IDC_X).start, 1);
  EXPECT_EQ(host.Caret(IDC_X).end, 1);
  // Even a refused key counts as an edit: the text is the old "1.5", yet Update is enabled and
  // HardpointChanged is true. Scenarios that type and then leave the row must expect a question.
  EXPECT_TRUE(host.Enabled(IDC_UPDATE));
  EXPECT_EQ(host.FocusedControl(), IDC_X);
  EXPECT_TRUE(host.Logic().HardpointChanged());
  // Digits go on where the caret is.
  host.Type(IDC_X, u"2");
  // The caret stood behind the 1, so the 2 lands between it and the point.
  EXPECT_EQ(host.Text(IDC_X), u"12.5");
  // The logic follows the typing key by key, before Update is clicked; the table does not change
  // until then.
  EXPECT_EQ(host.Logic().Values().x, 12.5f);
  // A point, then 5, over the whole text: 0.5 with the caret behind the 5.
  host.SetCaret(IDC_Y, 0, -1);
  host.Type(IDC_Y, u".");
  // A lone point is let through as the start of a number, although it is not one yet.
  EXPECT_EQ(host.Text(IDC_Y), u".");
  host.Type(IDC_Y, u"5");
  EXPECT_EQ(host.Text(IDC_Y), u"0.5");
  // The typed text ".5" has two characters, but the field completes it to "0.5", so the caret has
  // to move one further, to 3, to stay behind the 5. Left at 2 it would put the next digit before
  // the 5.
  EXPECT_EQ(host.Caret(IDC_Y).start, 3);
  EXPECT_EQ(host.Caret(IDC_Y).end, 3);
  EXPECT_EQ(host.Logic().Values().y, 0.5f);
  host.Type(IDC_Y, u"0");
  EXPECT_EQ(host.Text(IDC_Y), u"0.5") << "a trailing zero of a fraction is dropped";
  // A minus sign inside the number is refused.
  host.SetCaret(IDC_Z, 1, 1);
  // The caret is at 1, between the 0 and the point of "0.25"; a minus makes sense only in front.
  host.Type(IDC_Z, u"-");
  EXPECT_EQ(host.Text(IDC_Z), u"0.25");
  EXPECT_EQ(host.Caret(IDC_Z).start, 1);
  // A space in the name is refused; a digit is taken.
  host.SetCaret(IDC_NAME, 4, 4);
  host.Type(IDC_NAME, u" ");
  EXPECT_EQ(host.Text(IDC_NAME), u"nose_gun");
  EXPECT_EQ(host.Caret(IDC_NAME).start, 4);
  // 8 is the length of "nose_gun", so this is the end of the text.
  host.SetCaret(IDC_NAME, 8, 8);
  host.Type(IDC_NAME, u"2");
  EXPECT_EQ(host.Text(IDC_NAME), u"nose_gun2");
  EXPECT_EQ(host.Logic().CurrentName(), u"nose_gun2");
}

// Goes from row 0 to 1, to 2 by End, and back to 1. Every step has to refill the fields from the
// new row, and since nothing was typed no step may ask about a change.
void ArrowKeysWalkThroughTheList(HostDriver& host) {
  LoadShip(host);
  Press(host, IDC_HARDPOINT_LIST, Key::Down);
  EXPECT_EQ(host.Text(IDC_NAME), u"left_wing");
  EXPECT_EQ(host.Text(IDC_X), u"-4.5");
  Press(host, IDC_HARDPOINT_LIST, Key::End);
  EXPECT_EQ(host.Text(IDC_NAME), u"tail");
  EXPECT_EQ(host.Text(IDC_Z), u"-10");
  Press(host, IDC_HARDPOINT_LIST, Key::Up);
  EXPECT_EQ(host.Text(IDC_NAME), u"left_wing");
  // The mark has to travel with the selection, or a later range selection would start from an old
  // row.
  EXPECT_EQ(host.SelectionMark(), 1);
  EXPECT_TRUE(host.Messages().empty());
}

void UpdateShowsTheStoredValuesAndSaveWritesTheSameFile(HostDriver& host) {
  const std::filesystem::path path = LoadShip(host);
  host.ClickRow(1);
  Retype(host, IDC_NAME, u"right_wing");
  Retype(host, IDC_X, u"12345.678");
  // The number is longer than the field shows for a stored value. Rewriting it at this point would
  // change the digits while the user is still typing.
  EXPECT_EQ(host.Text(IDC_X), u"12345.678") << "typed text stays while editing";
  host.Click(IDC_UPDATE);
  EXPECT_EQ(host.Rows()[1], u"right_wing");
  EXPECT_EQ(host.SelectedRows(), std::vector<int>{1});
  // Update refills the fields from the table, and there the number is shown with seven digits:
  // 12345.678 becomes 12345.68.
  EXPECT_EQ(host.Text(IDC_X), u"12345.68");
  // The rounding is in the shown text only. The table keeps the float that was typed, and the file
  // compared below holds that float too.
  EXPECT_EQ(host.Logic().Table().GetValues(1).x, 12345.678f);
  EXPECT_FALSE(host.Enabled(IDC_UPDATE));
  EXPECT_TRUE(host.Enabled(IDC_SAVE));
  EXPECT_TRUE(host.Enabled(IDC_SAVE_AS));
  EXPECT_TRUE(host.Messages().empty());

  host.Click(IDC_SAVE);
  // The one pick is LoadShip's.
  EXPECT_EQ(host.Picks().size(), 1u) << "Save does not ask for a path";
  EXPECT_FALSE(host.Enabled(IDC_SAVE));
  EXPECT_FALSE(host.Enabled(IDC_SAVE_AS));
  // The expected file is built anew from the points rather than patched, so the byte comparison
  // also proves that the other records and the frame around them came out unchanged. y and z stay
  // those of left_wing, as only the name and x were typed.
  std::vector<MeshPoint> edited = kShip;
  edited[1] = PointAt("right_wing", 12345.678f, 0, 0.25f);
  EXPECT_EQ(ReadBytes(path), MeshBytes(edited));

  // Save As to a new path, after one more change.
  host.ClickRow(2);
  Retype(host, IDC_NAME, u"tail2");
  host.Click(IDC_UPDATE);
  const std::filesystem::path copy = host.Folder() / "copy.iff";
  host.AnswerPick(copy);
  host.Click(IDC_SAVE_AS);
  const std::vector<HostPick> picks = host.Picks();
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_TRUE(picks[1].save);
  EXPECT_EQ(picks[1].filterNames, std::vector<std::u16string>{kIffFiles});
  // Taken before the name in edited changes: this is what Save wrote to ship.iff, and what must
  // still be there after Save As.
  const std::string saved = MeshBytes(edited);
  edited[2].name = "tail2";
  EXPECT_EQ(ReadBytes(copy), MeshBytes(edited));
  EXPECT_EQ(ReadBytes(path), saved) << "Save As leaves the loaded file alone";
  // Save As makes the copy the current file, so the title changes and nothing counts as unsaved.
  EXPECT_EQ(host.Title(), kTitle + u" : copy.iff");
  EXPECT_FALSE(host.Enabled(IDC_SAVE));
}

void AddAndDeleteThenSaveAsToANonAsciiPath(HostDriver& host) {
  const std::filesystem::path path = LoadShip(host);
  // These edits are made on nose_gun's fields but go into a new record by Add. The new point
  // therefore takes x 1.5 and z 0.25 from nose_gun, while nose_gun itself keeps y -2, as the bytes
  // compared at the end show.
  Retype(host, IDC_NAME, u"top_turret");
  Retype(host, IDC_Y, u"12");
  host.Click(IDC_ADD);
  EXPECT_EQ(host.Rows(),
            (std::vector<std::u16string>{u"nose_gun", u"left_wing", u"tail", u"top_turret"}));
  EXPECT_EQ(host.SelectedRows(), std::vector<int>{3});
  EXPECT_EQ(host.Text(IDC_NAME), u"top_turret");
  EXPECT_EQ(host.Text(IDC_Y), u"12");
  EXPECT_TRUE(host.Enabled(IDC_SAVE));

  host.ClickRow(1);
  // Each click on Delete asks once and uses up one queued answer, so both messages can be checked
  // together after the second click.
  host.AnswerMessage(Reply::No);
  host.Click(IDC_DELETE);
  EXPECT_EQ(host.Rows().size(), 4u) << "No keeps it";
  host.AnswerMessage(Reply::Yes);
  host.Click(IDC_DELETE);
  ASSERT_EQ(host.Messages().size(), 2u);
  ExpectMessage(host, 0, kSure, MessageIcon::Question, MessageButtons::YesNo);
  ExpectMessage(host, 1, kSure, MessageIcon::Question, MessageButtons::YesNo);
  const std::vector<std::u16string> left = {u"nose_gun", u"tail", u"top_turret"};
  EXPECT_EQ(host.Rows(), left);
  // After deleting row 1 the fields show row 0, not the record that moved up into the gap.
  EXPECT_EQ(host.Text(IDC_NAME), u"nose_gun");
  EXPECT_TRUE(host.Enabled(IDC_SAVE));

  // The u8 literals make the path from UTF-8 whatever the system's narrow encoding is. The name
  // checks that it passes through pick, file system and title without loss.
  const std::filesystem::path folder = host.Folder() / std::filesystem::path(u8"Ünïcødé Ordner ✓");
  // The folder is made here because the scenario is about the name, not about a missing folder.
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / std::filesystem::path(u8"Schiff ß.iff");
  host.AnswerPick(target);
  host.Click(IDC_SAVE_AS);
  ASSERT_EQ(host.Picks().size(), 2u);
  EXPECT_TRUE(host.Picks()[1].save);
  EXPECT_EQ(host.Title(), kTitle + u" : Schiff ß.iff");
  EXPECT_FALSE(host.Enabled(IDC_SAVE_AS));

  // Loading it back through the same path gives the same list.
  Load(host, target);
  // The load asked nothing first, as Save As had left no unsaved work. The order of the rows
  // survives the round trip.
  EXPECT_EQ(host.Rows(), left);
  // nose_gun and tail as they were in the ship, then the added record with the typed y of 12.
  const std::vector<MeshPoint> expected = {kShip[0], kShip[2],
                                           PointAt("top_turret", 1.5f, 12, 0.25f)};
  EXPECT_EQ(ReadBytes(target), MeshBytes(expected));
  EXPECT_EQ(ReadBytes(path), MeshBytes(kShip)) << "the loaded file is untouched";
}

// The first hardpoint is selected throughout, so "tail" and "left_wing" each clash with a
// different record. Both refusals must leave the rows alone.
void DuplicateNameIsRefusedOnUpdateAndAdd(HostDriver& host) {
  LoadShip(host);
  Retype(host, IDC_NAME, u"tail");
  host.AnswerMessage(Reply::Ok);
  host.Click(IDC_UPDATE);
  ExpectMessage(host, 0, u"Hardpoint 'tail' already exists", MessageIcon::Error,
                MessageButtons::Ok);
  EXPECT_EQ(host.Rows(), kShipRows);
  // A refused Update keeps the typed name for the user to correct, but greys the button.
  EXPECT_EQ(host.Text(IDC_NAME), u"tail");
  EXPECT_FALSE(host.Enabled(IDC_UPDATE));

  // Typed over the refused name, this time for Add, which has to check the names as Update does.
  Retype(host, IDC_NAME, u"left_wing");
  host.AnswerMessage(Reply::Ok);
  host.Click(IDC_ADD);
  ASSERT_EQ(host.Messages().size(), 2u);
  ExpectMessage(host, 1, u"Hardpoint 'left_wing' already exists", MessageIcon::Error,
                MessageButtons::Ok);
  EXPECT_EQ(host.Rows(), kShipRows);
}

// A list longer than its pane: after Update and after Add the record stays
// in sight and the arrow keys go on from it.
void UpdateAndAddKeepTheRecordInSightAndTheKeyboardOnIt(HostDriver& host) {
  std::vector<MeshPoint> many;
  // The names run from p100 to p139, so the number in a name is 100 plus its row: row 38 reads
  // "p138". 40 rows are meant to be more than the pane can show, which the check on row 0 below
  // confirms.
  for (int i = 0; i < 40; ++i)
    many.push_back(PointAt("p" + std::to_string(100 + i), float(i), 0, 0));
  const std::filesystem::path path = host.Folder() / "many.iff";
  WriteBytes(path, MeshBytes(many));
  Load(host, path);
  ASSERT_EQ(host.FocusedControl(), IDC_HARDPOINT_LIST);
  Press(host, IDC_HARDPOINT_LIST, Key::End);
  ASSERT_EQ(host.SelectedRows(), std::vector<int>{39});
  // Any edit will do; it is there to make Update rebuild or refresh the list while it is scrolled
  // to the end.
  Retype(host, IDC_X, u"7");
  host.Click(IDC_UPDATE);
  EXPECT_EQ(host.SelectedRows(), std::vector<int>{39});
  EXPECT_EQ(host.FocusedRow(), 39);
  EXPECT_TRUE(host.RowInSight(39));
  // Proves that the list really is scrolled. If all rows fitted, row 39 would be in sight whatever
  // Update did.
  EXPECT_FALSE(host.RowInSight(0));
  EXPECT_EQ(host.FocusedControl(), IDC_HARDPOINT_LIST);
  // The key shows where the keyboard really stands. Had the focus row fallen back to 0, Up could
  // not arrive at 38.
  Press(host, IDC_HARDPOINT_LIST, Key::Up);
  EXPECT_EQ(host.SelectedRows(), std::vector<int>{38});
  EXPECT_EQ(host.Text(IDC_NAME), u"p138");

  Retype(host, IDC_NAME, u"zz");
  // Add puts the new record at the end, at index 40, although row 38 was selected. The selection,
  // the focus row and the scroll position all have to jump there.
  host.Click(IDC_ADD);
  ASSERT_EQ(host.Rows().size(), 41u);
  EXPECT_EQ(host.Rows()[40], u"zz");
  EXPECT_EQ(host.SelectedRows(), std::vector<int>{40});
  EXPECT_EQ(host.FocusedRow(), 40);
  EXPECT_TRUE(host.RowInSight(40));
  Press(host, IDC_HARDPOINT_LIST, Key::Up);
  EXPECT_EQ(host.SelectedRows(), std::vector<int>{39});
  EXPECT_EQ(host.Text(IDC_NAME), u"p139");
}

void ShortcutsPressTheirButtons(HostDriver& host) {
  // Ctrl+O: the open pick, cancelled.
  host.AnswerPick(std::nullopt);
  // Sent to Quit, the focused control at start: the shortcut works from any control used here, not
  // from the list alone. The cancelled pick is still recorded, so LoadShip's becomes the second.
  PressCtrl(host, IDC_QUIT, Key::O);
  ASSERT_EQ(host.Picks().size(), 1u);
  EXPECT_FALSE(host.Picks()[0].save);

  const std::filesystem::path path = LoadShip(host);
  // Save and Save As are grey: their keys do nothing.
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::S);
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::S, true);
  // Two picks: the cancelled one and LoadShip's. A third would mean that a grey Save As had opened
  // its dialog.
  EXPECT_EQ(host.Picks().size(), 2u);
  EXPECT_TRUE(host.Messages().empty());

  Retype(host, IDC_X, u"5");
  host.Click(IDC_UPDATE);
  // The shortcut is sent to a text field and still reaches the Save button.
  PressCtrl(host, IDC_NAME, Key::S);
  EXPECT_FALSE(host.Enabled(IDC_SAVE));
  EXPECT_EQ(ReadBytes(path), MeshBytes({PointAt("nose_gun", 5, -2, 0.25f), kShip[1], kShip[2]}));

  Retype(host, IDC_X, u"6");
  host.Click(IDC_UPDATE);
  const std::filesystem::path copy = host.Folder() / "copy.iff";
  host.AnswerPick(copy);
  // Shift turns Ctrl+S into Save As, which asks for a path where Save did not.
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::S, true);
  ASSERT_EQ(host.Picks().size(), 3u);
  EXPECT_TRUE(host.Picks()[2].save);
  EXPECT_EQ(host.Title(), kTitle + u" : copy.iff");
  EXPECT_EQ(ReadBytes(copy), MeshBytes({PointAt("nose_gun", 6, -2, 0.25f), kShip[1], kShip[2]}));

  // Delete in a field is the field's own key; in the list it is Delete.
  Press(host, IDC_NAME, Key::Delete);
  // No question has come up, so the key in the name field did not reach the Delete button.
  EXPECT_TRUE(host.Messages().empty());
  host.AnswerMessage(Reply::Yes);
  Press(host, IDC_HARDPOINT_LIST, Key::Delete);
  ASSERT_EQ(host.Messages().size(), 1u);
  ExpectMessage(host, 0, kSure, MessageIcon::Question, MessageButtons::YesNo);
  EXPECT_EQ(host.Rows(), (std::vector<std::u16string>{u"left_wing", u"tail"}));
  // Plain S is typing, not Save.
  EXPECT_TRUE(host.Enabled(IDC_SAVE));
  // Save was enabled by the deletion. If this key saved, the button would go grey; if it were Save
  // As, a fourth pick would appear.
  Press(host, IDC_HARDPOINT_LIST, Key::S);
  EXPECT_TRUE(host.Enabled(IDC_SAVE));
  EXPECT_EQ(host.Picks().size(), 3u);
}

// A pick records the folder it opened in, so it shows the file that was current before its answer
// took effect. Three picks give three folders: none, then that of ship.iff, then that of b.iff.
// The cancelled last pick exists just to read the third.
void PicksStartInTheFolderOfTheCurrentFile(HostDriver& host) {
  const std::filesystem::path other = host.Folder() / "other";
  std::filesystem::create_directories(other);
  WriteBytes(other / "b.iff", MeshBytes(kShip));
  LoadShip(host);
  Load(host, other / "b.iff");
  host.AnswerPick(std::nullopt);
  host.Click(IDC_LOAD);
  const std::vector<HostPick> picks = host.Picks();
  ASSERT_EQ(picks.size(), 3u);
  EXPECT_EQ(picks[0].folder, std::filesystem::path()) << "nothing picked yet";
  EXPECT_EQ(picks[1].folder, host.Folder());
  EXPECT_EQ(picks[2].folder, other);
}

void ADroppedMeshFileLoadsLikeAPick(HostDriver& host) {
  const std::filesystem::path text = host.Folder() / "notes.txt";
  const std::filesystem::path ship = host.Folder() / "ship.iff";
  // The extension in capitals must be accepted like ".iff".
  const std::filesystem::path other = host.Folder() / "B.IFF";
  WriteBytes(text, "x");
  WriteBytes(ship, MeshBytes(kShip));
  WriteBytes(other, MeshBytes({PointAt("b_only", 0, 0, 0)}));
  // Two drops that must be refused: a file with another extension, and two mesh files at once,
  // where neither is taken. The later count of one message shows that they were refused without a
  // word.
  host.Drop(0, {text});
  host.Drop(IDC_HARDPOINT_LIST, {ship, other});
  EXPECT_TRUE(host.Rows().empty()) << "refused";
  EXPECT_EQ(host.Title(), kTitle);

  host.Drop(IDC_NAME, {ship});
  EXPECT_EQ(host.Title(), kTitle + u" : ship.iff");
  EXPECT_EQ(host.Rows(), kShipRows);
  EXPECT_EQ(host.Text(IDC_NAME), u"nose_gun");

  // Unsaved work: the question first, and No keeps it.
  Retype(host, IDC_X, u"9");
  host.Click(IDC_UPDATE);
  host.AnswerMessage(Reply::No);
  // A drop on any control replaces the whole mesh, so it has to pass the same question as closing
  // the window does.
  host.Drop(IDC_HARDPOINT_LIST, {other});
  ASSERT_EQ(host.Messages().size(), 1u);
  ExpectMessage(host, 0, kDiscard, MessageIcon::Question, MessageButtons::YesNo);
  EXPECT_EQ(host.Rows(), kShipRows);
  host.AnswerMessage(Reply::Yes);
  host.Drop(0, {other});
  EXPECT_EQ(host.Rows(), std::vector<std::u16string>{u"b_only"});
  EXPECT_EQ(host.Title(), kTitle + u" : B.IFF");
  // Both loads went round the dialog; a pick here would mean that a drop had opened one.
  EXPECT_TRUE(host.Picks().empty()) << "no file pick";
}

// The ways a user closes the window; keys go to `at`.
struct CloseWay {
  // Becomes part of the scenario's name.
  const char* name;
  // A plain function pointer: the lambdas below capture nothing, and a CloseWay can be copied
  // freely into a scenario.
  void (*close)(HostDriver& host, int at);
};

// Entries with a fixed target ignore `at`. Enter has an entry of its own for the list, because a
// list may handle that key itself instead of passing it to the window.
const CloseWay kCloseWays[] = {
    {"QuitButton", [](HostDriver& host, int) { host.Click(IDC_QUIT); }},
    {"EnterKey", [](HostDriver& host, int at) { Press(host, at, Key::Enter); }},
    {"EnterInTheList", [](HostDriver& host, int) { Press(host, IDC_HARDPOINT_LIST, Key::Enter); }},
    {"EscapeKey", [](HostDriver& host, int at) { Press(host, at, Key::Escape); }},
    {"CloseBox", [](HostDriver& host, int) { host.CloseBox(); }},
};

// Untouched, at start (keys on Quit, which has the focus) or after a load
// (keys in a field).
void ClosesAtOnceWithNothingToLose(HostDriver& host, const CloseWay& way, bool loaded) {
  if (loaded) LoadShip(host);
  // The fields are disabled until a mesh is loaded, so before that the keys go to Quit.
  way.close(host, loaded ? IDC_X : IDC_QUIT);
  EXPECT_FALSE(host.IsOpen());
  EXPECT_TRUE(host.Messages().empty());
}

// Unsaved work, applied with Update or still in the fields: the question
// first; No keeps the window and the edit.
void AsksBeforeDroppingUnsavedWork(HostDriver& host, const CloseWay& way, bool applied) {
  const std::filesystem::path path = LoadShip(host);
  Retype(host, IDC_X, u"8");
  // Applied, the edit is in the table but not in the file; otherwise it is just text in the field.
  // Both must lead to the same question.
  if (applied) host.Click(IDC_UPDATE);
  host.AnswerMessage(Reply::No);
  way.close(host, IDC_X);
  ASSERT_EQ(host.Messages().size(), 1u);
  ExpectMessage(host, 0, kDiscard, MessageIcon::Question, MessageButtons::YesNo);
  EXPECT_TRUE(host.IsOpen());
  EXPECT_EQ(host.Text(IDC_X), u"8") << "the edit survives";
  // The second try proves that No left the window able to close, and that it asks again rather
  // than remembering the first reply.
  host.AnswerMessage(Reply::Yes);
  way.close(host, IDC_X);
  EXPECT_EQ(host.Messages().size(), 2u);
  EXPECT_FALSE(host.IsOpen());
  // Yes discards: the file must still hold the original ship, not the 8.
  EXPECT_EQ(ReadBytes(path), MeshBytes(kShip));
}

// What the user sees of the window that an undo puts back and a redo brings
// again.
struct Seen {
  // Field order matters: SeenNow fills this struct by position.
  std::vector<std::u16string> rows;
  std::vector<int> selected;
  int focusedRow = -1;
  int mark = -1;
  std::vector<std::u16string> fields;
  bool update = false, save = false, unsaved = false;
  int focus = 0;
  // Compares all members, so a member added here takes part in the undo checks at once; SeenNow
  // has to fill it and the output operator should print it.
  bool operator==(const Seen&) const = default;
};

// Lets a failed comparison print both states in words. The texts are narrowed unit by unit to
// char, which fits the ASCII names and numbers of the undo cases.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  out << "rows:";
  for (const auto& row : seen.rows) out << ' ' << std::string(row.begin(), row.end());
  out << " selected:";
  for (int row : seen.selected) out << ' ' << row;
  out << " focused row " << seen.focusedRow << " mark " << seen.mark << " fields:";
  for (const auto& field : seen.fields) out << " [" << std::string(field.begin(), field.end()) << ']';
  return out << " update " << seen.update << " save " << seen.save << " unsaved " << seen.unsaved
             << " focus " << seen.focus;
}

Seen SeenNow(HostDriver& host) {
  // The empty braces stand for `fields`, which the loop below fills; the other values follow the
  // order of the members.
  Seen seen{host.Rows(), host.SelectedRows(), host.FocusedRow(), host.SelectionMark(), {},
            host.Enabled(IDC_UPDATE), host.Enabled(IDC_SAVE), host.Logic().HasUnsavedWork(),
            host.FocusedControl()};
  for (int id : {IDC_NAME, IDC_X, IDC_Y, IDC_Z, IDC_YAW, IDC_PITCH, IDC_ROLL}) {
    seen.fields.push_back(host.Text(id));
  }
  return seen;
}

// A command on the second hardpoint of the ship, then what its row reads.
struct UndoCase {
  const char* name;
  // Must do the same each time it runs from the same start, as it is run twice and the saved files
  // are compared. It has to queue its own answers.
  std::function<void(HostDriver&)> run;
  // The expected rows after the command, starting from kShip with row 1 selected.
  std::vector<std::u16string> rowsAfter;
};

// The position of a new record depends on the command: Add puts "turret" last, at index 3, while
// Duplicate and the mirror copy put theirs right behind the source, at index 2. Duplicate adds
// "_2" to the name; the mirror copy turns "left" into "right".
const UndoCase kUndoCases[] = {
    {"Update",
     [](HostDriver& host) {
       Retype(host, IDC_NAME, u"port_wing");
       Retype(host, IDC_X, u"-6");
       host.Click(IDC_UPDATE);
     },
     {u"nose_gun", u"port_wing", u"tail"}},
    {"Add",
     [](HostDriver& host) {
       Retype(host, IDC_NAME, u"turret");
       Retype(host, IDC_Z, u"3");
       host.Click(IDC_ADD);
     },
     {u"nose_gun", u"left_wing", u"tail", u"turret"}},
    {"Delete",
     [](HostDriver& host) {
       // The deletion asks first, so the reply has to be waiting before the key.
       host.AnswerMessage(Reply::Yes);
       Press(host, IDC_HARDPOINT_LIST, Key::Delete);
     },
     {u"nose_gun", u"tail"}},
    {"Duplicate", [](HostDriver& host) { PressCtrl(host, IDC_HARDPOINT_LIST, Key::D); },
     {u"nose_gun", u"left_wing", u"left_wing_2", u"tail"}},
    {"MirrorCopy",
     [](HostDriver& host) { host.ChooseFromMenu(u"Mirror copy across YZ", false); },
     {u"nose_gun", u"left_wing", u"right_wing", u"tail"}},
};

// Ctrl+Z puts back all the user saw before the command, with nothing
// unsaved; Ctrl+Y and Ctrl+Shift+Z bring back all they saw after it; the
// file saved after a redo is the one saved after the command.
void UndoAndRedoPutBackWhatWasSeen(HostDriver& host, const UndoCase& command) {
  const std::filesystem::path path = LoadShip(host);
  host.ClickRow(1);
  // Taken after the click on row 1 and before the command, so that the undo has to restore that
  // selection and not just the rows.
  const Seen before = SeenNow(host);
  EXPECT_FALSE(before.unsaved);
  command.run(host);
  const Seen after = SeenNow(host);
  EXPECT_EQ(after.rows, command.rowsAfter);
  EXPECT_TRUE(after.unsaved);
  EXPECT_TRUE(host.Messages().size() <= 1u) << "only Delete's question";

  // Sent to the list, not to a field: in a field these keys would work on its typing first. Undo
  // and redo are each done twice, which shows that a redo can itself be undone and that the second
  // redo key leads to the same state.
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Z);
  EXPECT_EQ(SeenNow(host), before);
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Y);
  EXPECT_EQ(SeenNow(host), after);
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Z);
  EXPECT_EQ(SeenNow(host), before);
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Z, true);
  EXPECT_EQ(SeenNow(host), after);

  PressCtrl(host, IDC_HARDPOINT_LIST, Key::S);
  const std::string redone = ReadBytes(path);
  // Without this the comparison at the end would also pass if the command had changed nothing or
  // the save had not written.
  EXPECT_NE(redone, MeshBytes(kShip));
  // The same command from the same start saves the same bytes.
  WriteBytes(path, MeshBytes(kShip));
  Load(host, path);
  host.ClickRow(1);
  // The reference run: the command applied directly, with no undo or redo in between.
  command.run(host);
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::S);
  EXPECT_EQ(ReadBytes(path), redone);
}

// Undo with nothing to take back does nothing and says nothing; a command
// after an undo drops what could be redone; undoing back past a save leaves
// unsaved changes again, and redoing to it none.
void UndoFollowsTheSavedState(HostDriver& host) {
  // Before any mesh is loaded. The message check further down covers these keys too.
  PressCtrl(host, IDC_QUIT, Key::Z);
  PressCtrl(host, IDC_QUIT, Key::Y);
  const std::filesystem::path path = LoadShip(host);
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Z);
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Y);
  EXPECT_EQ(host.Rows(), kShipRows);
  EXPECT_TRUE(host.Messages().empty());

  Retype(host, IDC_X, u"5");
  host.Click(IDC_UPDATE);
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::S);
  EXPECT_FALSE(host.Logic().HasUnsavedWork());
  // The step back goes past the save: the table has x 1.5 again while the file has 5, so Save must
  // become available though nothing new was typed.
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Z);
  EXPECT_TRUE(host.Logic().HasUnsavedWork()) << "the file holds the update";
  EXPECT_TRUE(host.Enabled(IDC_SAVE));
  EXPECT_EQ(host.Text(IDC_X), u"1.5");
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Y);
  // The redo returns the table to what the file holds. Being unsaved is thus judged against the
  // saved state, not by counting commands.
  EXPECT_FALSE(host.Logic().HasUnsavedWork());
  EXPECT_FALSE(host.Enabled(IDC_SAVE));
  EXPECT_EQ(host.Text(IDC_X), u"5");

  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Z);
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::D);
  // The duplicate made after the undo starts a new branch, so the update to 5 can no longer be
  // redone and the Ctrl+Y that follows must change nothing.
  EXPECT_FALSE(host.Logic().CanRedo());
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Y);
  EXPECT_EQ(host.Rows(), (std::vector<std::u16string>{u"nose_gun", u"nose_gun_2", u"left_wing",
                                                      u"tail"}));
  EXPECT_EQ(host.Text(IDC_X), u"1.5") << "the update stays taken back";
  EXPECT_TRUE(host.Messages().empty());
  // The file still holds 5 from the only save; undo, redo and the duplicate worked in the editor
  // alone.
  EXPECT_EQ(ReadBytes(path), MeshBytes({PointAt("nose_gun", 5, -2, 0.25f), kShip[1], kShip[2]}));
}

// In a field, Ctrl+Z first takes back its own typing, one change at a time,
// and Ctrl+Y brings it back; once the field holds none, the last command.
void FieldTypingIsTakenBackFirst(HostDriver& host) {
  LoadShip(host);
  // A command in the history for the last Ctrl+Z to find, made on another field so that its effect
  // can be told from the typing in X.
  Retype(host, IDC_NAME, u"cannon");
  host.Click(IDC_UPDATE);
  host.ClickRow(0);
  // Two changes to take back one by one: "1.5" replaced by "7", then "5" typed behind it.
  Retype(host, IDC_X, u"7");
  host.Type(IDC_X, u"5");
  EXPECT_EQ(host.Text(IDC_X), u"75");
  PressCtrl(host, IDC_X, Key::Z);
  EXPECT_EQ(host.Text(IDC_X), u"7");
  // The logic's value follows the field back as well, so an Update at this point would store 7 and
  // not 75.
  EXPECT_EQ(host.Logic().Values().x, 7.0f);
  EXPECT_TRUE(host.Enabled(IDC_UPDATE));
  PressCtrl(host, IDC_X, Key::Y);
  EXPECT_EQ(host.Text(IDC_X), u"75");
  PressCtrl(host, IDC_X, Key::Z);
  // From "75" to "7" to "1.5", the text the field had when the row was shown.
  PressCtrl(host, IDC_X, Key::Z);
  EXPECT_EQ(host.Text(IDC_X), u"1.5");
  EXPECT_FALSE(host.Enabled(IDC_UPDATE)) << "no typing left to apply";
  EXPECT_FALSE(host.Logic().HardpointChanged());
  // Taking back the typing must not touch the command before it.
  EXPECT_EQ(host.Text(IDC_NAME), u"cannon");
  // Nothing left in the field: the update is taken back, unasked.
  PressCtrl(host, IDC_X, Key::Z);
  // Shown in the field and not just in the rows: the undone command refills the fields, even
  // though the key was pressed in one of them.
  EXPECT_EQ(host.Text(IDC_NAME), u"nose_gun");
  EXPECT_EQ(host.Rows(), kShipRows);
  EXPECT_TRUE(host.Messages().empty());
}

// From the list, an edit not yet applied is asked about as a click on
// another row asks: Yes applies it and goes no further, No drops it and
// takes back the last command, Cancel (Esc) keeps the typing and takes
// nothing back.
void UndoFromTheListAsksAboutAnUnappliedEdit(HostDriver& host, Reply reply) {
  // Two edits on different rows make the replies tell apart: row 2 goes from 0 to 3 and is
  // applied, row 0 goes from 1.5 to 9 and is not. Afterwards the pair of row 0 and row 2 is 9 and
  // 3 for Yes, 1.5 and 0 for No, 1.5 and 3 for Cancel.
  LoadShip(host);
  host.ClickRow(2);
  Retype(host, IDC_X, u"3");
  host.Click(IDC_UPDATE);
  host.ClickRow(0);
  Retype(host, IDC_X, u"9");
  host.AnswerMessage(reply);
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Z);
  ASSERT_EQ(host.Messages().size(), 1u);
  // Cancel is offered here, unlike the question on selecting another row, which has just Yes and
  // No.
  ExpectMessage(host, 0, kChanged, MessageIcon::Question, MessageButtons::YesNoCancel);
  const HardpointTable& table = host.Logic().Table();
  if (reply == Reply::Yes) {
    EXPECT_EQ(table.GetValues(0).x, 9.0f);
    EXPECT_EQ(table.GetValues(2).x, 3.0f);
  } else if (reply == Reply::Cancel) {
    EXPECT_EQ(table.GetValues(0).x, 1.5f);
    EXPECT_EQ(table.GetValues(2).x, 3.0f);
    EXPECT_EQ(host.Text(IDC_X), u"9");
    EXPECT_TRUE(host.Enabled(IDC_UPDATE));
    EXPECT_TRUE(host.Logic().HardpointChanged());
    // Leaves early because the edit is still pending, the opposite of what the last check expects
    // for the other replies.
    return;
  } else {
    EXPECT_EQ(table.GetValues(0).x, 1.5f);
    EXPECT_EQ(table.GetValues(2).x, 0.0f);
    // The undo moves the selection to the record it changed.
    EXPECT_EQ(host.SelectedRows(), std::vector<int>{2});
    EXPECT_EQ(host.Text(IDC_X), u"0");
  }
  EXPECT_FALSE(host.Logic().HardpointChanged());
}

// The glTF entries through the host's menu and file picks: the table out,
// a record deleted here, the file back in as one step that one undo takes
// back.
void GltfExportAndImportFromTheMenu(HostDriver& host) {
  LoadShip(host);
  const std::filesystem::path glb = host.Folder() / "ship.glb";
  host.AnswerPick(glb);
  host.ChooseFromMenu(u"Export to glTF...", false);
  // The import below reads this file, so there is no use in going on without it.
  ASSERT_TRUE(std::filesystem::exists(glb));
  // Makes the table differ from the exported file by one record, so the import has something to
  // add.
  host.ClickRow(2);
  host.AnswerMessage(Reply::Yes);
  host.Click(IDC_DELETE);
  ASSERT_EQ(host.Rows(), (std::vector<std::u16string>{u"nose_gun", u"left_wing"}));
  host.AnswerPick(glb);
  host.AnswerMessage(Reply::Ok);  // the changes shown
  host.ChooseFromMenu(u"Import from glTF...", false);
  EXPECT_EQ(host.Rows(), kShipRows);
  const std::vector<HostPick> picks = host.Picks();
  ASSERT_EQ(picks.size(), 3u);  // the load's, the export's, the import's
  EXPECT_TRUE(picks[1].save);
  // More than the mesh filter alone, which load and Save As show by themselves.
  EXPECT_EQ(picks[1].filterNames.size(), 2u);
  EXPECT_FALSE(picks[2].save);
  const std::vector<HostMessage> messages = host.Messages();
  ASSERT_EQ(messages.size(), 2u);
  // Index 1, as index 0 is Delete's question. The file has three points and the table two, so
  // "tail" is the one added, at index 2 where it was before.
  ExpectMessage(host, 1, u"ship.glb:\nadded: \"tail\" (index 2)\n1 added, 0 removed, 0 moved, 0 renamed\n",
                MessageIcon::Warning, MessageButtons::Ok);
  // One undo removes the imported record and no more: the deletion before the import stays in
  // force.
  PressCtrl(host, IDC_HARDPOINT_LIST, Key::Z);
  EXPECT_EQ(host.Rows(), (std::vector<std::u16string>{u"nose_gun", u"left_wing"}));
}

// The list's menu names each entry's key and greys what cannot apply, by
// mouse and by the Menu key alike.
void ContextMenuNamesKeysAndGreysWhatCannotApply(HostDriver& host, bool byKey) {
  LoadShip(host);
  // Only the first two entries vary in these checks; the others stay enabled because a record is
  // selected each time.
  const auto menu = [](bool undo, bool redo) {
    return std::vector<HostMenuEntry>{
        {u"Undo", u"Ctrl+Z", undo},
        {u"Redo", u"Ctrl+Y", redo},
        {u"Duplicate", u"Ctrl+D", true},
        {u"Mirror copy across YZ", u"", true},
        {u"Mirror copy across XZ", u"", true},
        {u"Mirror copy across XY", u"", true},
        {u"Export to glTF...", u"", true},
        {u"Import from glTF...", u"", true},
        {u"Delete", u"Del", true},
        {u"Hardpoint view", u"F2", true},
    };
  };
  // Not all hosts have this entry, so the driver is asked; where present it comes last.
  const auto withModel = [&](std::vector<HostMenuEntry> entries) {
    if (host.ListMenuHoldsModel()) entries.push_back({u"Reference model", u"", true});
    return entries;
  };
  EXPECT_EQ(host.ContextMenu(byKey), withModel(menu(false, false)));
  host.ChooseFromMenu(u"Duplicate", byKey);
  EXPECT_EQ(host.Rows(), (std::vector<std::u16string>{u"nose_gun", u"nose_gun_2", u"left_wing",
                                                      u"tail"}));
  EXPECT_EQ(host.SelectedRows(), std::vector<int>{1});
  // The duplicate is a command, so Undo is enabled. After the undo the two flags change places.
  EXPECT_EQ(host.ContextMenu(byKey), withModel(menu(true, false)));
  host.ChooseFromMenu(u"Undo", byKey);
  EXPECT_EQ(host.Rows(), kShipRows);
  EXPECT_EQ(host.ContextMenu(byKey), withModel(menu(false, true)));
  host.ChooseFromMenu(u"Redo", byKey);
  EXPECT_EQ(host.Rows().size(), 4u);
  host.AnswerMessage(Reply::Yes);
  host.ChooseFromMenu(u"Delete", byKey);
  // Redo had selected the copy again, so Delete removes nose_gun_2 and the original three rows are
  // left.
  EXPECT_EQ(host.Rows(), kShipRows);
  ASSERT_EQ(host.Messages().size(), 1u);
  ExpectMessage(host, 0, kSure, MessageIcon::Question, MessageButtons::YesNo);
}

// The one question before another program's change is overwritten, with No
// the default: the No it was answered keeps their bytes and the edits.
void ExpectOverwriteDeclined(HostDriver& host, const std::filesystem::path& path,
                             const std::string& theirs) {
  // Exactly one message, so this can only check the first question of a scenario. `theirs` is what
  // the other program wrote.
  ASSERT_EQ(host.Messages().size(), 1u);
  ExpectMessage(host, 0, kOverwrite, MessageIcon::Question, MessageButtons::YesNo, Reply::No);
  EXPECT_EQ(ReadBytes(path), theirs);
  EXPECT_TRUE(host.Enabled(IDC_SAVE));
}

// Another program's change to the loaded file is not overwritten unasked;
// No keeps the file on disk and the edit in the editor.
void SaveAsksBeforeOverwritingAChangedFile(HostDriver& host) {
  const std::filesystem::path path = LoadShip(host);
  Retype(host, IDC_X, u"8");
  host.Click(IDC_UPDATE);
  const std::string theirs = MeshBytes({PointAt("theirs", 1, 2, 3)});
  // After the load and before the save: the file on disk now differs from what the editor read.
  WriteBytes(path, theirs);
  host.AnswerMessage(Reply::No);
  host.Click(IDC_SAVE);
  ExpectOverwriteDeclined(host, path, theirs);
  EXPECT_EQ(host.Text(IDC_X), u"8");
  host.AnswerMessage(Reply::Yes);
  // The same save again, now with consent; the editor's table replaces their record completely.
  host.Click(IDC_SAVE);
  EXPECT_EQ(host.Messages().size(), 2u);
  EXPECT_EQ(ReadBytes(path), MeshBytes({PointAt("nose_gun", 8, -2, 0.25f), kShip[1], kShip[2]}));
  // The editor's own save is no change behind its back.
  Retype(host, IDC_X, u"9");
  host.Click(IDC_UPDATE);
  // After writing, the editor has to take its own result as the known state of the file, or it
  // would ask at every further save.
  host.Click(IDC_SAVE);
  EXPECT_EQ(host.Messages().size(), 2u);
}

// Coming back to the window with nothing unsaved, a changed file is offered
// again: Yes loads it, No keeps what is shown and is not asked again for the
// same change. Bytes written again unchanged are no change.
void ComingBackOffersToReloadAChangedFile(HostDriver& host) {
  const std::filesystem::path path = LoadShip(host);
  host.Reactivate();
  // Writing touches the file but not its content, so a check by time alone would ask here.
  WriteBytes(path, MeshBytes(kShip));
  host.Reactivate();
  EXPECT_TRUE(host.Messages().empty()) << "the same bytes";

  WriteBytes(path, MeshBytes({PointAt("theirs", 1, 2, 3), kShip[0]}));
  host.AnswerMessage(Reply::No);
  host.Reactivate();
  ASSERT_EQ(host.Messages().size(), 1u);
  ExpectMessage(host, 0, kReload, MessageIcon::Question, MessageButtons::YesNo);
  EXPECT_EQ(host.Rows(), kShipRows);
  // Same change as the one just declined.
  host.Reactivate();
  EXPECT_EQ(host.Messages().size(), 1u) << "declined once for this change";

  // A different change, so the earlier No does not cover it.
  WriteBytes(path, MeshBytes({PointAt("theirs", 1, 2, 3)}));
  host.AnswerMessage(Reply::Yes);
  host.Reactivate();
  ASSERT_EQ(host.Messages().size(), 2u);
  EXPECT_EQ(host.Rows(), std::vector<std::u16string>{u"theirs"});
  // The old steps belong to the mesh that was replaced.
  EXPECT_FALSE(host.Logic().CanUndo());

  // With unsaved work the question waits for Save.
  Retype(host, IDC_X, u"4");
  host.Click(IDC_UPDATE);
  WriteBytes(path, MeshBytes(kShip));
  host.Reactivate();
  // Asking to reload here would put the unsaved 4 at risk.
  EXPECT_EQ(host.Messages().size(), 2u);
}

// Another program's change written over the loaded file is not overwritten
// unasked, by Save As to any other name of that file either: a hard link, or
// a symbolic link to the path that another file was renamed onto.
void SaveAsOntoAnotherNameOfAChangedFileAsks(HostDriver& host, bool symbolic) {
  const std::filesystem::path path = LoadShip(host);
  // Another name in the same folder, made before the change so that the change happens behind an
  // existing link.
  const std::filesystem::path alias = path.parent_path() / "alias.iff";
  std::error_code error;
  if (symbolic) {
    // The target is the bare file name, which is resolved from the link's own folder.
    std::filesystem::create_symlink(path.filename(), alias, error);
    // Windows gives symbolic links only to some users.
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  } else {
    std::filesystem::create_hard_link(path, alias, error);
    ASSERT_FALSE(error) << error.message();
  }
  Retype(host, IDC_X, u"8");
  host.Click(IDC_UPDATE);
  const std::string theirs = MeshBytes({PointAt("theirs", 1, 2, 3)});
  if (symbolic) {
    // As a tool that saves by rename does: a new file in the path.
    WriteBytes(path.parent_path() / "new.iff", theirs);
    // The symbolic link stores a name, so it follows the path to the new file. A hard link would
    // stay with the old file after a rename, which is why the other case writes to the path
    // directly.
    std::filesystem::rename(path.parent_path() / "new.iff", path);
  } else {
    WriteBytes(path, theirs);
  }
  // Save As opens the pick first and asks about overwriting afterwards; both answers wait in their
  // own queue.
  host.AnswerPick(alias);
  host.AnswerMessage(Reply::No);
  host.Click(IDC_SAVE_AS);
  ExpectOverwriteDeclined(host, path, theirs);
  host.AnswerPick(alias);
  host.AnswerMessage(Reply::Yes);
  host.Click(IDC_SAVE_AS);
  EXPECT_EQ(host.Messages().size(), 2u);
  EXPECT_EQ(ReadBytes(path), MeshBytes({PointAt("nose_gun", 8, -2, 0.25f), kShip[1], kShip[2]}));
  // The current file goes by the name that was picked, not by the one it was loaded under.
  EXPECT_EQ(host.Title(), kTitle + u" : alias.iff");
}

// A change of the same size whose last write time was put back, as `touch
// -r` does, is still a change.
void SaveNoticesAChangeWhoseTimeWasPutBack(HostDriver& host) {
  const std::filesystem::path path = host.Folder() / "ship.iff";
  WriteBytes(path, MeshBytes(kShip));
  // Set before the load, so the editor first sees the file with this time. That is also why
  // LoadShip, which writes and loads in one go, is not used.
  const auto time = test_support::AnHourAgoInWholeSeconds();
  std::filesystem::last_write_time(path, time);
  Load(host, path);
  Retype(host, IDC_X, u"8");
  host.Click(IDC_UPDATE);
  // Same names and same number of floats, so the size is the same; x is 7, neither the loaded 1.5
  // nor the typed 8. The next line makes sure of the size, since a different one would make the
  // change easy to notice.
  const std::string theirs = MeshBytes({PointAt("nose_gun", 7, -2, 0.25f), kShip[1], kShip[2]});
  ASSERT_EQ(theirs.size(), ReadBytes(path).size());
  // Without the old time on the new content the check would prove nothing, so a failure here ends
  // the scenario.
  ASSERT_TRUE(test_support::RewriteInPlaceAtTime(path, theirs, time));
  host.AnswerMessage(Reply::No);
  host.Click(IDC_SAVE);
  ExpectOverwriteDeclined(host, path, theirs);
}

// A loaded file removed behind the editor's back is not made again unasked:
// Save says that it was removed and offers another path.
void SaveOfARemovedFileSaysSo(HostDriver& host) {
  const std::filesystem::path path = LoadShip(host);
  Retype(host, IDC_X, u"8");
  host.Click(IDC_UPDATE);
  std::filesystem::remove(path);
  // Two dialogs follow from one click: the notice, then the Save As pick, which is cancelled.
  host.AnswerMessage(Reply::Ok);
  host.AnswerPick(std::nullopt);
  host.Click(IDC_SAVE);
  ASSERT_EQ(host.Messages().size(), 1u);
  ExpectMessage(host, 0, kRemoved, MessageIcon::Warning, MessageButtons::Ok);
  EXPECT_EQ(host.Picks().size(), 2u) << "the open pick, then Save As";
  // Cancelling must not bring the file back, and the edit stays unsaved so that Save can be tried
  // again.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(host.Enabled(IDC_SAVE));
}

// Pairs names with functions. Functions that need more than the driver are wrapped in lambdas that
// hold the extra argument, and their names are put together from the parts, such as
// "UndoAndRedoDelete", so the parts must keep them distinct.
std::vector<HostScenario> MakeScenarios() {
  std::vector<HostScenario> all = {
      {"StartsWithOnlyListLoadAndQuit", StartsWithOnlyListLoadAndQuit},
      {"AnEmptyEditorSaysHowToLoad", AnEmptyEditorSaysHowToLoad},
      {"LoadShowsTheFirstHardpoint", LoadShowsTheFirstHardpoint},
      {"LoadOfABadFileWarnsAndKeepsTheEmptyEditor", LoadOfABadFileWarnsAndKeepsTheEmptyEditor},
      {"NumberFilterRefusesKeysWithTheCaretInPlace", NumberFilterRefusesKeysWithTheCaretInPlace},
      {"ArrowKeysWalkThroughTheList", ArrowKeysWalkThroughTheList},
      {"UpdateShowsTheStoredValuesAndSaveWritesTheSameFile",
       UpdateShowsTheStoredValuesAndSaveWritesTheSameFile},
      {"AddAndDeleteThenSaveAsToANonAsciiPath", AddAndDeleteThenSaveAsToANonAsciiPath},
      {"DuplicateNameIsRefusedOnUpdateAndAdd", DuplicateNameIsRefusedOnUpdateAndAdd},
      {"UpdateAndAddKeepTheRecordInSightAndTheKeyboardOnIt",
       UpdateAndAddKeepTheRecordInSightAndTheKeyboardOnIt},
      {"ShortcutsPressTheirButtons", ShortcutsPressTheirButtons},
      {"PicksStartInTheFolderOfTheCurrentFile", PicksStartInTheFolderOfTheCurrentFile},
      {"ADroppedMeshFileLoadsLikeAPick", ADroppedMeshFileLoadsLikeAPick},
      {"UndoFollowsTheSavedState", UndoFollowsTheSavedState},
      {"FieldTypingIsTakenBackFirst", FieldTypingIsTakenBackFirst},
      {"SaveAsksBeforeOverwritingAChangedFile", SaveAsksBeforeOverwritingAChangedFile},
      {"ComingBackOffersToReloadAChangedFile", ComingBackOffersToReloadAChangedFile},
      {"SaveNoticesAChangeWhoseTimeWasPutBack", SaveNoticesAChangeWhoseTimeWasPutBack},
      {"SaveOfARemovedFileSaysSo", SaveOfARemovedFileSaysSo},
      {"GltfExportAndImportFromTheMenu", GltfExportAndImportFromTheMenu},
  };
  for (const bool symbolic : {false, true}) {
    all.push_back(
        {std::string("SaveAsOntoA") + (symbolic ? "Symbolic" : "Hard") + "LinkOfAChangedFileAsks",
         [symbolic](HostDriver& host) {
           SaveAsOntoAnotherNameOfAChangedFileAsks(host, symbolic);
         }});
  }
  for (const UndoCase& command : kUndoCases) {
    // Holding a reference is enough, as kUndoCases lives as long as the program.
    all.push_back({std::string("UndoAndRedo") + command.name,
                   [&command](HostDriver& host) { UndoAndRedoPutBackWhatWasSeen(host, command); }});
  }
  for (const bool byKey : {false, true}) {
    all.push_back({std::string("ContextMenu") + (byKey ? "ByKey" : "ByMouse"),
                   [byKey](HostDriver& host) { ContextMenuNamesKeysAndGreysWhatCannotApply(host, byKey); }});
  }
  // Added by itself because the replies below also go to the selection question, which has no
  // Cancel.
  all.push_back({"UndoQuestionCancel", [](HostDriver& host) {
                   UndoFromTheListAsksAboutAnUnappliedEdit(host, Reply::Cancel);
                 }});
  // Selecting another hardpoint with an unapplied edit, by mouse and by key.
  const std::pair<const char*, Reply> replies[] = {{"Yes", Reply::Yes}, {"No", Reply::No}};
  for (const auto& [replyName, replyToAsk] : replies) {
    // A plain variable for the lambdas to capture, as compilers have not all accepted capturing a
    // structured binding.
    const Reply reply = replyToAsk;
    // A user's selection leaves the new entry the only one selected.
    all.push_back({std::string("SelectionQuestionClick") + replyName, [reply](HostDriver& host) {
                     AsksOnceBeforeSelectingAnother(host, reply, [&host] { host.ClickRow(1); });
                     // Stricter than the shared check, which asks only that row 1 is among the
                     // selected ones.
                     EXPECT_EQ(host.SelectedRows(), std::vector<int>{1});
                   }});
    all.push_back({std::string("UndoQuestion") + replyName, [reply](HostDriver& host) {
                     UndoFromTheListAsksAboutAnUnappliedEdit(host, reply);
                   }});
    all.push_back({std::string("SelectionQuestionDownKey") + replyName, [reply](HostDriver& host) {
                     AsksOnceBeforeSelectingAnother(
                         host, reply, [&host] { Press(host, IDC_HARDPOINT_LIST, Key::Down); });
                     EXPECT_EQ(host.SelectedRows(), std::vector<int>{1});
                   }});
  }
  // `way` is copied into the lambdas. Five ways times four situations give names such as
  // "CloseEscapeKeyAfterLoad".
  for (const CloseWay& way : kCloseWays) {
    const std::string name = std::string("Close") + way.name;
    all.push_back({name + "AtStart",
                   [way](HostDriver& host) { ClosesAtOnceWithNothingToLose(host, way, false); }});
    all.push_back({name + "AfterLoad",
                   [way](HostDriver& host) { ClosesAtOnceWithNothingToLose(host, way, true); }});
    all.push_back({name + "WithAnUnappliedEdit",
                   [way](HostDriver& host) { AsksBeforeDroppingUnsavedWork(host, way, false); }});
    all.push_back({name + "WithAnUnsavedTable",
                   [way](HostDriver& host) { AsksBeforeDroppingUnsavedWork(host, way, true); }});
  }
  return all;
}

}  // namespace

// GoogleTest finds this by its name and argument type, and prints the scenario's name instead of
// its raw bytes.
void PrintTo(const HostScenario& scenario, std::ostream* out) { *out << scenario.name; }

// Built at the first call and kept, so the reference stays valid. MakeScenarios reads kUndoCases,
// so that first call must come after this file's constants are constructed.
const std::vector<HostScenario>& HostScenarios() {
  static const std::vector<HostScenario> all = MakeScenarios();
  return all;
}

// Shared by callers that differ in how they select. selectSecond has to select row 1 of the ship
// and is run once, after the edits and with the reply already queued.
void AsksOnceBeforeSelectingAnother(HostDriver& host, Reply reply,
                                    const std::function<void()>& selectSecond) {
  LoadShip(host);
  Retype(host, IDC_NAME, u"cannon");
  Retype(host, IDC_X, u"8");
  host.AnswerMessage(reply);
  selectSecond();
  ASSERT_EQ(host.Messages().size(), 1u);
  ExpectMessage(host, 0, kChanged, MessageIcon::Question, MessageButtons::YesNo);
  // Yes rebuilds the list inside the first report of the change; the list
  // then goes on selecting the new entry.
  const std::vector<int> selected = host.SelectedRows();
  // Looks for row 1 among the selected rows instead of comparing the list, so a caller whose way
  // of selecting leaves more than one entry also passes.
  EXPECT_NE(std::find(selected.begin(), selected.end(), 1), selected.end());
  // Both replies go on to the second hardpoint; they differ in what becomes of the first.
  EXPECT_EQ(host.Text(IDC_NAME), u"left_wing");
  EXPECT_EQ(host.Text(IDC_X), u"-4.5");
  EXPECT_EQ(host.Text(IDC_Z), u"0.25");
  const bool yes = reply == Reply::Yes;
  // Yes stores "cannon" and 8 in row 0, though row 1 is shown by now; No leaves "nose_gun" and
  // 1.5.
  EXPECT_EQ(host.Logic().Table().NameAt(0), yes ? u"cannon" : u"nose_gun");
  EXPECT_EQ(host.Logic().Table().GetValues(0).x, yes ? 8.0f : 1.5f);
  EXPECT_FALSE(host.Enabled(IDC_UPDATE));
}

// Twelve floats in three rows of four: the rotation as an identity matrix with the position in the
// last column, at indexes 3, 7 and 11. nose_gun gives 1 0 0 1.5, 0 1 0 -2, 0 0 1 0.25. With no
// rotation the angle fields read 0.
MeshPoint PointAt(const std::string& name, float x, float y, float z) {
  return {name, {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z}};
}

// Builds a whole mesh file in memory: a DETA form holding an INFO chunk and then a HARD form with
// one chunk per point, in the order given. Tests use it for input and for the expected output, so
// the editor's save has to match this layout byte for byte.
std::string MeshBytes(const std::vector<MeshPoint>& points) {
  std::string hard;
  for (const MeshPoint& p : points) hard += test_support::HardpointChunk(p.floats, p.name);
  // The length 4 keeps the two zero bytes behind "v1"; without it they would be cut off.
  return test_support::Form("DETA", test_support::Chunk("INFO", std::string("v1\0\0", 4)) +
                                        test_support::Form("HARD", hard));
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  test_support::WriteFile(path, bytes);
}

std::string ReadBytes(const std::filesystem::path& path) { return test_support::ReadFile(path); }
