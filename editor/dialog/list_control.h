// A list-view control object: the list operations the dialog needs, each one
// list-view message to the bound window.
#pragma once

#include <windows.h>

#include <string>

class ListControl {
 public:
  void Attach(HWND window) { hwnd = window; }
  HWND Hwnd() const { return hwnd; }

  int InsertColumn(int column, const std::wstring& heading, int format, int width);
  int GetItemCount() const;
  bool DeleteItem(int item);
  int InsertItem(int item, const std::wstring& text);
  bool SetItemState(int item, UINT state, UINT mask);
  int GetSelectionMark() const;
  int SetSelectionMark(int item);

 private:
  HWND hwnd = nullptr;
};
