#include "editor/list_model.h"

#include <algorithm>
#include <utility>

namespace {

void AddIndex(std::vector<int>& holders, int i) {
  const auto at = std::lower_bound(holders.begin(), holders.end(), i);
  if (at == holders.end() || *at != i) holders.insert(at, i);
}

void RemoveIndex(std::vector<int>& holders, int i) {
  const auto at = std::lower_bound(holders.begin(), holders.end(), i);
  if (at != holders.end() && *at == i) holders.erase(at);
}

// An item inserted at i moves the holders at and after it up by one.
void Inserted(std::vector<int>& holders, int i) {
  for (int& h : holders) {
    if (h >= i) ++h;
  }
}

// Item i is gone: it holds nothing, and the holders after it move down.
void Erased(std::vector<int>& holders, int i) {
  RemoveIndex(holders, i);
  for (int& h : holders) {
    if (h > i) --h;
  }
}

}  // namespace

void ListModel::Items::Insert(int i, Item item) {
  if (i == 0 && first > 0) {
    all[--first] = std::move(item);
    return;
  }
  // Room taken by removed items goes once they are as many as the rest, so
  // a list that never empties does not grow without end.
  if (first > 0 && first >= all.size() - first) {
    all.erase(all.begin(), all.begin() + std::ptrdiff_t(first));
    first = 0;
  }
  all.insert(all.begin() + std::ptrdiff_t(first) + i, std::move(item));
}

void ListModel::Items::Erase(int i) {
  if (i != 0) {
    all.erase(all.begin() + std::ptrdiff_t(first) + i);
    return;
  }
  all[first++] = Item{};
  if (first == all.size()) {
    all.clear();
    first = 0;
  }
}

ListModel::ListModel(Notify onChange) : notify(std::move(onChange)) {}

int ListModel::Count() const { return static_cast<int>(items.Size()); }

const std::u16string& ListModel::TextAt(int i) const {
  static const std::u16string none;
  return i >= 0 && i < Count() ? items[i].text : none;
}

unsigned ListModel::StateAt(int i) const { return i >= 0 && i < Count() ? items[i].state : 0; }

int ListModel::SelectedItem() const { return selectedItems.empty() ? -1 : selectedItems.front(); }

int ListModel::FocusedItem() const { return focusedItems.empty() ? -1 : focusedItems.front(); }

// Inserting shifts the items at and after i, their states and the mark with
// them; the new item has no state, so nothing is reported.
void ListModel::Insert(int i, const std::u16string& text) {
  i = std::clamp(i, 0, Count());
  items.Insert(i, Item{text, 0});
  Inserted(selectedItems, i);
  Inserted(focusedItems, i);
  if (selectionMark >= i) ++selectionMark;
}

void ListModel::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  const bool hadFocus = items[i].state & ListFocused;
  SetState(i, 0);
  // The report may have run a handler that changed the list: go on from the
  // list as it is now.
  if (i >= Count()) return;
  items.Erase(i);
  Erased(selectedItems, i);
  Erased(focusedItems, i);
  if (items.Empty()) {
    selectionMark = -1;
    return;
  }
  if (selectionMark >= i) selectionMark = std::max(selectionMark - 1, 0);
  if (hadFocus && FocusedItem() < 0) {
    // Passed on silently, to the item that now has the index (or the new last).
    const int heir = std::min(i, Count() - 1);
    items[heir].state |= ListFocused;
    AddIndex(focusedItems, heir);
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
    // The lowest selected item other than i.
    const auto at =
        std::find_if(selectedItems.begin(), selectedItems.end(), [i](int k) { return k != i; });
    if (at == selectedItems.end()) return;
    const int other = *at;
    SetState(other, items[other].state & ~ListSelected);
  }
}

void ListModel::Focus(int i) {
  if (i < 0 || i >= Count()) return;
  const int holder = FocusedItem();
  if (holder >= 0 && holder != i) SetState(holder, items[holder].state & ~ListFocused);
  if (i < Count()) SetState(i, items[i].state | ListFocused);
}

void ListModel::UserSelect(int i) {
  if (i < 0 || i >= Count()) return;
  Select(i, true);
  if (i < Count()) selectionMark = i;
}

int ListModel::SelectionMark() const { return selectionMark; }

void ListModel::SetSelectionMark(int i) { selectionMark = i; }

void ListModel::Mirror(int i, unsigned state) {
  if (i < 0 || i >= Count()) return;
  state &= ListSelected | ListFocused;
  const unsigned old = items[i].state;
  items[i].state = state;
  Track(i, old, state);
}

// The state changes before the report, so a handler sees the list as it is.
void ListModel::SetState(int i, unsigned state) {
  const unsigned old = items[i].state;
  if (old == state) return;
  items[i].state = state;
  Track(i, old, state);
  if (notify) notify(i, state, old);
}

void ListModel::Track(int i, unsigned oldState, unsigned newState) {
  const unsigned gained = newState & ~oldState;
  const unsigned lost = oldState & ~newState;
  if (gained & ListSelected) AddIndex(selectedItems, i);
  if (lost & ListSelected) RemoveIndex(selectedItems, i);
  if (gained & ListFocused) AddIndex(focusedItems, i);
  if (lost & ListFocused) RemoveIndex(focusedItems, i);
}
