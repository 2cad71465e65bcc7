// Reading navigation: the walk over well-formed files, then damaged ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "iff/test_fixtures.h"

namespace {

constexpr IffTag kHard = MakeIffTag("HARD");
constexpr IffTag kDeta = MakeIffTag("DETA");

Bytes Data(std::size_t n, std::uint8_t first = 1) {
  Bytes data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = std::uint8_t(first + i);
  return data;
}

TEST(IffRead, EmptyFileIsAtItsEndEverywhere) {
  auto image = LoadImage({});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->LevelAt(0).size, 0);
  EXPECT_TRUE(image->AtLevelEnd());
  EXPECT_FALSE(image->SkipElement());
  EXPECT_EQ(image->CountElements(), 0);
  EXPECT_FALSE(image->EnterForm());
  EXPECT_FALSE(image->FindForm(kDeta));
  EXPECT_FALSE(image->OpenChunk());
  EXPECT_FALSE(image->IsFormAtCursor());
  EXPECT_EQ(image->ElementIdAtCursor(), 0u);
  EXPECT_EQ(image->ChunkLength(), 0);
  EXPECT_FALSE(image->Damaged());
}

// FindForm from a given cursor: where it lands, or that it put the cursor back.
struct FindCase {
  const char* name;
  Bytes file;
  int skipFirst;  // elements skipped at the root before the search
  IffTag type;
  bool found;
  std::int32_t start;  // found: the entered FORM's offset; else the cursor
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindFormTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindFormTest, EntersOnlyAFormOfTheTypeFromTheCursorOn) {
  const FindCase& c = GetParam();
  auto image = LoadImage(c.file);
  ASSERT_TRUE(image);
  for (int i = 0; i < c.skipFirst; ++i) ASSERT_TRUE(image->SkipElement());
  const std::int32_t cursor = image->LevelAt(0).cursor;
  EXPECT_EQ(image->FindForm(c.type), c.found);
  if (c.found) {
    EXPECT_EQ(image->Depth(), 1);
    EXPECT_EQ(image->LevelAt(1).start, c.start);
    EXPECT_EQ(image->LevelAt(1).cursor, 12);
    EXPECT_EQ(image->LevelAt(0).cursor, c.start);  // the parent rests on the found FORM
  } else {
    EXPECT_EQ(image->Depth(), 0);
    EXPECT_EQ(image->LevelAt(0).cursor, cursor);
    EXPECT_EQ(cursor, c.start);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindFormTest,
    testing::Values(FindCase{"ChunkOfThatIdIsPassedOver",
                             Cat({Chunk("HARD", Data(4)), Form("HARD", {Chunk("ABCD", Data(2))})}),
                             0, kHard, true, 12},
                    FindCase{"NestedOneDeeperIsNotFound",
                             Cat({Chunk("ABCD", Data(2)), Chunk("EFGH", Data(3)),
                                  Form("DETA", {Form("HARD", {})})}),
                             1, kHard, false, 10},
                    FindCase{"OnlyBeforeTheCursorIsNotFound",
                             Cat({Form("HARD", {}), Chunk("ABCD", Data(2))}), 1, kHard, false, 12},
                    FindCase{"SecondOfTwoFromTheCursor",
                             Cat({Form("HARD", {}), Form("HARD", {Chunk("ABCD", Data(2))})}), 1,
                             kHard, true, 12},
                    FindCase{"EmptyLevel", {}, 0, kHard, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IffRead, LeaveFormAfterFindFormContinuesAfterTheFoundForm) {
  const Bytes file = Cat({Form("DETA", {Chunk("HARD", Data(5)), Form("HARD", {Chunk("X000", {})}),
                                        Chunk("NEXT", Data(2))})});
  auto image = LoadImage(file);
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->FindForm(kDeta));
  ASSERT_TRUE(image->FindForm(kHard));
  EXPECT_EQ(image->Depth(), 2);
  image->LeaveForm();
  EXPECT_EQ(image->Depth(), 1);
  EXPECT_EQ(image->ChunkHeaderPos(), 0);
  EXPECT_EQ(image->LevelAt(2).size, 0);  // the left level's entry is cleared
  EXPECT_EQ(image->ElementIdAtCursor(), MakeIffTag("NEXT"));
  EXPECT_EQ(image->LevelAt(1).cursor, 12 + 14 + 20);
}

TEST(IffRead, CountElementsCountsOnlyTheLevelFromTheCursorAndKeepsIt) {
  const Bytes file = Form("DETA", {Chunk("AAAA", Data(3)), Form("INNR", {Chunk("X000", Data(1))}),
                                   Chunk("BBBB", {}), Chunk("CCCC", Data(8))});
  auto image = LoadImage(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->CountElements(), 1);
  ASSERT_TRUE(image->EnterForm());
  EXPECT_EQ(image->CountElements(), 4);
  EXPECT_EQ(image->CountElements(), 4);
  EXPECT_EQ(image->LevelAt(1).cursor, 12);
  ASSERT_TRUE(image->SkipElement());
  EXPECT_EQ(image->CountElements(), 3);
  while (image->SkipElement()) {
  }
  EXPECT_EQ(image->CountElements(), 0);
  EXPECT_FALSE(image->Damaged());
}

// TakeChunk is OpenChunk, ReadBytes of everything and CloseChunk in one:
// walked side by side, both give the same data and cursors, and both stop at
// a FORM and at the level's end.
TEST(IffRead, TakeChunkWalksAsOpenReadAndCloseDo) {
  const Bytes file =
      Form("DETA", {Chunk("ODD5", Data(5)), Chunk("EMPT", {}), Chunk("EVEN", Data(8)),
                    Form("INNR", {Chunk("X000", Data(1))}), Chunk("LAST", Data(3))});
  auto taken = LoadImage(file);
  auto opened = LoadImage(file);
  ASSERT_TRUE(taken && opened);
  ASSERT_TRUE(taken->EnterForm() && opened->EnterForm());
  std::span<const std::uint8_t> data;
  for (int element = 0; element < 6; ++element) {
    SCOPED_TRACE(element);
    const bool isChunk = opened->OpenChunk();
    EXPECT_EQ(taken->TakeChunk(data), isChunk);
    Bytes expected;
    if (isChunk) {
      expected.resize(std::size_t(opened->RemainingBytes()));
      ASSERT_TRUE(opened->ReadBytes(expected.data(), std::int32_t(expected.size())));
      opened->CloseChunk();
    } else if (!opened->AtLevelEnd()) {
      // TakeChunk leaves a FORM where it is, for the caller to step over.
      EXPECT_EQ(taken->LevelAt(1).cursor, opened->LevelAt(1).cursor);
      ASSERT_TRUE(opened->SkipElement() && taken->SkipElement());
    }
    EXPECT_EQ(Bytes(data.begin(), data.end()), expected);
    EXPECT_EQ(taken->LevelAt(1).cursor, opened->LevelAt(1).cursor);
    EXPECT_EQ(taken->ChunkDataOffset(), 0) << "no chunk is left open";
  }
  EXPECT_TRUE(taken->AtLevelEnd());
  EXPECT_FALSE(taken->Damaged());
}

TEST(IffRead, OddChunkLengthIsSteppedOverWithItsPad) {
  auto image = LoadImage(Cat({Chunk("ODD5", Data(5)), Chunk("NEXT", {})}));
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->OpenChunk());
  EXPECT_EQ(image->RemainingBytes(), 5);
  EXPECT_EQ(image->ChunkLength(), 5);
  image->CloseChunk();
  EXPECT_EQ(image->LevelAt(0).cursor, 14);
  EXPECT_EQ(image->ElementIdAtCursor(), MakeIffTag("NEXT"));
}

TEST(IffRead, EvenLengthOfAWriterKeepsThePadAsData) {
  Bytes data = Data(49);
  data.push_back(0);
  auto image = LoadImage(Chunk("HARD", data));
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->OpenChunk());
  EXPECT_EQ(image->RemainingBytes(), 50);
  Bytes read(50, 0xEE);
  ASSERT_TRUE(image->ReadBytes(read.data(), 50));
  EXPECT_EQ(read, data);
}

