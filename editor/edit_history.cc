/*
 * Records edits to a hardpoint table as steps that can be reversed and repeated. A TableStep holds
 * the records needed for both directions, so TakeBack and DoAgain need nothing but the table and
 * the step. EditHistory keeps the steps and a position but does not touch the table: Undo and Redo
 * move the position and hand back the step to apply.
 */
#include "editor/edit_history.h"

#include <utility>

TableStep TableStep::Inserted(int index, HardpointRecord record, int currentBefore) {
  TableStep step;
  step.kind = Kind::Insert;
  step.index = index;
  step.after = std::move(record);
  step.currentBefore = currentBefore;
  step.currentAfter = index;
  return step;
}

// currentAfter keeps its default here, since the removed record can no longer be the current one.
TableStep TableStep::Removed(int index, HardpointRecord record, int currentBefore) {
  TableStep step;
  step.kind = Kind::Remove;
  step.index = index;
  step.before = std::move(record);
  step.currentBefore = currentBefore;
  return step;
}

TableStep TableStep::Replaced(int index, HardpointRecord before, HardpointRecord after) {
  TableStep step;
  step.kind = Kind::Replace;
  step.index = index;
  step.before = std::move(before);
  step.after = std::move(after);
  step.currentBefore = index;
  step.currentAfter = index;
  return step;
}

TableStep TableStep::ReplacedAll(std::vector<HardpointRecord> before,
                                 std::vector<HardpointRecord> after, int currentBefore) {
  TableStep step;
  step.kind = Kind::ReplaceAll;
  step.tableBefore = std::move(before);
  step.tableAfter = std::move(after);
  step.currentBefore = currentBefore;
  return step;
}

namespace {

void Refill(HardpointTable& table, const std::vector<HardpointRecord>& records) {
  table.Clear();
  table.Reserve(int(records.size()));
  for (const HardpointRecord& record : records) table.AddRecord(record.name, record.transform);
}

}  // namespace

// Expects the table as the step left it, because step.index counts rows in that state; steps must
// therefore be taken back newest first.
void TakeBack(HardpointTable& table, const TableStep& step) {
  switch (step.kind) {
    case TableStep::Kind::Insert:
      table.RemoveAt(step.index);
      return;
    case TableStep::Kind::Remove:
      table.InsertRecord(step.index, step.before.name, step.before.transform);
      return;
    case TableStep::Kind::Replace:
      table.SetNameAt(step.index, step.before.name);
      table.SetTransformAt(step.index, step.before.transform);
      return;
    case TableStep::Kind::ReplaceAll:
      Refill(table, step.tableBefore);
      return;
  }
}

void DoAgain(HardpointTable& table, const TableStep& step) {
  switch (step.kind) {
    case TableStep::Kind::Insert:
      table.InsertRecord(step.index, step.after.name, step.after.transform);
      return;
    case TableStep::Kind::Remove:
      table.RemoveAt(step.index);
      return;
    case TableStep::Kind::ReplaceAll:
      Refill(table, step.tableAfter);
      return;
    case TableStep::Kind::Replace:
      table.SetNameAt(step.index, step.after.name);
      table.SetTransformAt(step.index, step.after.transform);
      return;
  }
}

void EditHistory::Clear() {
  steps.clear();
  position = 0;
  saved = 0;
}

// Drops the undone steps before adding the new one. With three steps, saved at 3 and two undone,
// position is 1: two steps go, the saved mark is cleared because that state can't be reached
// again, and position becomes 2. A mark at 1 or lower would stay.
void EditHistory::Push(TableStep step) {
  steps.resize(position);
  if (saved && *saved > position) saved.reset();
  steps.push_back(std::move(step));
  ++position;
}

// The pointer leads into steps, so use it before the next Push or Clear. From position 2 this
// returns steps[1] and leaves 1; Redo then returns the same step.
const TableStep* EditHistory::Undo() {
  if (!CanUndo()) return nullptr;
  return &steps[--position];
}

const TableStep* EditHistory::Redo() {
  if (!CanRedo()) return nullptr;
  return &steps[position++];
}
