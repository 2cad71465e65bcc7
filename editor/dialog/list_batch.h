// The handler run on a list-view: holding the rows turns the list's redraw
// off, and letting go turns it back on and repaints the list; the wait
// cursor is the system's. Knows nothing of the editor: the dialog marks its
// handlers and its list changes.
#pragma once

#include <windows.h>

#include "editor/handler_run.h"

class ListBatch : public HandlerRun {
 public:
  ListBatch() = default;
  ~ListBatch() { StopWaiting(); }

  // The list whose redraw this batch holds back.
  void Attach(HWND window) { list = window; }

 private:
  void HoldRows(bool hold) override;
  void ShowWait(bool show) override;

  HWND list = nullptr;
  HCURSOR cursorBefore = nullptr;
};
