// Words an empty list-view shows in its own area (the list's hint for a
// newcomer): drawn over the control's own painting, in the list's font and
// the system's grey text, centred and wrapped.
#pragma once

#include <windows.h>

#include <string>

// Shows text (empty: nothing) in list while it has no items; list repaints
// whenever the text changes.
class ListHint {
 public:
  ListHint() = default;
  ~ListHint();
  ListHint(const ListHint&) = delete;
  ListHint& operator=(const ListHint&) = delete;

  void Attach(HWND list);
  void Set(const std::wstring& text);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR id, DWORD_PTR self);
  void Paint(HDC dc) const;

  HWND list = nullptr;
  std::wstring words;
};
