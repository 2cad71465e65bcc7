// The commands that changed the table, as steps that can be taken back and
// done again: each step holds the one record it inserted, removed or
// replaced, never a copy of the table, so a step costs what its command did.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "hardpoints/hardpoint_table.h"

struct TableStep {
  enum class Kind { Insert, Remove, Replace };
  Kind kind = Kind::Replace;
  int index = 0;
  HardpointRecord before;  // Remove, Replace: the record as it was
  HardpointRecord after;   // Insert, Replace: the record as it became
  int currentBefore = -1;  // the current record before the command; -1: none
  int currentAfter = -1;   // and after it
  bool deleteBefore = true;  // whether Delete was on before the command
  bool deleteAfter = true;   // and after it

  static TableStep Inserted(int index, HardpointRecord record, int currentBefore);
  static TableStep Removed(int index, HardpointRecord record, int currentBefore);
  static TableStep Replaced(int index, HardpointRecord before, HardpointRecord after);
};

// Takes a step back on the table, or does it again. The step must be the
// last one done (or taken back) on this table, which keeps its index valid.
void TakeBack(HardpointTable& table, const TableStep& step);
void DoAgain(HardpointTable& table, const TableStep& step);

class EditHistory {
 public:
  // No steps; the table as it is now is the one on disk.
  void Clear();
  // A new command's step; what could be done again is dropped.
  void Push(TableStep step);
  bool CanUndo() const { return position > 0; }
  bool CanRedo() const { return position < steps.size(); }
  // The step to take back (or do again) now, moving past it; null when none.
  const TableStep* Undo();
  const TableStep* Redo();
  // The table as it is now is the one on disk (a save).
  void MarkSaved() { saved = position; }
  // No step leads back to the table on disk (one was taken back that this
  // history never held).
  void ForgetSaved() { saved.reset(); }
  // Whether the table is as it was last loaded or saved.
  bool AtSaved() const { return saved == position; }

 private:
  std::vector<TableStep> steps;
  std::size_t position = 0;            // steps before it are done
  std::optional<std::size_t> saved = 0;  // none: no step leads back to it
};
