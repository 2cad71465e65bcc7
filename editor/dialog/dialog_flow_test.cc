// Loading, editing and saving through the real controls: typed keys, button
// clicks and list selections, with the bytes on disk checked.
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "editor/dialog/dialog_test_support.h"
#include "hardpoints/hardpoint_document.h"

namespace {

const std::wstring kCaption = L"dialog_test";

class FlowTest : public ShipDialogTest {
 public:
  // The last message box: text, caption and flags.
  void ExpectMessage(size_t index, const std::wstring& text, UINT flags) {
    ASSERT_LT(index, prompts.messages.size());
    const ShownMessage& m = prompts.messages[index];
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.caption, kCaption);
    EXPECT_EQ(m.flags, flags);
    EXPECT_EQ(m.owner, Dialog());
  }
};

std::vector<WPARAM> listRedraws;  // WM_SETREDRAW arguments the list received
WNDPROC listProc = nullptr;

LRESULT CALLBACK RecordRedraw(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETREDRAW) listRedraws.push_back(wParam);
  return CallWindowProcW(listProc, hwnd, message, wParam, lParam);
}

// A command that rebuilds the list holds its redraw back until it returns; a
// selection that changes no item does not touch it.
TEST_F(FlowTest, CommandsRedrawTheListOnceWhenTheyReturn) {
  Run([&] {
    listRedraws.clear();
    listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        Control(IDC_HARDPOINT_LIST), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordRedraw)));
    LoadThroughButton(mesh);
    EXPECT_EQ(listRedraws, (std::vector<WPARAM>{FALSE, TRUE}));
    ClickListItem(2);
    EXPECT_EQ(Text(IDC_NAME), L"tail");
    EXPECT_EQ(listRedraws, (std::vector<WPARAM>{FALSE, TRUE}));
    prompts.AnswerMessage(IDYES);
    Click(IDC_DELETE);
    EXPECT_EQ(ItemText(1), L"left_wing");
    EXPECT_EQ(listRedraws, (std::vector<WPARAM>{FALSE, TRUE, FALSE, TRUE}));
    SetWindowLongPtrW(Control(IDC_HARDPOINT_LIST), GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(listProc));
  });
}

TEST_F(FlowTest, LoadShowsTheFirstHardpoint) {
  Run([&] {
    LoadThroughButton(mesh);
    ASSERT_EQ(prompts.picks.size(), 1u);
    const FilePickRequest& pick = prompts.picks[0];
    EXPECT_FALSE(pick.save);
    ASSERT_EQ(pick.filters.size(), 1u);
    EXPECT_EQ(pick.filters[0].name, L"Iff file (*.iff)");
    EXPECT_EQ(pick.filters[0].pattern, L"*.iff");
    EXPECT_EQ(pick.defaultExtension, L"");
    EXPECT_TRUE(pick.overwritePrompt);
    EXPECT_EQ(pick.owner, Dialog());

    EXPECT_EQ(Title(), L"Tevlo Hardpoint Editor : ship.iff");
    ASSERT_EQ(SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(ItemText(0), L"nose_gun");
    EXPECT_EQ(ItemText(1), L"left_wing");
    EXPECT_EQ(ItemText(2), L"tail");
    EXPECT_EQ(SelectedItem(), 0);
    EXPECT_EQ(GetFocus(), Control(IDC_HARDPOINT_LIST));
    EXPECT_EQ(Text(IDC_NAME), L"nose_gun");
    EXPECT_EQ(Text(IDC_X), L"1");
    EXPECT_EQ(Text(IDC_Y), L"2");
    EXPECT_EQ(Text(IDC_Z), L"3");
    EXPECT_EQ(Text(IDC_YAW), L"0");
    for (int id : {IDC_NAME, IDC_X, IDC_ROLL, IDC_ADD, IDC_DELETE}) EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {IDC_UPDATE, IDC_SAVE, IDC_SAVE_AS}) EXPECT_FALSE(Enabled(id)) << id;
  });
}

