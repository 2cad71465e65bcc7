// The main window at start and the application around it, on the real
// controls.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <tuple>

#include "editor/dialog/brevask.h"
#include "editor/dialog/dialog_test_support.h"

namespace {

using StartTest = DialogTest;

// The rest of the window at start is a shared scenario.
TEST_F(StartTest, HasNoMinimiseOrMaximiseBoxAndTakesDroppedFiles) {
  Run([&] {
    EXPECT_FALSE(GetWindowLongPtrW(Dialog(), GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(GetWindowLongPtrW(Dialog(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  });
}

TEST_F(StartTest, ListHasOneHiddenHeadedColumn120PixelsWide) {
  Run([&] {
    HWND list = Control(IDC_HARDPOINT_LIST);
    EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & LVS_NOCOLUMNHEADER);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 120);
    wchar_t heading[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = heading;
    column.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(heading, L"Hardpoint Name");
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    EXPECT_FALSE(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));  // no second column
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
  });
}

// The list the window runs with stands in for the template's: the same id,
// place, styles (owner data added), extended styles, font and tab position
// as the control the template makes, measured on a dialog made from the
// same template.
TEST_F(StartTest, ListIsTheTemplatesControlWithOwnerData) {
  HWND plain = CreateDialogParamW(
      GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAINFRAME), nullptr,
      [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
  ASSERT_NE(plain, nullptr);
  const auto shape = [](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_HARDPOINT_LIST);
    RECT place{};
    GetWindowRect(list, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    wchar_t cls[64] = {};
    GetClassNameW(list, cls, 64);
    return std::tuple{std::wstring(cls),
                      place.left,
                      place.top,
                      place.right,
                      place.bottom,
                      DWORD(GetWindowLongPtrW(list, GWL_EXSTYLE)),
                      DWORD(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)),
                      GetDlgCtrlID(GetWindow(list, GW_HWNDPREV)),
                      GetDlgCtrlID(GetWindow(list, GW_HWNDNEXT))};
  };
  const auto want = shape(plain);
  const auto plainStyle =
      DWORD(GetWindowLongPtrW(GetDlgItem(plain, IDC_HARDPOINT_LIST), GWL_STYLE));
  // The template's list takes the dialog's font, a handle of each dialog's own.
  ASSERT_EQ(SendMessageW(GetDlgItem(plain, IDC_HARDPOINT_LIST), WM_GETFONT, 0, 0),
            SendMessageW(plain, WM_GETFONT, 0, 0));
  DestroyWindow(plain);
  Run([&] {
    HWND list = Control(IDC_HARDPOINT_LIST);
    EXPECT_EQ(shape(Dialog()), want);
    EXPECT_EQ(DWORD(GetWindowLongPtrW(list, GWL_STYLE)), plainStyle | LVS_OWNERDATA);
    EXPECT_EQ(SendMessageW(list, WM_GETFONT, 0, 0), SendMessageW(Dialog(), WM_GETFONT, 0, 0));
    EXPECT_EQ(GetDlgCtrlID(list), IDC_HARDPOINT_LIST);
  });
}

TEST_F(StartTest, SetsTheSmallIconOnly) {
  Run([&] {
    EXPECT_NE(SendMessageW(Dialog(), WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(SendMessageW(Dialog(), WM_GETICON, ICON_BIG, 0), 0);
  });
}

// The application's start step runs the window modally and asks for no
// message loop of its own.
TEST(Application, StartStepRunsTheWindowAndEnds) {
  auto* app = dynamic_cast<Brevask*>(WinApp::Current());
  ASSERT_NE(app, nullptr);
  ScriptedPrompter prompts;
  app->SetPrompter(&prompts);
  static HWND seen = nullptr;
  static std::wstring title;
  seen = nullptr;
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    DialogBase* window = WinApp::Current()->MainWindow();
    if (!window || !window->Hwnd() || !IsWindowVisible(window->Hwnd())) return;
    KillTimer(nullptr, id);
    seen = window->Hwnd();
    wchar_t buffer[64] = {};
    GetWindowTextW(seen, buffer, 64);
    title = buffer;
    SendMessageW(GetDlgItem(seen, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_FALSE(app->InitInstance());
  app->SetPrompter(nullptr);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(title, L"Tevlo Hardpoint Editor");
  EXPECT_EQ(app->MainWindow(), nullptr);
  EXPECT_FALSE(IsWindow(seen));
}

TEST(Application, NameIsTheExecutablesBaseName) {
  EXPECT_EQ(WinApp::Current()->AppName(), L"dialog_test");
}

}  // namespace
