// The main window under the keyboard beyond the shared scenarios: where the
// focus goes when a button greys itself, where the window opens, and the
// buttons' tooltips naming their keys.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "editor/dialog/dialog_test_support.h"

namespace {

class KeysTest : public ShipDialogTest {
 public:
  // An edit of the current record applied with Update: Save is on.
  void EditAndUpdate(const std::wstring& x) {
    SetCaret(IDC_X, 0, -1);
    Type(IDC_X, x);
    Click(IDC_UPDATE);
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
    EXPECT_EQ(PointsOf(frame.Logic().Table())[0].floats[3], 8.0f);
    EXPECT_EQ(ReadBytes(mesh), MeshBytes(PointsOf(frame.Logic().Table())));
    EXPECT_FALSE(Enabled(IDC_SAVE));
    // Update is grey after an update: Add is next.
    EXPECT_EQ(GetFocus(), Control(IDC_ADD));
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), Control(IDC_DELETE));
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), Control(IDOK)) << "Save As is grey too";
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

// Each button says what it does and its key, and where the key works, and
// the list what its menu holds and how the view shows, as on Linux.
TEST_F(KeysTest, TooltipsSayWhatButtonsDoAndTheirShortcuts) {
  const std::pair<int, std::wstring> tips[] = {
      {IDC_LOAD, L"Load (Ctrl+O)"},
      {IDC_SAVE, L"Save (Ctrl+S)"},
      {IDC_SAVE_AS, L"Save As (Ctrl+Shift+S)"},
      {IDC_DELETE, L"Delete the current hardpoint (Del in the list)"},
      {IDC_UPDATE, L"Apply the fields to the current hardpoint"},
      {IDC_ADD, L"Add the fields as a new hardpoint"},
      {IDC_QUIT, L"Close the editor"},
      {IDC_HARDPOINT_LIST,
       L"Right click or the Menu key: undo, copies, delete; F2 shows or hides the hardpoint view"}};
  Run([&] {
    HWND tooltips = frame.ToolTips();
    ASSERT_NE(tooltips, nullptr);
    EXPECT_EQ(SendMessageW(tooltips, TTM_GETTOOLCOUNT, 0, 0), LRESULT(std::size(tips)));
    for (const auto& [id, tip] : tips) {
      wchar_t text[128] = {};
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      tool.hwnd = Dialog();
      tool.uId = reinterpret_cast<UINT_PTR>(Control(id));
      tool.lpszText = text;
      SendMessageW(tooltips, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
      EXPECT_EQ(std::wstring(text), tip) << "control " << id;
    }
  });
}

}  // namespace

namespace {

// The button Enter presses: the focused push button, else the default one.
int EnterTarget(HWND dialog) {
  HWND focus = GetFocus();
  if (focus && GetParent(focus) == dialog &&
      (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
    return GetDlgCtrlID(focus);
  return LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0));
}

// After a button pressed by mouse, whatever it did with the focus, only the
// button Enter presses looks like the default one.
TEST_F(KeysTest, TheDefaultLookStaysWithWhatEnterPresses) {
  const int kButtons[] = {IDC_QUIT, IDC_LOAD, IDC_SAVE, IDC_SAVE_AS,
                          IDC_UPDATE, IDC_ADD, IDC_DELETE};
  const struct {
    const char* what;
    std::function<void(KeysTest&)> press;
  } cases[] = {
      {"Update", [](KeysTest& t) { t.EditAndUpdate(L"8"); }},
      {"Add",
       [](KeysTest& t) {
         t.SetCaret(IDC_NAME, 0, -1);
         t.Type(IDC_NAME, L"extra");
         t.Click(IDC_ADD);
       }},
      {"Delete",
       [](KeysTest& t) {
         t.prompts.AnswerMessage(IDYES);
         t.Click(IDC_DELETE);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Run([&] {
      LoadThroughButton(mesh);
      c.press(*this);
      Pump();
      const int enter = EnterTarget(Dialog());
      for (int id : kButtons) {
        SCOPED_TRACE(id);
        const auto style = GetWindowLongPtrW(Control(id), GWL_STYLE) & BS_TYPEMASK;
        EXPECT_EQ(style == BS_DEFPUSHBUTTON, id == enter);
      }
    });
  }
}

}  // namespace
