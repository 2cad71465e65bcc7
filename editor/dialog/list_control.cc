/*
 * Wraps list-view messages to the attached window, keeping no copy of items or columns, so results
 * are the control's own answers and Attach has to come first.
 */
#include "editor/dialog/list_control.h"

#include <commctrl.h>

int ListControl::InsertColumn(int column, const std::wstring& heading, int format, int width) {
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
  col.fmt = format;
  col.cx = width;
  // The field is non-const because the same structure also receives text; an insert only reads it.
  col.pszText = const_cast<wchar_t*>(heading.c_str());
  col.iSubItem = column;
  return int(SendMessageW(hwnd, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col)));
}

int ListControl::GetItemCount() const { return int(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)); }

bool ListControl::DeleteItem(int item) { return SendMessageW(hwnd, LVM_DELETEITEM, item, 0) != 0; }

int ListControl::InsertItem(int item, const std::wstring& text) {
  LVITEMW lv{};
  lv.mask = LVIF_TEXT;
  lv.iItem = item;
  lv.iSubItem = 0;
  lv.pszText = const_cast<wchar_t*>(text.c_str());
  // The index the item really got, or -1 on failure.
  return int(SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lv)));
}

bool ListControl::SetItemState(int item, UINT state, UINT mask) {
  LVITEMW lv{};
  lv.state = state;
  // Only bits set in mask change; an item of -1 applies them to every item.
  lv.stateMask = mask;
  return SendMessageW(hwnd, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&lv)) != 0;
}

int ListControl::GetSelectionMark() const {
  return int(SendMessageW(hwnd, LVM_GETSELECTIONMARK, 0, 0));
}

int ListControl::SetSelectionMark(int item) {
  return int(SendMessageW(hwnd, LVM_SETSELECTIONMARK, 0, item));
}
