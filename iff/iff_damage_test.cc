// Damaged files: lengths that do not fit, cut-off files and deep nesting.
// Every walk must end, stay inside the buffer and report the damage.
#include <gtest/gtest.h>

#include <span>

#include "iff/test_fixtures.h"

namespace {

// Feeds IffImage byte strings with wrong lengths, missing bytes or too many nested FORMs and
// checks what a walk makes of them. One rule underlies the expectations: the first element that
// does not fit ends its level, the elements before it stay readable, and Damaged() turns true when
// the walk meets it. Rewind goes back to the top and clears the mark. Hand-made cases cover single
// kinds of damage, two tests cut a file at each possible byte, and the last ones pin the nesting
// limit of 31 levels.
Bytes Data(std::size_t n) { return Bytes(n, 0x5A); }

// A level whose good elements are followed by one that does not fit.
struct DamageCase {
  const char* name;
  Bytes file;
  bool insideForm;         // the damage lies in the first top-level FORM
  std::int32_t goodCount;  // elements before the damaged one
};

// GoogleTest finds this overload by argument type and prints the case name instead of dumping the
// bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedLevelTest : public testing::TestWithParam<DamageCase> {};

// Runs the same sequence on each case: count, search, skip up to the damage, try the calls that
// would enter or read the bad element, then start over.
TEST_P(DamagedLevelTest, EndsTheLevelAndMarksTheImage) {
  const DamageCase& c = GetParam();
  auto image = LoadImage(c.file);
  ASSERT_TRUE(image);
  if (c.insideForm) {
    ASSERT_TRUE(image->EnterForm());
    // Entering the FORM is not enough to notice a bad child; the count below is the first call to
    // look at it.
    EXPECT_FALSE(image->Damaged());
  }
  EXPECT_EQ(image->CountElements(), c.goodCount);
  EXPECT_TRUE(image->Damaged());
  // A search that finds nothing must put the cursor back, or the skips below would start in the
  // wrong place.
  const std::int32_t cursor = image->LevelAt(image->Depth()).cursor;
  EXPECT_FALSE(image->FindForm(MakeIffTag("NONE")));
  EXPECT_EQ(image->LevelAt(image->Depth()).cursor, cursor);
  for (std::int32_t i = 0; i < c.goodCount; ++i) ASSERT_TRUE(image->SkipElement());
  // The level counts as ended at the bad element although bytes remain there, so a loop that runs
  // until AtLevelEnd stops.
  EXPECT_TRUE(image->AtLevelEnd());
  EXPECT_FALSE(image->SkipElement());
  EXPECT_FALSE(image->EnterForm());
  EXPECT_FALSE(image->OpenChunk());
  // A refused TakeChunk has to leave both the span empty and the cursor in place.
  const std::int32_t atDamage = image->LevelAt(image->Depth()).cursor;
  std::span<const std::uint8_t> data;
  EXPECT_FALSE(image->TakeChunk(data));
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(image->LevelAt(image->Depth()).cursor, atDamage);

  // A fresh walk starts undamaged and finds the damage again.
  image->Rewind();
  EXPECT_FALSE(image->Damaged());
  ReadTree(*image);
  EXPECT_TRUE(image->Damaged());
}

Bytes InForm(const Bytes& children) { return Form("OUTR", children); }

// The second last value says whether the damage is inside the first FORM, the last how many good
// elements precede it. HugeLength overflows a signed 32-bit sum when the 8 header bytes are added,
// while LengthNearMax gives exactly 0x7FFFFFFF, so both sides of that edge are tried.
// LengthPastItsForm puts TAIL behind the FORM: the claimed 4 bytes exist in the buffer, and only a
// check against the FORM's own end catches them. A FORM length below 4 cannot hold the type, hence
// the cases 0 and 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLevelTest,
    testing::Values(
        DamageCase{"HeaderCutShort", Cat({Chunk("GOOD", {}), Text("FORM"), Bytes{0, 0}}), false, 1},
        DamageCase{"HeaderCutShortInForm", InForm(Cat({Chunk("GOOD", Data(2)), Text("ABC")})), true,
                   1},
        DamageCase{"NegativeLength", Cat({Chunk("GOOD", {}), RawChunk("NEGA", -8, Data(8))}), false,
                   1},
        DamageCase{"LengthPastBuffer", RawChunk("LONG", 9, Data(8)), false, 0},
        DamageCase{"HugeLength", Cat({Chunk("GOOD", {}), RawChunk("HUGE", 0x7FFFFFFF, Data(4))}),
                   false, 1},
        DamageCase{"LengthNearMax", RawChunk("HUGE", 0x7FFFFFF7, Data(4)), false, 0},
        DamageCase{"LengthPastItsForm",
                   Cat({InForm(RawChunk("LONG", 4, Data(2))), Chunk("TAIL", Data(8))}), true, 0},
        DamageCase{"FormLengthZero",
                   Cat({Chunk("GOOD", {}), Text("FORM"), Be32(0), Chunk("NEXT", {})}), false, 1},
        DamageCase{"FormLengthThree", Cat({Text("FORM"), Be32(3), Text("ABC"), Bytes{0}}), false,
                   0},
        DamageCase{"FormLengthNegative", Cat({Text("FORM"), Be32(0xFFFFFFF8u), Text("TYPE")}),
                   false, 0},
        DamageCase{"FormPastBuffer",
                   Cat({Text("FORM"), Be32(100), Text("TYPE"), Chunk("A000", {})}), false, 0},
        DamageCase{"TrailingBytesInForm", InForm(Cat({Chunk("GOOD", {}), Bytes{1, 2, 3}})), true,
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

// An odd chunk at the very end may lack its pad byte. In the third file the FORM length is 4 + 13,
// the type plus 8 + 5 chunk bytes, so the pad is missing for the chunk and for the FORM around it.
TEST(IffDamage, MissingPadAtTheEndOfALevelIsNotDamage) {
  const std::vector<Bytes> files = {
      RawChunk("ODD1", 1, {7}),
      Cat({Chunk("GOOD", {}), RawChunk("ODD3", 3, {1, 2, 3})}),
      Cat({Text("FORM"), Be32(4 + 13), Text("TYPE"), RawChunk("ODD5", 5, Data(5))}),
  };
  for (const Bytes& file : files) {
    auto image = LoadImage(file);
    ASSERT_TRUE(image);
    const std::vector<Node> tree = ReadTree(*image);
    EXPECT_FALSE(tree.empty());
    EXPECT_FALSE(image->Damaged());
    image->Rewind();
    EXPECT_GE(image->CountElements(), 1);
    EXPECT_FALSE(image->Damaged());
  }
}

// The inner FORM claims 40 bytes, but only 16 follow its length: the type and one 12-byte chunk.
TEST(IffDamage, EnteredFormBeyondTheLimitsIsNotEnteredNorRead) {
  // A FORM that claims more than its parent holds must not become a level.
  const Bytes file =
      Form("OUTR", Cat({Text("FORM"), Be32(40), Text("INNR"), Chunk("A000", Data(4))}));
  auto image = LoadImage(file);
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->EnterForm());
  // Passes whether the cursor no longer shows a FORM or EnterForm refuses it; what counts is that
  // the depth stays 1.
  EXPECT_FALSE(image->IsFormAtCursor() && image->EnterForm());
  EXPECT_EQ(image->Depth(), 1);
  EXPECT_TRUE(image->Damaged());
}

// Top-level elements of the sample and where each one ends (its 8 + L bytes)
// and where the next one starts (after its pad).
const Bytes kSample = Cat({
    Form("DETA", {Chunk("NAME", Text("frigate")),
                  Form("HARD", {Chunk("HARD", Data(49)), Chunk("HARD", Data(50))}),
                  Form("EMPT", {}), Chunk("ODD1", {3})}),
    Chunk("TAIL", Data(3)),
});

struct TopLevelElement {
  std::int32_t end;
  std::int32_t next;
};

// TAIL takes 8 + 3 bytes and one pad, 12 in all, so DETA ends 12 before the end of the sample. Its
// length is even, which makes its end and the next start equal. TAIL ends at formEnd + 11, one
// before its pad.
std::vector<TopLevelElement> TopLevelElements() {
  const std::int32_t formEnd = std::int32_t(kSample.size()) - 12;
  return {{formEnd, formEnd}, {formEnd + 11, formEnd + 12}};
}

TEST(IffDamage, EveryPrefixOfAFileWalksCleanly) {
  auto whole = LoadImage(kSample);
  ASSERT_TRUE(whole);
  const std::vector<Node> full = ReadTree(*whole);
  ASSERT_EQ(full.size(), 2u);
  ASSERT_FALSE(whole->Damaged());

  // Starts with the empty file, which has no elements and no damage, and stops one byte short of
  // the whole.
  for (std::int32_t n = 0; n < std::int32_t(kSample.size()); ++n) {
    SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
    auto image = LoadImage(Bytes(kSample.begin(), kSample.begin() + n));
    ASSERT_TRUE(image);
    std::size_t complete = 0;
    std::int32_t cursor = 0;
    for (const TopLevelElement& e : TopLevelElements())
      if (e.end <= n) {
        ++complete;
        cursor = e.next;
      }
    const std::vector<Node> tree = ReadTree(*image);
    EXPECT_EQ(tree, std::vector<Node>(full.begin(), full.begin() + complete));
    // Damage means bytes left over after the last complete element. With only the pad of TAIL cut
    // off, cursor is one more than n, so the file counts as whole; one byte past DETA is a stray
    // and counts as damage.
    EXPECT_EQ(image->Damaged(), cursor < n);
    image->Rewind();
    EXPECT_EQ(image->CountElements(), std::int32_t(complete));
    // HARD lies inside DETA, so it can be reached only if DETA is complete. A cut FORM is not
    // entered, even where HARD itself would still be whole.
    EXPECT_EQ(image->FindForm(MakeIffTag("DETA")) && image->FindForm(MakeIffTag("HARD")),
              complete > 0);
  }
}

TEST(IffDamage, EveryCutOfAFormsChildrenWalksCleanly) {
  // The FORM's own length matches the cut, so the damage lies inside it.
  const Bytes children = Cat({Chunk("NAME", Text("frigate")),
                              Form("HARD", {Chunk("HARD", Data(9))}), Chunk("LAST", Data(2))});
  // NAME takes 8 + 7 bytes and a pad, so it ends at 15 and the next child starts at 16. The HARD
  // FORM adds 12 + 18 and reaches 46, LAST adds 8 + 2 and reaches 56.
  const std::vector<std::int32_t> ends = {15, 46, 56};  // where the 8 + L bytes of each child end
  const std::vector<std::int32_t> nexts = {16, 46, 56};
  // Includes the full size, where all three children are complete and nothing is damaged.
  for (std::int32_t n = 0; n <= std::int32_t(children.size()); ++n) {
    SCOPED_TRACE("children cut to " + std::to_string(n) + " bytes");
    auto image = LoadImage(Form("DETA", Bytes(children.begin(), children.begin() + n)));
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->EnterForm());
    std::int32_t complete = 0;
    std::int32_t cursor = 0;
    for (std::size_t i = 0; i < ends.size(); ++i)
      if (ends[i] <= n) {
        ++complete;
        cursor = nexts[i];
      }
    EXPECT_EQ(image->CountElements(), complete);
    // At n = 15 the cursor is 16 and only the pad is missing, so no damage; at n = 17 one byte of
    // the next header is left over.
    EXPECT_EQ(image->Damaged(), cursor < n);
    EXPECT_EQ(std::int32_t(ReadTree(*image).size()), complete);
  }
}

// Wraps from the inside out, so the CORE chunk lies within exactly depth FORMs; a depth of 0 gives
// the bare chunk.
Bytes Nested(int depth) {
  Bytes inner = Chunk("CORE", {1, 2});
  for (int d = depth; d >= 1; --d) inner = Form("NEST", inner);
  return inner;
}

TEST(IffDamage, FortyNestedFormsStopAtThirtyOneLevels) {
  auto image = LoadImage(Nested(40));
  ASSERT_TRUE(image);
  for (int d = 1; d <= 31; ++d) ASSERT_TRUE(image->FindForm(MakeIffTag("NEST"))) << d;
  EXPECT_EQ(image->Depth(), 31);
  // Reaching the deepest level is not damage yet. The mark comes only when a walk meets the 32nd
  // FORM there.
  EXPECT_FALSE(image->Damaged());
  EXPECT_FALSE(image->EnterForm());
  EXPECT_FALSE(image->FindForm(MakeIffTag("NEST")));
  EXPECT_EQ(image->Depth(), 31);
  EXPECT_TRUE(image->AtLevelEnd());  // a walk at this depth ends here
  EXPECT_EQ(image->CountElements(), 0);
  EXPECT_TRUE(image->Damaged());
  for (int d = 31; d >= 1; --d) image->LeaveForm();
  EXPECT_EQ(image->Depth(), 0);
  // Leaving a FORM moves past all of it, so after 31 steps up the cursor is at the end of the file
  // although the inner levels were not read.
  EXPECT_EQ(image->LevelAt(0).cursor, image->LevelAt(0).size);

  image->Rewind();
  std::vector<Node> tree = ReadTree(*image);
  int depth = 0;
  // Follows the first child down. The 31st NEST has no children in the tree because its content
  // was refused, which ends the loop.
  for (const std::vector<Node>* level = &tree; !level->empty(); level = &level->front().children)
    ++depth;
  EXPECT_EQ(depth, 31);
  EXPECT_TRUE(image->Damaged());
}

// The counterpart of the test above: a chunk, unlike a further FORM, is still allowed at level 31.
TEST(IffDamage, ThirtyOneNestedFormsAreWalkedWhole) {
  auto image = LoadImage(Nested(31));
  ASSERT_TRUE(image);
  const std::vector<Node> tree = ReadTree(*image);
  EXPECT_FALSE(image->Damaged());
  const std::vector<Node>* level = &tree;
  // Goes down through 31 single-child FORMs, after which level holds the content of the innermost
  // one.
  for (int d = 0; d < 31; ++d) {
    ASSERT_EQ(level->size(), 1u);
    level = &level->front().children;
  }
  ASSERT_EQ(level->size(), 1u);
  EXPECT_EQ(level->front().data, (Bytes{1, 2}));
}

}  // namespace
