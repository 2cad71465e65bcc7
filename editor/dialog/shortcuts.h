// Keyboard shortcuts for a dialog's command buttons. The dialog manager's
// modal loop offers each message to the thread's message filter before it
// handles it; a shortcut key sends its button's click notification, so it
// takes the button's own path and does nothing while the button is disabled.
#pragma once

#include <windows.h>

#include <span>

#include "editor/commands.h"

class DialogShortcuts {
 public:
  explicit DialogShortcuts(std::span<const CommandShortcut> shortcuts) : table(shortcuts) {}
  ~DialogShortcuts();
  DialogShortcuts(const DialogShortcuts&) = delete;
  DialogShortcuts& operator=(const DialogShortcuts&) = delete;

  // Serves dialog from now on, in place of any other dialog of this thread.
  void Install(HWND dialog);
  void Remove();
  // Presses the button of the shortcut msg is, if any; true when it is one
  // (also when its button is disabled: the key is used up either way).
  bool Handle(const MSG& msg) const;

 private:
  static LRESULT CALLBACK Filter(int code, WPARAM wParam, LPARAM lParam);

  std::span<const CommandShortcut> table;
  HWND dialog = nullptr;
  HHOOK hook = nullptr;
};
