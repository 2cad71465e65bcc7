/*
 * Runs each edit on a small table built in memory and compares whole tables, names and float bits
 * together, so that a stray change to another record shows as well as a wrong result. Take turns a
 * table into a Snapshot; a test then expects it unchanged after a refusal, or patches it by hand
 * into the table a successful edit should leave. One list of name cases drives adding, mirroring
 * and renaming, which holds the three to the same name rules. Each case starts from a new table,
 * so none depends on an earlier one.
 */
#include "hardpoints/hardpoint_edits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "hardpoints/test_mesh.h"
#include "hardpoints/utf.h"
#include "testing/status_printer.h"

namespace {

using test_mesh::OddFloats;

// Compared as bits because float equality takes -0 for 0 and never finds a NaN equal to itself.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Every record as names and float bits, to compare whole tables.
struct Snapshot {
  // names[i] and bits[i] describe the same record, so a test that inserts into or pops one list
  // must do the same to the other.
  std::vector<std::u16string> names;
  std::vector<std::vector<std::uint32_t>> bits;
  bool operator==(const Snapshot&) const = default;
};

// Sees a transform only as its file floats: the matrix's fourth column is not among them and takes
// no part in the comparison.
Snapshot Take(const HardpointTable& table) {
  Snapshot s;
  for (int i = 0; i < table.Count(); ++i) {
    s.names.push_back(table.NameAt(i));
    std::vector<std::uint32_t>& row = s.bits.emplace_back();
    for (const float f : table.FileFloatsAt(i)) row.push_back(Bits(f));
  }
  return s;
}

// Gives the same form as a row of Snapshot::bits, so it can be inserted into an expected snapshot
// directly.
std::vector<std::uint32_t> BitsOf(const FileFloats& floats) {
  std::vector<std::uint32_t> row;
  for (const float f : floats) row.push_back(Bits(f));
  return row;
}

// gun_1, gun_2 and a name from a file that the editor cannot type, each with
// floats of its own.
HardpointTable ThreeRecords() {
  HardpointTable table;
  FileFloats floats = OddFloats();
  for (const char16_t* name : {u"gun_1", u"gun_2", u"odd name"}) {
    table.AddFromFile(name, floats);
    // Stepped after the add, so gun_1 holds OddFloats exactly as they come.
    floats[9] += 1.0f;
  }
  return table;
}

constexpr NameSource kGiven = NameSource::Given, kField = NameSource::EditorField;

// One name through every edit that gives one: a new record (Add, Mirror)
// and record 0 ("gun_1") renamed (Update).
struct NameCase {
  std::u16string name;
  NameSource source;
  Cause forNew;
  Cause forRename;
};

// The two outcomes differ only for gun_1, which a new record may not take but record 0 may keep.
// "odd name" shows the order of the checks: as Given it is BadName for its space, although record
// 2 has it; from the editor field the space passes and the same name is NameTaken.
const NameCase kNameCases[] = {
    {u"gun_3", kGiven, Cause::Success, Cause::Success},
    {u"", kGiven, Cause::Success, Cause::Success},
    {u"gun 3", kGiven, Cause::BadName, Cause::BadName},
    {u"g\u00e9", kGiven, Cause::BadName, Cause::BadName},
    {u"gun_2", kGiven, Cause::NameTaken, Cause::NameTaken},
    {u"gun_1", kGiven, Cause::NameTaken, Cause::Success},  // its own name
    {u"GUN_2", kGiven, Cause::Success, Cause::Success},    // names are case-sensitive
    {u"odd name", kGiven, Cause::BadName, Cause::BadName},
    {u"odd name", kField, Cause::NameTaken, Cause::NameTaken},
    {u"new name", kField, Cause::Success, Cause::Success},
    {u"gun_2", kField, Cause::NameTaken, Cause::NameTaken},
};

std::string Describe(const NameCase& c) {
  return ToUtf8(c.name) + (c.source == kGiven ? " given" : " from the field");
}

TEST(HardpointEditsTest, AddChecksTheNameAndAppendsTheRecord) {
  const EditorValues values{1, -2, 3, 10, 20, 30};
  for (const NameCase& c : kNameCases) {
    HardpointTable table = ThreeRecords();
    const Snapshot before = Take(table);
    const Result<int> added = AddHardpoint(table, c.name, values, c.source);
    EXPECT_EQ(added.Why(), c.forNew) << Describe(c);
    if (!added) {
      EXPECT_EQ(Take(table), before) << Describe(c);
      continue;
    }
    // An ASSERT, since the reads of record 3 below need that record to exist.
    ASSERT_EQ(*added, 3) << Describe(c);
    ASSERT_EQ(table.Count(), 4);
    EXPECT_EQ(table.NameAt(3), c.name);
    // Expected floats come from the same conversion, so this checks that the values arrive
    // unaltered, not that the conversion is right.
    EXPECT_EQ(BitsOf(table.FileFloatsAt(3)),
              BitsOf(FileFloatsFromTransform(TransformFromValues(values))));
  }
}

TEST(HardpointEditsTest, MirrorChecksTheNameAndAppendsTheMirrorImage) {
  for (const NameCase& c : kNameCases) {
    for (const MirrorPlane plane : {MirrorPlane::YZ, MirrorPlane::XZ, MirrorPlane::XY}) {
      HardpointTable table = ThreeRecords();
      const Snapshot before = Take(table);
      // Record 1 is mirrored, not 0, so an edit that ignored its index would give the wrong
      // floats.
      const Result<int> mirrored = MirrorHardpoint(table, 1, c.name, plane, c.source);
      EXPECT_EQ(mirrored.Why(), c.forNew) << Describe(c);
      if (!mirrored) {
        EXPECT_EQ(Take(table), before) << Describe(c);
        continue;
      }
      ASSERT_EQ(*mirrored, 3);
      ASSERT_EQ(table.Count(), 4);
      EXPECT_EQ(table.NameAt(3), c.name);
      EXPECT_EQ(BitsOf(table.FileFloatsAt(3)), BitsOf(MirrorFloats(table.FileFloatsAt(1), plane)))
          << Describe(c) << " plane " << int(plane);
      // With the new record taken off, the table must equal the one before: neither the source nor
      // its neighbours may change.
      Snapshot rest = Take(table);
      rest.names.pop_back();
      rest.bits.pop_back();
      EXPECT_EQ(rest, before);
    }
  }
}

TEST(HardpointEditsTest, UpdateRenamesUnlessTheNameIsRefused) {
  for (const NameCase& c : kNameCases) {
    HardpointTable table = ThreeRecords();
    const Snapshot before = Take(table);
    HardpointUpdate update;
    update.name = c.name;
    const EditorValues values{5, 6, 7, 8, 9, 10};
    // All six are given, so nothing of the old transform enters the expected result.
    update.values = AllGiven(values);
    const Status updated = UpdateHardpoint(table, 0, update, c.source);
    EXPECT_EQ(updated.Why(), c.forRename) << Describe(c);
    if (!updated) {
      // Refused as a whole: the values given are not applied either.
      EXPECT_EQ(Take(table), before) << Describe(c);
      continue;
    }
    EXPECT_EQ(table.NameAt(0), c.name);
    EXPECT_EQ(BitsOf(table.FileFloatsAt(0)),
              BitsOf(FileFloatsFromTransform(TransformFromValues(values))));
  }
}

// With no value given the stored floats stay bit for bit, NaNs and all, with
// or without a new name; a record keeping its name keeps it whatever it holds.
TEST(HardpointEditsTest, UpdateWithoutValuesKeepsTheFloats) {
  // "odd name" is record 2's own name. As a new Given name it would be BadName, but here it has to
  // pass because the record keeps it.
  const std::optional<std::u16string> names[] = {std::nullopt, u"odd name", u"renamed"};
  for (const auto& name : names) {
    HardpointTable table = ThreeRecords();
    Snapshot expected = Take(table);
    HardpointUpdate update;
    update.name = name;
    const Status updated = UpdateHardpoint(table, 2, update);
    ASSERT_TRUE(updated) << updated.Error();
    if (name) expected.names[2] = *name;
    EXPECT_EQ(Take(table), expected) << (name ? ToUtf8(*name) : "no name");
  }
}

// Values not given keep what the stored transform reads back as; the
// transform is rebuilt from all six.
TEST(HardpointEditsTest, UpdateRebuildsFromTheValuesGivenAndTheRestAsStored) {
  struct Case {
    // Pairs of a value's index in EditorValues order and the number given for it.
    std::vector<std::pair<int, float>> given;
  };
  // The last case gives six zeros: a given 0 must replace the stored value and not count as "not
  // given".
  const Case cases[] = {{{{0, 5.0f}}},
                        {{{3, 45.0f}, {5, -90.0f}}},
                        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}}};
  for (const Case& c : cases) {
    HardpointTable table;
    table.AddFromValues(u"a", EditorValues{1, -2, 3, 10, 20, 30});
    // Read back from the table, not copied from the literals above: the trip through the matrix
    // may round an angle, and the edit starts from the rounded one.
    EditorValues expected = table.GetValues(0);
    HardpointUpdate update;
    for (const auto& [k, value] : c.given) {
      update.values[std::size_t(k)] = value;
      expected.At(k) = value;
    }
    ASSERT_OK(UpdateHardpoint(table, 0, update));
    EXPECT_EQ(BitsOf(table.FileFloatsAt(0)),
              BitsOf(FileFloatsFromTransform(TransformFromValues(expected))))
        << "case " << (&c - cases);
    EXPECT_EQ(table.NameAt(0), u"a");
  }
}

