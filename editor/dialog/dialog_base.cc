/*
 * Runs a template dialog modally and turns its window messages into calls on a DialogBase object.
 * DoModal hands the object over as the creation parameter; DialogProc stores it with the window,
 * then sends commands and notifications through Dispatch and messages it has no case for to
 * OnWindowMessage. UpdateData runs the virtual exchange step, by default at initialization and
 * again on OK.
 */
#include "editor/dialog/dialog_base.h"

#include <iterator>

#include "editor/dialog/list_control.h"

void BindControl(DataExchange& dx, int id, ListControl& control) {
  // The exchange step can run many times, so a control already attached is left alone.
  if (!control.Hwnd()) control.Attach(dx.dialog.Item(id));
}

const MessageMapEntry DialogBase::baseEntries[] = {
    {WM_COMMAND, BN_CLICKED, IDOK,
     [](DialogBase& d, int, LPARAM) -> LRESULT {
       d.OnOK();
       return 0;
     }},
    {WM_COMMAND, BN_CLICKED, IDCANCEL,
     [](DialogBase& d, int, LPARAM) -> LRESULT {
       d.OnCancel();
       return 0;
     }},
};

const MessageMap DialogBase::baseMap = {nullptr, baseEntries, std::size(baseEntries)};

DialogBase::DialogBase(int id) : templateId(id) {}

DialogBase::~DialogBase() {
  if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
}

INT_PTR DialogBase::DoModal(HWND parent) {
  INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent,
                                   DialogProc, reinterpret_cast<LPARAM>(this));
  // The modal run has destroyed the window; clearing the handle keeps the destructor and Item from
  // using a stale one.
  hwnd = nullptr;
  return result;
}

void DialogBase::EndDialog(INT_PTR result) { ::EndDialog(hwnd, result); }

void DialogBase::UpdateData() {
  DataExchange dx{*this};
  DoDataExchange(dx);
}

const MessageMap* DialogBase::GetMessageMap() const { return &baseMap; }

void DialogBase::DoDataExchange(DataExchange&) {}

bool DialogBase::OnInitDialog() {
  UpdateData();
  return true;
}

void DialogBase::OnOK() {
  UpdateData();
  EndDialog(IDOK);
}

void DialogBase::OnCancel() { EndDialog(IDCANCEL); }

bool DialogBase::OnWindowMessage(UINT, WPARAM, LPARAM) { return false; }

void DialogBase::EnableControlWindow(HWND control, bool on) {
  // Read before the control is disabled, while the focus is still known to be on it; enabling
  // needs no move.
  const bool hadFocus = !on && control && GetFocus() == control;
  EnableWindow(control, on);
  if (!hadFocus) return;
  // The search skips disabled controls, this one included now.
  HWND next = GetNextDlgTabItem(hwnd, control, FALSE);
  if (next && next != control) {
    // Through the dialog manager, so the default button follows the focus.
    SendMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
  }
}

void DialogBase::FocusControlWindow(HWND control) {
  if (!control) return;
  // The dialog manager selects all of an edit field it focuses.
  const bool edit = SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL;
  DWORD start = 0, end = 0;
  if (edit) {
    // Saved before the focus moves, since that move replaces the selection.
    SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  }
  SendMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  if (edit) SendMessageW(control, EM_SETSEL, start, end);
}

void DialogBase::CenterOnScreen() {
  RECT window{};
  if (!GetWindowRect(hwnd, &window)) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT& area = monitor.rcWork;
  // Half the spare width goes on each side: a work area from 0 to 1920 and a window 600 wide give
  // 0 + 1320 / 2 = 660.
  const int x = area.left + ((area.right - area.left) - (window.right - window.left)) / 2;
  const int y = area.top + ((area.bottom - area.top) - (window.bottom - window.top)) / 2;
  SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool DialogBase::Dispatch(UINT message, UINT code, int id, LPARAM lParam, LRESULT& result) {
  // Goes from the most derived map towards the base and stops at the first match, so a derived
  // entry for IDOK hides the one in baseEntries.
  for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
    for (std::size_t i = 0; i < map->count; ++i) {
      const MessageMapEntry& e = map->entries[i];
      if (e.message == message && e.code == code && e.id == id) {
        result = e.handle(*this, id, lParam);
        return true;
      }
    }
  }
  return false;
}

INT_PTR CALLBACK DialogBase::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<DialogBase*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    self->hwnd = hwnd;
    return self->OnInitDialog() ? TRUE : FALSE;
  }
  auto* self = reinterpret_cast<DialogBase*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no object stored yet and get
  // default handling.
  if (!self) return FALSE;
  LRESULT result = 0;
  switch (message) {
    case WM_COMMAND:
      // Returns only whether an entry matched; a command handler's own result is dropped.
      return self->Dispatch(WM_COMMAND, HIWORD(wParam), LOWORD(wParam), lParam, result);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!self->Dispatch(WM_NOTIFY, header->code, int(header->idFrom), lParam, result)) {
        return FALSE;
      }
      // The return value only says the message was handled; the notification's result travels in
      // this slot.
      SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, DWLP_USER, 0);
      return FALSE;
    default:
      return self->OnWindowMessage(message, wParam, lParam) ? TRUE : FALSE;
  }
}
