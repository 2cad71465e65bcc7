// What a screen reader is told of a window the system's accessibility layer
// cannot describe by itself: its name, role and description, and its items
// as simple children. The rest of what it asks (place, focus, actions) is
// the system's standard answer for the window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

struct AccessibleFacts {
  LONG role = 0;                              // ROLE_SYSTEM_...
  std::function<std::wstring()> name;         // the window's own
  std::function<std::wstring()> description;  // empty: none
  // Items as children 1..count; none when itemCount is not set.
  std::function<int()> itemCount;
  std::function<std::wstring(int item)> itemName;  // item from 0
  std::function<bool(int item)> itemSelected;
  LONG itemRole = 0;
};

// Answers the window's WM_GETOBJECT for its client with facts until the
// window is destroyed.
void MakeAccessible(HWND window, AccessibleFacts facts);
