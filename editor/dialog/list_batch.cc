#include "editor/dialog/list_batch.h"

#include <commctrl.h>

void ListBatch::Changing(int count) {
  if (depth == 0 || !list) return;
  if (!redrawOff) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    redrawOff = true;
  }
  if (!busy && count > kLongListItems) {
    cursorBefore = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    busy = true;
  }
}

void ListBatch::Pause() {
  const bool wasOff = redrawOff;
  if (redrawOff) {
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    redrawOff = false;
  }
  // With redraw on: a list whose redraw is off keeps its old scroll range,
  // so it could not scroll to an item it has just gained.
  if (catchUp) catchUp();
  // Redraw turned back on paints nothing by itself.
  if (wasOff) {
    RedrawWindow(list, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  if (busy) {
    SetCursor(cursorBefore);
    busy = false;
  }
}

ListBatch::Scope::~Scope() {
  if (--batch.depth == 0) batch.Pause();
}
