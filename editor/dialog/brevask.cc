#include "editor/dialog/brevask.h"

#include <shellapi.h>

#include <cstdlib>

#include "editor/dialog/wide_text.h"
#include "editor/dialog/zun_main_frame.h"

Brevask theApplication;

Brevask::~Brevask() = default;

bool Brevask::InitInstance() {
  WinApp::InitInstance();
  {
    Zun_MainFrame frame;
    const StartArguments start = Arguments();
    frame.SetStartFile(start.file);
    frame.SetStartModel(start.model);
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
// with") is loaded at start, with a reference model when --model names one.
Brevask::StartArguments Brevask::Arguments() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::u16string> words;
  for (int i = 1; args && i < count; ++i) words.push_back(Utf16(args[i]));
  if (args) LocalFree(args);
  StartArguments start;
  start.model = TakeModelArguments(words);
  // A line it cannot read opens the mesh without a model.
  if (!start.model.valid) start.model = {};
  if (!words.empty() && words[0] == u"--") words.erase(words.begin());
  if (!words.empty()) start.file = Wide(words[0]);
  return start;
}