TEST(HardpointEditsTest, DuplicateTakesTheFirstFreeNumberRightAfterTheRecord) {
  struct Case {
    std::vector<std::u16string> names;
    int index;
    std::u16string copy;
  };
  // The number is the first gap, wherever its neighbours stand: with _2, _3 and _5 taken the copy
  // is gun_4. A number already in the name is part of it, so gun_2 gives gun_2_2, not gun_3. The
  // gun_10 case goes past one digit.
  const Case cases[] = {
      {{u"gun"}, 0, u"gun_2"},
      {{u"gun", u"gun_2"}, 0, u"gun_3"},
      {{u"gun_2", u"gun"}, 1, u"gun_3"},
      {{u"gun", u"gun_3"}, 0, u"gun_2"},
      {{u"gun", u"gun_2", u"gun_3", u"gun_5"}, 0, u"gun_4"},
      {{u"gun", u"gun_2", u"gun_3", u"gun_4", u"gun_5", u"gun_6", u"gun_7", u"gun_8", u"gun_9"},
       0,
       u"gun_10"},
      // Only NAME_ and a number written plainly counts.
      {{u"gun", u"gun_02", u"gun_+2", u"gun_2x", u"Gun_2", u"gun2"}, 0, u"gun_2"},
      {{u"a", u"gun", u"b"}, 1, u"gun_2"},
      {{u"gun_2"}, 0, u"gun_2_2"},
      {{u"odd name", u"odd name_2"}, 0, u"odd name_3"},
      {{u""}, 0, u"_2"},
  };
  for (const Case& c : cases) {
    HardpointTable table;
    FileFloats floats = OddFloats();
    for (const std::u16string& name : c.names) {
      table.AddFromFile(name, floats);
      floats[10] += 1.0f;
    }
    Snapshot expected = Take(table);
    const Result<int> copied = DuplicateHardpoint(table, c.index);
    ASSERT_TRUE(copied) << "case " << (&c - cases);
    EXPECT_EQ(*copied, c.index + 1);
    const std::size_t at = std::size_t(c.index) + 1;
    expected.names.insert(expected.names.begin() + at, c.copy);
    // The copy's row is that of the source, at - 1. vector::insert accepts an element of the same
    // vector as its argument.
    expected.bits.insert(expected.bits.begin() + at, expected.bits[at - 1]);
    EXPECT_EQ(Take(table), expected) << "case " << (&c - cases);
  }
}

