// The real main window with the editor behind it, for the kill-and-restore
// test under Wine; the same modes as the Linux harness:
//   journal_kill_win session MESH STATE STEPS | reference MESH OUT STEPS |
//                    restore MESH STATE OUT | mesh MESH - -
// Every question is answered Yes. A console program, so that the test reads
// each step's number as it is done.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/dialog/wide_text.h"
#include "editor/dialog/win_app.h"
#include "editor/dialog/zun_main_frame.h"
#include "editor/file_places.h"
#include "editor/kill_session.h"

namespace {

class YesPrompter : public Prompter {
 public:
  int ShowMessageBox(HWND, const std::wstring& text, const std::wstring&, UINT flags) override {
    std::fwprintf(stderr, L"message: %ls\n", text.c_str());
    const UINT buttons = flags & MB_TYPEMASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
  }
  std::optional<std::wstring> PickFile(const FilePickRequest&) override { return std::nullopt; }
};

struct Harness : WinApp {
  bool InitInstance() override;
};

Harness theHarness;

std::wstring mode, mesh, third, fourth;
Zun_MainFrame* frame = nullptr;
std::ofstream out;
int steps = 0;
int done = 0;

void CALLBACK NextStep(HWND, UINT, UINT_PTR timer, DWORD) {
  if (done == steps) {
    KillTimer(nullptr, timer);
    std::fflush(stdout);
    SendMessageW(frame->Hwnd(), WM_COMMAND, MAKEWPARAM(IDC_QUIT, BN_CLICKED), 0);
    return;
  }
  {
    ListBatch::Scope batch = frame->Handler();
    KillSessionStep(frame->Logic(), *frame, done, [](int id) {
      HWND button = GetDlgItem(frame->Hwnd(), id);
      if (button) {
        SendMessageW(button, BM_CLICK, 0, 0);
      } else {
        frame->RunMenuCommand(id);
      }
    });
  }
  ++done;
  if (out.is_open()) out << "step " << done << "\n" << TableBits(frame->Logic().Table());
  std::printf("%d\n", done);
  std::fflush(stdout);
}

void CALLBACK Started(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  Editor& editor = frame->Logic();
  {
    ListBatch::Scope batch = frame->Handler();
    editor.LoadPicked(FilePickOf(Utf16(mesh)));
  }
  if (mode == L"restore") {
    std::ofstream(std::filesystem::path(fourth), std::ios::binary) << TableBits(editor.Table());
    SendMessageW(frame->Hwnd(), WM_COMMAND, MAKEWPARAM(IDC_QUIT, BN_CLICKED), 0);
    return;
  }
  steps = std::stoi(fourth);
  if (mode == L"reference") {
    out.open(std::filesystem::path(third), std::ios::binary);
    out << "step 0\n" << TableBits(editor.Table());
  }
  // One step per turn of the modal loop, so the window paints between.
  SetTimer(nullptr, 0, 0, NextStep);
}

bool Harness::InitInstance() {
  WinApp::InitInstance();
  YesPrompter yes;
  SetPrompter(&yes);
  Zun_MainFrame window;
  frame = &window;
  if (mode != L"reference") window.Logic().UseRecoveryFolder(third);
  SetMainWindow(&window);
  SetTimer(nullptr, 0, 0, Started);
  window.DoModal(nullptr);
  SetMainWindow(nullptr);
  SetPrompter(nullptr);
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fputs("usage: journal_kill_win session|reference|restore|mesh MESH STATE|OUT STEPS|OUT\n",
               stderr);
    return 2;
  }
  // Lines end in '\n' alone, as the test reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  mode = argv[1];
  mesh = argv[2];
  third = argv[3];
  fourth = argv[4];
  if (mode == L"mesh") {
    std::ofstream(std::filesystem::path(mesh), std::ios::binary) << KillSessionMesh();
    return 0;
  }
  return WinApp::Current()->Run();
}
