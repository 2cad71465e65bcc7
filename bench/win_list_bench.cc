// The Windows editor's commands on lists of 1k, 10k and 100k hardpoints,
// through the real dialog and its list-view (under Wine on Linux), each
// command followed by the messages it leaves queued (the list's repaint).
// Google Benchmark is not built for this target: each case runs a few times
// and the median wall time is printed.
//   wine build-win/bin/win_list_bench.exe [ITEMS...]   (default 1000 10000 100000)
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
#include "editor/dialog/win_app.h"
#include "editor/dialog/zun_main_frame.h"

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

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessageW(frame->Hwnd(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

double Seconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart) / double(frequency.QuadPart);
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
  std::sort(times.begin(), times.end());
  std::printf("win_list/%-8s/items:%-7d %10.2f ms  (median of %d)\n", name, items,
              times[times.size() / 2], runs);
  std::fflush(stdout);
}

void Click(int id) { SendMessageW(frame->Item(id), BM_CLICK, 0, 0); }

// The record halfway down becomes current and holds the selection mark.
void SelectMiddle() {
  const int middle = frame->ListItemCount() / 2;
  frame->ListSelectItem(middle, true);
  frame->ListSetSelectionMark(middle);
}

void CALLBACK RunCases(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  const int runs = items <= 1'000 ? 9 : items <= 10'000 ? 5 : items < 100'000 ? 3 : 1;
  Measure("Open", 1, nullptr, [] { Click(IDC_LOAD); });
  Measure("Load", runs, nullptr, [] { Click(IDC_LOAD); });
  Measure("Delete", runs, SelectMiddle, [] { Click(IDC_DELETE); });
  int added = 0;
  Measure(
      "Add", runs,
      [&added] {
        SetDlgItemTextW(frame->Hwnd(), IDC_NAME, (L"new" + std::to_wstring(++added)).c_str());
      },
      [] { Click(IDC_ADD); });
  int edits = 0;
  Measure(
      "Update", runs,
      [&edits] {
        SelectMiddle();
        SetDlgItemTextW(frame->Hwnd(), IDC_X, std::to_wstring(++edits).c_str());
      },
      [] { Click(IDC_UPDATE); });
  Measure("ArrowKey", 9, nullptr, [] {
    SendMessageW(frame->Item(IDC_HARDPOINT_LIST), WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(frame->Item(IDC_HARDPOINT_LIST), WM_KEYUP, VK_DOWN, 0);
  });
  // The list-view alone, redraw off: does it append and remove from the front
  // in constant time per item?
  HWND list = frame->Item(IDC_HARDPOINT_LIST);
  Measure(
      "LV-Empty", 1,
      [list] {
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        while (frame->ListItemCount() < items) frame->ListInsertItem(frame->ListItemCount(), u"hp");
      },
      [list] {
        while (SendMessageW(list, LVM_DELETEITEM, 0, 0)) {
        }
      });
  Measure("LV-Fill", 1, nullptr, [] {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"hp");
    for (item.iItem = 0; item.iItem < items; ++item.iItem) {
      SendMessageW(frame->Item(IDC_HARDPOINT_LIST), LVM_INSERTITEMW, 0,
                   reinterpret_cast<LPARAM>(&item));
    }
  });
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  frame->EndDialog(IDCANCEL);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1'000, 10'000, 100'000};
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  application.SetPrompter(&answers);
  for (int n : sizes) {
    items = n;
    const bench::MeshFile mesh(n);
    answers.path = std::wstring(mesh.path.begin(), mesh.path.end());
    Zun_MainFrame window;
    frame = &window;
    application.SetMainWindow(&window);
    SetTimer(nullptr, 0, 10, RunCases);
    window.DoModal(nullptr);
    application.SetMainWindow(nullptr);
  }
  return 0;
}
