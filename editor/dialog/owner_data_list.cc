#include "editor/dialog/owner_data_list.h"

#include <algorithm>
#include <utility>

namespace {

constexpr UINT kStateBits = LVIS_SELECTED | LVIS_FOCUSED;

}  // namespace

OwnerDataList::OwnerDataList(ListModel::Notify notify) : model(std::move(notify)) {}

HWND OwnerDataList::ReplaceControl(HWND dialog, int id) {
  HWND old = GetDlgItem(dialog, id);
  if (!old) return nullptr;
  RECT place{};
  GetWindowRect(old, &place);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  const auto style = DWORD(GetWindowLongPtrW(old, GWL_STYLE)) | LVS_OWNERDATA;
  const auto exStyle = DWORD(GetWindowLongPtrW(old, GWL_EXSTYLE));
  const auto listStyle = DWORD(SendMessageW(old, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  const auto font = SendMessageW(old, WM_GETFONT, 0, 0);
  // Named by the label before it, as the template's control was: the
  // window text is what the system's accessibility interface reads.
  wchar_t name[128] = {};
  wchar_t labelClass[16] = {};
  if (HWND label = GetWindow(old, GW_HWNDPREV);
      label && GetClassNameW(label, labelClass, 16) && lstrcmpiW(labelClass, L"Static") == 0) {
    GetWindowTextW(label, name, 128);
  }
  HWND list =
      CreateWindowExW(exStyle, WC_LISTVIEWW, name, style, place.left, place.top,
                      place.right - place.left, place.bottom - place.top, dialog,
                      reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
  if (!list) return nullptr;
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, listStyle);
  SendMessageW(list, WM_SETFONT, font, FALSE);
  // Right after the old one in the sibling order, which is the tab order.
  SetWindowPos(list, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  DestroyWindow(old);
  return list;
}

void OwnerDataList::Insert(int i, const std::u16string& text) {
  model.Insert(i, text);
  behind = itemsChanged = true;
}

void OwnerDataList::Delete(int i) {
  model.Delete(i);
  behind = itemsChanged = true;
  if (model.Count() == 0) emptied = true;
}

void OwnerDataList::Select(int i, bool focused) {
  model.Select(i, focused);
  behind = true;
}

void OwnerDataList::Focus(int i) {
  model.Focus(i);
  behind = true;
}

void OwnerDataList::SetSelectionMark(int i) {
  model.SetSelectionMark(i);
  behind = true;
}

void OwnerDataList::EnsureVisible(int i) {
  pendingVisible = i;
  behind = true;
}

void OwnerDataList::SetControlState(int i, unsigned state) {
  LVITEMW item{};
  item.state = state;
  item.stateMask = kStateBits;
  SendMessageW(hwnd, LVM_SETITEMSTATE, WPARAM(i), reinterpret_cast<LPARAM>(&item));
}

void OwnerDataList::CatchUp() {
  if (!behind || !hwnd) return;
  following = true;
  const auto controlState = [this](int i) {
    return unsigned(SendMessageW(hwnd, LVM_GETITEMSTATE, WPARAM(i), kStateBits));
  };
  if (itemsChanged) {
    // Cleared while their items still exist, so a shorter count leaves no
    // state behind that the control would drop unreported.
    for (const int i : std::vector<int>(shownWithState)) SetControlState(i, 0);
    shownWithState.clear();
    // A new count redoes the scroll bar, which costs Wine a repaint of the
    // frame: only when it changed.
    if (controlCount != model.Count()) {
      controlCount = model.Count();
      SendMessageW(hwnd, LVM_SETITEMCOUNT, WPARAM(controlCount), LVSICF_NOSCROLL);
    }
    // A list that ran empty is back at its top, as the one refilled item by
    // item would be.
    if (emptied && controlCount > 0) SendMessageW(hwnd, LVM_ENSUREVISIBLE, 0, FALSE);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  // The items the control shows with a state the model has otherwise, then
  // the model's selected and focused items.
  std::vector<int> items(shownWithState);
  items.push_back(model.SelectedItem());
  items.push_back(model.FocusedItem());
  for (const int i : items) {
    if (i < 0 || i >= controlCount) continue;
    const unsigned want = model.StateAt(i);
    if (controlState(i) != want) SetControlState(i, want);
  }
  if (int(SendMessageW(hwnd, LVM_GETSELECTIONMARK, 0, 0)) != model.SelectionMark()) {
    SendMessageW(hwnd, LVM_SETSELECTIONMARK, 0, model.SelectionMark());
  }
  if (pendingVisible >= 0 && pendingVisible < controlCount) {
    SendMessageW(hwnd, LVM_ENSUREVISIBLE, WPARAM(pendingVisible), FALSE);
  }
  pendingVisible = -1;
  itemsChanged = emptied = behind = false;
  following = false;
}

void OwnerDataList::Shown(int i, unsigned state) {
  const auto at = std::find(shownWithState.begin(), shownWithState.end(), i);
  if ((state & kStateBits) && at == shownWithState.end()) shownWithState.push_back(i);
  if (!(state & kStateBits) && at != shownWithState.end()) shownWithState.erase(at);
}

bool OwnerDataList::ControlChanged(const NMLISTVIEW& change) {
  const unsigned state = change.uNewState & kStateBits;
  if (change.iItem >= 0) {
    Shown(change.iItem, state);
  } else {
    // Every item at once: only ever a loss of states in a single-selection list.
    std::vector<int> kept;
    for (const int i : shownWithState) {
      if (i < controlCount &&
          (SendMessageW(hwnd, LVM_GETITEMSTATE, WPARAM(i), kStateBits) & state)) {
        kept.push_back(i);
      }
    }
    shownWithState = std::move(kept);
  }
  if (following) return false;
  if (change.iItem >= 0) {
    model.Mirror(change.iItem, state);
  } else {
    for (const int i : {model.SelectedItem(), model.FocusedItem()}) {
      if (i >= 0) model.Mirror(i, model.StateAt(i) & state);
    }
  }
  return true;
}

void OwnerDataList::TakeControlMark() {
  if (!behind && hwnd) model.SetSelectionMark(int(SendMessageW(hwnd, LVM_GETSELECTIONMARK, 0, 0)));
}

void OwnerDataList::GetDisplayInfo(NMLVDISPINFOW& info) const {
  LVITEMW& item = info.item;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  const std::u16string& text = model.TextAt(item.iItem);
  const size_t length = std::min(text.size(), size_t(item.cchTextMax - 1));
  std::copy_n(text.begin(), length, item.pszText);
  item.pszText[length] = L'\0';
}

// As the list-view searches its own items: from iStart on, wrapping round
// when asked; a partial search matches the start of the text; case is
// ignored.
int OwnerDataList::FindItem(const NMLVFINDITEMW& find) const {
  const LVFINDINFOW& what = find.lvfi;
  if (!(what.flags & (LVFI_STRING | LVFI_PARTIAL)) || !what.psz) return -1;
  const int count = model.Count();
  if (count == 0) return -1;
  const std::wstring wanted(what.psz);
  const bool prefix = what.flags & LVFI_PARTIAL;
  const int start = std::clamp(find.iStart, 0, count);
  const int steps = (what.flags & LVFI_WRAP) ? count : count - start;
  for (int k = 0; k < steps; ++k) {
    const int i = (start + k) % count;
    const std::u16string& text = model.TextAt(i);
    if (text.size() < wanted.size() || (!prefix && text.size() != wanted.size())) continue;
    const auto* chars = reinterpret_cast<const wchar_t*>(text.data());
    if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, chars, int(wanted.size()),
                       wanted.data(), int(wanted.size())) == CSTR_EQUAL) {
      return i;
    }
  }
  return -1;
}