TEST(IffRead, OddFormLengthSkipsWithPadButLeavesWithout) {
  // A FORM of length 17: type plus a 5-byte chunk whose pad is not counted.
  const Bytes form = Cat({Text("FORM"), Be32(17), Text("ODDF"), RawChunk("AAAA", 5, Data(5))});
  const Bytes file = Cat({form, Bytes{0}, Chunk("NEXT", {})});
  auto image = LoadImage(file);
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->SkipElement());
  EXPECT_EQ(image->LevelAt(0).cursor, 17 + 9);
  image->Rewind();
  ASSERT_TRUE(image->EnterForm());
  EXPECT_EQ(image->LevelAt(1).size, 25);  // not rounded up
  EXPECT_EQ(image->CountElements(), 1);   // the child's missing pad ends the level cleanly
  image->LeaveForm();
  EXPECT_EQ(image->LevelAt(0).cursor, 17 + 8);
  EXPECT_FALSE(image->Damaged());
}

TEST(IffRead, EnterFormOnAChunkAndOpenChunkOnAFormChangeNothing) {
  auto image = LoadImage(Cat({Chunk("AAAA", Data(6)), Form("BBBB", {Chunk("CCCC", Data(2))})}));
  ASSERT_TRUE(image);
  EXPECT_FALSE(image->EnterForm());
  EXPECT_EQ(image->Depth(), 0);
  ASSERT_TRUE(image->OpenChunk());
  image->ReadWord();
  image->SkipElement();  // the open chunk stays open while the cursor moves on
  EXPECT_EQ(image->ElementIdAtCursor(), MakeIffTag("BBBB"));
  EXPECT_TRUE(image->IsFormAtCursor());
  EXPECT_FALSE(image->OpenChunk());
  EXPECT_EQ(image->ChunkDataOffset(), 8);
  EXPECT_EQ(image->ChunkDataLength(), 6);
  EXPECT_EQ(image->ChunkReadPos(), 4);
  EXPECT_EQ(image->ChunkLength(), 6);
  ASSERT_TRUE(image->EnterForm());
  EXPECT_EQ(image->ChunkDataOffset(), 8);  // entering a FORM does not close the chunk
}

