/*
 * Checks that file floats pass through the matrix bit for bit, that each table operation leaves
 * the right records at the right indices, and that the revision changes with the records and stays
 * while they are only read. The ThreeRecords fixture gives each of its tests a new table a, b, c,
 * with the index stored in m[3][0], so a record is known by name and transform wherever it moves.
 * The revision tests collect the numbers in a set, where a failed insert means that one came back.
 */
#include "hardpoints/hardpoint_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <utility>

// The reservation test asks for far more than memory holds: the sanitizer's
// allocator then reports failure as the system's does, instead of stopping.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HARDPOINT_TABLE_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(HARDPOINT_TABLE_TEST_ASAN)
// The AddressSanitizer runtime looks this function up by name at startup, which is why it has C
// linkage and no caller here.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

// Copies the bits as they are; a numeric conversion could not produce a chosen NaN or the sign of
// a zero.
float FromBits(std::uint32_t b) { return std::bit_cast<float>(b); }
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Patterns that arithmetic or normalisation would disturb.
FileFloats OddFloats() {
  // Indices 3 and 9 hold the smallest subnormals of either sign, which flushing to zero would
  // lose, and 6 and 7 the two infinities.
  return {FromBits(0x80000000),
          FromBits(0x7FC01234),
          FromBits(0xFFA00001),  // -0, quiet and
          FromBits(0x00000001),
          2.5f,
          -3.0f,  // signalling NaN
          FromBits(0x7F800000),
          FromBits(0xFF800000),
          0.125f,
          FromBits(0x80000001),
          1e30f,
          -7.75f};
}

TEST(FileFloatsTest, MapsToMatrixElementsInFileOrder) {
  FileFloats f;
  // Each float is its position plus one, so a value in the matrix tells where in the file it came
  // from.
  for (int k = 0; k < 12; ++k) f[k] = float(k + 1);
  const Matrix4 m = TransformFromFileFloats(f);
  // The file holds three groups of four. The first three of a group fill a matrix row, and the
  // fourth goes to row 3: f[3], f[7] and f[11] become 4, 8, 12 there.
  const float expected[4][4] = {{1, 2, 3, 0}, {5, 6, 7, 0}, {9, 10, 11, 0}, {4, 8, 12, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], expected[r][c]) << r << "," << c;
}

TEST(FileFloatsTest, RoundTripKeepsEveryBitPattern) {
  const FileFloats f = OddFloats();
  const FileFloats back = FileFloatsFromTransform(TransformFromFileFloats(f));
  for (int k = 0; k < 12; ++k) EXPECT_EQ(Bits(back[k]), Bits(f[k])) << "f" << k;
}

TEST(FileFloatsTest, ColumnThreeIsFixedWhateverTheMatrixHeld) {
  Matrix4 m = TransformFromFileFloats(OddFloats());
  // Compared as bits so that -0 would fail, which a float comparison with 0 would let through.
  EXPECT_EQ(Bits(m.m[0][3]), 0u);
  EXPECT_EQ(Bits(m.m[1][3]), 0u);
  EXPECT_EQ(Bits(m.m[2][3]), 0u);
  EXPECT_EQ(m.m[3][3], 1.0f);
  // Column 3 is never stored: garbage there does not reach the file.
  m.m[0][3] = 9;
  m.m[3][3] = 9;
  const FileFloats f = FileFloatsFromTransform(m);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(Bits(f[k]), Bits(OddFloats()[k])) << "f" << k;
}

TEST(HardpointTableTest, EmptyTableContainsNoName) {
  HardpointTable t;
  EXPECT_EQ(t.Count(), 0);
  // An empty name is a name like others: absent here, found in the next test once a record has it.
  EXPECT_FALSE(t.ContainsName(u""));
  EXPECT_FALSE(t.ContainsName(u"Gun"));
}

