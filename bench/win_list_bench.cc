// The Windows editor's commands on meshes of 1k, 16k and 166k hardpoints,
// through the real dialog (under Wine on Linux) and the same message path
// as the user's: mouse clicks posted to the buttons and an arrow key posted
// to the list, each taken through the dialog's own loop until the queue is
// empty (its notifications and the list's repaint included). Every figure
// is also given as a share of opening the file in the same run, as the user
// does: HardpointEditor.exe (beside this program) started on it until its
// window shows the file and waits for input. Wine's speed varies from day
// to day, the ratio much less. OpenWindow is the part of that inside the
// program: the window made and the file loaded.
// Google Benchmark is not built for this target: each case runs a few times
// and the median wall time is printed.
// With --input the clicks and keys go through the system's input queue
// instead (SendInput: hit-testing, activation and capture as for a mouse),
// to check that the posted ones cost what real ones do.
//   wine build-win/bin/win_list_bench.exe [--input] [ITEMS...]   (default 1000 16000 166000)
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_mesh.h"
#include "editor/dialog/prompter.h"
#include "editor/dialog/wide_text.h"
#include "editor/dialog/win_app.h"
#include "editor/dialog/zun_main_frame.h"
#include "hardpoints/utf.h"

namespace {

// Answers every question Yes and every pick with `path`.
class AnswerYes : public Prompter {
 public:
  int ShowMessageBox(HWND, const std::wstring&, const std::wstring&, UINT flags) override {
    return (flags & MB_TYPEMASK) == MB_OK ? IDOK : IDYES;
  }
  std::optional<std::wstring> PickFile(const FilePickRequest&) override { return path; }
  std::wstring path;
};

WinApp application;
AnswerYes answers;
Zun_MainFrame* frame = nullptr;
int items = 0;
std::wstring bigPath, smallPath;
double openStart = 0;
std::vector<double> openTimes;
double programStart = 0;  // ms, median
bool runCommands = false;
bool systemInput = false;

double Seconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Everything queued, through the dialog's own dispatch, as its modal loop
// would.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessageW(frame->Hwnd(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// Until `message` to target has been dispatched, then whatever it queued:
// input sent to the system arrives in the queue some time after.
void PumpUntil(HWND target, UINT message) {
  const double start = Seconds();
  for (bool seen = false; !seen && Seconds() - start < 60;) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      continue;
    }
    seen = msg.hwnd == target && msg.message == message;
    if (!IsDialogMessageW(frame->Hwnd(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  Pump();
}

void SendTwo(INPUT down, INPUT up) {
  INPUT both[2] = {down, up};
  SendInput(2, both, sizeof(INPUT));
}

// A mouse click in the middle of the button.
void ClickButton(int id) {
  HWND button = frame->Item(id);
  RECT r{};
  GetClientRect(button, &r);
  if (systemInput) {
    POINT at{r.right / 2, r.bottom / 2};
    ClientToScreen(button, &at);
    SetCursorPos(at.x, at.y);
    INPUT down{}, up{};
    down.type = up.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendTwo(down, up);
    PumpUntil(button, WM_LBUTTONUP);
    return;
  }
  const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(button, WM_LBUTTONUP, 0, at);
  Pump();
}

HWND List() { return frame->Item(IDC_HARDPOINT_LIST); }

void Report(const char* name, double ms, int runs) {
  std::printf("win_list/%-10s/items:%-7d %10.2f ms  %6.3fx open  (median of %d)\n", name, items, ms,
              ms / programStart, runs);
  std::fflush(stdout);
}

struct Started {
  DWORD process;
  HWND window;
};

BOOL CALLBACK FindEditorWindow(HWND window, LPARAM data) {
  auto* started = reinterpret_cast<Started*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t title[128] = {};
  GetWindowTextW(window, title, 128);
  if (process == started->process && IsWindowVisible(window) &&
      std::wstring(title).find(L" : ") != std::wstring::npos) {
    started->window = window;
    return FALSE;
  }
  return TRUE;
}

// HardpointEditor.exe started on path until its window shows the file and
// the program waits for input, in ms; then closed. Negative when it could
// not be started.
double StartProgram(const std::wstring& path) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring exe = self;
  exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"HardpointEditor.exe";
  std::wstring line = L"\"" + exe + L"\" \"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const double start = Seconds();
  if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return -1;
  }
  WaitForInputIdle(info.hProcess, 120'000);
  Started started{info.dwProcessId, nullptr};
  while (!started.window && Seconds() - start < 120) {
    EnumWindows(FindEditorWindow, reinterpret_cast<LPARAM>(&started));
    if (!started.window) Sleep(1);
  }
  const double ms = (Seconds() - start) * 1000;
  if (started.window) PostMessageW(started.window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(info.hProcess, 30'000) != WAIT_OBJECT_0)
    TerminateProcess(info.hProcess, 1);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return started.window ? ms : -1;
}

// Median wall time of `runs` runs of step (after prepare, untimed), in ms.
void Measure(const char* name, int runs, const std::function<void()>& prepare,
             const std::function<void()>& step) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    if (prepare) prepare();
    Pump();
    const double start = Seconds();
    step();
    Pump();
    times.push_back((Seconds() - start) * 1000);
  }
  Report(name, Median(times), runs);
}

void LoadThroughButton(const std::wstring& path) {
  answers.path = path;
  ClickButton(IDC_LOAD);
  answers.path = bigPath;
}

void EnsureBigMesh() {
  if (frame->ListItemCount() != items) LoadThroughButton(bigPath);
}

// The record halfway down becomes current and holds the mark, as another
// program's messages to the list would make it (a click needs it in sight).
void SelectMiddle() {
  EnsureBigMesh();
  const int middle = frame->ListItemCount() / 2;
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(List(), LVM_SETITEMSTATE, WPARAM(middle), reinterpret_cast<LPARAM>(&state));
  SendMessageW(List(), LVM_SETSELECTIONMARK, 0, middle);
  SendMessageW(List(), LVM_ENSUREVISIBLE, WPARAM(middle), FALSE);
}

void RunCommands() {
  const int runs = items <= 1'000 ? 9 : items <= 20'000 ? 5 : 3;
  Measure("Load", runs, EnsureBigMesh, [] { LoadThroughButton(bigPath); });
  Measure("LoadSmall", runs, EnsureBigMesh, [] { LoadThroughButton(smallPath); });
  Measure("Delete", runs, SelectMiddle, [] { ClickButton(IDC_DELETE); });
  int added = 0;
  Measure(
      "Add", runs,
      [&added] {
        EnsureBigMesh();
        SetDlgItemTextW(frame->Hwnd(), IDC_NAME, (L"new" + std::to_wstring(++added)).c_str());
      },
      [] { ClickButton(IDC_ADD); });
  int edits = 0;
  Measure(
      "Update", runs,
      [&edits] {
        SelectMiddle();
        SetDlgItemTextW(frame->Hwnd(), IDC_X, std::to_wstring(++edits).c_str());
      },
      [] { ClickButton(IDC_UPDATE); });
  Measure(
      "ArrowKey", runs,
      [] {
        SelectMiddle();
        SetFocus(List());
      },
      [] {
        if (systemInput) {
          INPUT down{}, up{};
          down.type = up.type = INPUT_KEYBOARD;
          down.ki.wVk = up.ki.wVk = VK_DOWN;
          up.ki.dwFlags = KEYEVENTF_KEYUP;
          SendTwo(down, up);
          PumpUntil(List(), WM_KEYUP);
          return;
        }
        PostMessageW(List(), WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(List(), WM_KEYUP, VK_DOWN, 0xC0000001);
        Pump();
      });
}

// The first time the window's loop has run empty: it shows then, with the
// file loaded.
void CALLBACK Opened(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!IsWindowVisible(frame->Hwnd())) return;
  KillTimer(nullptr, timer);
  openTimes.push_back((Seconds() - openStart) * 1000);
  if (runCommands) {
    Report("OpenWindow", Median(openTimes), int(openTimes.size()));
    RunCommands();
  }
  frame->EndDialog(IDCANCEL);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--input") {
      systemInput = true;
    } else {
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {1'000, 16'000, 166'000};
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  application.SetPrompter(&answers);
  const bench::ScratchMesh small(3);
  smallPath = Wide(ToUtf16(small.path));
  for (int n : sizes) {
    items = n;
    const bench::ScratchMesh mesh(n);
    bigPath = Wide(ToUtf16(mesh.path));
    answers.path = bigPath;
    openTimes.clear();
    std::vector<double> starts;
    for (int r = 0; r < 3; ++r) starts.push_back(StartProgram(bigPath));
    programStart = Median(starts);
    if (programStart <= 0) {
      std::fprintf(stderr, "HardpointEditor.exe did not start beside this program\n");
      return 1;
    }
    Report("Open", programStart, int(starts.size()));
    // Opened a few times; the commands run in the last window.
    const int opens = n < 100'000 ? 5 : 3;
    for (int r = 0; r < opens; ++r) {
      runCommands = r == opens - 1;
      Zun_MainFrame window;
      frame = &window;
      window.SetStartFile(bigPath);
      application.SetMainWindow(&window);
      SetTimer(nullptr, 0, USER_TIMER_MINIMUM, Opened);
      openStart = Seconds();
      window.DoModal(nullptr);
      application.SetMainWindow(nullptr);
    }
  }
  return 0;
}
