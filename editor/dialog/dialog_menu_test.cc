// What only the Windows editor has of the list's menu: the same entries in
// the window's system menu, the system's commands that run them, where the
// Menu key opens the list's menu, the view's entry, and the edit fields'
// own undo, which must not take typing back behind the editor.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "editor/dialog/dialog_test_support.h"

namespace {

// A menu's entries as text and whether each can be chosen; "-" for a
// separator.
using Entries = std::vector<std::pair<std::wstring, bool>>;

Entries EntriesOf(const std::vector<ShownMenuItem>& items) {
  Entries entries;
  for (const ShownMenuItem& item : items) {
    if (item.state & MF_SEPARATOR) {
      entries.push_back({L"-", false});
    } else {
      entries.push_back({item.text, !(item.state & (MF_GRAYED | MF_DISABLED))});
    }
  }
  return entries;
}

// The list's menu with a file loaded and its first record current, where
// undo and redo can apply as given.
Entries ListMenu(bool undo, bool redo, bool record) {
  return {{L"Undo\tCtrl+Z", undo},
          {L"Redo\tCtrl+Y", redo},
          {L"-", false},
          {L"Duplicate\tCtrl+D", record},
          {L"Mirror copy across YZ", record},
          {L"Mirror copy across XZ", record},
          {L"Mirror copy across XY", record},
          {L"-", false},
          // A file open, which these tests have whenever a record is current.
          {L"Export to glTF...", record},
          {L"Import from glTF...", record},
          {L"-", false},
          {L"Delete\tDel", record},
          {L"-", false},
          {L"Hardpoint view\tF2", true}};
}

class MenuTest : public ShipDialogTest {
 public:
  // The system menu as Alt+Space opens it.
  ShownMenu SystemMenu(const std::wstring& choose = L"") {
    return WorkMenu(
        [&] {
          SendMessageW(Dialog(), WM_SYSCOMMAND, SC_KEYMENU, L' ');
          Pump();
        },
        choose);
  }
  // The last count entries, after a separator that parts them from the
  // system's own (Wine adds one of its own after Close).
  static Entries Added(const ShownMenu& menu, size_t count) {
    if (menu.items.size() < count + 2) return EntriesOf(menu.items);
    const auto first = menu.items.end() - std::ptrdiff_t(count);
    EXPECT_TRUE((first - 1)->state & MF_SEPARATOR);
    EXPECT_TRUE(std::any_of(menu.items.begin(), first,
                            [](const ShownMenuItem& item) { return item.id == SC_CLOSE; }));
    return EntriesOf({first, menu.items.end()});
  }
  // The system-menu command of the entry named name.
  UINT SystemCommandOf(const std::wstring& name) {
    HMENU menu = GetSystemMenu(Dialog(), FALSE);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      wchar_t text[128] = {};
      GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION);
      if (MenuItemName(text) == name) return GetMenuItemID(menu, i);
    }
    ADD_FAILURE() << "no system-menu entry for the command";
    return 0;
  }
  void SystemCommand(const std::wstring& name, UINT systemBits = 0) {
    SendMessageW(Dialog(), WM_SYSCOMMAND, SystemCommandOf(name) | systemBits, 0);
    Pump();
  }
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    const int count = int(SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) rows.push_back(ItemText(i));
    return rows;
  }
  // The list's menu as the Menu key opens it.
  ShownMenu ListMenuByKey(const std::wstring& choose = L"") {
    return WorkMenu(
        [&] {
          SetFocus(Control(IDC_HARDPOINT_LIST));
          Key(VK_APPS);
        },
        choose);
  }
};

// Opened for real, the system menu holds the list's entries with their keys
// after its own, greyed as they cannot apply, and runs the one chosen.
TEST_F(MenuTest, TheSystemMenuHoldsTheListsMenu) {
  Run([&] {
    const Entries empty = ListMenu(false, false, false);
    const size_t count = empty.size();
    EXPECT_EQ(Added(SystemMenu(), count), empty);
    LoadThroughButton(mesh);
    EXPECT_EQ(Added(SystemMenu(), count), ListMenu(false, false, true));
    EXPECT_TRUE(SystemMenu(L"Duplicate").chosen);
    EXPECT_EQ(Rows(),
              (std::vector<std::wstring>{L"nose_gun", L"nose_gun_2", L"left_wing", L"tail"}));
    EXPECT_EQ(SelectedItem(), 1);
    EXPECT_EQ(Added(SystemMenu(), count), ListMenu(true, false, true));
    EXPECT_TRUE(SystemMenu(L"Undo").chosen);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"nose_gun", L"left_wing", L"tail"}));
    EXPECT_EQ(Added(SystemMenu(), count), ListMenu(false, true, true));
    EXPECT_TRUE(prompts.messages.empty());
  });
}

