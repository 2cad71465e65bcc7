// Item states of a single-selection list, and the item-changed notifications
// a platform list-view sends for each operation, in the same order and
// synchronously. Each step is computed from the state at that moment, so a
// handler may change the list from inside a notification.
//
// Removing the first item and appending take constant time, and the items
// holding the selected and focused states are known by index, so emptying
// a list from the front and refilling it stays linear in its length.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_view.h"

class ListModel {
 public:
  using Notify = std::function<void(int item, unsigned newState, unsigned oldState)>;

  explicit ListModel(Notify onChange);

  int Count() const;
  const std::u16string& TextAt(int i) const;  // empty when out of range
  unsigned StateAt(int i) const;              // ListSelected | ListFocused bits; 0 out of range
  int SelectedItem() const;                   // -1 when none
  int FocusedItem() const;                    // -1 when none

  // No state, no report; an index past the end appends. A mark at or after i
  // moves up with its item.
  void Insert(int i, const std::u16string& text);
  // Reports (i: state -> none) first when the item has state bits. A focus it
  // held passes, unreported, to the item that takes its index (the new last
  // item when it was last). A mark at or after i moves down by one, not below
  // 0; emptying the list makes it -1.
  void Delete(int i);
  // Programmatic selection (the platform's set-item-state): the other items
  // lose their selected state, then (focused) the focus moves, then the item
  // gains its bits; one report per changed item. The mark becomes i when it
  // was -1 and the focus is given. Out-of-range indices do nothing.
  void Select(int i, bool focused);
  // The focus alone moves to i: its holder loses it, then i gains it; one
  // report per changed item, selection and mark untouched.
  void Focus(int i);
  // A user's click or arrow key: select with focus, then the mark moves there.
  void UserSelect(int i);

  int SelectionMark() const;
  void SetSelectionMark(int i);

  // Item i's state bits become state, unreported: a platform control that
  // changed the item itself has already reported it. Out of range does
  // nothing.
  void Mirror(int i, unsigned state);

 private:
  struct Item {
    std::u16string text;
    unsigned state = 0;
  };
  // The items in one buffer, from a first one that moves on as items are
  // removed from the front: emptying a list that way frees nothing, and the
  // refill that follows every command reuses the room.
  class Items {
   public:
    std::size_t Size() const { return all.size() - first; }
    bool Empty() const { return Size() == 0; }
    Item& operator[](int i) { return all[first + std::size_t(i)]; }
    const Item& operator[](int i) const { return all[first + std::size_t(i)]; }
    void Insert(int i, Item item);
    void Erase(int i);

   private:
    std::vector<Item> all;
    std::size_t first = 0;  // all[0, first) are removed items
  };
  void DeselectOthers(int i);
  void SetState(int i, unsigned state);
  // Keeps the holder lists in step with the states of item i.
  void Track(int i, unsigned oldState, unsigned newState);

  Notify notify;
  Items items;
  // Indices of the items with the selected and the focused state, ascending.
  // A handler can leave more than one focused item (as on the platform, where
  // the lowest one counts), so these are lists, though short ones: one
  // selected item at most, and hardly ever more than one focused.
  std::vector<int> selectedItems;
  std::vector<int> focusedItems;
  int selectionMark = -1;
};
