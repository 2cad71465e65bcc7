// The main window at start and how it closes, on the real controls.
#include <windows.h>

#include <commctrl.h>

#include "editor/dialog/brevask.h"
#include "editor/dialog/dialog_test_support.h"

namespace {

constexpr int kFields[] = {IDC_NAME, IDC_X, IDC_Y, IDC_Z, IDC_YAW, IDC_PITCH, IDC_ROLL};
constexpr int kCommands[] = {IDC_UPDATE, IDC_ADD, IDC_DELETE, IDC_SAVE, IDC_SAVE_AS};

using StartTest = DialogTest;

TEST_F(StartTest, ShowsTheEmptyEditorWithFocusOnQuit) {
  Run([&] {
    EXPECT_TRUE(IsWindowVisible(Dialog()));
    EXPECT_EQ(Title(), L"Tevlo Hardpoint Editor");
    for (int id : kFields) EXPECT_FALSE(Enabled(id)) << id;
    for (int id : kCommands) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDC_HARDPOINT_LIST));
    EXPECT_TRUE(Enabled(IDC_LOAD));
    EXPECT_TRUE(Enabled(IDOK));
    EXPECT_EQ(Text(IDC_NAME), L"");
    for (int id : {IDC_X, IDC_Y, IDC_Z, IDC_YAW, IDC_PITCH, IDC_ROLL}) EXPECT_EQ(Text(id), L"0");
    EXPECT_EQ(GetFocus(), Control(IDOK));
    EXPECT_FALSE(GetWindowLongPtrW(Dialog(), GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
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

TEST_F(StartTest, SetsTheSmallIconOnly) {
  Run([&] {
    EXPECT_NE(SendMessageW(Dialog(), WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(SendMessageW(Dialog(), WM_GETICON, ICON_BIG, 0), 0);
  });
}

// Every way of closing an untouched window ends the modal run at once.
struct CloseCase {
  const char* name;
  std::function<void(DialogTest&)> close;
  INT_PTR result;
};

class CloseTest : public DialogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, EndsTheRunWithoutAQuestion) {
  EXPECT_EQ(Run([&] { GetParam().close(*this); }), GetParam().result);
  EXPECT_TRUE(prompts.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CloseTest,
    ::testing::Values(CloseCase{"QuitButton", [](DialogTest& t) { t.Click(IDOK); }, IDOK},
                      CloseCase{"EnterKey",
                                [](DialogTest& t) {
                                  PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
                                  t.Pump();
                                },
                                IDOK},
                      CloseCase{"EscapeKey",
                                [](DialogTest& t) {
                                  PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
                                  t.Pump();
                                },
                                IDCANCEL},
                      CloseCase{"CloseBox",
                                [](DialogTest& t) {
                                  SendMessageW(t.frame.Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
                                  t.Pump();
                                },
                                IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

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
