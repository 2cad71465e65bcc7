// What the window reports, and to whom: the editor in the application, a
// recorder in the window's own tests.
#pragma once

class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void FieldChanged(int id) = 0;
  virtual void ListItemChanged(int item, unsigned newState, unsigned oldState) = 0;
  // A command button (Load, Save, Update, Add, Delete or Save As), or a
  // command of the list's menu or of a key.
  virtual void Command(int id) = 0;
  // The user came back to the window from another one.
  virtual void Activated() {}
  // Quit, Enter, Esc and the close box ask this first.
  virtual bool CanClose() = 0;
};
