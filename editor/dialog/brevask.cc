#include "editor/dialog/brevask.h"

#include <shellapi.h>

#include <cstdlib>

#include "editor/dialog/zun_main_frame.h"

Brevask theApplication;

Brevask::~Brevask() = default;

bool Brevask::InitInstance() {
  WinApp::InitInstance();
  {
    Zun_MainFrame frame;
    frame.SetStartFile(StartFile());
    // Each command that changes the table is journaled in the user's local
    // application data, for the next start after a crash.
    frame.Logic().UseRecoveryFolder(RecoveryFolderWindows(_wgetenv(L"LOCALAPPDATA")));
    SetMainWindow(&frame);
    frame.DoModal(nullptr);
    SetMainWindow(nullptr);
  }
  return false;  // no message loop of our own: the application ends here
}

// A file named on the command line (dropped on the executable, or "Open
// with") is loaded at start.
std::wstring Brevask::StartFile() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring path;
  if (args && count > 1) path = args[1];
  if (args) LocalFree(args);
  return path;
}
