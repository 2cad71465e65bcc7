/*
 * Checks what a document does with good, refused and unreadable mesh bytes, read from a scratch
 * file or handed over in pieces by a stream. The fixture ties one document to one table and
 * collects the messages it shows, so a test can check status, messages and table together. The
 * table starts with one record at index 0, so loaded hardpoints begin at index 1 unless a test
 * clears the table first. One set of refused inputs runs through both the file route and the
 * stream route.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "hardpoints/hardpoint_document.h"
#include "hardpoints/test_mesh.h"
#include "hardpoints/utf.h"
#include "testing/status_printer.h"

namespace {

using namespace test_mesh;

class LoadTest : public ::testing::Test {
 protected:
  // Writes bytes to a file and loads it into a table that already holds one
  // record, so "nothing appended" is visible.
  Status Load(const std::string& bytes) {
    WriteFile(dir / "mesh.iff", bytes);
    return document.Load(dir / "mesh.iff");
  }
  void ExpectRefused(const std::string& bytes, const std::u16string& message) {
    messages.clear();
    EXPECT_FALSE(Load(bytes));
    // Comparing the whole list catches a message shown twice as well as one that is missing or has
    // the wrong text.
    EXPECT_EQ(messages, std::vector<std::u16string>{message});
    EXPECT_EQ(table.Count(), 1) << "nothing may be appended";
  }

  ScratchDir dir;
  HardpointTable table;
  std::vector<std::u16string> messages;
  // Declared after the table and the messages because the document refers to the table and its
  // sink writes to messages; members are built in this order and destroyed in reverse, so both
  // outlive the document.
  HardpointDocument document{table, [this](const std::u16string& m) { messages.push_back(m); }};
  void SetUp() override { table.AddRecord(u"existing", Identity()); }
};

const std::string kGood = HardpointChunk(OddFloats(1), "Gun");

TEST_F(LoadTest, MissingFileShowsFailedToOpen) {
  const std::filesystem::path path = dir.Path() / std::filesystem::path(u8"missing-\u00FC.iff");
  const Status loaded = document.Load(path);
  EXPECT_EQ(loaded.Why(), Cause::CannotRead);
  EXPECT_TRUE(loaded.SystemError()) << "the system's cause is kept for those who show it";
  EXPECT_EQ(messages, std::vector<std::u16string>{u"Failed to open file"});
  EXPECT_EQ(document.Path(), path);
  // After a failed open the reader still exists but holds no bytes, so Reader() can be called
  // without a check.
  EXPECT_EQ(document.Reader().Capacity(), 0);
  EXPECT_EQ(table.Count(), 1);
}

// The first load puts real bytes in the reader, so a capacity of 0 afterwards shows that the
// failed open dropped them instead of leaving the earlier mesh under the new path.
TEST_F(LoadTest, FailedOpenEmptiesAReaderThatHeldAFile) {
  ASSERT_OK(Load(Form("DETA", Form("HARD", kGood))));
  EXPECT_FALSE(document.Load(dir / "missing.iff"));
  EXPECT_EQ(document.Reader().Capacity(), 0);
}

struct RefusedCase {
  const char* what;
  std::string bytes;
  std::u16string message;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case;
// without it the struct would be dumped as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class LoadRefusedTest : public LoadTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(LoadRefusedTest, ShowsItsMessageAndAppendsNothing) {
  ExpectRefused(GetParam().bytes, GetParam().message);
}

// A stream gives its bytes a few at a time, as a pipe does.
HardpointDocument::StreamRead PiecesOf(const std::string& bytes, std::size_t* given = nullptr) {
  // The read position is shared because std::function copies its callable: with a plain counter, a
  // copy would start again at the first byte.
  auto at = std::make_shared<std::size_t>(0);
  return [bytes, at, given](std::uint8_t* into, std::int32_t count) -> Result<std::int32_t> {
    // Pieces of at most 7 bytes split the 8-byte element headers across reads, so the loader has
    // to join them. Once all bytes are given, the last term is 0, which is the stream's sign for
    // the end.
    const std::size_t n = std::min({std::size_t(count), std::size_t(7), bytes.size() - *at});
    std::memcpy(into, bytes.data() + *at, n);
    *at += n;
    if (given) *given = *at;
    return std::int32_t(n);
  };
}

TEST_P(LoadRefusedTest, FromAStreamToo) {
  messages.clear();
  EXPECT_FALSE(document.LoadFromStream(PiecesOf(GetParam().bytes), "-"));
  EXPECT_EQ(messages, std::vector<std::u16string>{GetParam().message});
  EXPECT_EQ(table.Count(), 1) << "nothing may be appended";
}

const std::u16string kNotDeta = u"File is not a DETA mesh";
const std::u16string kNoHard = u"File does not contain a HARD form";
const std::u16string kInvalid = u"File contains an invalid hardpoint";

// The first cases need a whole FORM "DETA" at the top level: the one cut short has 84 bytes cut to
// 40 while its length field still promises 76 after the header. The next need a FORM "HARD"
// directly inside the first DETA. In the invalid ones a good chunk stands beside the bad element,
// so a loader that appended as it went would leave a record behind. The last has its missing bytes
// right after the form, so checking against the end of the file would not catch it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRefusedTest,
    ::testing::Values(
        RefusedCase{"empty file", "", kNotDeta},
        RefusedCase{"other top-level form", Form("DETB", Form("HARD", kGood)), kNotDeta},
        RefusedCase{"DETA chunk only", Chunk("DETA", Form("HARD", kGood)), kNotDeta},
        RefusedCase{"DETA nested deeper", Form("MESH", Form("DETA", Form("HARD", kGood))),
                    kNotDeta},
        RefusedCase{"DETA cut short", Form("DETA", Form("HARD", kGood)).substr(0, 40), kNotDeta},
        RefusedCase{"DETA without HARD", Form("DETA", Chunk("INFO", "x")), kNoHard},
        RefusedCase{"HARD chunk only", Form("DETA", Chunk("HARD", kGood)), kNoHard},
        RefusedCase{"HARD nested deeper", Form("DETA", Form("MESH", Form("HARD", kGood))), kNoHard},
        RefusedCase{"HARD outside DETA", Form("DETA", "") + Form("HARD", kGood), kNoHard},
        RefusedCase{"HARD in second DETA only",
                    Form("DETA", Chunk("INFO", "")) + Form("DETA", Form("HARD", kGood)), kNoHard},
        // Elements of the hardpoint form that are not hardpoint chunks.
        RefusedCase{"nested form", Form("DETA", Form("HARD", kGood + Form("HARD", ""))), kInvalid},
        RefusedCase{"47 data bytes",
                    Form("DETA", Form("HARD", kGood + Chunk("HARD", std::string(47, 'x')))),
                    kInvalid},
        RefusedCase{"empty chunk", Form("DETA", Form("HARD", Chunk("HARD", "") + kGood)), kInvalid},
        RefusedCase{"chunk runs past the form",
                    Form("DETA", Form("HARD", kGood + kGood.substr(0, 8))) + kGood.substr(8),
                    kInvalid}),
    NameByWhat());

// The chunk ID inside the form does not matter. A name ends at its first NUL or at the end of the
// chunk, so 48 bytes give an empty name and "Ab\0junk" gives "Ab". The byte FF is not valid UTF-8
// and becomes U+FFFD, while C3 A9 before it still decodes.
TEST_F(LoadTest, ReadsNamesAndFloatsAsTheChunkLayoutSays) {
  const std::string file = Form(
      "DETA",
      Chunk("HARD", "a chunk, not the form") +
          Form("HARD", Chunk("HARD", HardpointData(OddFloats(1), "")) +         // exactly 48
                           Chunk("HP01", HardpointData(OddFloats(2), "Gun")) +  // no NUL
                           Chunk("HARD", HardpointData(OddFloats(3), std::string("Ab\0junk", 7))) +
                           Chunk("xyzw", HardpointData(OddFloats(4), "\xC3\xA9\xFF\0")) +
                           HardpointChunk(OddFloats(5), "Gun")) +
          Form("HARD", HardpointChunk(OddFloats(6), "ignored")));
  ASSERT_OK(Load(file));
  EXPECT_TRUE(messages.empty());
  // One record from SetUp and five from the first hardpoint form; the second form adds nothing.
  ASSERT_EQ(table.Count(), 6);
  const std::u16string names[] = {u"", u"Gun", u"Ab", u"\u00E9\uFFFD", u"Gun"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(table.NameAt(i + 1), names[i]) << i;
    // Bits are compared because == would take 0.0 and -0.0 as equal and a NaN as different from
    // itself.
    EXPECT_TRUE(SameBits(table.FileFloatsAt(i + 1), OddFloats(std::uint32_t(i + 1)))) << i;
  }
}

// The INFO chunk has 3 data bytes and a pad byte, so the search finds the DETA form at offset 12
// only if it steps over the padding.
TEST_F(LoadTest, FirstDetaAndFirstHardFormCount) {
  const std::string file = Chunk("INFO", "abc") +
                           Form("DETA", Form("HARD", HardpointChunk(OddFloats(1), "first")) +
                                            Form("HARD", HardpointChunk(OddFloats(2), "second"))) +
                           Form("DETA", Form("HARD", HardpointChunk(OddFloats(3), "third")));
  ASSERT_OK(Load(file));
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.NameAt(1), u"first");
}

TEST_F(LoadTest, EmptyHardpointFormLoads) {
  EXPECT_OK(Load(Form("DETA", Form("HARD", ""))));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(table.Count(), 1);
  // Two nested FORM headers of 12 bytes each make the whole file.
  EXPECT_EQ(document.Reader().Capacity(), 24);
}

TEST_F(LoadTest, OddLengthChunkWithoutItsFinalPadByteLoads) {
  // 51 data bytes: the file ends where the pad byte would be.
  const std::string chunk = Chunk("HARD", HardpointData(OddFloats(1), "abc"), false);
  ASSERT_OK(Load(Form("DETA", Form("HARD", chunk))));
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.NameAt(1), u"abc");
}

// Every cut of a valid file either fails with one message and appends
// nothing, or (once FORM "DETA" is whole) loads both hardpoints.
TEST_F(LoadTest, EveryTruncatedPrefixFailsCleanly) {
  // This form takes 162 bytes: 12 for its header, 10 for INFO, 130 for the hardpoint form and 10
  // for TAIL. Cuts of 0 to 161 bytes must fail, and those of 162 to 173 must load even though the
  // MORE chunk behind it is absent or broken.
  const std::string deta =
      Form("DETA", Chunk("INFO", "x") + Form("HARD", kGood + HardpointChunk(OddFloats(2), "")) +
                       Chunk("TAIL", "yz"));
  const std::string file = deta + Chunk("MORE", "123");
  for (std::size_t n = 0; n < file.size(); ++n) {
    // Clearing also drops the record from SetUp, so the counts below are exactly what this load
    // appended.
    table.Clear();
    messages.clear();
    const Status loaded = Load(file.substr(0, n));
    if (n >= deta.size()) {
      EXPECT_TRUE(loaded) << n;
      EXPECT_EQ(table.Count(), 2) << n;
    } else {
      EXPECT_FALSE(loaded) << n;
      EXPECT_EQ(messages.size(), 1u) << n;
      EXPECT_EQ(table.Count(), 0) << n;
    }
  }
}

TEST_F(LoadTest, NoSinkIsNoCrash) {
  // Calling an empty std::function throws std::bad_function_call, so a document without a sink has
  // to skip the message and still return the failure.
  HardpointDocument silent(table, nullptr);
  EXPECT_FALSE(silent.Load(u"/nonexistent/dir/mesh.iff"));
}

}  // namespace

namespace {

// A stream is read as far as it can be used: a mesh in small pieces whole,
// and one that cannot be a mesh only until that shows.
TEST_F(LoadTest, StreamIsReadUntilItsEndOrWhatRefusesIt) {
  const std::string mesh = Chunk("INFO", "abc") + Form("DETA", Form("HARD", kGood));
  ASSERT_TRUE(document.LoadFromStream(PiecesOf(mesh), "-"));
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.NameAt(1), u"Gun");
  EXPECT_EQ(document.Path(), "-");

  // Whatever follows, a FORM "DETA" could only start past what a save holds.
  std::string leading = "INFO" + std::string("\x00\x98\x96\x80", 4);  // 10,000,000 bytes
  std::size_t given = 0;
  const auto endless = [&](std::uint8_t* into, std::int32_t count) -> Result<std::int32_t> {
    const std::size_t n = std::min<std::size_t>(std::size_t(count), 4096);
    // The first 8 bytes are a chunk header and the rest zeros. The chunk's data would end at 8 +
    // 10,000,000, past the 9,999,999 bytes a writer holds. This source never reports an end, so
    // the loader must stop by itself.
    for (std::size_t i = 0; i < n; ++i)
      into[i] = given + i < 8 ? std::uint8_t(leading[given + i]) : 0;
    given += n;
    return std::int32_t(n);
  };
  messages.clear();
  EXPECT_EQ(document.LoadFromStream(endless, "-").Why(), Cause::NotAMesh);
  // Nothing was asked for beyond the first 4096 bytes, as the header in them already settles the
  // matter.
  EXPECT_EQ(given, 4096u);
  EXPECT_EQ(messages, std::vector<std::u16string>{kNotDeta});

  // A failed read is the load's failure, with its cause.
  const auto failing = [&](std::uint8_t* into, std::int32_t) -> Result<std::int32_t> {
    if (given > 0)
      return Result<std::int32_t>(Cause::CannotRead, std::make_error_code(std::errc::io_error));
    // These 12 bytes are exactly the INFO chunk, so what has arrived is well formed and the loader
    // must ask for more. The second call then fails, with given serving as the mark that the first
    // was made.
    std::memcpy(into, mesh.data(), 12);
    given = 12;
    return 12;
  };
  // The endless stream left its own count here; without the reset the very first read would fail
  // and no partial data would be tested.
  given = 0;
  const Status failed = document.LoadFromStream(failing, "-");
  EXPECT_EQ(failed.Why(), Cause::CannotRead);
  EXPECT_EQ(failed.SystemError(), std::errc::io_error);
  EXPECT_EQ(table.Count(), 2) << "nothing may be appended";
}

}  // namespace
