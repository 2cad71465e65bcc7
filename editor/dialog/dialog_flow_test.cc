// The shared user scenarios on the real dialog, driven by real control
// messages inside its modal run; then what only this host has: the list's
// redraw, the pick request's details, a start file, a state message
// selecting, saves the file system refuses.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "editor/dialog/dialog_test_support.h"
#include "editor/dialog/wide_text.h"
#include "editor/dialog/win_app.h"

namespace {

UINT VirtualKey(Key key) {
  switch (key) {
    case Key::Up:
      return VK_UP;
    case Key::Down:
      return VK_DOWN;
    case Key::Home:
      return VK_HOME;
    case Key::End:
      return VK_END;
    case Key::Enter:
      return VK_RETURN;
    case Key::Escape:
      return VK_ESCAPE;
    case Key::Delete:
      return VK_DELETE;
    case Key::Space:
      return VK_SPACE;
    case Key::Tab:
      return VK_TAB;
    case Key::O:
      return 'O';
    case Key::S:
      return 'S';
    case Key::Z:
      return 'Z';
    case Key::Y:
      return 'Y';
    case Key::D:
      return 'D';
  }
  return 0;
}

// A drop as the shell delivers it: a DROPFILES block of wide, NUL-separated
// paths.
HDROP DropOf(const std::vector<std::filesystem::path>& paths) {
  std::wstring list;
  for (const auto& p : paths) list += p.wstring() + L'\0';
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

// The real dialog inside its modal run, worked with real control messages.
class WinHost : public HostDriver {
 public:
  explicit WinHost(DialogTest& test) : t(test) {}

  // What the modal run must end with: IDOK for Quit and Enter, IDCANCEL for
  // Escape and the close box; -2 while a scenario leaves the window open.
  INT_PTR closedWith = -2;

  std::filesystem::path Folder() override { return t.dir; }
  std::u16string ProgramName() override { return Utf16(WinApp::Current()->AppName()); }

  void AnswerMessage(Reply reply) override {
    t.prompts.AnswerMessage(reply == Reply::Yes ? IDYES : reply == Reply::No ? IDNO : IDOK);
  }
  void AnswerPick(const std::optional<std::filesystem::path>& path) override {
    t.prompts.AnswerPick(path ? std::optional<std::wstring>(path->wstring()) : std::nullopt);
  }

  void Click(int id) override {
    t.Click(id);
    Closing(id == IDOK ? IDOK : -2);
  }
  void ClickRow(int row) override { t.ClickListItem(row); }
  void PressKey(int id, Key key, bool control, bool shift) override {
    SetFocus(t.Control(id));
    t.Key(VirtualKey(key), control, shift);
    Closing(key == Key::Enter ? IDOK : key == Key::Escape ? IDCANCEL : -2);
  }
  void SetCaret(int id, int start, int end) override { t.SetCaret(id, start, end); }
  void Type(int id, const std::u16string& keys) override { t.Type(id, Wide(keys)); }
  // Child controls pass a drop on to the window, which takes it.
  void Drop(int, const std::vector<std::filesystem::path>& paths) override {
    PostMessageW(t.Dialog(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(paths)), 0);
    t.Pump();
  }
  void CloseBox() override {
    SendMessageW(t.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
    t.Pump();
    Closing(IDCANCEL);
  }
  std::vector<HostMenuEntry> ContextMenu(bool byKey) override {
    const ShownMenu menu = WorkMenu([&] { OpenListMenu(byKey); });
    EXPECT_TRUE(menu.opened) << "no menu opened";
    std::vector<HostMenuEntry> entries;
    for (const ShownMenuItem& item : menu.items) {
      if (item.state & MF_SEPARATOR) continue;
      entries.push_back({Utf16(MenuItemName(item.text)), Utf16(MenuItemKey(item.text)),
                         !(item.state & (MF_GRAYED | MF_DISABLED))});
    }
    return entries;
  }
  void ChooseFromMenu(const std::u16string& text, bool byKey) override {
    const ShownMenu menu = WorkMenu([&] { OpenListMenu(byKey); }, Wide(text));
    EXPECT_TRUE(menu.chosen) << "no entry " << ::testing::PrintToString(text) << " to choose";
  }
  // A window of another program in front, then the user clicks back.
  void Reactivate() override {
    HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE, 0, 0, 80,
                                 40, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    t.Pump();
    EXPECT_EQ(GetActiveWindow(), other);
    SetForegroundWindow(t.Dialog());
    t.Pump();
    EXPECT_EQ(GetActiveWindow(), t.Dialog());
    DestroyWindow(other);
    t.Pump();
  }

  std::u16string Title() override { return Utf16(t.Title()); }
  std::u16string Text(int id) override { return Utf16(t.Text(id)); }
  FieldSelection Caret(int id) override { return t.Caret(id); }
  bool Enabled(int id) override { return t.Enabled(id); }
  int FocusedControl() override {
    HWND focus = GetFocus();
    return focus && GetParent(focus) == t.Dialog() ? GetDlgCtrlID(focus) : 0;
  }
  bool IsOpen() override { return IsWindowVisible(t.Dialog()) != FALSE; }
  std::vector<std::u16string> Rows() override {
    std::vector<std::u16string> rows;
    const int count = int(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) rows.push_back(Utf16(t.ItemText(i)));
    return rows;
  }
  std::vector<int> SelectedRows() override {
    std::vector<int> rows;
    for (int i = -1; (i = NextItem(i, LVNI_SELECTED)) >= 0;) rows.push_back(i);
    return rows;
  }
  int FocusedRow() override { return NextItem(-1, LVNI_FOCUSED); }
  int SelectionMark() override { return int(SendMessageW(List(), LVM_GETSELECTIONMARK, 0, 0)); }
  // Whether the whole row shows inside the list's client area.
  bool RowInSight(int row) override {
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    if (!SendMessageW(List(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect))) return false;
    RECT client{};
    GetClientRect(List(), &client);
    return rect.top >= client.top && rect.bottom <= client.bottom;
  }
  // The list's client area as painted, through its own printing (which
  // draws what its painting draws).
  bool EmptyListShowsWords() override {
    EXPECT_EQ(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0), 0);
    RECT client{};
    GetClientRect(List(), &client);
    HDC screen = GetDC(List());
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(List(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF background = GetPixel(dc, 1, 1);
    bool words = false;
    for (int y = 0; y < client.bottom && !words; ++y)
      for (int x = 0; x < client.right && !words; ++x) words = GetPixel(dc, x, y) != background;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(List(), screen);
    return words;
  }
  std::vector<HostMessage> Messages() override {
    std::vector<HostMessage> shown;
    for (const ShownMessage& m : t.prompts.messages) {
      shown.push_back({Utf16(m.text), Utf16(m.caption), IconOf(m.flags), ButtonsOf(m.flags),
                       m.owner == t.Dialog(), DefaultOf(m.flags)});
    }
    return shown;
  }
  std::vector<HostPick> Picks() override {
    std::vector<HostPick> picks;
    for (const FilePickRequest& r : t.prompts.picks) {
      HostPick pick{r.mode == PickMode::Save, {}, r.initialFolder};
      for (const FileFilter& f : r.filters) pick.filterNames.push_back(Utf16(f.name));
      picks.push_back(pick);
    }
    return picks;
  }
  const Editor& Logic() override { return t.frame.Logic(); }

 private:
  HWND List() const { return t.Control(IDC_HARDPOINT_LIST); }
  // A right click on the current row (on the empty list when there is
  // none), or the Menu key on the list.
  void OpenListMenu(bool byKey) {
    if (byKey) {
      SetFocus(List());
      t.Key(VK_APPS);
    } else {
      t.RightClickListItem(FocusedRow());
    }
  }
  int NextItem(int after, UINT flags) const {
    return int(SendMessageW(List(), LVM_GETNEXTITEM, WPARAM(after), flags));
  }
  void Closing(INT_PTR result) {
    if (closedWith == -2 && !IsOpen()) closedWith = result;
  }
  // Flags beyond one icon, one button set and its default are a different box.
  static MessageIcon IconOf(UINT flags) {
    if (flags & ~UINT(MB_ICONMASK | MB_TYPEMASK | MB_DEFMASK)) return MessageIcon::Other;
    switch (flags & MB_ICONMASK) {
      case MB_ICONWARNING:
        return MessageIcon::Warning;
      case MB_ICONERROR:
        return MessageIcon::Error;
      case MB_ICONQUESTION:
        return MessageIcon::Question;
      default:
        return MessageIcon::Other;
    }
  }
  // The button Enter presses: the first unless another is named.
  static Reply DefaultOf(UINT flags) {
    const bool second = (flags & MB_DEFMASK) == MB_DEFBUTTON2;
    switch (flags & MB_TYPEMASK) {
      case MB_YESNO:
        return second ? Reply::No : Reply::Yes;
      default:
        return Reply::Ok;
    }
  }
  static MessageButtons ButtonsOf(UINT flags) {
    switch (flags & MB_TYPEMASK) {
      case MB_OK:
        return MessageButtons::Ok;
      case MB_YESNO:
        return MessageButtons::YesNo;
      default:
        return MessageButtons::Other;
    }
  }

  DialogTest& t;
};

class ScenarioTest : public DialogTest, public ::testing::WithParamInterface<HostScenario> {};

TEST_P(ScenarioTest, Runs) {
  WinHost host(*this);
  const INT_PTR result = Run([&] { GetParam().run(host); });
  EXPECT_EQ(result, host.closedWith);
}

INSTANTIATE_TEST_SUITE_P(Host, ScenarioTest, ::testing::ValuesIn(HostScenarios()),
                         [](const auto& info) { return info.param.name; });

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

// Typing in the list jumps to the next record whose name starts with what
// was typed, as in a list that holds its own items; a letter no name starts
// with leaves the selection.
TEST_F(FlowTest, TypingInTheListSelectsByName) {
  Run([&] {
    LoadThroughButton(mesh);
    HWND list = Control(IDC_HARDPOINT_LIST);
    ASSERT_EQ(GetFocus(), list);
    const std::pair<wchar_t, std::wstring> steps[] = {
        {L't', L"tail"}, {L'L', L"left_wing"}, {L'q', L"left_wing"}};
    for (const auto& [key, name] : steps) {
      // Apart enough for each key to start a new search.
      Sleep(1100);
      PostMessageW(list, WM_CHAR, key, 1);
      Pump();
      EXPECT_EQ(Text(IDC_NAME), name) << "after " << char(key);
      EXPECT_EQ(ItemText(SelectedItem()), name);
    }
  });
}

// What the shared scenarios see of a file pick, and the rest of the request.
TEST_F(FlowTest, PicksAskForIffFilesOwnedByTheWindowAndConfirmOverwrites) {
  Run([&] {
    LoadThroughButton(mesh);
    prompts.AnswerPick(std::nullopt);
    SetCaret(IDC_X, 0, -1);
    Type(IDC_X, L"7");
    Click(IDC_UPDATE);
    Click(IDC_SAVE_AS);
    ASSERT_EQ(prompts.picks.size(), 2u);
    for (const FilePickRequest& pick : prompts.picks) {
      ASSERT_EQ(pick.filters.size(), 1u);
      EXPECT_EQ(pick.filters[0].name, L"Iff file (*.iff)");
      EXPECT_EQ(pick.filters[0].pattern, L"*.iff");
      EXPECT_TRUE(pick.overwritePrompt);
      EXPECT_EQ(pick.owner, Dialog());
    }
    EXPECT_EQ(prompts.picks[0].mode, PickMode::Open);
    EXPECT_EQ(prompts.picks[1].mode, PickMode::Save);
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

// Selected by the list's own state message, as another program could: the
// same question, once, on the real list's notifications.
class SetItemStateQuestionTest : public FlowTest, public ::testing::WithParamInterface<Reply> {};

TEST_P(SetItemStateQuestionTest, AsksOnceThenShowsTheNewEntry) {
  WinHost host(*this);
  Run([&] {
    AsksOnceBeforeSelectingAnother(host, GetParam(), [&] {
      LVITEMW item{};
      item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_SETITEMSTATE, 1,
                   reinterpret_cast<LPARAM>(&item));
    });
  });
}

INSTANTIATE_TEST_SUITE_P(Replies, SetItemStateQuestionTest,
                         ::testing::Values(Reply::Yes, Reply::No), [](const auto& info) {
                           return std::string(info.param == Reply::Yes ? "Yes" : "No");
                         });

// A right click on a row selects it as a left click does, the same question
// first, then opens the list's menu over it; it is left with nothing chosen.
class RightClickQuestionTest : public FlowTest, public ::testing::WithParamInterface<Reply> {};

TEST_P(RightClickQuestionTest, AsksOnceThenShowsTheNewEntryAndItsMenu) {
  WinHost host(*this);
  Run([&] {
    AsksOnceBeforeSelectingAnother(host, GetParam(), [&] {
      const ShownMenu menu = WorkMenu([&] { RightClickListItem(1); });
      EXPECT_TRUE(menu.opened);
    });
    EXPECT_EQ(host.SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(host.FocusedControl(), IDC_HARDPOINT_LIST);
  });
}

INSTANTIATE_TEST_SUITE_P(Replies, RightClickQuestionTest, ::testing::Values(Reply::Yes, Reply::No),
                         [](const auto& info) {
                           return std::string(info.param == Reply::Yes ? "Yes" : "No");
                         });

// Coming back while a message box or a pick holds the window (which they
// disable) asks nothing on top of it; coming back once it is free asks.
TEST_F(FlowTest, ComingBackAsksOnlyOnceNothingHoldsTheWindow) {
  WinHost host(*this);
  Run([&] {
    LoadThroughButton(mesh);
    WriteBytes(mesh, MeshBytes({PointAt("theirs", 1, 2, 3)}));
    EnableWindow(Dialog(), FALSE);
    host.Reactivate();
    EXPECT_TRUE(prompts.messages.empty());
    EnableWindow(Dialog(), TRUE);
    prompts.AnswerMessage(IDNO);
    host.Reactivate();
    ASSERT_EQ(prompts.messages.size(), 1u);
    ExpectMessage(0, L"The file has changed on disk.\nReload it?", MB_YESNO | MB_ICONQUESTION);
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
  EXPECT_EQ(ReadBytes(mesh), MeshBytes(original));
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