// A file named at start (dropped on the executable) is loaded before the
// window shows, and the list keeps the focus.
TEST_F(FlowTest, StartFileIsLoadedWithTheWindow) {
  frame.SetStartFile(mesh.wstring());
  Run([&] {
    EXPECT_TRUE(prompts.picks.empty());
    EXPECT_EQ(Title(), L"Tevlo Hardpoint Editor : ship.iff");
    EXPECT_EQ(SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(Text(IDC_NAME), L"nose_gun");
    EXPECT_EQ(GetFocus(), Control(IDC_HARDPOINT_LIST));
  });
}

TEST_F(FlowTest, LoadFailureShowsTheDocumentsMessageWithWarningIcon) {
  std::string notDeta("FORM\0\0\0\4MESH", 12);
  WriteFile(dir / "other.iff", notDeta);
  Run([&] {
    prompts.AnswerMessage(IDOK);
    LoadThroughButton(dir / "other.iff");
    ExpectMessage(0, L"File is not a DETA mesh", MB_OK | MB_ICONWARNING);
    EXPECT_EQ(Title(), L"Tevlo Hardpoint Editor");
    EXPECT_FALSE(Enabled(IDC_NAME));
  });
}

TEST_F(FlowTest, NumberFilterKeepsTheCaretOnTheRealEdit) {
  Run([&] {
    LoadThroughButton(mesh);
    // A letter after "1" vanishes and the caret goes back behind the 1.
    SetCaret(IDC_X, 1, 1);
    Type(IDC_X, L"a");
    EXPECT_EQ(Text(IDC_X), L"1");
    EXPECT_EQ(Caret(IDC_X).start, 1);
    EXPECT_EQ(Caret(IDC_X).end, 1);
    EXPECT_TRUE(Enabled(IDC_UPDATE));
    EXPECT_EQ(GetFocus(), Control(IDC_X));
    // A point, then 5, over the whole text: 0.5 with the caret behind the 5.
    SetCaret(IDC_Y, 0, -1);
    Type(IDC_Y, L".");
    EXPECT_EQ(Text(IDC_Y), L".");
    Type(IDC_Y, L"5");
    EXPECT_EQ(Text(IDC_Y), L"0.5");
    EXPECT_EQ(Caret(IDC_Y).start, 3);
    EXPECT_EQ(Caret(IDC_Y).end, 3);
    // A minus sign inside the number is refused.
    SetCaret(IDC_Z, 1, 1);
    Type(IDC_Z, L"-");
    EXPECT_EQ(Text(IDC_Z), L"3");
    EXPECT_EQ(Caret(IDC_Z).start, 1);
    // A space in the name is refused; a letter is taken.
    SetCaret(IDC_NAME, 4, 4);
    Type(IDC_NAME, L" ");
    EXPECT_EQ(Text(IDC_NAME), L"nose_gun");
    EXPECT_EQ(Caret(IDC_NAME).start, 4);
    SetCaret(IDC_NAME, 8, 8);
    Type(IDC_NAME, L"2");
    EXPECT_EQ(Text(IDC_NAME), L"nose_gun2");
    EXPECT_EQ(frame.GetEditor().CurrentName(), u"nose_gun2");
    EXPECT_EQ(frame.GetEditor().Values().y, 0.5f);
  });
}

// Selecting another entry with an unapplied edit asks once, on the real
// list's notifications, whichever way the entry is selected.
struct SelectWay {
  const char* name;
  void (*selectSecond)(DialogTest& t);
};

const SelectWay kSelectWays[] = {
    {"Click", [](DialogTest& t) { t.ClickListItem(1); }},
    {"SetItemState",
     [](DialogTest& t) {
       LVITEMW item{};
       item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
       SendMessageW(t.Control(IDC_HARDPOINT_LIST), LVM_SETITEMSTATE, 1,
                    reinterpret_cast<LPARAM>(&item));
     }},
    {"ArrowKey",
     [](DialogTest& t) {
       SetFocus(t.Control(IDC_HARDPOINT_LIST));
       SendMessageW(t.Control(IDC_HARDPOINT_LIST), WM_KEYDOWN, VK_DOWN, 0);
     }},
};

class SelectionQuestionTest : public FlowTest,
                              public ::testing::WithParamInterface<std::tuple<SelectWay, int>> {};

TEST_P(SelectionQuestionTest, AsksOnceThenShowsTheNewEntry) {
  const auto [way, answer] = GetParam();
  Run([&] {
    LoadThroughButton(mesh);
    SetCaret(IDC_X, 0, -1);
    Type(IDC_X, L"8");
    prompts.AnswerMessage(answer);
    way.selectSecond(*this);
    ASSERT_EQ(prompts.messages.size(), 1u);
    ExpectMessage(0, L"Hardpoint has changed.\nDo you want to update it?",
                  MB_YESNO | MB_ICONQUESTION);
    // Yes rebuilds the list inside the first notification; the list then
    // goes on selecting the new entry.
    EXPECT_TRUE(SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_GETITEMSTATE, 1, LVIS_SELECTED));
    EXPECT_EQ(Text(IDC_NAME), L"left_wing");
    EXPECT_EQ(Text(IDC_X), L"-4.5");
    EXPECT_EQ(Text(IDC_Z), L"0.25");
    EXPECT_EQ(frame.GetEditor().Table().GetValues(0).x, answer == IDYES ? 8.0f : 1.0f);
    EXPECT_FALSE(Enabled(IDC_UPDATE));
  });
}

