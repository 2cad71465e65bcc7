#include "editor/dialog/shortcuts.h"

namespace {

// One dialog per thread takes shortcuts: the modal one.
thread_local const DialogShortcuts* active = nullptr;

bool Held(int key) { return GetKeyState(key) < 0; }

UINT VirtualKey(CommandKey key) {
  switch (key) {
    case CommandKey::O:
      return 'O';
    case CommandKey::S:
      return 'S';
    case CommandKey::Delete:
      return VK_DELETE;
    case CommandKey::Z:
      return 'Z';
    case CommandKey::Y:
      return 'Y';
    case CommandKey::D:
      return 'D';
    case CommandKey::R:
      return 'R';
  }
  return 0;
}

// The keys that ask for the focused control's context menu: the Menu key
// and Shift+F10.
bool IsMenuKey(const MSG& msg) {
  return msg.wParam == VK_APPS || (msg.wParam == VK_F10 && Held(VK_SHIFT) && !Held(VK_CONTROL));
}

}  // namespace

DialogShortcuts::~DialogShortcuts() { Remove(); }

void DialogShortcuts::Install(HWND window) {
  Remove();
  dialog = window;
  hook = SetWindowsHookExW(WH_MSGFILTER, Filter, nullptr, GetCurrentThreadId());
  if (hook) active = this;
}

void DialogShortcuts::Remove() {
  if (hook) UnhookWindowsHookEx(hook);
  hook = nullptr;
  if (active == this) active = nullptr;
}

bool DialogShortcuts::Handle(const MSG& msg) const {
  if (!dialog || !IsWindow(dialog)) return false;
  // Keys typed into another window (a message box, a file pick) are theirs.
  if (msg.hwnd != dialog && !IsChild(dialog, msg.hwnd)) return false;
  // The menu keys' press opens the menu as a right click's release does;
  // their release is used up with it, so no other default opens another.
  if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && IsMenuKey(msg)) {
    SendMessageW(msg.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(msg.hwnd), -1);
    return true;
  }
  if ((msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) && IsMenuKey(msg)) return true;
  if (msg.message != WM_KEYDOWN) return false;
  for (const CommandShortcut& s : table) {
    if (VirtualKey(s.key) != msg.wParam || s.control != Held(VK_CONTROL) ||
        s.shift != Held(VK_SHIFT) || Held(VK_MENU)) {
      continue;
    }
    if (s.onlyIn && msg.hwnd != GetDlgItem(dialog, s.onlyIn)) continue;
    HWND button = GetDlgItem(dialog, s.command);
    if (!button) {
      // A command without a button: as its menu entry sends it.
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(s.command, 0), 0);
    } else if (IsWindowEnabled(button)) {
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(s.command, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    }
    return true;
  }
  return false;
}

LRESULT CALLBACK DialogShortcuts::Filter(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX && active && active->Handle(*reinterpret_cast<const MSG*>(lParam))) {
    return TRUE;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
