// Keyboard shortcuts for a dialog's commands. The dialog manager's modal loop
// offers each message to the thread's message filter before it handles it,
// so the focused control never sees a shortcut's key (an edit control's own
// Ctrl+Z undo included). A shortcut of a button sends its click
// notification, so it takes the button's own path and does nothing while the
// button is disabled; one of a command without a button sends the command as
// a menu does. The Menu key and Shift+F10 ask the focused control for its
// context menu (lParam -1: by keyboard), the same on every system.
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
  // Runs the command of the shortcut msg is, if any, or opens the context
  // menu; true when it is one (also when its button is disabled: the key is
  // used up either way).
  bool Handle(const MSG& msg) const;

 private:
  static LRESULT CALLBACK Filter(int code, WPARAM wParam, LPARAM lParam);

  std::span<const CommandShortcut> table;
  HWND dialog = nullptr;
  HHOOK hook = nullptr;
};
