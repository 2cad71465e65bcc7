/*
 * Keeps two stacks of states for each field id: a new change pushes onto undo and empties redo,
 * while a step either way pops one stack and pushes the caller's present state onto the other.
 * Undo and Redo take the top without looking, so CanUndo or CanRedo must have answered true first.
 */
#include "editor/field_history.h"

#include <utility>

void FieldHistory::Clear() { fields.clear(); }

void FieldHistory::Changing(int id, FieldState before) {
  Stacks& field = fields[id];
  field.redo.clear();
  if (field.undo.size() == kLimit) {
    field.undo.erase(field.undo.begin());
    // Undoing all that is left no longer reaches the first text, so AnyTyping stays true until
    // Clear.
    field.trimmed = true;
  }
  field.undo.push_back(std::move(before));
}

bool FieldHistory::CanUndo(int id) const {
  const auto it = fields.find(id);
  return it != fields.end() && !it->second.undo.empty();
}

bool FieldHistory::CanRedo(int id) const {
  const auto it = fields.find(id);
  return it != fields.end() && !it->second.redo.empty();
}

FieldState FieldHistory::Undo(int id, FieldState now) {
  Stacks& field = fields[id];
  FieldState back = std::move(field.undo.back());
  field.undo.pop_back();
  field.redo.push_back(std::move(now));
  return back;
}

FieldState FieldHistory::Redo(int id, FieldState now) {
  Stacks& field = fields[id];
  FieldState forward = std::move(field.redo.back());
  field.redo.pop_back();
  field.undo.push_back(std::move(now));
  return forward;
}

bool FieldHistory::AnyTyping() const {
  for (const auto& [id, field] : fields) {
    if (!field.undo.empty() || field.trimmed) return true;
  }
  return false;
}