TEST(IffRead, ChunkLengthWithNoChunkOpenIsTheLengthAtTheCursor) {
  auto image = LoadImage(Cat({Chunk("AAAA", Data(6)), Form("BBBB", {})}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->ChunkLength(), 6);
  image->SkipElement();
  EXPECT_EQ(image->ChunkLength(), 4);
}

TEST(IffRead, TwelveWordsAreReadAsStored) {
  const Bytes data = Data(53);
  auto image = LoadImage(Chunk("HARD", data));
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->OpenChunk());
  for (std::size_t w = 0; w < 12; ++w) {
    const auto word = image->ReadWord();
    EXPECT_EQ(Bytes(word.begin(), word.end()),
              Bytes(data.begin() + 4 * w, data.begin() + 4 * w + 4));
  }
  EXPECT_EQ(image->ChunkReadPos(), 48);
  EXPECT_EQ(image->RemainingBytes(), 5);
  Bytes rest(5);
  ASSERT_TRUE(image->ReadBytes(rest.data(), image->RemainingBytes()));
  EXPECT_EQ(rest, Bytes(data.begin() + 48, data.end()));
  EXPECT_EQ(image->RemainingBytes(), 0);
}

TEST(IffRead, ReadsPastTheDataAreRefusedOrReadAsZero) {
  // The chunk's data is followed by other bytes that must not leak into reads.
  auto image = LoadImage(Cat({Chunk("AAAA", {1, 2, 3, 4, 5, 6}), Chunk("BBBB", {9, 9})}));
  ASSERT_TRUE(image);
  std::uint8_t out[8] = {};
  EXPECT_FALSE(image->ReadBytes(out, 1));  // no chunk open
  const auto none = image->ReadWord();
  EXPECT_EQ(Bytes(none.begin(), none.end()), Bytes(4, 0));
  EXPECT_EQ(image->ChunkReadPos(), 0);

  ASSERT_TRUE(image->OpenChunk());
  EXPECT_FALSE(image->ReadBytes(out, 7));
  EXPECT_FALSE(image->ReadBytes(out, -1));
  EXPECT_EQ(image->ChunkReadPos(), 0);
  EXPECT_TRUE(image->ReadBytes(out, 0));
  image->ReadWord();
  const auto partial = image->ReadWord();
  EXPECT_EQ(Bytes(partial.begin(), partial.end()), (Bytes{5, 6, 0, 0}));
  EXPECT_EQ(image->RemainingBytes(), -2);
  EXPECT_FALSE(image->ReadBytes(out, image->RemainingBytes()));
  const auto beyond = image->ReadWord();
  EXPECT_EQ(Bytes(beyond.begin(), beyond.end()), Bytes(4, 0));
  EXPECT_FALSE(image->Damaged());  // a caller's misread is not damage in the file
}

