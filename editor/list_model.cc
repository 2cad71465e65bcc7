#include "editor/list_model.h"

#include <algorithm>
#include <utility>

ListModel::ListModel(Notify notify) : notify(std::move(notify)) {}

int ListModel::Count() const { return static_cast<int>(items.size()); }

const std::u16string& ListModel::TextAt(int i) const {
  static const std::u16string none;
  return i >= 0 && i < Count() ? items[i].text : none;
}

unsigned ListModel::StateAt(int i) const { return i >= 0 && i < Count() ? items[i].state : 0; }

int ListModel::SelectedItem() const {
  for (int i = 0; i < Count(); ++i) {
    if (items[i].state & ListSelected) return i;
  }
  return -1;
}

int ListModel::FocusedItem() const {
  for (int i = 0; i < Count(); ++i) {
    if (items[i].state & ListFocused) return i;
  }
  return -1;
}

// Inserting shifts the items at and after i, their states and the mark with
// them; the new item has no state, so nothing is reported.
void ListModel::Insert(int i, const std::u16string& text) {
  i = std::clamp(i, 0, Count());
  items.insert(items.begin() + i, Item{text, 0});
  if (selectionMark >= i) ++selectionMark;
}

void ListModel::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  const bool hadFocus = items[i].state & ListFocused;
  SetState(i, 0);
  // The report may have run a handler that changed the list: go on from the
  // list as it is now.
  if (i >= Count()) return;
  items.erase(items.begin() + i);
  if (items.empty()) {
    selectionMark = -1;
    return;
  }
  if (selectionMark >= i) selectionMark = std::max(selectionMark - 1, 0);
  if (hadFocus && FocusedItem() < 0) {
    // Passed on silently, to the item that now has the index (or the new last).
    items[std::min(i, Count() - 1)].state |= ListFocused;
  }
}

void ListModel::Select(int i, bool focused) {
  if (i < 0 || i >= Count()) return;
  DeselectOthers(i);
  if (focused && i < Count()) {
    if (selectionMark == -1) selectionMark = i;
    const int holder = FocusedItem();
    if (holder >= 0 && holder != i) SetState(holder, items[holder].state & ~ListFocused);
  }
  // Handlers may have selected something again meanwhile: single selection
  // holds at the moment the item is selected.
  DeselectOthers(i);
  if (i >= Count()) return;
  SetState(i, items[i].state | ListSelected | (focused ? ListFocused : 0u));
}

void ListModel::DeselectOthers(int i) {
  // Bounded, in case a handler keeps selecting other items.
  for (int pass = 0; pass <= Count() + 16; ++pass) {
    int other = -1;
    for (int k = 0; k < Count() && other < 0; ++k) {
      if (k != i && (items[k].state & ListSelected)) other = k;
    }
    if (other < 0) return;
    SetState(other, items[other].state & ~ListSelected);
  }
}

void ListModel::UserSelect(int i) {
  if (i < 0 || i >= Count()) return;
  Select(i, true);
  if (i < Count()) selectionMark = i;
}

int ListModel::SelectionMark() const { return selectionMark; }

void ListModel::SetSelectionMark(int i) { selectionMark = i; }

// The state changes before the report, so a handler sees the list as it is.
void ListModel::SetState(int i, unsigned state) {
  const unsigned old = items[i].state;
  if (old == state) return;
  items[i].state = state;
  if (notify) notify(i, state, old);
}
