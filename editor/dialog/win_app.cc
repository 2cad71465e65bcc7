/*
 * Starts the application and pumps its messages. Run calls InitInstance, loops until WM_QUIT,
 * whose wParam becomes the exit status, and then closes COM if the start step opened it. Message
 * boxes pass through the current prompter, owned by the main window once one is set.
 */
#include "editor/dialog/win_app.h"

#include <commctrl.h>
#include <objbase.h>

#include "editor/dialog/dialog_base.h"
#include "editor/file_places.h"

namespace {

WinApp* theApp = nullptr;

std::wstring ExecutableBaseName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return L"";
    // A result as long as the buffer means the path was cut, so the buffer doubles, 260 to 520,
    // and the call is repeated.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::wstring name(LastPathComponent(std::wstring_view(path)));
  size_t dot = name.find_last_of(L'.');
  // Only the last extension goes: "a.b.exe" gives "a.b", while ".tool" stays whole.
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace

WinApp::WinApp() : appName(ExecutableBaseName()) { theApp = this; }

WinApp::~WinApp() {
  if (theApp == this) theApp = nullptr;
}

WinApp* WinApp::Current() { return theApp; }

bool WinApp::InitInstance() {
  // The common item dialogs are COM objects and need a single-threaded
  // apartment on the user-interface thread.
  if (!comReady) comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  return true;
}

int WinApp::Run() {
  int status = 0;
  if (InitInstance()) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    status = int(msg.wParam);
  }
  if (comReady) {
    CoUninitialize();
    comReady = false;
  }
  return status;
}

int WinApp::AppMessageBox(const std::wstring& text, UINT flags) {
  HWND owner = mainWindow ? mainWindow->Hwnd() : nullptr;
  return prompter->ShowMessageBox(owner, text, appName, flags);
}
