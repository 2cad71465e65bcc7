// The edits the editor and the command line make to a table, each a whole
// step: the names it is given are checked once, by the name rules, and
// nothing changes unless the edit succeeds. The caller shows or prints the
// outcome.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/status.h"
#include "hardpoints/hardpoint_table.h"
#include "hardpoints/mirror.h"
#include "hardpoints/name_rules.h"
#include "hardpoints/orientation.h"

// A record's values as an edit gives them, in EditorValues order; one not
// given keeps what the record's transform reads back as.
using GivenValues = std::array<std::optional<float>, EditorValues::kCount>;

// Every value given.
GivenValues AllGiven(const EditorValues& values);

struct HardpointUpdate {
  std::optional<std::u16string> name;  // the new name; none keeps the record's
  // With none given the stored floats stay bit for bit as they are; with any
  // given, the transform is rebuilt from all six.
  GivenValues values;
};

// A new record from values, where AddFromValues puts it; its index.
// Refused (BadName, NameTaken) as NewNameStatus says.
Result<int> AddHardpoint(HardpointTable& table, const std::u16string& name,
                         const EditorValues& values, NameSource source = NameSource::Given);

// Renames record index and rebuilds it from the values given. Keeping its
// own name is no clash, whatever the name holds.
Status UpdateHardpoint(HardpointTable& table, int index, const HardpointUpdate& update,
                       NameSource source = NameSource::Given);

// The mirror image of record index across plane (MirrorFloats), added at the
// end under name; its index.
Result<int> MirrorHardpoint(HardpointTable& table, int index, const std::u16string& name,
                            MirrorPlane plane, NameSource source = NameSource::Given);
// The same with no check of the name, for a caller that has checked a whole
// batch of names with NewNameStatus against an index of its own.
int AddMirrorImage(HardpointTable& table, int index, const std::u16string& name, MirrorPlane plane);

// A copy of record index's floats right after it, under the first of NAME_2,
// NAME_3, ... that no record has (NAME: the record's name, kept as it is);
// its index.
Result<int> DuplicateHardpoint(HardpointTable& table, int index);

// The name of record index's mirror copy: the name with Left and Right,
// LEFT and RIGHT, left and right, and L and R standing alone between
// underscores, swapped; a name holding none of them takes "_mirror". When
// that is taken, the first of _2, _3, ... after it that no record has.
std::u16string MirrorCopyName(const HardpointTable& table, int index);
// The mirror image of record index across plane, bit for bit as
// MirrorHardpoint makes it, right after it under MirrorCopyName; its index.
Result<int> MirrorCopyHardpoint(HardpointTable& table, int index, MirrorPlane plane);