INSTANTIATE_TEST_SUITE_P(Ways, SelectionQuestionTest,
                         ::testing::Combine(::testing::ValuesIn(kSelectWays),
                                            ::testing::Values(IDYES, IDNO)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == IDYES ? "Yes" : "No");
                         });

TEST_F(FlowTest, UpdateThenSaveWritesTheTableToTheSameFile) {
  Run([&] {
    LoadThroughButton(mesh);
    ClickListItem(1);
    SetCaret(IDC_NAME, 0, -1);
    Type(IDC_NAME, L"right_wing");
    SetCaret(IDC_X, 0, -1);
    Type(IDC_X, L"7.5");
    Click(IDC_UPDATE);
    EXPECT_EQ(ItemText(1), L"right_wing");
    EXPECT_EQ(SelectedItem(), 1);
    EXPECT_EQ(Text(IDC_X), L"7.5");
    EXPECT_TRUE(Enabled(IDC_SAVE));
    Click(IDC_SAVE);
    EXPECT_FALSE(Enabled(IDC_SAVE));
  });
  std::vector<MeshPoint> expected = original;
  expected[1].name = "right_wing";
  expected[1].floats = frame.GetEditor().Table().FileFloatsAt(1);
  EXPECT_EQ(expected[1].floats[3], 7.5f);
  EXPECT_EQ(ReadFile(mesh), MeshBytes(expected));
}

