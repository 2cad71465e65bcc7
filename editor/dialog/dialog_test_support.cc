#include "editor/dialog/dialog_test_support.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "editor/dialog/win_app.h"
#include "hardpoints/utf.h"

namespace {

std::function<void()> pendingScript;
bool scriptRan = false;
int timerTicks = 0;

void CALLBACK RunPendingScript(HWND, UINT, UINT_PTR id, DWORD) {
  // The modal loop shows the window once its queue first runs empty; a
  // timer can come before that.
  HWND dialog = WinApp::Current()->MainWindow()->Hwnd();
  if (!dialog) return;
  if (!IsWindowVisible(dialog) && ++timerTicks < 500) return;
  KillTimer(nullptr, id);
  scriptRan = true;
  std::function<void()> script = std::move(pendingScript);
  pendingScript = nullptr;
  script();
  // EndDialog hides the window: a visible one is still running.
  if (IsWindowVisible(dialog)) EndDialog(dialog, -2);
}

}  // namespace

std::vector<MeshPoint> PointsOf(const HardpointTable& table) {
  std::vector<MeshPoint> points;
  for (int i = 0; i < table.Count(); ++i) {
    points.push_back({ToUtf8(table.NameAt(i)), table.FileFloatsAt(i)});
  }
  return points;
}

void DialogTest::SetUp() {
  // The application's start step does this; tests build the window without it.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WinApp::Current()->SetPrompter(&prompts);
}

void DialogTest::TearDown() {
  WinApp::Current()->SetPrompter(nullptr);
  EXPECT_TRUE(prompts.AllAnswered()) << "scripted answers left over";
  EXPECT_EQ(prompts.unscripted, 0) << "questions asked that the script did not expect";
}

INT_PTR DialogTest::Run(const std::function<void()>& script) {
  WinApp* app = WinApp::Current();
  app->SetMainWindow(&frame);
  pendingScript = script;
  scriptRan = false;
  timerTicks = 0;
  SetTimer(nullptr, 0, 10, RunPendingScript);
  INT_PTR result = frame.DoModal(nullptr);
  app->SetMainWindow(nullptr);
  EXPECT_TRUE(scriptRan) << "the window never ran its modal loop";
  return result;
}

void DialogTest::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessageW(frame.Hwnd(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

std::wstring DialogTest::Text(int id) const {
  wchar_t buffer[256] = {};
  GetDlgItemTextW(frame.Hwnd(), id, buffer, int(std::size(buffer)));
  return buffer;
}

std::wstring DialogTest::Title() const {
  wchar_t buffer[256] = {};
  GetWindowTextW(frame.Hwnd(), buffer, int(std::size(buffer)));
  return buffer;
}

FieldSelection DialogTest::Caret(int id) const {
  DWORD start = 0, end = 0;
  SendMessageW(Control(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  return {int(start), int(end)};
}

void DialogTest::SetCaret(int id, int start, int end) {
  SendMessageW(Control(id), EM_SETSEL, start, end);
}

void DialogTest::Key(UINT key, bool control, bool shift) {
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

void DialogTest::Type(int id, const std::wstring& keys) {
  for (wchar_t key : keys) SendMessageW(Control(id), WM_CHAR, key, 1);
}

void DialogTest::Click(int id) {
  EXPECT_TRUE(Enabled(id)) << "clicking disabled button " << id;
  SendMessageW(Control(id), BM_CLICK, 0, 0);
}

int DialogTest::SelectedItem() const {
  return int(SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void DialogTest::ClickListItem(int item) {
  HWND list = Control(IDC_HARDPOINT_LIST);
  RECT rect{};
  rect.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&rect)));
  LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  // Posted, so the list's own click tracking finds the button release queued.
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  Pump();
}

std::wstring DialogTest::ItemText(int item) const {
  wchar_t buffer[256] = {};
  LVITEMW lv{};
  lv.pszText = buffer;
  lv.cchTextMax = int(std::size(buffer));
  SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&lv));
  return buffer;
}

void DialogTest::LoadThroughButton(const std::filesystem::path& path) {
  prompts.AnswerPick(path.wstring());
  Click(IDC_LOAD);
}
