#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/editor_fixture.h"
#include "editor/field_rules.h"

namespace {

class FieldFilterTest : public EditorFixture {
 protected:
  // One hardpoint "a" at (1, 2, 3), no rotation; Update off, nothing edited.
  void SetUp() override {
    Load(WriteMesh("one.iff", {{u"a", {1, 2, 3, 0, 0, 0}}}));
    view.ClearMessages();
  }
  void ExpectCaret(int id, int at) {
    EXPECT_EQ(view.Selection(id).start, at);
    EXPECT_EQ(view.Selection(id).end, at);
  }
  void ExpectHandled(int id) {
    EXPECT_EQ(view.Focus(), id);
    EXPECT_TRUE(view.Enabled(IDC_UPDATE));
    EXPECT_TRUE(editor.HardpointChanged());
  }
};

// Typing key by key into X, which starts empty: the text and caret after the
// last key, and the value stored.
struct TypingCase {
  const char16_t* keys;
  const char16_t* text;
  int caret;
  float value;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << CaseName(c.keys); }

class TypingIntoX : public FieldFilterTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingIntoX, FiltersEachKey) {
  const TypingCase& c = GetParam();
  view.Replace(IDC_X, u"");
  view.Type(IDC_X, c.keys);
  EXPECT_EQ(view.Text(IDC_X), c.text);
  ExpectCaret(IDC_X, c.caret);
  EXPECT_EQ(editor.Values().x, c.value);
  EXPECT_EQ(std::signbit(editor.Values().x), std::signbit(c.value));
  ExpectHandled(IDC_X);
  EXPECT_TRUE(view.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypingIntoX,
    ::testing::Values(
        TypingCase{u"12", u"12", 2, 12}, TypingCase{u"1a", u"1", 1, 1},  // a letter vanishes
        TypingCase{u"1-", u"1", 1, 1},                                   // "-" only at the start
        TypingCase{u"-", u"-", 1, 0},  // a lone minus stores 0, text kept
        TypingCase{u"-5", u"-5", 2, -5}, TypingCase{u"1.2.", u"1.2", 3, 1.2f},  // a second point
        TypingCase{u"12.", u"12.", 3, 12}, TypingCase{u"007", u"007", 3, 7},
        TypingCase{u".5", u"0.5", 3, 0.5f},  // the display form of a fraction
        TypingCase{u"-.25", u"-0.25", 5, -0.25f},
        TypingCase{u"0.50", u"0.5", 3, 0.5f},  // trailing zero of a fraction dropped
        TypingCase{u"0.00005", u"0", 1, 0},    // below 0.0001: stored and shown as 0
        TypingCase{u"-0.00005", u"0", 1, 0}, TypingCase{u"0.0001", u"0.0001", 6, 0.0001f},
        TypingCase{u"1.5", u"1.5", 3, 1.5f},
        TypingCase{u"-0", u"-0", 2, -0.0f},  // negative zero kept
        TypingCase{u"0.12345678", u"0.1234568", 9, 0.12345678f}),
    [](const auto& info) { return CaseName(info.param.keys); });

TEST_F(FieldFilterTest, RejectedLetterRestoresEveryFieldAndTheCaret) {
  view.Replace(IDC_Y, u"-");  // accepted as 0, shown as typed
  view.PlaceCaret(IDC_X, 1, 1);
  view.Type(IDC_X, u"q");
  EXPECT_EQ(view.Text(IDC_X), u"1");
  ExpectCaret(IDC_X, 1);
  ExpectHandled(IDC_X);
  EXPECT_EQ(view.Text(IDC_Y), u"0") << "every field shows the state again";
  EXPECT_EQ(view.Text(IDC_NAME), u"a");
}

TEST_F(FieldFilterTest, PasteBreakingTwoRulesMovesTheCaretBackTwo) {
  view.Replace(IDC_X, u"1234");
  view.PlaceCaret(IDC_X, 4, 4);
  view.Paste(IDC_X, u"a-");  // a letter and a misplaced minus
  EXPECT_EQ(view.Text(IDC_X), u"1234");
  ExpectCaret(IDC_X, 4);  // 6 - 2
  view.PlaceCaret(IDC_X, 4, 4);
  view.Paste(IDC_X, u"x-..");  // all three rules
  EXPECT_EQ(view.Text(IDC_X), u"1234");
  ExpectCaret(IDC_X, 4);  // 8 - 3 = 5, then clamped to the end
  view.PlaceCaret(IDC_X, 0, 0);
  view.Paste(IDC_X, u"-x.5.");  // letter and two points: the minus is fine
  ExpectCaret(IDC_X, 3);        // 5 - 2
  EXPECT_EQ(editor.Values().x, 1234.0f);
}

// A stored value of ten million or more cannot be edited key by key. The
// caret arithmetic wraps as 16-bit: one before 0 is 65535, which the field
// puts at the end of its text.
TEST_F(FieldFilterTest, LargeValueShowsInExponentFormAndResistsKeystrokes) {
  view.Replace(IDC_X, u"10000000");
  view.Press(IDC_UPDATE);
  EXPECT_EQ(view.Text(IDC_X), u"1e+07");
  view.PlaceCaret(IDC_X, 1, 1);
  view.Backspace(IDC_X);  // "e+07": a letter, caret 0 - 1 wraps to the end
  EXPECT_EQ(view.Text(IDC_X), u"1e+07");
  ExpectCaret(IDC_X, 5);
  view.Replace(IDC_X, u"20000000");  // replaced whole, it is taken
  EXPECT_EQ(editor.Values().x, 2e7f);
}

TEST_F(FieldFilterTest, HugeNumberIsStoredAsInfinity) {
  view.Replace(IDC_Z, u"1" + std::u16string(40, u'0'));
  EXPECT_TRUE(std::isinf(editor.Values().z));
  EXPECT_GT(editor.Values().z, 0.0f);
}

// Each number field feeds its own value.
TEST_F(FieldFilterTest, EachFieldFeedsItsValue) {
  const int ids[] = {IDC_X, IDC_Y, IDC_Z, IDC_YAW, IDC_PITCH, IDC_ROLL};
  for (int i = 0; i < 6; ++i) {
    view.Replace(ids[i], std::u16string(1, static_cast<char16_t>(u'4' + i)));
    EXPECT_EQ(editor.Values().At(i), 4.0f + i) << i;
  }
}

TEST_F(FieldFilterTest, NameFilter) {
  view.PlaceCaret(IDC_NAME, 1, 1);
  view.Type(IDC_NAME, u"_b-#9Z");
  EXPECT_EQ(editor.CurrentName(), u"a_b-#9Z");
  view.PlaceCaret(IDC_NAME, 2, 2);
  view.Type(IDC_NAME, u".");
  EXPECT_EQ(view.Text(IDC_NAME), u"a_b-#9Z");
  ExpectCaret(IDC_NAME, 2);
  EXPECT_EQ(editor.CurrentName(), u"a_b-#9Z");
  view.Type(IDC_NAME, u"\u00e9");  // not ASCII
  EXPECT_EQ(view.Text(IDC_NAME), u"a_b-#9Z");
  view.Replace(IDC_NAME, u"");
  EXPECT_EQ(editor.CurrentName(), u"");
  ExpectHandled(IDC_NAME);
}

// A refused name character rewrites the number fields too.
TEST_F(FieldFilterTest, NameRefusalRestoresNumberFields) {
  view.Replace(IDC_X, u"-");
  view.Replace(IDC_Y, u"");
  view.Replace(IDC_Z, u"-0");
  view.Type(IDC_NAME, u" ");
  EXPECT_EQ(view.Text(IDC_X), u"0");
  EXPECT_EQ(view.Text(IDC_Y), u"0");
  EXPECT_EQ(view.Text(IDC_Z), u"-0") << "a negative zero shows as typed";
  EXPECT_EQ(view.Text(IDC_NAME), u"a");
}

// A name from the file with characters outside the set can only be
// replaced as a whole.
TEST_F(FieldFilterTest, NameFromFileWithASpace) {
  Load(WriteMesh("spaced.iff", {{u"two words", {}}}));
  view.PlaceCaret(IDC_NAME, 9, 9);
  view.Type(IDC_NAME, u"s");
  EXPECT_EQ(view.Text(IDC_NAME), u"two words");
  view.PlaceCaret(IDC_NAME, 1, 1);
  view.Backspace(IDC_NAME);  // caret 0, one back wraps to the end
  EXPECT_EQ(view.Text(IDC_NAME), u"two words");
  ExpectCaret(IDC_NAME, 9);
  EXPECT_EQ(editor.CurrentName(), u"two words");
  view.Replace(IDC_NAME, u"two_words");
  EXPECT_EQ(editor.CurrentName(), u"two_words");
}

// The editor's own writes are not edits.
TEST_F(FieldFilterTest, WritesByTheEditorAreNotHandled) {
  editor.ShowValues();
  EXPECT_FALSE(editor.HardpointChanged());
  EXPECT_FALSE(view.Enabled(IDC_UPDATE));
  Load(WriteMesh("two.iff", {{u"p", {}}, {u"q", {}}}));
  view.ClickItem(1);
  EXPECT_FALSE(editor.HardpointChanged());
  EXPECT_FALSE(view.Enabled(IDC_UPDATE));
  EXPECT_TRUE(view.Messages().empty());
}

// A change report for an unchanged text is handled like any other.
TEST_F(FieldFilterTest, ReportOfAnUnchangedTextCountsAsAnEdit) {
  view.SetFieldText(IDC_X, u"1");
  EXPECT_TRUE(editor.HardpointChanged());
  EXPECT_TRUE(view.Enabled(IDC_UPDATE));
}

}  // namespace