TEST(HardpointEditsTest, MirrorCopyNameSwapsSidesOrTakesMirrorThenAFreeNumber) {
  struct Case {
    std::vector<std::u16string> names;  // the first is mirrored
    std::u16string copy;
  };
  // Every side in a name is swapped once: left_L_Right becomes right_R_Left. The free number is
  // sought only after the swap, so gun_L with gun_R taken gives gun_R_2.
  const Case cases[] = {
      {{u"GunLeft"}, u"GunRight"},
      {{u"RightWing"}, u"LeftWing"},
      {{u"left_gun"}, u"right_gun"},
      {{u"ENGINE_RIGHT"}, u"ENGINE_LEFT"},
      {{u"gun_L"}, u"gun_R"},
      {{u"R_gun_2"}, u"L_gun_2"},
      {{u"L"}, u"R"},
      {{u"left_L_Right"}, u"right_R_Left"},
      // A letter inside a word is no side.
      {{u"LASER"}, u"LASER_mirror"},
      {{u"gunL"}, u"gunL_mirror"},
      {{u"nose"}, u"nose_mirror"},
      {{u""}, u"_mirror"},
      // Taken: the first free number after it.
      {{u"gun_L", u"gun_R"}, u"gun_R_2"},
      {{u"nose", u"nose_mirror", u"nose_mirror_2"}, u"nose_mirror_3"},
      {{u"nose_mirror"}, u"nose_mirror_mirror"},
  };
  for (const Case& c : cases) {
    HardpointTable table;
    for (const std::u16string& name : c.names) table.AddFromFile(name, OddFloats());
    EXPECT_EQ(ToUtf8(MirrorCopyName(table, 0)), ToUtf8(c.copy)) << ToUtf8(c.names[0]);
  }
}

