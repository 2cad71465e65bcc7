// The open file's hardpoints, in file order. Names need not be unique; the
// editor enforces uniqueness through ContainsName. Indices are the caller's
// to keep in range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hardpoints/matrix4.h"
#include "hardpoints/orientation.h"
#include "iff/large_allocator.h"

struct HardpointRecord {
  Matrix4 transform;
  std::u16string name;
};

// A file's table runs to megabytes: its records are a large buffer as the
// images' are (AllocateLargeBytes), which spares most of the page faults of
// filling it. Throws as std::allocator does.
template <class T>
using RecordAllocator = LargeAllocator<T>;

class HardpointTable {
 public:
  HardpointTable() = default;
  // A copy starts a revision of its own, and a move leaves the source one:
  // the two may change apart from there.
  HardpointTable(const HardpointTable& other);
  HardpointTable& operator=(const HardpointTable& other);
  HardpointTable(HardpointTable&& other) noexcept;
  HardpointTable& operator=(HardpointTable&& other) noexcept;

  // Names the records as they are now: every change of them gives a new
  // one, never 0 and never used before by this or any other table. What is
  // worked out from a table (the hardpoint view's scene) is still good while
  // its revision is the same.
  std::uint64_t Revision() const { return revision; }

  int Count() const;
  std::u16string NameAt(int i) const;
  void SetNameAt(int i, const std::u16string& name);
  const Matrix4& TransformAt(int i) const;
  FileFloats FileFloatsAt(int i) const;
  bool ContainsName(const std::u16string& name) const;  // exact, case-sensitive
  // Room for `count` more records at once, before adding a file's worth.
  // Never fails: without the memory nothing is reserved.
  void Reserve(int count);
  // Moves every record of `other` to the end of this table.
  void Append(HardpointTable&& other);
  int AddFromFile(const std::u16string& name, const FileFloats& floats);
  int AddRecord(const std::u16string& name, const Matrix4& transform);
  // Puts a record at index `at` (0..Count()), moving those from there on.
  void InsertRecord(int at, const std::u16string& name, const Matrix4& transform);
  void SetTransformAt(int i, const Matrix4& transform);
  void RemoveAt(int i);
  void Clear();

  // Through the orientation conversion.
  EditorValues GetValues(int i) const;
  void UpdateFromValues(int i, const EditorValues& values);
  int AddFromValues(const std::u16string& name, const EditorValues& values);

 private:
  // Each table counts its changes in a range of revisions of its own, so a
  // change costs an increment, not a look at anything shared.
  static constexpr std::uint64_t kRangeSize = std::uint64_t{1} << 32;
  static std::uint64_t NewRange();
  void Changed() {
    // A range used up: another, so no revision comes back.
    if (++revision % kRangeSize == 0) revision = NewRange();
  }

  std::vector<HardpointRecord, RecordAllocator<HardpointRecord>> records;
  std::uint64_t revision = NewRange();
};