TEST(HardpointTableTest, ContainsNameIsExact) {
  HardpointTable t;
  t.AddRecord(u"Gun", Identity());
  t.AddRecord(u"", Identity());
  t.AddRecord(u"\U0001F680", Identity());
  EXPECT_TRUE(t.ContainsName(u"Gun"));
  EXPECT_TRUE(t.ContainsName(u""));
  EXPECT_TRUE(t.ContainsName(u"\U0001F680"));
  EXPECT_FALSE(t.ContainsName(u"gun"));
  EXPECT_FALSE(t.ContainsName(u"Gun "));
  EXPECT_FALSE(t.ContainsName(u"Gu"));
  // The length of 4 keeps the null character in the string; built from the literal alone it would
  // end at "Gun" and match.
  EXPECT_FALSE(t.ContainsName(std::u16string(u"Gun\0", 4)));
}

TEST(HardpointTableTest, DuplicateNamesAreKept) {
  HardpointTable t;
  t.AddFromFile(u"Gun", OddFloats());
  t.AddFromFile(u"Gun", OddFloats());
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(t.NameAt(0), u"Gun");
  EXPECT_EQ(t.NameAt(1), u"Gun");
}

TEST(HardpointTableTest, AddFromFileAppendsAndReadsBackBitForBit) {
  HardpointTable t;
  t.AddRecord(u"a", Identity());
  EXPECT_EQ(t.AddFromFile(u"b", OddFloats()), 1);
  const FileFloats back = t.FileFloatsAt(1);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(Bits(back[k]), Bits(OddFloats()[k])) << "f" << k;
  EXPECT_EQ(t.TransformAt(1).m[3][3], 1.0f);
}

class ThreeRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      Matrix4 m = Identity();
      // Marks the transform with the record's first index, which ExpectRecord reads back.
      m.m[3][0] = float(i);
      t.AddRecord(std::u16string(1, char16_t(u'a' + i)), m);
    }
  }
  // Checks name and transform together, so a record whose two parts were separated by a shift is
  // noticed.
  void ExpectRecord(int i, char16_t name, float x) {
    EXPECT_EQ(t.NameAt(i), std::u16string(1, name)) << i;
    EXPECT_EQ(t.TransformAt(i).m[3][0], x) << i;
  }
  HardpointTable t;
};

// A load sizes its reservation from the file's lengths; more than memory
// holds is dropped, and the table goes on as it was.
TEST_F(ThreeRecords, AReservationBeyondMemoryChangesNothing) {
  // Over two billion records of at least 64 bytes each, more than 128 GB. The checks below hold
  // whether the system grants or refuses it.
  t.Reserve(std::numeric_limits<int>::max());
  ASSERT_EQ(t.Count(), 3);
  ExpectRecord(0, u'a', 0);
  ExpectRecord(2, u'c', 2);
  EXPECT_EQ(t.AddRecord(u"d", Identity()), 3);
}

TEST_F(ThreeRecords, AppendReturnsTheNewIndex) {
  EXPECT_EQ(t.AddRecord(u"d", Identity()), 3);
  EXPECT_EQ(t.Count(), 4);
}

TEST_F(ThreeRecords, RemoveFirstMovesTheRestDown) {
  t.RemoveAt(0);
  // Stops here on a wrong count, before the reads by index.
  ASSERT_EQ(t.Count(), 2);
  ExpectRecord(0, u'b', 1);
  ExpectRecord(1, u'c', 2);
}

TEST_F(ThreeRecords, RemoveLastKeepsTheOthers) {
  t.RemoveAt(2);
  ASSERT_EQ(t.Count(), 2);
  ExpectRecord(0, u'a', 0);
  ExpectRecord(1, u'b', 1);
}

TEST_F(ThreeRecords, SetNameKeepsTransformAndSetTransformKeepsName) {
  t.SetNameAt(1, u"renamed");
  EXPECT_EQ(t.TransformAt(1).m[3][0], 1.0f);
  Matrix4 m = Identity();
  m.m[3][1] = 42;
  t.SetTransformAt(1, m);
  EXPECT_EQ(t.NameAt(1), u"renamed");
  EXPECT_EQ(t.TransformAt(1).m[3][1], 42.0f);
  // The new matrix starts from Identity, so the old 1 in m[3][0] must be gone: the transform is
  // replaced, not merged.
  EXPECT_EQ(t.TransformAt(1).m[3][0], 0.0f);
  ExpectRecord(0, u'a', 0);
  ExpectRecord(2, u'c', 2);
}