// The system's commands run the entries whatever the low four bits the
// system keeps for itself hold; an entry that cannot apply does nothing.
TEST_F(MenuTest, SystemCommandsRunTheirEntries) {
  Run([&] {
    LoadThroughButton(mesh);
    SystemCommand(L"Redo");
    SystemCommand(L"Undo");
    EXPECT_EQ(Rows().size(), 3u) << "nothing to take back or do again";
    ClickListItem(1);
    SystemCommand(L"Mirror copy across YZ", 0x2);
    EXPECT_EQ(Rows(),
              (std::vector<std::wstring>{L"nose_gun", L"left_wing", L"right_wing", L"tail"}));
    SystemCommand(L"Undo", 0xF);
    EXPECT_EQ(Rows().size(), 3u);
    SystemCommand(L"Redo");
    EXPECT_EQ(Rows().size(), 4u);
    prompts.AnswerMessage(IDNO);
    SystemCommand(L"Delete");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Are you sure?");
    EXPECT_EQ(Rows().size(), 4u);
    // The view's entry shows and hides it and shows whether it is shown.
    SystemCommand(L"Hardpoint view");
    EXPECT_TRUE(frame.View().Shown());
    EXPECT_TRUE(GetMenuState(GetSystemMenu(Dialog(), FALSE), SystemCommandOf(L"Hardpoint view"),
                             MF_BYCOMMAND) &
                MF_CHECKED);
  });
}

// By keyboard the list's menu opens below the current row's text; the
// view's entry is checked while the view shows, and hides it.
TEST_F(MenuTest, MenuKeysOpenTheListsMenuAtTheCurrentRow) {
  const std::pair<UINT, bool> keys[] = {{VK_APPS, false}, {VK_F10, true}};
  Run([&] {
    LoadThroughButton(mesh);
    ClickListItem(2);
    HWND list = Control(IDC_HARDPOINT_LIST);
    RECT row{};
    row.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row)));
    POINT corner{row.left, row.bottom};
    ClientToScreen(list, &corner);
    for (const auto& [key, shift] : keys) {
      const ShownMenu menu = WorkMenu([&] {
        SetFocus(list);
        Key(key, false, shift);
      });
      ASSERT_TRUE(menu.opened) << "key " << key;
      EXPECT_EQ(menu.place.left, corner.x) << "key " << key;
      EXPECT_EQ(menu.place.top, corner.y) << "key " << key;
      EXPECT_EQ(EntriesOf(menu.items), ListMenu(false, false, true));
    }
    EXPECT_EQ(GetFocus(), list) << "the keys' release opened nothing else";

    Key(VK_F2);
    ASSERT_TRUE(frame.View().Shown());
    const ShownMenu shown = ListMenuByKey(L"Hardpoint view");
    ASSERT_TRUE(shown.chosen);
    EXPECT_TRUE(shown.items.back().state & MF_CHECKED);
    EXPECT_FALSE(frame.View().Shown());
    EXPECT_FALSE(ListMenuByKey().items.back().state & MF_CHECKED);
  });
}

// Ways an edit field's own undo is asked for: each must take back the
// field's typing as the editor keeps it, one change at a time, where the
// field's own would take back all of it at once.
struct FieldUndoWay {
  const char* name;
  std::function<void(MenuTest&, HWND field)> ask;
};

const FieldUndoWay kFieldUndoWays[] = {
    {"CtrlZ",
     [](MenuTest& t, HWND field) {
       SetFocus(field);
       t.Key('Z', true);
     }},
    {"CtrlZCharacter", [](MenuTest&, HWND field) { SendMessageW(field, WM_CHAR, 0x1A, 1); }},
    {"UndoMessage", [](MenuTest&, HWND field) { SendMessageW(field, WM_UNDO, 0, 0); }},
    {"EditUndoMessage", [](MenuTest&, HWND field) { SendMessageW(field, EM_UNDO, 0, 0); }},
    {"ItsContextMenu",
     [](MenuTest& t, HWND field) {
       const ShownMenu menu = WorkMenu(
           [&] {
             RECT client{};
             GetClientRect(field, &client);
             const LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
             PostMessageW(field, WM_RBUTTONDOWN, MK_RBUTTON, at);
             PostMessageW(field, WM_RBUTTONUP, 0, at);
             t.Pump();
           },
           L"Undo");
       EXPECT_TRUE(menu.chosen) << "the field's menu offers no Undo";
     }},
};

void PrintTo(const FieldUndoWay& way, std::ostream* out) { *out << way.name; }

class FieldUndoTest : public MenuTest, public ::testing::WithParamInterface<FieldUndoWay> {};

TEST_P(FieldUndoTest, TakesBackTheEditorsLastChange) {
  Run([&] {
    LoadThroughButton(mesh);
    HWND field = Control(IDC_X);
    SetCaret(IDC_X, 0, -1);
    Type(IDC_X, L"678");
    ASSERT_EQ(Text(IDC_X), L"678");
    // The list has the keyboard: the field's own undo is still the field's.
    SetFocus(Control(IDC_HARDPOINT_LIST));
    GetParam().ask(*this, field);
    EXPECT_EQ(Text(IDC_X), L"67");
    EXPECT_EQ(frame.Logic().Values().x, 67.0f);
    EXPECT_TRUE(Enabled(IDC_UPDATE));
    EXPECT_EQ(GetFocus(), field);
    EXPECT_EQ(Rows().size(), 3u);
  });
}

INSTANTIATE_TEST_SUITE_P(Ways, FieldUndoTest, ::testing::ValuesIn(kFieldUndoWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
