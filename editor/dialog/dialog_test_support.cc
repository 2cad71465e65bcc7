/*
 * Runs test scripts against the real window while its modal loop is running. Run stores the script
 * and starts a timer, and the timer's callback calls the script from inside DoModal, which
 * otherwise would not return to the test. The script then works the controls by messages: some are
 * sent and handled at once, others are posted and need Pump to deliver them. A menu runs a loop of
 * its own, so WorkMenu watches it through two hooks on the thread and answers each idle moment
 * with one key. The script and the menu work are passed to these callbacks in file-scope
 * variables, so one run, and one menu within it, can be active at a time.
 */
#include "editor/dialog/dialog_test_support.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "editor/dialog/win_app.h"
#include "hardpoints/utf.h"

namespace {

// Handed from Run to the timer's callback, which takes no argument of ours.
std::function<void()> pendingScript;
bool scriptRan = false;
// Timer ticks spent waiting for a window that exists but is not visible. At the 500th, about five
// seconds at 10 ms each, the script runs anyway.
int timerTicks = 0;

void CALLBACK RunPendingScript(HWND, UINT, UINT_PTR id, DWORD) {
  // The modal loop shows the window once its queue first runs empty; a
  // timer can come before that.
  HWND dialog = WinApp::Current()->MainWindow()->Hwnd();
  // The window is not created yet; the timer stays on and tries again.
  if (!dialog) return;
  if (!IsWindowVisible(dialog) && ++timerTicks < 500) return;
  // Stopped before the script runs, because the script pumps messages itself and another tick
  // would come back in here.
  KillTimer(nullptr, id);
  scriptRan = true;
  // Moved to a local so that the function lives through its own call while the global is already
  // empty.
  std::function<void()> script = std::move(pendingScript);
  pendingScript = nullptr;
  script();
  // EndDialog hides the window: a visible one is still running.
  if (IsWindowVisible(dialog)) EndDialog(dialog, -2);
}

// The menu WorkMenu works on, step by step as its loop goes idle.
struct MenuWork {
  // Reading goes to Moving if the wanted entry was found, otherwise to Closing. Moving goes to
  // Chosen once the entry is highlighted, or to Closing when it gives up. Chosen goes to Closing
  // if the menu is still open.
  enum class Step { Reading, Moving, Chosen, Closing };
  std::wstring choose;
  ShownMenu shown;
  HMENU menu = nullptr;
  // Position of the wanted entry, or -1 while none has matched.
  int target = -1;
  int moves = 0;
  Step step = Step::Reading;
};

// The hooks get no pointer of ours, so they find the work here. It points to a local of WorkMenu
// and is null outside that call.
thread_local MenuWork* menuWork = nullptr;

// A key as the keyboard delivers it to the menu's loop, which takes every
// key of the thread while it runs.
void PostMenuKey(HWND window, WPARAM key) { PostMessageW(window, WM_KEYDOWN, key, 1); }

// Returns -1 while nothing is highlighted.
int HighlightedItem(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_HILITE) return i;
  }
  return -1;
}

// The loop ran out of messages with the menu showing: one step.
void MenuIdle(MenuWork& work, HWND window) {
  // Falls back to asking the menu's window if the hook on WM_INITMENUPOPUP has not supplied the
  // handle.
  if (!work.menu && window) {
    work.menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
  }
  if (work.step == MenuWork::Step::Reading) {
    work.shown.opened = true;
    if (window) GetWindowRect(window, &work.shown.place);
    const int count = work.menu ? GetMenuItemCount(work.menu) : 0;
    for (int i = 0; i < count; ++i) {
      ShownMenuItem item;
      wchar_t text[256] = {};
      GetMenuStringW(work.menu, UINT(i), text, 256, MF_BYPOSITION);
      item.text = text;
      item.id = GetMenuItemID(work.menu, i);
      item.state = GetMenuState(work.menu, UINT(i), MF_BYPOSITION);
      // Compared without ampersands and shortcut text. If two entries share the name, the last one
      // becomes the target.
      if (!work.choose.empty() && !(item.state & MF_SEPARATOR) &&
          MenuItemName(item.text) == work.choose) {
        work.target = i;
      }
      work.shown.items.push_back(item);
    }
    // When the entry was found, control goes on into the switch, so the first Down is posted in
    // this same idle call.
    work.step = work.target >= 0 ? MenuWork::Step::Moving : MenuWork::Step::Closing;
    if (work.step == MenuWork::Step::Closing) {
      PostMenuKey(window, VK_ESCAPE);
      return;
    }
  }
  switch (work.step) {
    case MenuWork::Step::Moving:
      if (HighlightedItem(work.menu) == work.target) {
        // Set before Enter is posted, since a menu that closes on it goes idle no more and this
        // value is then the result.
        work.shown.chosen = true;
        work.step = MenuWork::Step::Chosen;
        PostMenuKey(window, VK_RETURN);
      } else if (++work.moves > 2 * GetMenuItemCount(work.menu)) {
        work.step = MenuWork::Step::Closing;
        PostMenuKey(window, VK_ESCAPE);
      } else {
        PostMenuKey(window, VK_DOWN);
      }
      break;
    case MenuWork::Step::Chosen:
      // Still open after Enter: the item refused it.
      work.shown.chosen = false;
      work.step = MenuWork::Step::Closing;
      PostMenuKey(window, VK_ESCAPE);
      break;
    default:
      PostMenuKey(window, VK_ESCAPE);
      break;
  }
}

