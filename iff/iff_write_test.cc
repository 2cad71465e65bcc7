// Building images: exact bytes for each step sequence, round trips, and the
// refusal of writes past the capacity or the level limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "iff/test_fixtures.h"
#include "testing/memory_limit.h"

namespace {

// Drives IffImage as a writer and compares its bytes, level table and refusal state with values
// worked out apart from it. Three parameterized suites carry their step sequences as lambdas and
// run each on a new image: one expects exact bytes, one a capacity that is too small, one a call
// that does not fit the current state. A refusal sticks, so the misuse suite first builds a legal
// state, checks that nothing was refused yet, copies all held bytes and only then makes the bad
// call. The single tests cover growth, reservation, level bookkeeping and round trips through the
// reader.
constexpr IffTag kHard = MakeIffTag("HARD");

// Counting bytes make a lost, repeated or shifted byte show up in a comparison. The cast wraps at
// 256, so with the default first value element 254 is 255 and element 255 is 0; large pieces
// simply repeat that cycle.
Bytes Data(std::size_t n, std::uint8_t first = 1) {
  Bytes data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = std::uint8_t(first + i);
  return data;
}

// An empty vector may hand over a null pointer. AppendData returns on a count of 0 before it looks
// at the pointer, so that case is a no-op and not a refusal.
void Append(IffImage& writer, const Bytes& data) {
  writer.AppendData(data.data(), std::int32_t(data.size()));
}

// A whole chunk through AppendChunk, its data filled in place.
void AppendWhole(IffImage& writer, IffTag id, const Bytes& data) {
  // The pointer leads into the image's own buffer, just after the new header, and is null when the
  // chunk was refused. It must be filled before the next write, because growing replaces the
  // buffer. AppendChunk has already zeroed the pad byte of an odd count.
  std::uint8_t* at = writer.AppendChunk(id, std::int32_t(data.size()));
  if (at != nullptr && !data.empty()) std::memcpy(at, data.data(), data.size());
}

// Level 0 spans everything written so far, open FORMs included, so its size is the file length.
// Held() would be too long here: it also counts the zeroed room beyond the last write.
Bytes Written(const IffImage& writer) {
  return Bytes(writer.Buffer(), writer.Buffer() + writer.LevelAt(0).size);
}

// Every open FORM's length field matches its level, after every step.
void ExpectLengthsCurrent(const IffImage& writer) {
  // Starts at 1 because level 0 is the file itself and has no header to hold a length.
  for (std::int32_t i = 1; i <= writer.Depth(); ++i) {
    const std::uint8_t* field = writer.Buffer() + writer.LevelAt(i).start + 4;
    // The field is big-endian and excludes the 8 bytes of ID and length before it: a FORM that
    // takes 70 bytes in the file stores 62.
    const std::int32_t length = (field[0] << 24) | (field[1] << 16) | (field[2] << 8) | field[3];
    EXPECT_EQ(length, writer.LevelAt(i).size - 8) << "level " << i;
  }
}

// One step sequence and the whole file it must leave. The steps may end with FORMs still open,
// since length fields are patched on each write and not when a FORM is left.
struct WriteCase {
  const char* name;
  std::function<void(IffImage&)> steps;
  Bytes expected;
};

// GoogleTest finds this overload through the argument's namespace and shows the case name in
// failure messages; without it the struct would be printed as raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriterBytesTest : public testing::TestWithParam<WriteCase> {};

// The capacity of 1000 is below the writer's first buffer size, so the first write takes all 1000
// bytes at once. The loop at the end therefore checks every byte from the end of the file up to
// the capacity.
TEST_P(WriterBytesTest, WritesExactlyTheseBytes) {
  IffImage writer(1000);
  GetParam().steps(writer);
  EXPECT_FALSE(writer.Overflowed());
  EXPECT_EQ(Written(writer), GetParam().expected);
  ExpectLengthsCurrent(writer);
  // Nothing past the written bytes was touched.
  ASSERT_LE(writer.Held(), writer.Capacity());
  for (std::int32_t i = writer.LevelAt(0).size; i < writer.Held(); ++i)
    ASSERT_EQ(writer.Buffer()[i], 0) << i;
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterBytesTest,
    testing::Values(WriteCase{"EmptyForm",
                              [](IffImage& w) {
                                w.PushForm(kHard);
                                w.LeaveForm();
                              },
                              Form("HARD", {})},
                    WriteCase{"ChunkWithoutData", [](IffImage& w) { w.BeginChunk(kHard); },
                              Chunk("HARD", {})},
                    WriteCase{"OddDataIsPaddedAndCounted",
                              [](IffImage& w) {
                                w.PushForm(kHard);
                                w.BeginChunk(kHard);
                                // 48 bytes end on an even position, so the next byte follows
                                // directly and gives 49 bytes of data. Only then is a zero added:
                                // the chunk stores 50 and the FORM 4 + 8 + 50 = 62.
                                Append(w, Data(48));
                                Append(w, Data(1, 49));
                                w.CloseChunk();
                                w.LeaveForm();
                              },
                              Cat({Text("FORM"), Be32(62), Text("HARD"), Text("HARD"), Be32(50),
                                   Data(49), Bytes{0}})},
                    WriteCase{"LengthsCurrentBeforeLeaving",
                              [](IffImage& w) {
                                w.PushForm(MakeIffTag("AAAA"));
                                w.PushForm(MakeIffTag("BBBB"));
                                w.BeginChunk(MakeIffTag("XXXX"));
                                // Neither FORM is left. Three bytes are stored as 4, which makes
                                // the inner length 4 + 8 + 4 = 16 and the outer one 4 + 8 + 16 =
                                // 28, both already in place.
                                Append(w, Data(3));
                              },
                              Cat({Text("FORM"), Be32(28), Text("AAAA"), Text("FORM"), Be32(16),
                                   Text("BBBB"), Text("XXXX"), Be32(4), Data(3), Bytes{0}})},
                    WriteCase{"WholeOddChunkAsBeginAndAppend",
                              [](IffImage& w) {
                                w.PushForm(kHard);
                                // Must give the same bytes as the case built from BeginChunk and
                                // two appends: 49 bytes plus a counted pad.
                                AppendWhole(w, kHard, Data(49));
                                w.LeaveForm();
                              },
                              Cat({Text("FORM"), Be32(62), Text("HARD"), Text("HARD"), Be32(50),
                                   Data(49), Bytes{0}})},
                    WriteCase{"WholeEmptyChunkIsAHeader",
                              [](IffImage& w) { AppendWhole(w, kHard, {}); }, Chunk("HARD", {})},
                    WriteCase{"AppendExtendsAWholeChunk",
                              [](IffImage& w) {
                                w.PushForm(MakeIffTag("AAAA"));
                                AppendWhole(w, MakeIffTag("DATA"), Data(13));
                                // Extends a chunk that AppendChunk made. Its stored length is
                                // already 14, pad included, so the four bytes go after that zero
                                // and the length becomes 18.
                                Append(w, Data(4, 100));
                                // A further chunk shows that the level's cursor moved along with
                                // the extended data; a stale cursor would put this header on top
                                // of it.
                                AppendWhole(w, MakeIffTag("NEXT"), Data(2));
                              },
                              Form("AAAA", {Cat({Text("DATA"), Be32(18), Data(13), Bytes{0},
                                                 Data(4, 100)}),
                                            Chunk("NEXT", Data(2))})},
                    WriteCase{"SecondAppendFollowsThePad",
                              [](IffImage& w) {
                                w.BeginChunk(MakeIffTag("DATA"));
                                // 13 bytes leave a zero at data offset 13 that now counts as data.
                                // A later append does not take it back, so a caller who needs
                                // contiguous bytes must keep each piece but the last even.
                                Append(w, Data(13));
                                Append(w, Data(4, 100));
                              },
                              Cat({Text("DATA"), Be32(18), Data(13), Bytes{0}, Data(4, 100)})},
                    WriteCase{"NextTopLevelFormFollowsTheFirst",
                              [](IffImage& w) {
                                w.PushForm(MakeIffTag("ONE "));
                                w.BeginChunk(MakeIffTag("A000"));
                                Append(w, Data(2));
                                // Leaving moves the root's cursor past the FORM, 12 + 8 + 2 = 22
                                // bytes, and the next PushForm starts there. Without this step the
                                // second FORM would be nested in the first.
                                w.LeaveForm();
                                w.PushForm(MakeIffTag("TWO "));
                              },
                              Cat({Form("ONE ", {Chunk("A000", Data(2))}), Form("TWO ", {})})},
                    WriteCase{"ChunksAtTheRoot",
                              [](IffImage& w) {
                                w.BeginChunk(MakeIffTag("A000"));
                                // At the root a chunk header may sit at position 0, which inside a
                                // FORM would mean that no chunk was begun. Five bytes are stored
                                // as 6, so the next chunk starts at 14.
                                Append(w, Data(5));
                                w.CloseChunk();
                                w.BeginChunk(MakeIffTag("B000"));
                                Append(w, Data(2));
                              },
                              Cat({WrittenChunk("A000", Data(5)), Chunk("B000", Data(2))})},
                    WriteCase{"ChunkAfterANestedForm",
                              [](IffImage& w) {
                                w.PushForm(MakeIffTag("OUTR"));
                                w.PushForm(MakeIffTag("INNR"));
                                w.BeginChunk(MakeIffTag("A000"));
                                Append(w, Data(1));
                                // The inner FORM takes 12 + 8 + 2 = 22 bytes, so the outer level
                                // goes on at 34. B000 must land there and add to the length of
                                // OUTR alone.
                                w.LeaveForm();
                                w.BeginChunk(MakeIffTag("B000"));
                                Append(w, Data(2));
                                w.LeaveForm();
                              },
                              Form("OUTR", {Form("INNR", {WrittenChunk("A000", Data(1))}),
                                            Chunk("B000", Data(2))})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IffWrite, NewWriterIsEmptyAtTheRootAndHoldsNothingYet) {
  IffImage writer(64);
  EXPECT_EQ(writer.Capacity(), 64);
  EXPECT_EQ(writer.Depth(), 0);
  EXPECT_EQ(writer.LevelAt(0).size, 0);
  EXPECT_EQ(writer.Held(), 0);
  // A negative capacity is taken as 0. Such an image has no buffer at all, and even an 8-byte
  // chunk header is refused.
  IffImage none(-5);
  EXPECT_EQ(none.Capacity(), 0);
  EXPECT_EQ(none.Buffer(), nullptr);
  none.BeginChunk(kHard);
  EXPECT_TRUE(none.Overflowed());
}

// A writer as large as a saved mesh may be holds little for a small file,
// grows as it is written, and still refuses exactly at its capacity.
TEST(IffWrite, GrowsWithWhatIsWrittenUpToTheCapacity) {
  // The first buffer is 64 KiB and then doubles as needed up to 8,388,608 bytes. The next doubling
  // would pass the capacity, so it is cut to exactly 9,999,999.
  constexpr std::int32_t kCapacity = 9'999'999;
  IffImage writer(kCapacity);
  writer.PushForm(MakeIffTag("DETA"));
  writer.BeginChunk(kHard);
  EXPECT_LE(writer.Held(), 64 * 1024) << "a small file costs little";
  // 12 + 8 header bytes, then pieces of 100,000 bytes until one would pass
  // the capacity.
  const Bytes piece = Data(100'000);
  // Collects the accepted pieces only. Their size is even, so no pad byte comes between them and
  // the chunk's data is their plain concatenation.
  Bytes data;
  std::int32_t held = writer.Held();
  while (!writer.Overflowed()) {
    // Ninety-nine pieces end at 20 + 9,900,000 = 9,900,020. The hundredth is refused as a whole,
    // leaving the chunk as it was, and ends the loop.
    Append(writer, piece);
    if (!writer.Overflowed()) data.insert(data.end(), piece.begin(), piece.end());
    EXPECT_GE(writer.Held(), writer.LevelAt(0).size);
    EXPECT_LE(writer.Held(), kCapacity);
    EXPECT_GE(writer.Held(), held) << "bytes held are kept";
    held = writer.Held();
  }
  EXPECT_EQ(data.size(), 99u * 100'000u) << "the 100th piece would need 10,000,020 bytes";
  EXPECT_EQ(Written(writer), Form("DETA", {Chunk("HARD", data)}));
  ExpectLengthsCurrent(writer);
  for (std::int32_t i = writer.LevelAt(0).size; i < writer.Held(); ++i)
    ASSERT_EQ(writer.Buffer()[i], 0) << i;
}

// A reservation takes the room at once, no more than the capacity, and
// leaves what was written and the capacity's refusal as they were.
TEST(IffWrite, ReserveTakesRoomUpToTheCapacityAndChangesNothingWritten) {
  IffImage writer(1000);
  writer.PushForm(MakeIffTag("DETA"));
  writer.BeginChunk(kHard);
  Append(writer, Data(3));
  const Bytes before = Written(writer);
  EXPECT_TRUE(writer.Reserve(600));
  EXPECT_GE(writer.Held(), 600);
  // The request is cut to the capacity, so asking for 5000 succeeds with 1000 bytes held. A true
  // result does not promise the full amount asked for.
  EXPECT_TRUE(writer.Reserve(5000));
  EXPECT_EQ(writer.Held(), 1000) << "never past the capacity";
  EXPECT_TRUE(writer.Reserve(10)) << "less than is held: nothing to do";
  EXPECT_EQ(writer.Held(), 1000);
  EXPECT_EQ(Written(writer), before);
  for (std::int32_t i = writer.LevelAt(0).size; i < writer.Held(); ++i)
    ASSERT_EQ(writer.Buffer()[i], 0) << i;
  // The file is 12 + 8 + 4 = 24 bytes long, so another 1000 would end at 1024. Having reserved up
  // to the capacity does not raise it.
  Append(writer, Data(1000));
  EXPECT_TRUE(writer.Overflowed());
  EXPECT_EQ(Written(writer), before);
}

// Cursors and the chunk header position count from the start of their level. Sizes grow on every
// open level at once, while the parent's cursor moves only when the child is left.
TEST(IffWrite, LevelsFollowEachStep) {
  IffImage writer(1000);
  writer.PushForm(MakeIffTag("AAAA"));
  EXPECT_EQ(writer.LevelAt(1).start, 0);
  EXPECT_EQ(writer.LevelAt(1).size, 12);
  EXPECT_EQ(writer.LevelAt(1).cursor, 12);
  EXPECT_EQ(writer.LevelAt(0).cursor, 0);  // the parent stays on the open child
  writer.BeginChunk(MakeIffTag("XXXX"));
  EXPECT_EQ(writer.ChunkHeaderPos(), 12);
  EXPECT_EQ(writer.LevelAt(1).cursor, 20);
  // Three bytes and their pad take the cursor from 20 to 24, and the same 4 bytes are added to the
  // sizes of level 1 and the root.
  Append(writer, Data(3));
  EXPECT_EQ(writer.LevelAt(1).cursor, 24);
  EXPECT_EQ(writer.LevelAt(1).size, 24);
  EXPECT_EQ(writer.LevelAt(0).size, 24);
  const IffLevel before = writer.LevelAt(1);
  writer.AppendData(nullptr, 0);  // changes nothing at all
  EXPECT_EQ(writer.LevelAt(1).cursor, before.cursor);
  EXPECT_EQ(writer.LevelAt(1).size, before.size);
  EXPECT_FALSE(writer.Overflowed());
  // Two things change here: the root's cursor jumps from 0 to 24, past the FORM, and the chunk
  // header position is cleared so that a later append cannot reach into the FORM just left.
  writer.LeaveForm();
  EXPECT_EQ(writer.Depth(), 0);
  EXPECT_EQ(writer.LevelAt(0).cursor, 24);
  EXPECT_EQ(writer.ChunkHeaderPos(), 0);
  writer.CloseChunk();  // nothing to skip on a writer
  EXPECT_EQ(writer.LevelAt(0).cursor, 24);
}

TEST(IffWrite, WrittenTreeReadsBack) {
  const std::vector<Node> tree = {
      {true,
       MakeIffTag("DETA"),
       {},
       {{false, MakeIffTag("NAME"), Text("corvette"), {}},
        {true, kHard, {}, {{false, kHard, Data(49), {}}, {false, kHard, Data(50), {}}}},
        {true, MakeIffTag("EMPT"), {}, {}},
        {false, MakeIffTag("ZERO"), {}, {}}}},
      {false, MakeIffTag("TAIL"), Data(3), {}}};
  IffImage writer(1000);
  WriteTree(writer, tree);
  ASSERT_FALSE(writer.Overflowed());
  EXPECT_EQ(Written(writer), Encode(tree));

  auto reader = LoadImage(Written(writer));
  ASSERT_TRUE(reader);
  // Odd data comes back with the zero byte the writer counted.
  std::vector<Node> expected = tree;
  // Only the 49-byte chunk and the 3-byte TAIL have odd data. They read back as 50 and 4 bytes,
  // because the stored length includes the pad; the even ones are unchanged.
  expected[0].children[1].children[0].data.push_back(0);
  expected[1].data.push_back(0);
  EXPECT_EQ(ReadTree(*reader), expected);
  EXPECT_FALSE(reader->Damaged());
}

// Even lengths are a condition for identity. A chunk stored with length 5 and an uncounted pad
// would be written with length 6, so its length field would differ.
TEST(IffWrite, CopyOfAFileWithEvenLengthsIsIdentical) {
  const Bytes file = Cat({Form("DETA", {Chunk("NAME", Text("sloop!")),
                                        Form("HARD", {Chunk("HARD", Data(52))}), Form("EMPT", {})}),
                          Chunk("TAIL", {})});
  auto reader = LoadImage(file);
  ASSERT_TRUE(reader);
  IffImage writer(1000);
  CopyLevel(*reader, writer);
  EXPECT_FALSE(writer.Overflowed());
  EXPECT_EQ(Written(writer), file);
}

// A sequence that needs exactly `need` bytes, tried with less room.
struct OverflowCase {
  const char* name;
  std::int32_t capacity;
  // Run once on an image of the given capacity. The steps go on after the refusal, so they also
  // show that later calls are harmless to the bytes already there.
  std::function<void(IffImage&)> steps;
};

void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }

class WriterOverflowTest : public testing::TestWithParam<OverflowCase> {};

// Needs exactly 70 bytes: 12 for the FORM header, 8 for the chunk header, 49 of data and 1 pad.
// The capacities in the cases below are chosen from these sums.
void Sample(IffImage& w) {
  w.PushForm(MakeIffTag("DETA"));
  w.BeginChunk(kHard);
  Append(w, Data(49));
  w.LeaveForm();
}

// The same bytes with the chunk written whole.
void WholeSample(IffImage& w) {
  w.PushForm(MakeIffTag("DETA"));
  // Header, data and pad are checked in one request. At capacity 68 or 69 only the 12-byte FORM
  // remains, whereas Sample also keeps the 8-byte chunk header it wrote before its data was
  // refused.
  AppendWhole(w, kHard, Data(49));
  w.LeaveForm();
}

TEST_P(WriterOverflowTest, WritesNothingPastTheCapacityAndRemembers) {
  const OverflowCase& c = GetParam();
  IffImage writer(c.capacity);
  c.steps(writer);
  EXPECT_TRUE(writer.Overflowed());
  EXPECT_EQ(writer.OverflowCause(), std::errc::value_too_large);
  EXPECT_LE(writer.LevelAt(0).size, writer.Capacity());
  ExpectLengthsCurrent(writer);

  // Later writes are refused too, even ones that would fit.
  const Bytes before = Bytes(writer.Buffer(), writer.Buffer() + writer.Held());
  const std::int32_t size = writer.LevelAt(0).size;
  writer.BeginChunk(MakeIffTag("LATE"));
  Append(writer, {1});
  EXPECT_FALSE(writer.PushForm(MakeIffTag("LATE")));
  EXPECT_EQ(Bytes(writer.Buffer(), writer.Buffer() + writer.Held()), before);
  EXPECT_EQ(writer.LevelAt(0).size, size);
  EXPECT_EQ(writer.OverflowCause(), std::errc::value_too_large) << "the first refusal's";

  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("old.iff"), {1, 2, 3}));
  // The target exists beforehand with known content, to show that a marked image is turned down
  // before the old file is touched. The cause reported follows from the first refusal.
  EXPECT_EQ(writer.WriteToFile(dir.File("old.iff")).Why(), Cause::TooLarge);
  EXPECT_EQ(ReadFileBytes(dir.File("old.iff")), (Bytes{1, 2, 3}));
}

// 11 and 19 are one byte short of the FORM header and of the chunk header after it. 68 cuts into
// the data, and 69 holds all the data but not its pad, which must refuse the data too.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterOverflowTest,
    testing::Values(OverflowCase{"NoBuffer", 0, Sample}, OverflowCase{"FormHeader", 11, Sample},
                    OverflowCase{"ChunkHeader", 19, Sample},
                    OverflowCase{"DataShort", 70 - 2, Sample},
                    OverflowCase{"PadByte", 12 + 8 + 49, Sample},
                    OverflowCase{"WholeChunkHeader", 19, WholeSample},
                    OverflowCase{"WholeChunkData", 70 - 2, WholeSample},
                    OverflowCase{"WholeChunkPadByte", 12 + 8 + 49, WholeSample},
                    OverflowCase{
                        "HugeWholeChunk", 100,
                        [](IffImage& w) { EXPECT_EQ(w.AppendChunk(kHard, 0x7FFFFFFF), nullptr); }},
                    OverflowCase{"ChunkAfterFull", 12,
                                 [](IffImage& w) {
                                   w.PushForm(kHard);
                                   w.BeginChunk(kHard);
                                 }},
                    OverflowCase{"HugeAppend", 100,
                                 [](IffImage& w) {
                                   w.BeginChunk(kHard);
                                   const std::uint8_t byte = 1;
                                   // The length with its pad is 0x80000000, which no longer fits a
                                   // signed 32-bit value; the sum is made in 64 bits and refused.
                                   // The single source byte is enough because nothing is read
                                   // before the check.
                                   w.AppendData(&byte, 0x7FFFFFFF);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The capacity is an inclusive limit: a write that ends exactly at byte 70 is accepted, both in
// pieces and as a whole chunk.
TEST(IffWrite, ExactCapacityIsEnough) {
  for (const auto steps : {Sample, WholeSample}) {
    IffImage writer(70);
    steps(writer);
    EXPECT_FALSE(writer.Overflowed());
    EXPECT_EQ(writer.LevelAt(0).size, 70);
  }
}

TEST(IffWrite, ThirtySecondNestedFormIsRefused) {
  IffImage writer(1000);
  // The root and 31 FORMs use up the level table. Their headers take 31 * 12 = 372 of the 1000
  // bytes, so the next refusal is about depth and not room, as its cause shows.
  for (int d = 1; d <= 31; ++d) ASSERT_TRUE(writer.PushForm(MakeIffTag("NEST"))) << d;
  EXPECT_FALSE(writer.Overflowed());
  const std::int32_t size = writer.LevelAt(0).size;
  EXPECT_FALSE(writer.PushForm(MakeIffTag("DEEP")));
  EXPECT_TRUE(writer.Overflowed());
  EXPECT_EQ(writer.OverflowCause(), std::errc::invalid_argument);
  EXPECT_EQ(writer.Depth(), 31);
  EXPECT_EQ(writer.LevelAt(0).size, size);
  EXPECT_EQ(writer.Buffer()[size], 0);
}

// Calls out of order are refused rather than patching some other element.
struct MisuseCase {
  const char* name;
  // Brings the writer into a state that is still legal; the test stops if this step is itself
  // refused.
  std::function<void(IffImage&)> setup;
  std::function<void(IffImage&)> misuse;
  std::errc cause = std::errc::invalid_argument;
};

void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }

class WriterMisuseTest : public testing::TestWithParam<MisuseCase> {};

// Each case starts inside OUTR with A000 as the last chunk, 12 + 8 + 4 = 24 bytes written. The
// copy covers every held byte, so patching A000 or writing past the end would both be noticed.
TEST_P(WriterMisuseTest, IsRefusedAndChangesNothing) {
  IffImage writer(200);
  writer.PushForm(MakeIffTag("OUTR"));
  writer.BeginChunk(MakeIffTag("A000"));
  Append(writer, Data(4));
  GetParam().setup(writer);
  ASSERT_FALSE(writer.Overflowed());
  const Bytes before(writer.Buffer(), writer.Buffer() + writer.Held());
  const std::int32_t depth = writer.Depth();
  const IffLevel level = writer.LevelAt(depth);
  GetParam().misuse(writer);
  EXPECT_TRUE(writer.Overflowed());
  EXPECT_EQ(writer.OverflowCause(), GetParam().cause);
  EXPECT_EQ(Bytes(writer.Buffer(), writer.Buffer() + writer.Held()), before);
  EXPECT_EQ(writer.Depth(), depth);
  EXPECT_EQ(writer.LevelAt(depth).size, level.size);
  EXPECT_EQ(writer.LevelAt(depth).cursor, level.cursor);
}

// For the cases where the open A000 chunk is all the setup that is needed.
void Nothing(IffImage&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterMisuseTest,
    testing::Values(
        MisuseCase{"NegativeCount", Nothing,
                   [](IffImage& w) {
                     const std::uint8_t byte = 1;
                     // The negative count is refused before the pointer is used.
                     w.AppendData(&byte, -1);
                   }},
        MisuseCase{"NoChunkInANewForm", [](IffImage& w) { w.PushForm(MakeIffTag("INNR")); },
                   [](IffImage& w) { Append(w, Data(2)); }},
        MisuseCase{"ChunkOfAnotherLevel",
                   [](IffImage& w) {
                     // Leaving INNR clears the chunk header position, so neither B000 in the
                     // closed FORM nor the earlier A000 can be extended. The append finds no chunk
                     // of its own level and is refused.
                     w.PushForm(MakeIffTag("INNR"));
                     w.BeginChunk(MakeIffTag("B000"));
                     w.LeaveForm();
                   },
                   [](IffImage& w) { Append(w, Data(2)); }},
        MisuseCase{"ChunkCalledForm", Nothing, [](IffImage& w) { w.BeginChunk(kFormTag); }},
        MisuseCase{"WholeChunkCalledForm", Nothing,
                   [](IffImage& w) { EXPECT_EQ(w.AppendChunk(kFormTag, 4), nullptr); }},
        MisuseCase{"WholeChunkNegativeCount", Nothing,
                   [](IffImage& w) { EXPECT_EQ(w.AppendChunk(kHard, -1), nullptr); }},
        MisuseCase{"WholeChunkPastTheCapacity", Nothing,
                   [](IffImage& w) { EXPECT_EQ(w.AppendChunk(kHard, 200 - 32 + 1), nullptr); },
                   std::errc::value_too_large}),
    [](const auto& info) { return std::string(info.param.name); });

// BeginChunk returns nothing, so the mark on the image is the only sign of its refusal. The 12
// bytes compared are the whole file, header and data.
TEST(IffWrite, LoadedImageTakesNoWrites) {
  auto image = LoadImage(Chunk("A000", Data(4)));
  ASSERT_TRUE(image);
  EXPECT_FALSE(image->PushForm(kHard));
  image->BeginChunk(kHard);
  EXPECT_TRUE(image->Overflowed());
  EXPECT_EQ(Bytes(image->Buffer(), image->Buffer() + 12), Chunk("A000", Data(4)));
}

}  // namespace

namespace {

// A buffer that cannot grow for want of memory is told apart from a copy too
// large for the capacity: the writer keeps why it stopped, and refuses to be
// written out for that reason.
TEST(IffWrite, AFailedGrowthIsOutOfMemoryNotTooLarge) {
  if (!test_support::MemoryLimitsWork()) GTEST_SKIP() << "no memory limit here";
  // The block runs in a child process, so the memory limit does not reach the other tests. The
  // first small buffer is taken before the limit is set. The chunk of 1 << 30 bytes fits the
  // capacity, so only the allocation can fail. The exit code carries the result: 3 when the limit
  // could not be set, 1 when a check failed, 0 when all held.
  EXPECT_EXIT(
      {
        IffImage writer(0x7FFFFFFF);
        writer.PushForm(MakeIffTag("DETA"));
        if (!test_support::LimitMemory(64 << 20)) std::_Exit(3);
        const bool refused = writer.AppendChunk(kHard, 1 << 30) == nullptr;
        const bool outOfMemory = writer.OverflowCause() == std::errc::not_enough_memory;
        const bool refusedToWrite = writer.WriteToFile("unused.iff").Why() == Cause::OutOfMemory;
        std::_Exit(refused && outOfMemory && refusedToWrite ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
