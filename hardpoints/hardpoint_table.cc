/*
 * Keeps the records in one vector and renumbers the table whenever they may have changed, so that
 * work derived from them can be told stale by comparing one number. The methods that alter the
 * vector call Changed once they are done, and the file and value forms reach it through AddRecord
 * and SetTransformAt. Indices are only asserted, so a caller has to check them first.
 */
#include "hardpoints/hardpoint_table.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

std::uint64_t HardpointTable::NewRange() {
  // Shared by every table: a table made where a dropped one lived still gets
  // a range of its own. The first starts at one range in, so none is 0.
  static std::atomic<std::uint64_t> ranges{0};
  // fetch_add returns the count before it, so the first table starts at 1 * 2^32 and the second at
  // 2 * 2^32. Relaxed order is enough: the numbers need only differ, and no other data is passed
  // between threads through them.
  return (ranges.fetch_add(1, std::memory_order_relaxed) + 1) * kRangeSize;
}

// revision is left out of the list on purpose of its default initializer, which draws a new range.
HardpointTable::HardpointTable(const HardpointTable& other) : records(other.records) {}

HardpointTable& HardpointTable::operator=(const HardpointTable& other) {
  if (this != &other) {
    records = other.records;
    revision = NewRange();
  }
  return *this;
}

HardpointTable::HardpointTable(HardpointTable&& other) noexcept
    : records(std::move(other.records)), revision(other.revision) {
  // A moved-from vector is valid but its contents are unspecified; clearing it makes the source
  // surely empty, as its new revision says.
  other.records.clear();
  other.revision = NewRange();
}

HardpointTable& HardpointTable::operator=(HardpointTable&& other) noexcept {
  if (this != &other) {
    records = std::move(other.records);
    revision = other.revision;
    other.records.clear();
    other.revision = NewRange();
  }
  return *this;
}

int HardpointTable::Count() const { return static_cast<int>(records.size()); }

std::u16string HardpointTable::NameAt(int i) const {
  assert(i >= 0 && i < Count());
  return records[i].name;
}

void HardpointTable::SetNameAt(int i, const std::u16string& name) {
  assert(i >= 0 && i < Count());
  records[i].name = name;
  Changed();
}

// The reference points into the vector, so a call that adds, removes or reserves records can leave
// it dangling.
const Matrix4& HardpointTable::TransformAt(int i) const {
  assert(i >= 0 && i < Count());
  return records[i].transform;
}

FileFloats HardpointTable::FileFloatsAt(int i) const {
  return FileFloatsFromTransform(TransformAt(i));
}

bool HardpointTable::ContainsName(const std::u16string& name) const {
  return std::any_of(records.begin(), records.end(),
                     [&](const HardpointRecord& r) { return r.name == name; });
}

void HardpointTable::Reserve(int count) {
  if (count <= 0) return;
  // Only a hint, sized from an untrusted file: without the memory the table
  // grows as it goes instead.
  try {
    // vector::reserve takes a total, hence the present size is added. The revision stays, since no
    // record changes.
    records.reserve(records.size() + std::size_t(count));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

void HardpointTable::Append(HardpointTable&& other) {
  if (records.empty()) {
    // An empty table takes over the other's buffer whole, without moving a single record.
    records.swap(other.records);
  } else {
    records.insert(records.end(), std::make_move_iterator(other.records.begin()),
                   std::make_move_iterator(other.records.end()));
  }
  other.records.clear();
  Changed();
  other.Changed();
}

int HardpointTable::AddFromFile(const std::u16string& name, const FileFloats& floats) {
  return AddRecord(name, TransformFromFileFloats(floats));
}

int HardpointTable::AddRecord(const std::u16string& name, const Matrix4& transform) {
  records.push_back(HardpointRecord{transform, name});
  Changed();
  return Count() - 1;
}

void HardpointTable::InsertRecord(int at, const std::u16string& name, const Matrix4& transform) {
  assert(at >= 0 && at <= Count());
  // The new record is built before the vector shifts, so name and transform may refer to a record
  // of this same table.
  records.insert(records.begin() + at, HardpointRecord{transform, name});
  Changed();
}

void HardpointTable::SetTransformAt(int i, const Matrix4& transform) {
  assert(i >= 0 && i < Count());
  records[i].transform = transform;
  Changed();
}

void HardpointTable::RemoveAt(int i) {
  assert(i >= 0 && i < Count());
  records.erase(records.begin() + i);
  Changed();
}

void HardpointTable::Clear() {
  records.clear();
  Changed();
}

EditorValues HardpointTable::GetValues(int i) const { return ValuesFromTransform(TransformAt(i)); }

void HardpointTable::UpdateFromValues(int i, const EditorValues& values) {
  SetTransformAt(i, TransformFromValues(values));
}

int HardpointTable::AddFromValues(const std::u16string& name, const EditorValues& values) {
  return AddRecord(name, TransformFromValues(values));
}