// The menu's own messages to its owner: the popup about to show (taken once
// the owner has set its items), and the loop going idle.
LRESULT CALLBACK MenuCallDone(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  // Only the first popup is taken, so a submenu opening later does not replace it.
  if (code == HC_ACTION && menuWork && !menuWork->menu && call->message == WM_INITMENUPOPUP) {
    menuWork->menu = reinterpret_cast<HMENU>(call->wParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK MenuCall(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  // For a menu, WM_ENTERIDLE carries the menu's window in lParam.
  if (code == HC_ACTION && menuWork && call->message == WM_ENTERIDLE && call->wParam == MSGF_MENU) {
    MenuIdle(*menuWork, reinterpret_cast<HWND>(call->lParam));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// Turns "&Undo\tCtrl+Z" into "Undo". Without a tab the whole text is the name.
std::wstring MenuItemName(const std::wstring& text) {
  std::wstring name;
  for (wchar_t c : text.substr(0, text.find(L'\t'))) {
    if (c != L'&') name += c;
  }
  return name;
}

// Turns "Undo\tCtrl+Z" into "Ctrl+Z", or gives an empty string when there is no tab.
std::wstring MenuItemKey(const std::wstring& text) {
  const size_t tab = text.find(L'\t');
  return tab == std::wstring::npos ? std::wstring() : text.substr(tab + 1);
}

// The open function has to return only after the menu has closed, as the hooks are removed right
// after it. An empty choose just reads the menu and closes it.
ShownMenu WorkMenu(const std::function<void()>& open, const std::wstring& choose) {
  MenuWork work;
  work.choose = choose;
  menuWork = &work;
  const DWORD thread = GetCurrentThreadId();
  HHOOK before = SetWindowsHookExW(WH_CALLWNDPROC, MenuCall, nullptr, thread);
  HHOOK after = SetWindowsHookExW(WH_CALLWNDPROCRET, MenuCallDone, nullptr, thread);
  open();
  UnhookWindowsHookEx(after);
  UnhookWindowsHookEx(before);
  menuWork = nullptr;
  return work.shown;
}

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

// Takes the prompter back out of the application, which outlives this fixture. A test fails both
// for answers nobody asked for and for questions it did not script.
void DialogTest::TearDown() {
  WinApp::Current()->SetPrompter(nullptr);
  EXPECT_TRUE(prompts.AllAnswered()) << "scripted answers left over";
  EXPECT_EQ(prompts.unscripted, 0) << "questions asked that the script did not expect";
}

// Blocks until the window closes. The timer belongs to no window, so it can be started before the
// dialog exists. A window the script leaves visible is ended with -2.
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
    // Offered to the dialog first, so that Tab, Enter and the like act as dialog keys; only what
    // it declines is dispatched here.
    if (!IsDialogMessageW(frame.Hwnd(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// Holds up to 255 characters; longer text is cut.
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

// A start of 0 with an end of -1 selects the whole text.
void DialogTest::SetCaret(int id, int start, int end) {
  SendMessageW(Control(id), EM_SETSEL, start, end);
}

void DialogTest::Key(UINT key, bool control, bool shift) {
  BYTE saved[256] = {};
  GetKeyboardState(saved);
  BYTE held[256];
  std::copy(std::begin(saved), std::end(saved), std::begin(held));
  // Both modifiers are set explicitly, so a key really held on the machine does not leak into the
  // test. They must stay set until Pump has delivered the keys, as handlers look at them then.
  held[VK_CONTROL] = control ? 0x80 : 0;
  held[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(held);
  HWND target = GetFocus();
  PostMessageW(target, WM_KEYDOWN, key, 1);
  // Bits 30 and 31 mark a key that was down and is now released; the low 1 is the repeat count.
  PostMessageW(target, WM_KEYUP, key, 0xC0000001);
  Pump();
  SetKeyboardState(saved);
}

// Characters go straight to the field one by one, with no key-down message and without moving the
// focus.
void DialogTest::Type(int id, const std::wstring& keys) {
  for (wchar_t key : keys) SendMessageW(Control(id), WM_CHAR, key, 1);
}

void DialogTest::Click(int id) {
  EXPECT_TRUE(Enabled(id)) << "clicking disabled button " << id;
  SendMessageW(Control(id), BM_CLICK, 0, 0);
}

// The search starts before the first row, and the result is -1 when no row is selected.
int DialogTest::SelectedItem() const {
  return int(SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void DialogTest::ClickListItem(int item) {
  HWND list = Control(IDC_HARDPOINT_LIST);
  RECT rect{};
  // LVM_GETITEMRECT reads from left which part of the row is wanted, then overwrites the rectangle
  // with the answer.
  rect.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&rect)));
  LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  // Posted, so the list's own click tracking finds the button release queued.
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  Pump();
}

// A negative item clicks two pixels above the list's bottom edge, which is empty space as long as
// the rows do not reach that far.
void DialogTest::RightClickListItem(int item) {
  HWND list = Control(IDC_HARDPOINT_LIST);
  RECT rect{};
  LPARAM at = 0;
  if (item >= 0) {
    rect.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&rect)));
    at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  } else {
    GetClientRect(list, &rect);
    at = MAKELPARAM(rect.right / 2, rect.bottom - 2);
  }
  PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, at);
  PostMessageW(list, WM_RBUTTONUP, 0, at);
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
  // Queued before the click, because the click is sent and the file question comes up before it
  // returns.
  prompts.AnswerPick(path.wstring());
  Click(IDC_LOAD);
}