TEST_F(FlowTest, AddAndDeleteThenSaveAsToANonAsciiPath) {
  const std::filesystem::path folder = dir / L"Ünïcødé Ordner ✓";
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / L"Schiff ß.iff";
  Run([&] {
    LoadThroughButton(mesh);
    SetCaret(IDC_NAME, 0, -1);
    Type(IDC_NAME, L"top_turret");
    SetCaret(IDC_Y, 0, -1);
    Type(IDC_Y, L"12");
    Click(IDC_ADD);
    ASSERT_EQ(SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(ItemText(3), L"top_turret");
    EXPECT_EQ(SelectedItem(), 3);
    EXPECT_EQ(Text(IDC_Y), L"12");

    ClickListItem(0);
    prompts.AnswerMessage(IDYES);
    Click(IDC_DELETE);
    ExpectMessage(0, L"Are you sure?", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(ItemText(0), L"left_wing");

    prompts.AnswerPick(target.wstring());
    Click(IDC_SAVE_AS);
    ASSERT_EQ(prompts.picks.size(), 2u);
    EXPECT_TRUE(prompts.picks[1].save);
    EXPECT_TRUE(prompts.picks[1].overwritePrompt);
    EXPECT_EQ(prompts.picks[1].defaultExtension, L"");
    EXPECT_EQ(Title(), L"Tevlo Hardpoint Editor : Schiff ß.iff");
    EXPECT_FALSE(Enabled(IDC_SAVE_AS));

    // Loading it back through the same wide path gives the same list.
    LoadThroughButton(target);
    ASSERT_EQ(SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(ItemText(2), L"top_turret");
  });
  std::vector<MeshPoint> expected = {original[1], original[2], PointAt("top_turret", 1, 12, 3)};
  expected[2].floats = frame.GetEditor().Table().FileFloatsAt(2);
  EXPECT_EQ(expected[2].floats[7], 12.0f);
  EXPECT_EQ(ReadFile(target), MeshBytes(expected));
  EXPECT_EQ(ReadFile(mesh), MeshBytes(original));  // the loaded file is untouched
}

TEST_F(FlowTest, DuplicateNameOnUpdateShowsTheErrorIcon) {
  Run([&] {
    LoadThroughButton(mesh);
    SetCaret(IDC_NAME, 0, -1);
    Type(IDC_NAME, L"tail");
    prompts.AnswerMessage(IDOK);
    Click(IDC_UPDATE);
    ExpectMessage(0, L"Hardpoint 'tail' already exists", MB_OK | MB_ICONERROR);
    EXPECT_EQ(ItemText(0), L"nose_gun");
    EXPECT_EQ(Text(IDC_NAME), L"tail");
    EXPECT_FALSE(Enabled(IDC_UPDATE));
  });
}

// A target that cannot be written: the save fails with the editor's notice,
// the Save As pick follows, and the file on disk keeps its old bytes.
struct BlockedCase {
  const char* name;
  bool readOnly;  // else held open without sharing by another handle
};

class BlockedSaveTest : public FlowTest, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(BlockedSaveTest, SaysFileIsOpenOrReadOnly) {
  HANDLE holder = INVALID_HANDLE_VALUE;
  Run([&] {
    LoadThroughButton(mesh);
    SetCaret(IDC_X, 0, -1);
    Type(IDC_X, L"9");
    Click(IDC_UPDATE);
    if (GetParam().readOnly) {
      SetFileAttributesW(mesh.c_str(), FILE_ATTRIBUTE_READONLY);
    } else {
      holder = CreateFileW(mesh.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    prompts.AnswerMessage(IDOK);
    prompts.AnswerPick(std::nullopt);
    Click(IDC_SAVE);
    ExpectMessage(0, L"File is open or is read only", MB_OK | MB_ICONWARNING);
    EXPECT_EQ(prompts.picks.size(), 2u);
    EXPECT_TRUE(Enabled(IDC_SAVE));
  });
  if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
  SetFileAttributesW(mesh.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFile(mesh), MeshBytes(original));
  // Nothing is left behind beside the target.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) entries += e.exists();
  EXPECT_EQ(entries, 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, BlockedSaveTest,
                         ::testing::Values(BlockedCase{"ReadOnly", true},
                                           BlockedCase{"HeldOpen", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Closing with unsaved work asks first; No keeps the window open.
struct UnsavedCloseCase {
  const char* name;
  void (*close)(DialogTest& t);
  INT_PTR result;
};

const UnsavedCloseCase kUnsavedCloses[] = {
    {"QuitButton", [](DialogTest& t) { t.Click(IDOK); }, IDOK},
    {"EnterInField",
     [](DialogTest& t) {
       PostMessageW(t.Control(IDC_X), WM_KEYDOWN, VK_RETURN, 0);
       t.Pump();
     },
     IDOK},
    {"EscapeKey",
     [](DialogTest& t) {
       PostMessageW(t.Control(IDC_X), WM_KEYDOWN, VK_ESCAPE, 0);
       t.Pump();
     },
     IDCANCEL},
    {"CloseBox",
     [](DialogTest& t) {
       SendMessageW(t.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
       t.Pump();
     },
     IDCANCEL},
};

class UnsavedCloseTest : public FlowTest, public ::testing::WithParamInterface<UnsavedCloseCase> {};

TEST_P(UnsavedCloseTest, AsksBeforeDroppingTheEdit) {
  const INT_PTR result = Run([&] {
    LoadThroughButton(mesh);
    SetCaret(IDC_X, 0, -1);
    Type(IDC_X, L"8");
    prompts.AnswerMessage(IDNO);
    GetParam().close(*this);
    ExpectMessage(0, L"There are unsaved changes.\nDiscard them?", MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(IsWindowVisible(Dialog()));
    prompts.AnswerMessage(IDYES);
    GetParam().close(*this);
    EXPECT_EQ(prompts.messages.size(), 2u);
  });
  EXPECT_EQ(result, GetParam().result);
  EXPECT_EQ(ReadFile(mesh), MeshBytes(original));
}

INSTANTIATE_TEST_SUITE_P(Ways, UnsavedCloseTest, ::testing::ValuesIn(kUnsavedCloses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
