/*
 * Checks the files a save writes byte for byte, and that a refused save leaves the target and the
 * document's path alone. A test loads bytes from in.iff, may change the table, saves, and compares
 * the result with a file built by the test helpers. Loading has to come first, since a save copies
 * the loaded file and puts the table into its hardpoint forms. The later tests cover the choice of
 * path, damaged sources, the writer's size limit and the message for a failed save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <vector>

#include "hardpoints/document_messages.h"
#include "hardpoints/hardpoint_document.h"
#include "hardpoints/test_mesh.h"
#include "hardpoints/utf.h"
#include "iff/in_place_write.h"

namespace {

using namespace test_mesh;

class SaveTest : public ::testing::Test {
 protected:
  // Returns void because ASSERT_TRUE needs it; a failed assertion leaves this helper but not the
  // calling test. Loading appends, so records already in the table stay in front of the new ones
  // unless the test clears it.
  void LoadBytes(const std::string& bytes) {
    WriteFile(dir / "in.iff", bytes);
    ASSERT_TRUE(document.Load(dir / "in.iff"));
  }
  // Uses EXPECT_TRUE because ASSERT_TRUE cannot return from a function with a result. A successful
  // call also moves the document's path to out.iff.
  std::string Saved() {
    const Status saved = document.Save(dir / "out.iff");
    EXPECT_TRUE(saved) << saved.Error();
    return ReadFile(dir / "out.iff");
  }
  // The target keeps its old bytes and no stray file is left beside it.
  void ExpectSaveRefused(Cause why) {
    WriteFile(dir / "out.iff", "previous");
    const Status saved = document.Save(dir / "out.iff");
    EXPECT_EQ(saved.Why(), why);
    EXPECT_FALSE(saved.SystemError()) << "nothing was written, so no system error";
    EXPECT_EQ(ReadFile(dir / "out.iff"), "previous");
    // The two entries are in.iff and out.iff, so LoadBytes must have run before; a leftover
    // temporary file would make it three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
    EXPECT_EQ(document.Path(), dir / "in.iff");
  }

  ScratchDir dir;
  HardpointTable table;
  std::vector<std::u16string> messages;
  HardpointDocument document{table, [this](const std::u16string& m) { messages.push_back(m); }};
};

// H1 takes 60 bytes: 8 of header, 48 of floats, and "Gun" with its NUL. H2 takes 58, as an empty
// name is stored as two zero bytes. The sizes worked out further down rest on these.
const std::string H1 = HardpointChunk(OddFloats(1), "Gun");
const std::string H2 = HardpointChunk(OddFloats(2), "");

// Wraps from the inside out; with 0 levels it returns inner unchanged. Inside a DETA form, 30
// levels make 31 nested forms, which a save still copies, and 31 make 32, which it refuses.
std::string Nested(int levels, const std::string& inner) {
  std::string s = inner;
  for (int i = 0; i < levels; ++i) s = Form("NEST", s);
  return s;
}

struct SaveCase {
  const char* what;
  std::string input, output;  // the table as loaded, saved unchanged
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.what; }

class SaveCopyTest : public SaveTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveCopyTest, WritesTheExpectedFile) {
  LoadBytes(GetParam().input);
  EXPECT_EQ(Saved(), GetParam().output);
  EXPECT_TRUE(messages.empty());
}

// Load takes hardpoints from one form, but a save refills every FORM "HARD" at any depth, inside
// DETA or not; a plain HARD chunk is copied as data. Odd chunks get a longer length field, not
// just a pad byte: "abc" with length 3 becomes "abc\0" with length 4. Hardpoint chunks are rebuilt
// from names and floats, so foreign IDs and bytes after the NUL disappear. In the invalid name, FF
// and the cut-off pair E2 82 become one U+FFFD each.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCopyTest,
    ::testing::Values(
        SaveCase{"empty HARD form", Form("DETA", Form("HARD", "")), Form("DETA", Form("HARD", ""))},
        SaveCase{"carried over around the HARD form",
                 Chunk("HEAD", "ab") +
                     Form("DETA", Chunk("INFO", "text") + Form("HARD", H1 + H2) +
                                      Form("MESH", Chunk("VERT", std::string(12, '\x7F')) +
                                                       Chunk("NONE", ""))) +
                     Form("TAIL", ""),
                 Chunk("HEAD", "ab") +
                     Form("DETA", Chunk("INFO", "text") + Form("HARD", H1 + H2) +
                                      Form("MESH", Chunk("VERT", std::string(12, '\x7F')) +
                                                       Chunk("NONE", ""))) +
                     Form("TAIL", "")},
        SaveCase{"HARD chunk before FORM HARD",
                 Form("DETA", Chunk("HARD", "abcd") + Form("HARD", H1)),
                 Form("DETA", Chunk("HARD", "abcd") + Form("HARD", H1))},
        SaveCase{"HARD nested deeper in DETA",
                 Form("DETA", Form("HARD", H1) + Form("MESH", Form("HARD", Chunk("X", "")))),
                 Form("DETA", Form("HARD", H1) + Form("MESH", Form("HARD", H1)))},
        SaveCase{"HARD outside DETA",
                 Form("HARD", H2) + Form("DETA", Form("HARD", H1)) + Form("HARD", ""),
                 Form("HARD", H1) + Form("DETA", Form("HARD", H1)) + Form("HARD", H1)},
        SaveCase{"two DETA forms",
                 Form("DETA", Form("HARD", H1)) + Form("DETA", Form("HARD", H2 + H2)),
                 Form("DETA", Form("HARD", H1)) + Form("DETA", Form("HARD", H1))},
        SaveCase{"odd chunk lengths rounded up",
                 Form("DETA", Chunk("ODD1", "abc") + Form("HARD", H1)) + Chunk("ODD2", "12345"),
                 Form("DETA", Chunk("ODD1", std::string("abc\0", 4)) + Form("HARD", H1)) +
                     Chunk("ODD2", std::string("12345\0", 6))},
        SaveCase{"odd length without its final pad byte",
                 Form("DETA", Form("HARD", H1)) + Chunk("LAST", "x", false),
                 Form("DETA", Form("HARD", H1)) + Chunk("LAST", std::string("x\0", 2))},
        SaveCase{"other chunk IDs in the HARD form",
                 Form("DETA", Form("HARD", Chunk("HP01", HardpointData(OddFloats(1),
                                                                       std::string("Gun\0", 4))))),
                 Form("DETA", Form("HARD", H1))},
        SaveCase{"name without NUL",
                 Form("DETA", Form("HARD", Chunk("HARD", HardpointData(OddFloats(1), "Gun")))),
                 Form("DETA", Form("HARD", H1))},
        SaveCase{"bytes after the NUL",
                 Form("DETA",
                      Form("HARD",
                           Chunk("HARD", HardpointData(OddFloats(1), std::string("Gun\0xy", 6))))),
                 Form("DETA", Form("HARD", H1))},
        SaveCase{
            "invalid UTF-8 name",
            Form("DETA",
                 Form("HARD", Chunk("HARD", HardpointData(OddFloats(1), "\xC3\xA9\xFF\xE2\x82")))),
            Form("DETA",
                 Form("HARD", HardpointChunk(OddFloats(1), "\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD")))},
        SaveCase{
            "31 levels deep", Form("DETA", Form("HARD", H1) + Nested(30, Chunk("DEEP", "1"))),
            Form("DETA", Form("HARD", H1) + Nested(30, Chunk("DEEP", std::string("1\0", 2))))}),
    NameByWhat());

// Layout written from the rule, not from the writer: 48 float bytes, name,
// NUL, and one more zero byte when the name's length is even.
TEST_F(SaveTest, HardpointChunkLayoutForShortNames) {
  // Data lengths for names of 0 to 3 letters: 48+0+1+1, 48+1+1, 48+2+1+1 and 48+3+1. The extra
  // zero byte counts in the length field, so no pad byte is needed after the chunk.
  const std::uint32_t lengths[] = {50, 50, 52, 52};
  for (int n = 0; n < 4; ++n) {
    table.Clear();
    LoadBytes(Form("DETA", Form("HARD", "")));
    const std::string name = std::string("abc").substr(0, n);
    table.AddFromFile(ToUtf16(name), OddFloats(7));
    const std::string file = Saved();
    // The two FORM headers before the chunk take 12 bytes each.
    const std::string chunk = file.substr(24);
    ASSERT_EQ(chunk.size(), 8 + lengths[n]) << n;
    EXPECT_EQ(chunk.substr(0, 4), "HARD");
    EXPECT_EQ(chunk.substr(4, 4), Be32(lengths[n]));
    EXPECT_EQ(chunk.substr(8, 48), HardpointData(OddFloats(7), ""));
    std::string tail = name + '\0';
    if (n % 2 == 0) tail += '\0';
    EXPECT_EQ(chunk.substr(56), tail) << n;
    // A form's length counts its 4-byte type but not the 8 bytes before it. For the name "abc" the
    // inner form says 4 + 8 + 52 = 64 and the outer one 16 + 8 + 52 = 76.
    EXPECT_EQ(file.substr(0, 24), "FORM" + Be32(16 + 8 + lengths[n]) + "DETA" + "FORM" +
                                      Be32(4 + 8 + lengths[n]) + "HARD");
  }
}

TEST_F(SaveTest, EditedTableGoesIntoEveryHardForm) {
  LoadBytes(Form("DETA", Form("HARD", H1 + H2) + Form("HARD", "")) + Form("HARD", H1));
  table.Clear();
  EXPECT_EQ(Saved(), Form("DETA", Form("HARD", "") + Form("HARD", "")) + Form("HARD", ""));
  // This character is a surrogate pair in UTF-16 and must come out as one four-byte UTF-8
  // sequence, not as two encoded halves.
  table.AddFromFile(u"\U0001F680", OddFloats(3));
  const std::string h = HardpointChunk(OddFloats(3), "\xF0\x9F\x9A\x80");
  // The save before this one wrote empty forms, yet all three are filled now, because the copy is
  // made from the loaded file and the current table.
  EXPECT_EQ(Saved(), Form("DETA", Form("HARD", h) + Form("HARD", h)) + Form("HARD", h));
}

TEST_F(SaveTest, LoadThenSaveKeepsEveryFloatByte) {
  // The fixed seed gives the same floats on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string hard;
  std::vector<FileFloats> floats(200);
  for (auto& f : floats) {
    // Any 32-bit pattern may come up, NaNs included, so the floats must pass from file to table
    // and back without arithmetic or conversion that could alter a bit.
    for (float& v : f) v = std::bit_cast<float>(std::uint32_t(random()));
    hard += HardpointChunk(f, "hp");
  }
  LoadBytes(Form("DETA", Form("HARD", hard)));
  const std::string saved = Saved();
  EXPECT_EQ(saved, Form("DETA", Form("HARD", hard)));
  // And through the table: the records read back as written.
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(SameBits(table.FileFloatsAt(i), floats[i])) << i;
}

// Guards against a second copy being added to what the first save left in the writer. The odd
// chunk also shows that rounding its length up does not carry over into the next save.
TEST_F(SaveTest, TwoSavesInARowWriteTheSameFile) {
  LoadBytes(Form("DETA", Chunk("ODD1", "abc") + Form("HARD", H1)));
  const std::string first = Saved();
  EXPECT_EQ(Saved(), first);
}

TEST_F(SaveTest, EmptyPathWritesToTheDocumentPath) {
  LoadBytes(Form("DETA", Form("HARD", H1)));
  EXPECT_EQ(document.Writer(), nullptr);
  // The table is changed so that the written file differs from the loaded one; otherwise a save
  // that did nothing would pass.
  table.Clear();
  ASSERT_TRUE(document.Save(""));
  EXPECT_NE(document.Writer(), nullptr);
  EXPECT_EQ(ReadFile(dir / "in.iff"), Form("DETA", Form("HARD", "")));
  // Save As moves the path; a later plain Save follows it.
  ASSERT_TRUE(document.Save(dir / "other.iff"));
  EXPECT_EQ(document.Path(), dir / "other.iff");
  table.AddFromFile(u"Gun", OddFloats(1));
  ASSERT_TRUE(document.Save(""));
  EXPECT_EQ(ReadFile(dir / "other.iff"), Form("DETA", Form("HARD", H1)));
  // The last save went to the new path, so the first file still holds the empty form written
  // earlier.
  EXPECT_EQ(ReadFile(dir / "in.iff"), Form("DETA", Form("HARD", "")));
}

TEST_F(SaveTest, UnwritableTargetKeepsThePath) {
  LoadBytes(Form("DETA", Form("HARD", H1)));
  const Status saved = document.Save(dir / "no-such-dir" / "out.iff");
  EXPECT_EQ(saved.Why(), Cause::CannotWrite);
  EXPECT_TRUE(saved.SystemError()) << "the write's own cause is kept";
  EXPECT_EQ(document.Path(), dir / "in.iff");
  // The copy is built before the target is opened, so the writer is filled even though the write
  // failed.
  ASSERT_NE(document.Writer(), nullptr);
  EXPECT_GT(document.Writer()->LevelAt(0).size, 0);
  // The document's own path can still be saved.
  EXPECT_TRUE(document.Save(""));
}

// A failed open leaves a reader without bytes, and a copy of nothing is an empty file, not an
// error. The target is named here because the document's path is now that of the missing file.
TEST_F(SaveTest, AfterAFailedOpenASaveWritesAnEmptyFile) {
  EXPECT_FALSE(document.Load(dir / "missing.iff"));
  ASSERT_TRUE(document.Save(dir / "out.iff"));
  EXPECT_EQ(ReadFile(dir / "out.iff"), "");
}

// Structure past the hardpoint form that Load never looked at: copying it
// would drop the rest of its level, so nothing is written.
TEST_F(SaveTest, DamagedSourceIsNotCopied) {
  // All three load, since the first DETA form and its hardpoints are whole. The first file ends in
  // a chunk that promises 6 bytes and has 2. The second has 6 stray bytes at the end of DETA, too
  // few for an 8-byte header. The third nests 32 forms.
  const std::string cases[] = {
      Form("DETA", Form("HARD", H1)) + Chunk("CUTS", "abcdef").substr(0, 10),
      Form("DETA", Form("HARD", H1) + Chunk("BAD!", "") + "XY" + Be32(0x7FFFFFF0)),
      Form("DETA", Form("HARD", H1) + Nested(31, Chunk("DEEP", "12"))),
  };
  for (const std::string& bytes : cases) {
    LoadBytes(bytes);
    ExpectSaveRefused(Cause::Damaged);
  }
}

// The writer holds 9,999,999 bytes: a copy of 9,999,998 fits (sizes are
// even), the next size up does not, and a failed save touches nothing.
TEST_F(SaveTest, CapacityBoundary) {
  const std::string head = Form("DETA", Form("HARD", H1));
  // The head takes 84 bytes and the FILL header 8, which leaves 9,999,906 bytes of filler.
  const std::string fits = head + Chunk("FILL", std::string(9'999'998 - head.size() - 8, 'f'));
  ASSERT_EQ(fits.size(), 9'999'998u);
  LoadBytes(fits);
  EXPECT_EQ(Saved(), fits);

  LoadBytes(head + Chunk("FILL", std::string(10'000'000 - head.size() - 8, 'f')));
  ExpectSaveRefused(Cause::TooLarge);
  // Removing hardpoints brings it back under the limit.
  table.Clear();
  // Without the 60-byte hardpoint chunk the copy takes 9,999,940 bytes, and the same document can
  // save again after the refusal.
  EXPECT_TRUE(document.Save(dir / "out.iff"));
}

TEST_F(SaveTest, AddedHardpointsCanOverflowTheWriter) {
  // The loaded file has 24 + 8 + 9,999,900 = 9,999,932 bytes. One added hardpoint of 60 bytes
  // would still fit at 9,999,992; the second brings the copy to 10,000,052.
  LoadBytes(Form("DETA", Form("HARD", "") + Chunk("FILL", std::string(9'999'900, 'f'))));
  for (int i = 0; i < 2; ++i) table.AddFromFile(u"Gun", OddFloats(1));
  ExpectSaveRefused(Cause::TooLarge);
}

TEST_F(SaveTest, LargeMeshWithFiftyThousandHardpoints) {
  // The chunks take 68 to 72 bytes depending on the digits in the name, 3,597,980 in all. That
  // stays well below the target size, so the unsigned subtraction for the filler cannot wrap.
  std::string hard;
  for (std::uint32_t i = 0; i < 50'000; ++i)
    hard += HardpointChunk(OddFloats(i), "hardpoint_" + std::to_string(i));
  const std::string head = Chunk("INFO", "large!");
  // Headers: DETA 12, HARD 12, MESH 8; all sizes even, so the copy is exact.
  const std::size_t fill = 9'900'000 - 32 - head.size() - hard.size();
  const std::string file =
      Form("DETA", head + Form("HARD", hard) + Chunk("MESH", std::string(fill, 'm')));
  ASSERT_EQ(file.size(), 9'900'000u);
  LoadBytes(file);
  ASSERT_EQ(table.Count(), 50'000);
  EXPECT_EQ(table.NameAt(49'999), u"hardpoint_49999");
  EXPECT_TRUE(SameBits(table.FileFloatsAt(12'345), OddFloats(12'345)));
  const std::string saved = Saved();
  EXPECT_EQ(saved.size(), file.size());
  // Comparing the offset of the first difference with the file size keeps a failure readable;
  // comparing the strings directly could print millions of bytes.
  EXPECT_EQ(
      std::mismatch(saved.begin(), saved.end(), file.begin(), file.end()).first - saved.begin(),
      std::ptrdiff_t(saved.size()));
}

// What the editor shows of a failed save: the cause, and where a save in
// place that could not put the old content back left it.
TEST(SaveMessage, NamesTheBackupThatHoldsTheOldContent) {
  // A full disk is used as the cause, yet the text shown is the general one for a failed write;
  // the exact error stays available through SystemError().
  const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
  const struct {
    InPlaceOutcome outcome;
    std::u16string shown;
  } cases[] = {
      {{full, {}}, u"File is open or is read only"},
      {{full, "/meshes/.iff-save-0123456789ab.old"},
       u"File is open or is read only\nNot saved, and the old content could not be put back: "
       u"it is in /meshes/.iff-save-0123456789ab.old"},
  };
  for (const auto& c : cases) {
    const Status status = InPlaceStatus(c.outcome);
    EXPECT_EQ(status.SystemError(), full);
    // The second line appears when the outcome names a backup file, as the user then needs its
    // path to recover the old content.
    EXPECT_EQ(DocumentMessage(status), c.shown);
  }
}

}  // namespace
