#include "editor/dialog/list_batch.h"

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
  if (redrawOff) {
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // Redraw turned back on paints nothing by itself.
    RedrawWindow(list, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    redrawOff = false;
  }
  if (busy) {
    SetCursor(cursorBefore);
    busy = false;
  }
}

ListBatch::Scope::~Scope() {
  if (--batch.depth == 0) batch.Pause();
}
