// The application object: one per process, built during static
// initialisation. The program's entry point runs its start step; the
// application's message box and file picks go through its Prompter.
#pragma once

#include <windows.h>

#include <string>

#include "editor/dialog/prompter.h"

class DialogBase;

class WinApp {
 public:
  WinApp();
  virtual ~WinApp();
  WinApp(const WinApp&) = delete;
  WinApp& operator=(const WinApp&) = delete;

  // The one application object, or null before it is built.
  static WinApp* Current();

  // The start step. The base prepares COM and the common controls; a derived
  // start step runs it first. Returns whether to run a message loop.
  virtual bool InitInstance();
  // Runs the start step, then the message loop if it asked for one, and
  // undoes what the base start step prepared. Returns the exit status.
  int Run();

  // The executable's file name without its extension.
  const std::wstring& AppName() const { return appName; }

  DialogBase* MainWindow() const { return mainWindow; }
  void SetMainWindow(DialogBase* window) { mainWindow = window; }

  // Modal message box owned by the main window and captioned with AppName;
  // flags as MessageBoxW takes them.
  int AppMessageBox(const std::wstring& text, UINT flags);

  Prompter& Prompts() { return *prompter; }
  // Tests answer questions with their own; null restores the system's.
  void SetPrompter(Prompter* p) { prompter = p ? p : &systemPrompter; }

 private:
  std::wstring appName;
  DialogBase* mainWindow = nullptr;
  SystemPrompter systemPrompter;
  Prompter* prompter = &systemPrompter;
  bool comReady = false;
};
