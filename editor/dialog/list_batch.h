// A list that changes many items inside one handler: the list's redraw is
// off from its first change until the outermost handler returns, then the
// list catches up with its changes and is repainted once; a long list shows
// the wait cursor meanwhile. Knows nothing of the editor: the dialog marks
// its handlers and its list changes.
#pragma once

#include <windows.h>

#include <functional>

#include "editor/editor_view.h"

class ListBatch {
 public:
  // The list whose redraw this batch holds back.
  void Attach(HWND window) { list = window; }
  // Runs when the outermost handler returns and before a message box or
  // file pick, once redraw is back on and before the repaint: what brings
  // the list up to date.
  void SetCatchUp(std::function<void()> step) { catchUp = std::move(step); }
  bool InHandler() const { return depth > 0; }

  // Before each list change: turns redraw off the first time inside a
  // handler; count is the list's length at that moment.
  void Changing(int count);
  // Before a message box or file pick: the list catches up and paints as it
  // is now, and the arrow cursor shows; the next change holds them back
  // again.
  void Pause();

  // Marks one handler run; handlers nest through synchronous notifications.
  class Scope {
   public:
    explicit Scope(ListBatch& batch) : batch(batch) { ++batch.depth; }
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ListBatch& batch;
  };

 private:
  HWND list = nullptr;
  int depth = 0;
  bool redrawOff = false;
  HCURSOR cursorBefore = nullptr;
  bool busy = false;
  std::function<void()> catchUp;
};
