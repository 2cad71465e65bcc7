// The typing in each edit field since the fields last showed a record, for
// taking it back and doing it again one change at a time, as form fields do.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "editor/editor_view.h"

// What a field held: its text and caret, and what the editor read from it
// (a number field's value, the name field's name).
struct FieldState {
  std::u16string text;
  FieldSelection caret;
  float value = 0;
  std::u16string name;
};

class FieldHistory {
 public:
  // Enough for any typing by hand; the oldest go first past it.
  static constexpr std::size_t kLimit = 200;

  void Clear();
  // Before field id changes: what it held. Drops what could be done again.
  void Changing(int id, FieldState before);
  bool CanUndo(int id) const;
  bool CanRedo(int id) const;
  // Field id's state to go back to, given what it holds now (kept to do
  // again); its state to go forward to, given what it holds now.
  FieldState Undo(int id, FieldState now);
  FieldState Redo(int id, FieldState now);
  // Whether any field holds typing not taken back.
  bool AnyTyping() const;

 private:
  struct Stacks {
    std::vector<FieldState> undo;
    std::vector<FieldState> redo;
    bool trimmed = false;  // its oldest changes were dropped
  };
  std::map<int, Stacks> fields;
};
