/*
 * Two flags let repeated changes call each hook just once until a pause.
 */
#include "editor/handler_run.h"

void HandlerRun::Changing(int count) {
  if (depth == 0) return;
  if (!held) {
    held = true;
    HoldRows(true);
  }
  if (!waiting && count > kLongListItems) {
    waiting = true;
    ShowWait(true);
  }
}

void HandlerRun::Pause() {
  if (held) {
    held = false;
    HoldRows(false);
  }
  // Runs even if nothing was held, while any wait cursor still shows.
  if (catchUp) catchUp();
  StopWaiting();
}

void HandlerRun::StopWaiting() {
  if (!waiting) return;
  waiting = false;
  ShowWait(false);
}
