/*
 * Returns the current app's Run result, or 1 without an app.
 */
#include <windows.h>

#include "editor/dialog/win_app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  WinApp* app = WinApp::Current();
  return app ? app->Run() : 1;
}
