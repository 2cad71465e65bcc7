/*
 * Subclasses the list so that its own painting runs first and the hint is drawn on top while there
 * are no items. Set stores the words and invalidates the list; the drawing itself happens when the
 * next paint or print message reaches Proc.
 */
#include "editor/dialog/list_hint.h"

#include <commctrl.h>

namespace {
constexpr UINT_PTR kSubclassId = 0x4c48;  // "LH"
}

ListHint::~ListHint() {
  // The subclass holds a pointer to this object, so it must go before the object does.
  if (list) RemoveWindowSubclass(list, Proc, kSubclassId);
}

void ListHint::Attach(HWND control) {
  list = control;
  if (list) SetWindowSubclass(list, Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void ListHint::Set(const std::wstring& text) {
  if (text == words) return;
  words = text;
  if (list) InvalidateRect(list, nullptr, TRUE);
}

void ListHint::Paint(HDC dc) const {
  if (words.empty() || SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != 0) return;
  RECT area{};
  GetClientRect(list, &area);
  InflateRect(&area, -6, -6);
  const HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  // Centred both ways: DrawText centres only a single line, so the wrapped
  // text's height is measured first.
  RECT measured = area;
  const int height = DrawTextW(dc, words.c_str(), int(words.size()), &measured,
                               DT_CENTER | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
  RECT shown = area;
  // Half the spare height goes above: an area 100 high with text 40 high starts 30 lower.
  shown.top += ((area.bottom - area.top) - height) / 2;
  DrawTextW(dc, words.c_str(), int(words.size()), &shown, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK ListHint::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR self) {
  const auto* hint = reinterpret_cast<const ListHint*>(self);
  if (message == WM_PAINT) {
    // The control's painting validates the update region, so the hint needs a DC from GetDC;
    // BeginPaint would clip it away.
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    HDC dc = GetDC(hwnd);
    hint->Paint(dc);
    ReleaseDC(hwnd, dc);
    return result;
  }
  if (message == WM_PRINTCLIENT) {
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    hint->Paint(reinterpret_cast<HDC>(wParam));
    return result;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}