// The copy goes right after its record, with the floats MirrorHardpoint
// gives at the end of the table, to the bit.
TEST(HardpointEditsTest, MirrorCopyIsMirrorHardpointRightAfterTheRecord) {
  for (const MirrorPlane plane : {MirrorPlane::YZ, MirrorPlane::XZ, MirrorPlane::XY}) {
    HardpointTable copied = ThreeRecords();
    HardpointTable appended = ThreeRecords();
    Snapshot expected = Take(copied);
    const Result<int> copy = MirrorCopyHardpoint(copied, 1, plane);
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, 2);
    // The name is a dummy that no record has; only the floats of this record are used.
    const Result<int> image = MirrorHardpoint(appended, 1, u"x", plane);
    ASSERT_TRUE(image);
    // Asked of a fresh table, because copied already holds the new name: there gun_2 would no
    // longer give gun_2_mirror but gun_2_mirror_2.
    expected.names.insert(expected.names.begin() + 2, MirrorCopyName(ThreeRecords(), 1));
    expected.bits.insert(expected.bits.begin() + 2, BitsOf(appended.FileFloatsAt(*image)));
    EXPECT_EQ(Take(copied), expected) << int(plane);
  }
}

TEST(HardpointEditsTest, IndexOutOfRangeChangesNothing) {
  // The nearest indices outside a table of three, one on each side.
  for (const int index : {-1, 3}) {
    HardpointTable table = ThreeRecords();
    const Snapshot before = Take(table);
    HardpointUpdate update;
    // The name and the value would both be accepted, which leaves the index as the only reason to
    // refuse.
    update.name = u"x";
    update.values[0] = 1.0f;
    EXPECT_EQ(UpdateHardpoint(table, index, update).Why(), Cause::InvalidArgument);
    EXPECT_EQ(MirrorHardpoint(table, index, u"x", MirrorPlane::YZ).Why(), Cause::InvalidArgument);
    EXPECT_EQ(DuplicateHardpoint(table, index).Why(), Cause::InvalidArgument);
    EXPECT_EQ(MirrorCopyHardpoint(table, index, MirrorPlane::XY).Why(), Cause::InvalidArgument);
    EXPECT_EQ(Take(table), before) << index;
  }
}

}  // namespace
