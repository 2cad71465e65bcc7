// The main window under the keyboard and the mouse beyond plain clicks and
// typing: where the focus goes, shortcuts, dropped files, file picks' start
// folder and where the window opens.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "editor/dialog/dialog_test_support.h"

namespace {

const std::wstring kSure = L"Are you sure?";
const std::wstring kDiscard = L"There are unsaved changes.\nDiscard them?";

class KeysTest : public ShipDialogTest {
 public:
  // A key pressed and released where the focus is, with Ctrl and Shift held
  // as asked, through the modal loop's own dispatch.
  void Key(UINT key, bool control = false, bool shift = false) {
    BYTE saved[256] = {};
    GetKeyboardState(saved);
    BYTE held[256];
    std::copy(std::begin(saved), std::end(saved), std::begin(held));
    held[VK_CONTROL] = control ? 0x80 : 0;
    held[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(held);
    HWND target = GetFocus();
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    Pump();
    SetKeyboardState(saved);
  }

  // An edit of the current record applied with Update: Save is on.
  void EditAndUpdate(const std::wstring& x) {
    SetCaret(IDC_X, 0, -1);
    Type(IDC_X, x);
    Click(IDC_UPDATE);
  }

  int FocusedItem() const {
    return int(SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
  }

  // Whether the whole item shows inside the list's client area.
  bool ItemInSight(int item) const {
    HWND list = Control(IDC_HARDPOINT_LIST);
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    if (!SendMessageW(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&rect))) return false;
    RECT client{};
    GetClientRect(list, &client);
    return rect.top >= client.top && rect.bottom <= client.bottom;
  }
};

// Save disables itself while it has the focus: the focus goes on to the next
// enabled control in tab order, and Tab goes on from there.
TEST_F(KeysTest, SavePressedByKeyboardPassesTheFocusOn) {
  Run([&] {
    LoadThroughButton(mesh);
    EditAndUpdate(L"8");
    SendMessageW(Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(IDC_SAVE)), TRUE);
    ASSERT_EQ(GetFocus(), Control(IDC_SAVE));
    Key(VK_SPACE);
    EXPECT_EQ(PointsOf(frame.GetEditor().Table())[0].floats[3], 8.0f);
    EXPECT_EQ(ReadFile(mesh), MeshBytes(PointsOf(frame.GetEditor().Table())));
    EXPECT_FALSE(Enabled(IDC_SAVE));
    // Update is grey after an update: Add is next.
    EXPECT_EQ(GetFocus(), Control(IDC_ADD));
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), Control(IDC_DELETE));
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), Control(IDOK)) << "Save As is grey too";
  });
}

// A list longer than its pane: after Update and after Add the record stays
// in sight and the arrow keys go on from it.
TEST_F(KeysTest, UpdateAndAddKeepTheRecordInSightAndTheKeyboardOnIt) {
  std::vector<MeshPoint> many;
  for (int i = 0; i < 40; ++i) many.push_back(PointAt("p" + std::to_string(100 + i), float(i), 0, 0));
  WriteFile(mesh, MeshBytes(many));
  Run([&] {
    LoadThroughButton(mesh);
    ASSERT_EQ(GetFocus(), Control(IDC_HARDPOINT_LIST));
    Key(VK_END);
    ASSERT_EQ(SelectedItem(), 39);
    EditAndUpdate(L"7");
    EXPECT_EQ(SelectedItem(), 39);
    EXPECT_EQ(FocusedItem(), 39);
    EXPECT_TRUE(ItemInSight(39));
    EXPECT_FALSE(ItemInSight(0));
    EXPECT_EQ(GetFocus(), Control(IDC_HARDPOINT_LIST));
    Key(VK_UP);
    EXPECT_EQ(SelectedItem(), 38);
    EXPECT_EQ(Text(IDC_NAME), L"p138");

    SetCaret(IDC_NAME, 0, -1);
    Type(IDC_NAME, L"zz");
    Click(IDC_ADD);
    ASSERT_EQ(ItemText(40), L"zz");
    EXPECT_EQ(SelectedItem(), 40);
    EXPECT_EQ(FocusedItem(), 40);
    EXPECT_TRUE(ItemInSight(40));
    Key(VK_UP);
    EXPECT_EQ(SelectedItem(), 39);
    EXPECT_EQ(Text(IDC_NAME), L"p139");
  });
}