TEST_F(ThreeRecords, ClearEmptiesTheTable) {
  t.Clear();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_FALSE(t.ContainsName(u"a"));
  // Index 0 again: numbering follows the count and remembers nothing of the cleared records.
  EXPECT_EQ(t.AddRecord(u"x", Identity()), 0);
}

TEST_F(ThreeRecords, ValueOperationsGoThroughTheConversion) {
  const EditorValues v{1, -2, 3, 10, 20, 30};
  t.UpdateFromValues(1, v);
  EXPECT_EQ(t.NameAt(1), u"b");
  const int added = t.AddFromValues(u"new", v);
  EXPECT_EQ(added, 3);
  EXPECT_EQ(t.NameAt(3), u"new");
  const Matrix4 expected = TransformFromValues(v);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(Bits(t.TransformAt(1).m[r][c]), Bits(expected.m[r][c]));
      EXPECT_EQ(Bits(t.TransformAt(3).m[r][c]), Bits(expected.m[r][c]));
    }
  const EditorValues back = t.GetValues(3);
  // Compared with a direct conversion instead of v, since angles need not come back from a matrix
  // exactly as given.
  const EditorValues direct = ValuesFromTransform(expected);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Bits(back.At(i)), Bits(direct.At(i)));
}

TEST_F(ThreeRecords, UpdateReplacesAFileTransformWithAPureRotation) {
  // The 2, 1, 3 and 4 put scale and shear in the upper rows, while 5, 6, 7 land in row 3. The
  // update brings zero angles, so none of the scale or shear may survive.
  t.AddFromFile(u"sheared", {2, 1, 0, 5, 0, 3, 0, 6, 0, 0, 4, 7});
  t.UpdateFromValues(3, EditorValues{5, 6, 7, 0, 0, 0});
  const Matrix4 expected = TransformFromValues(EditorValues{5, 6, 7, 0, 0, 0});
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Bits(t.TransformAt(3).m[r][c]), Bits(expected.m[r][c]));
}

// What is worked out from a table is kept while its revision stays: every
// change of the records must give one never seen before, and reading must
// keep it.
TEST_F(ThreeRecords, EveryChangeGivesANewRevisionAndReadingKeepsIt) {
  // Run in this order on one table, each on what the last one left. The early entries need the
  // three starting records, the second Clear needs the first, and the move in then fills the
  // emptied table. A change that alters nothing, such as setting the same name, still has to give
  // a new revision.
  const struct {
    const char* what;
    std::function<void(HardpointTable&)> change;
  } changes[] = {
      {"SetNameAt", [](HardpointTable& x) { x.SetNameAt(0, u"renamed"); }},
      {"SetNameAt to the same name", [](HardpointTable& x) { x.SetNameAt(1, x.NameAt(1)); }},
      {"SetTransformAt", [](HardpointTable& x) { x.SetTransformAt(1, Identity()); }},
      {"UpdateFromValues", [](HardpointTable& x) { x.UpdateFromValues(2, {1, 2, 3, 4, 5, 6}); }},
      {"AddRecord", [](HardpointTable& x) { x.AddRecord(u"d", Identity()); }},
      {"AddFromFile", [](HardpointTable& x) { x.AddFromFile(u"e", OddFloats()); }},
      {"AddFromValues", [](HardpointTable& x) { x.AddFromValues(u"f", {1, 1, 1, 0, 0, 0}); }},
      {"InsertRecord", [](HardpointTable& x) { x.InsertRecord(0, u"g", Identity()); }},
      {"RemoveAt", [](HardpointTable& x) { x.RemoveAt(0); }},
      {"Append", [](HardpointTable& x) {
         HardpointTable more;
         more.AddRecord(u"h", Identity());
         x.Append(std::move(more));
       }},
      {"Append of an empty table", [](HardpointTable& x) { x.Append(HardpointTable()); }},
      {"Clear", [](HardpointTable& x) { x.Clear(); }},
      {"Clear when empty", [](HardpointTable& x) { x.Clear(); }},
      {"a move in", [](HardpointTable& x) {
         HardpointTable other;
         other.AddRecord(u"i", Identity());
         // The table takes over other's revision, which comes from other's own range and so is new
         // to the set.
         x = std::move(other);
       }},
  };
  std::set<std::uint64_t> seen{t.Revision()};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.change(t);
    // The set holds every earlier revision, so this also catches a return to an old number, not
    // just a repeat of the last.
    EXPECT_TRUE(seen.insert(t.Revision()).second);
    const std::uint64_t now = t.Revision();
    for (int i = 0; i < t.Count(); ++i) {
      t.NameAt(i);
      t.TransformAt(i);
      t.FileFloatsAt(i);
      t.GetValues(i);
    }
    t.ContainsName(u"a");
    // Reserve may move the records in memory but changes none of them, so it counts as reading
    // here.
    t.Reserve(10);
    EXPECT_EQ(t.Revision(), now) << "reading changed it";
  }
}

