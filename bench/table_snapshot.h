// The editor's table and current record as they stand, for the undo and
// redo benchmarks: a step taken back must leave exactly what its command
// started from, and done again exactly what it made, or the figure times
// something else. Taken outside the timing.
#pragma once

#include <cstring>
#include <vector>

#include "editor/editor.h"
#include "hardpoints/hardpoint_table.h"

namespace bench {

struct TableSnapshot {
  std::vector<HardpointRecord> records;
  int current = -1;  // the editor's current record

  static TableSnapshot Of(const Editor& editor) {
    const HardpointTable& table = editor.Table();
    TableSnapshot snapshot;
    snapshot.records.reserve(std::size_t(table.Count()));
    for (int i = 0; i < table.Count(); ++i) {
      snapshot.records.push_back({table.TransformAt(i), table.NameAt(i)});
    }
    snapshot.current = editor.SelectedIndex();
    return snapshot;
  }

  // Floats compared bit for bit: a step puts back the stored record, not a
  // value near it.
  bool operator==(const TableSnapshot& other) const {
    if (current != other.current || records.size() != other.records.size()) return false;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const HardpointRecord& a = records[i];
      const HardpointRecord& b = other.records[i];
      if (a.name != b.name || std::memcmp(&a.transform, &b.transform, sizeof a.transform) != 0) {
        return false;
      }
    }
    return true;
  }
};

}  // namespace bench