TEST_F(KeysTest, ShortcutsPressTheirButtons) {
  Run([&] {
    // Ctrl+O: the open pick, cancelled.
    prompts.AnswerPick(std::nullopt);
    Key('O', true);
    ASSERT_EQ(prompts.picks.size(), 1u);
    EXPECT_FALSE(prompts.picks[0].save);

    LoadThroughButton(mesh);
    // Save and Save As are grey: their keys do nothing.
    Key('S', true);
    Key('S', true, true);
    EXPECT_EQ(prompts.picks.size(), 2u);
    EXPECT_TRUE(prompts.messages.empty());

    EditAndUpdate(L"5");
    Key('S', true);
    EXPECT_FALSE(Enabled(IDC_SAVE));
    EXPECT_EQ(ReadFile(mesh), MeshBytes(PointsOf(frame.GetEditor().Table())));

    EditAndUpdate(L"6");
    const std::filesystem::path copy = dir / "copy.iff";
    prompts.AnswerPick(copy.wstring());
    Key('S', true, true);
    ASSERT_EQ(prompts.picks.size(), 3u);
    EXPECT_TRUE(prompts.picks[2].save);
    EXPECT_EQ(Title(), L"Tevlo Hardpoint Editor : copy.iff");
    EXPECT_EQ(ReadFile(copy), MeshBytes(PointsOf(frame.GetEditor().Table())));

    // Delete in a field is the field's own key; in the list it is Delete.
    SetFocus(Control(IDC_NAME));
    Key(VK_DELETE);
    EXPECT_TRUE(prompts.messages.empty());
    SetFocus(Control(IDC_HARDPOINT_LIST));
    prompts.AnswerMessage(IDYES);
    Key(VK_DELETE);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kSure);
    EXPECT_EQ(frame.GetEditor().Table().Count(), 2);
    // Plain S is typing, not Save.
    EXPECT_TRUE(Enabled(IDC_SAVE));
    SetFocus(Control(IDC_HARDPOINT_LIST));
    Key('S');
    EXPECT_TRUE(Enabled(IDC_SAVE));
    EXPECT_EQ(prompts.picks.size(), 3u);
  });
}

TEST_F(KeysTest, PicksStartInTheFolderOfTheCurrentFile) {
  const std::filesystem::path other = dir / "other";
  std::filesystem::create_directories(other);
  WriteFile(other / "b.iff", MeshBytes(original));
  Run([&] {
    LoadThroughButton(mesh);
    LoadThroughButton(other / "b.iff");
    prompts.AnswerPick(std::nullopt);
    Click(IDC_LOAD);
    ASSERT_EQ(prompts.picks.size(), 3u);
    EXPECT_EQ(prompts.picks[0].initialFolder, L"") << "nothing picked yet";
    EXPECT_EQ(prompts.picks[1].initialFolder, dir.wstring());
    EXPECT_EQ(prompts.picks[2].initialFolder, other.wstring());
  });
}

// A drop as the shell delivers it: a DROPFILES block of wide, NUL-separated
// paths.
HDROP DropOf(const std::vector<std::wstring>& paths) {
  std::wstring list;
  for (const std::wstring& p : paths) list += p + L'\0';
  list += L'\0';
  const size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST_F(KeysTest, ADroppedMeshFileLoadsLikeAPick) {
  const std::filesystem::path text = dir / "notes.txt";
  WriteFile(text, "x");
  WriteFile(dir / "b.IFF", MeshBytes({PointAt("b_only", 0, 0, 0)}));
  Run([&] {
    EXPECT_TRUE(GetWindowLongPtrW(Dialog(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    auto drop = [&](const std::vector<std::wstring>& paths) {
      PostMessageW(Dialog(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(paths)), 0);
      Pump();
    };
    drop({text.wstring()});
    drop({mesh.wstring(), (dir / "b.IFF").wstring()});
    EXPECT_EQ(frame.GetEditor().Table().Count(), 0) << "refused";
    drop({mesh.wstring()});
    EXPECT_EQ(Title(), L"Tevlo Hardpoint Editor : ship.iff");
    EXPECT_EQ(ItemText(0), L"nose_gun");
    // Unsaved work: the question first, and No keeps it.
    EditAndUpdate(L"9");
    prompts.AnswerMessage(IDNO);
    drop({(dir / "b.IFF").wstring()});
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kDiscard);
    EXPECT_EQ(ItemText(0), L"nose_gun");
    prompts.AnswerMessage(IDYES);
    drop({(dir / "b.IFF").wstring()});
    EXPECT_EQ(ItemText(0), L"b_only");
    EXPECT_EQ(Title(), L"Tevlo Hardpoint Editor : b.IFF");
    EXPECT_TRUE(prompts.picks.empty());
  });
}

TEST_F(KeysTest, OpensCentredOnItsScreen) {
  Run([&] {
    RECT window{};
    GetWindowRect(Dialog(), &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(Dialog(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& area = monitor.rcWork;
    EXPECT_NEAR((window.left + window.right) / 2.0, (area.left + area.right) / 2.0, 1.0);
    EXPECT_NEAR((window.top + window.bottom) / 2.0, (area.top + area.bottom) / 2.0, 1.0);
    EXPECT_GT(window.left, area.left);
  });
}

}  // namespace