// Tables that go apart from the same records, and then change alike, must
// still differ: a view built from one must not pass for the other's.
TEST_F(ThreeRecords, ACopyOrAMoveLeavesEachTableRevisionsOfItsOwn) {
  HardpointTable copy = t;
  EXPECT_NE(copy.Revision(), t.Revision());
  HardpointTable assigned;
  assigned = t;
  std::set<std::uint64_t> seen{t.Revision(), copy.Revision(), assigned.Revision()};
  EXPECT_EQ(seen.size(), 3u);
  // The same change to each, then to the copy one change more.
  for (HardpointTable* table : {&t, &copy, &assigned}) {
    // If a copy kept its source's number, the same single step on both would bring them to the
    // same revision with separate records.
    table->SetNameAt(0, u"same");
    EXPECT_TRUE(seen.insert(table->Revision()).second);
  }
  copy.SetNameAt(1, u"more");
  EXPECT_TRUE(seen.insert(copy.Revision()).second);

  const std::uint64_t before = t.Revision();
  HardpointTable moved = std::move(t);
  // A move hands over the revision with the records, so what was worked out from t is still good
  // for moved.
  EXPECT_EQ(moved.Revision(), before) << "the same records";
  EXPECT_EQ(moved.Count(), 3);
  // Reading t after the move is meant: the move constructor leaves it empty and ready for use.
  EXPECT_EQ(t.Count(), 0);
  EXPECT_TRUE(seen.insert(t.Revision()).second) << "the source lost its records";
  // Both changed alike from here.
  moved.RemoveAt(0);
  // Added and removed again: t is empty as before, yet its revision must be a new one.
  t.AddRecord(u"x", Identity());
  t.RemoveAt(0);
  EXPECT_TRUE(seen.insert(moved.Revision()).second);
  EXPECT_TRUE(seen.insert(t.Revision()).second);

  HardpointTable target;
  target.AddRecord(u"x", Identity());
  const std::uint64_t movedBefore = moved.Revision();
  target = std::move(moved);
  EXPECT_EQ(target.Revision(), movedBefore);
  EXPECT_EQ(moved.Count(), 0);
  EXPECT_TRUE(seen.insert(moved.Revision()).second);

  HardpointTable from;
  from.AddRecord(u"y", Identity());
  // target already holds two records here, so this takes the path that moves records one by one,
  // not the swap.
  target.Append(std::move(from));
  EXPECT_TRUE(seen.insert(from.Revision()).second) << "emptied by the append";
  EXPECT_TRUE(seen.insert(target.Revision()).second);
}

// A table made where a dropped one lived must not pass for it.
TEST(HardpointTableTest, TablesNeverShareARevision) {
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 50; ++i) {
    // Destroyed at the end of each pass, so the next table may well get the same address; only the
    // revision then tells them apart.
    auto table = std::make_unique<HardpointTable>();
    EXPECT_NE(table->Revision(), 0u) << "0 stands for no table";
    EXPECT_TRUE(seen.insert(table->Revision()).second) << "fresh table " << i;
    table->AddRecord(u"a", Identity());
    // Two numbers a pass, a fresh and a filled one, make 100 that must all differ.
    EXPECT_TRUE(seen.insert(table->Revision()).second) << "filled table " << i;
  }
}

}  // namespace
