// Item states of a single-selection list, and the item-changed notifications
// a platform list-view sends for each operation, in the same order and
// synchronously. Each step is computed from the state at that moment, so a
// handler may change the list from inside a notification.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/editor_view.h"

class ListModel {
 public:
  using Notify = std::function<void(int item, unsigned newState, unsigned oldState)>;

  explicit ListModel(Notify notify);

  int Count() const;
  const std::u16string& TextAt(int i) const;
  unsigned StateAt(int i) const;  // ListSelected | ListFocused bits
  int SelectedItem() const;       // -1 when none
  int FocusedItem() const;        // -1 when none

  void Insert(int i, const std::u16string& text);
  void Delete(int i);
  // Programmatic selection (the platform's set-item-state).
  void Select(int i, bool focused);
  // A user's click or arrow key: select with focus and move the mark there.
  void UserSelect(int i);

  int SelectionMark() const;
  void SetSelectionMark(int i);

 private:
  struct Item {
    std::u16string text;
    unsigned state = 0;
  };
  void SetState(int i, unsigned state);

  Notify notify;
  std::vector<Item> items;
  int selectionMark = -1;
};
