// The handler run on the Qt list: the wait cursor is the application's
// override cursor. The list holds back its own rows while a handler runs
// (see ListWidget), so holding them here asks nothing more of it. Knows
// nothing of the editor: the window marks its handlers and its list changes.
#pragma once

#include "editor/handler_run.h"

class BusyCursor : public HandlerRun {
 public:
  BusyCursor() = default;
  ~BusyCursor() { StopWaiting(); }

 private:
  void HoldRows(bool) override {}
  void ShowWait(bool show) override;
};
