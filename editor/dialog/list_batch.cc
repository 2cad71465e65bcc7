#include "editor/dialog/list_batch.h"

#include <commctrl.h>

void ListBatch::HoldRows(bool hold) {
  if (!list) return;
  SendMessageW(list, WM_SETREDRAW, !hold, 0);
  // Redraw turned back on paints nothing by itself; the catch-up that
  // follows only adds to what is to be painted.
  if (!hold) {
    RedrawWindow(list, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
}

void ListBatch::ShowWait(bool show) {
  if (show) {
    cursorBefore = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  } else {
    SetCursor(cursorBefore);
  }
}
