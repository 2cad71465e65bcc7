// Keyboard shortcuts for a dialog's command buttons. The dialog manager's
// modal loop offers each message to the thread's message filter before it
// handles it; a shortcut key sends its button's click notification, so it
// takes the button's own path and does nothing while the button is disabled.
#pragma once

#include <windows.h>

#include <cstddef>

struct Shortcut {
  UINT key;      // virtual-key code
  bool control;  // with Ctrl held
  bool shift;    // with Shift held
  int button;    // the command button it presses
  int onlyIn;    // the control that must have the focus; 0: anywhere in the dialog
};

class DialogShortcuts {
 public:
  DialogShortcuts(const Shortcut* table, std::size_t count) : table(table), count(count) {}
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

  const Shortcut* table;
  std::size_t count;
  HWND dialog = nullptr;
  HHOOK hook = nullptr;
};