TEST(IffRead, RewindReturnsToTheFirstTopLevelElement) {
  const Bytes file =
      Cat({Chunk("LEAD", {}), Form("DETA", {Form("HARD", {Chunk("HARD", Data(4))})})});
  auto image = LoadImage(file);
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->FindForm(kDeta));
  ASSERT_TRUE(image->FindForm(kHard));
  ASSERT_TRUE(image->OpenChunk());
  image->Rewind();
  EXPECT_EQ(image->Depth(), 0);
  EXPECT_EQ(image->LevelAt(0).cursor, 0);
  EXPECT_EQ(image->LevelAt(0).size, std::int32_t(file.size()));
  EXPECT_EQ(image->LevelAt(2).start, 20);  // entries above stay as they were
  EXPECT_EQ(image->ChunkDataOffset(), 20 + 12 + 8);
  EXPECT_EQ(image->ElementIdAtCursor(), MakeIffTag("LEAD"));
}

TEST(IffRead, LeaveFormAtTheRootDoesNothing) {
  auto image = LoadImage(Chunk("AAAA", {}));
  ASSERT_TRUE(image);
  image->LeaveForm();
  EXPECT_EQ(image->Depth(), 0);
  EXPECT_EQ(image->LevelAt(0).cursor, 0);
  EXPECT_EQ(image->LevelAt(0).size, 8);
}

TEST(IffRead, WalkReadsTheWholeTree) {
  const Bytes file =
      Cat({Form("DETA", {Chunk("NAME", Text("ship")), Form("HARD", {Chunk("HARD", Data(3))})}),
           Chunk("TAIL", Data(1))});
  auto image = LoadImage(file);
  ASSERT_TRUE(image);
  const std::vector<Node> expected = {{true,
                                       kDeta,
                                       {},
                                       {{false, MakeIffTag("NAME"), Text("ship"), {}},
                                        {true, kHard, {}, {{false, kHard, Data(3), {}}}}}},
                                      {false, MakeIffTag("TAIL"), Data(1), {}}};
  EXPECT_EQ(ReadTree(*image), expected);
  EXPECT_FALSE(image->Damaged());
}

}  // namespace

namespace {

// The root scan tells from headers alone what FindForm at the root finds,
// for every way a root can end: read through windows, and fed a byte at a
// time as a stream arrives.
TEST(IffRootScanTest, AgreesWithFindFormAtTheRoot) {
  const Bytes zeros(40, 0);
  const Bytes cases[] = {
      {},
      Form("DETA", {}),
      Cat({Chunk("INFO", Data(3)), Form("GEOM", {}), Form("DETA", {Chunk("HARD", Data(1))})}),
      Cat({zeros, Form("DETA", {})}),
      Cat({Bytes(5, 0), Form("DETA", {})}),                     // zeros that are not whole chunks
      Cat({Form("GEOM", {Form("DETA", {})})}),                  // one level down
      Cat({Chunk("DETA", Data(4))}),                            // a chunk of that ID
      Cat({RawChunk("INFO", 100, Data(4)), Form("DETA", {})}),  // runs past the end
      Cat({RawChunk("INFO", -8, {}), Form("DETA", {})}),        // a negative length
      Cat({Text("FORM"), Be32(2), Text("DETA")}),               // a FORM length below 4
      Cat({Chunk("INFO", Data(2)), Text("FORM"), Be32(4)}),     // a header cut short
      Cat({Text("FORM"), Be32(8), Text("DETA")}),               // claims more than is there
      Cat({Chunk("ODD1", Data(1)), Form("DETA", {})}),          // a pad byte
      Text("hello world"),
  };
  for (const Bytes& file : cases) {
    auto image = LoadImage(file);
    ASSERT_TRUE(image);
    const bool found = image->FindForm(kDeta);
    const std::string shown(file.begin(), file.end());
    FileHead head;
    head.size = std::int64_t(file.size());
    int reads = 0;
    head.readAt = [&](std::int64_t offset, std::uint8_t* into,
                      std::int32_t count) -> Result<std::int32_t> {
      ++reads;
      const auto n = std::min<std::int64_t>(count, head.size - offset);
      if (n > 0) std::memcpy(into, file.data() + offset, std::size_t(n));
      return std::int32_t(n);
    };
    const Result<bool> may = RootMayHoldForm(kDeta, head);
    ASSERT_TRUE(may);
    EXPECT_EQ(*may, found) << testing::PrintToString(shown);
    EXPECT_LE(reads, 2) << testing::PrintToString(shown);
    // As a stream of unknown length: refused only when the bytes prove it,
    // and found once they hold the form's header.
    IffRootScan stream(kDeta, std::numeric_limits<std::int32_t>::max());
    for (std::size_t arrived = 0; arrived <= file.size(); ++arrived) {
      const auto next = std::size_t(stream.Next());
      if (next > arrived) continue;
      if (stream.Advance({file.data() + next, arrived - next}) == IffRootScan::State::Found) break;
    }
    if (found) {
      EXPECT_EQ(stream.Now(), IffRootScan::State::Found) << testing::PrintToString(shown);
    }
    if (stream.Now() == IffRootScan::State::Absent) {
      EXPECT_FALSE(found) << testing::PrintToString(shown);
    }
  }
  // A failed read is the scan's failure.
  FileHead failing;
  failing.size = 100;
  failing.readAt = [](std::int64_t, std::uint8_t*, std::int32_t) -> Result<std::int32_t> {
    return Result<std::int32_t>(Cause::CannotRead, std::make_error_code(std::errc::io_error));
  };
  EXPECT_EQ(RootMayHoldForm(kDeta, failing).SystemError(), std::errc::io_error);
}

// Holes of a sparse file are stepped over as the empty chunks their zeros
// are, without reading them.
TEST(IffRootScanTest, StepsOverHolesWithoutReadingThem) {
  const Bytes tail = Form("DETA", {});
  const std::int64_t hole = std::int64_t(1) << 30;
  FileHead head;
  head.size = hole + std::int64_t(tail.size());
  std::int64_t read = 0;
  head.readAt = [&](std::int64_t offset, std::uint8_t* into,
                    std::int32_t count) -> Result<std::int32_t> {
    const auto n = std::int32_t(std::min<std::int64_t>(count, head.size - offset));
    for (std::int32_t i = 0; i < n; ++i)
      into[i] = offset + i < hole ? 0 : tail[std::size_t(offset + i - hole)];
    read += n;
    return n;
  };
  head.dataAt = [&](std::int64_t offset) { return std::max(offset, hole); };
  const Result<bool> may = RootMayHoldForm(kDeta, head);
  ASSERT_TRUE(may);
  EXPECT_TRUE(*may);
  EXPECT_EQ(read, std::int64_t(tail.size()));
}

}  // namespace
