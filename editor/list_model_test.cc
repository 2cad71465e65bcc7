#include "editor/list_model.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Report {
  int item;
  unsigned newState, oldState;
  bool operator==(const Report&) const = default;
};

void PrintTo(const Report& r, std::ostream* os) {
  *os << "(" << r.item << ": " << r.oldState << "->" << r.newState << ")";
}

constexpr unsigned S = ListSelected;
constexpr unsigned F = ListFocused;

// A list of n items whose reports are recorded; onReport, when set, runs
// inside each report the way a window's handler would.
class ListModelTest : public ::testing::Test {
 protected:
  void Fill(int n) {
    for (int i = 0; i < n; ++i) list.Insert(i, u"item");
    reports.clear();
  }

  std::vector<Report> reports;
  std::function<void(const Report&)> onReport;
  ListModel list{[this](int item, unsigned newState, unsigned oldState) {
    reports.push_back({item, newState, oldState});
    if (onReport) onReport(reports.back());
  }};
};

TEST_F(ListModelTest, InsertReportsNothingAndKeepsText) {
  list.Insert(0, u"b");
  list.Insert(0, u"a");
  list.Insert(7, u"c");  // past the end appends
  EXPECT_TRUE(reports.empty());
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.TextAt(0), u"a");
  EXPECT_EQ(list.TextAt(1), u"b");
  EXPECT_EQ(list.TextAt(2), u"c");
  EXPECT_EQ(list.TextAt(3), u"");
  EXPECT_EQ(list.SelectedItem(), -1);
  EXPECT_EQ(list.FocusedItem(), -1);
}

// The sequences measured on the platform's list-view.
TEST_F(ListModelTest, SelectWithFocusMovesSelectionThenFocus) {
  Fill(3);
  list.Select(0, true);
  EXPECT_EQ(reports, (std::vector<Report>{{0, S | F, 0}}));
  reports.clear();
  list.Select(1, true);
  EXPECT_EQ(reports, (std::vector<Report>{{0, F, S | F}, {0, 0, F}, {1, S | F, 0}}));
  EXPECT_EQ(list.SelectedItem(), 1);
  EXPECT_EQ(list.FocusedItem(), 1);
}

TEST_F(ListModelTest, SelectWithoutFocusLeavesFocusWhereItWas) {
  Fill(3);
  list.Select(1, true);
  reports.clear();
  list.Select(2, false);
  EXPECT_EQ(reports, (std::vector<Report>{{1, F, S | F}, {2, S, 0}}));
  EXPECT_EQ(list.StateAt(1), F);
  EXPECT_EQ(list.StateAt(2), S);
}

TEST_F(ListModelTest, SelectingAgainReportsOnlyRealChanges) {
  Fill(2);
  list.Select(0, true);
  reports.clear();
  list.Select(0, true);
  list.Select(0, false);
  EXPECT_TRUE(reports.empty());
  list.Select(1, false);
  reports.clear();
  list.Select(1, true);  // gains only the focus
  EXPECT_EQ(reports, (std::vector<Report>{{0, 0, F}, {1, S | F, S}}));
}

TEST_F(ListModelTest, SelectOutOfRangeDoesNothing) {
  Fill(2);
  list.Select(0, true);
  reports.clear();
  list.Select(-1, false);
  list.Select(2, true);
  list.UserSelect(5);
  list.Delete(2);
  list.Delete(-1);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.StateAt(0), S | F);
  EXPECT_EQ(list.StateAt(9), 0u);
}

TEST_F(ListModelTest, SelectionMarkRules) {
  Fill(4);
  EXPECT_EQ(list.SelectionMark(), -1);
  list.Select(2, false);
  EXPECT_EQ(list.SelectionMark(), -1) << "no focus, no mark";
  list.Select(1, true);
  EXPECT_EQ(list.SelectionMark(), 1) << "focus sets a mark that was -1";
  list.Select(3, true);
  EXPECT_EQ(list.SelectionMark(), 1) << "later programmatic selections keep it";
  list.SetSelectionMark(3);
  EXPECT_EQ(list.SelectionMark(), 3);
  list.UserSelect(0);
  EXPECT_EQ(list.SelectionMark(), 0) << "a click moves it to the item";
  list.SetSelectionMark(2);
  list.Delete(3);  // above the mark
  EXPECT_EQ(list.SelectionMark(), 2);
  list.Delete(2);  // at the mark
  EXPECT_EQ(list.SelectionMark(), 1);
  list.Delete(0);  // below it
  EXPECT_EQ(list.SelectionMark(), 0);
  list.Delete(0);  // at 0: not below 0
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.SelectionMark(), -1) << "emptied";
}

TEST_F(ListModelTest, MarkStaysZeroWhileItemsRemain) {
  Fill(3);
  list.Select(0, true);
  list.Delete(0);
  EXPECT_EQ(list.SelectionMark(), 0);
  list.Insert(0, u"new");
  EXPECT_EQ(list.SelectionMark(), 1) << "insertion before the mark shifts it";
}

TEST_F(ListModelTest, UserSelectReportsLikeFocusedSelect) {
  Fill(3);
  list.UserSelect(0);
  reports.clear();
  list.UserSelect(2);
  EXPECT_EQ(reports, (std::vector<Report>{{0, F, S | F}, {0, 0, F}, {2, S | F, 0}}));
  EXPECT_EQ(list.SelectionMark(), 2);
}

TEST_F(ListModelTest, DeleteReportsStateLossAndPassesFocusSilently) {
  Fill(3);
  list.Select(1, true);
  reports.clear();
  list.Delete(1);
  EXPECT_EQ(reports, (std::vector<Report>{{1, 0, S | F}}));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.StateAt(1), F) << "the item now at index 1 holds the focus, unselected";
  EXPECT_EQ(list.SelectedItem(), -1);
  reports.clear();
  list.Delete(1);
  EXPECT_EQ(reports, (std::vector<Report>{{1, 0, F}}));
  EXPECT_EQ(list.StateAt(0), F) << "the last item went: the new last takes the focus";
}

TEST_F(ListModelTest, DeleteItemWithoutStateReportsNothing) {
  Fill(3);
  list.Select(0, true);
  reports.clear();
  list.Delete(2);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(list.StateAt(0), S | F);
}

// Clearing from the front: each item 0 in turn holds the focus and reports it.
TEST_F(ListModelTest, ClearingFromTheFrontReportsTheWanderingFocus) {
  Fill(3);
  list.Select(1, false);
  list.Select(0, true);
  reports.clear();
  while (list.Count() > 0) list.Delete(0);
  EXPECT_EQ(reports, (std::vector<Report>{{0, 0, S | F}, {0, 0, F}, {0, 0, F}}));
}

// A handler that rebuilds the list inside the first report of a user's
// selection (as Update does): the user's pick must still end selected and
// focused, and each later step works on the rebuilt list.
TEST_F(ListModelTest, HandlerRebuildingTheListInsideASelection) {
  Fill(3);
  list.Select(0, true);
  reports.clear();
  bool rebuilt = false;
  onReport = [&](const Report&) {
    if (rebuilt) return;
    rebuilt = true;
    const int mark = list.SelectionMark();
    while (list.Count() > 0) list.Delete(0);
    for (int i = 0; i < 3; ++i) list.Insert(i, u"item");
    list.Select(0, true);
    list.Select(mark, false);
    list.SetSelectionMark(mark);
  };
  list.UserSelect(2);
  EXPECT_EQ(reports, (std::vector<Report>{
                         {0, F, S | F},  // the user's selection starts: the handler runs
                         {0, 0, F},      // clearing: the focus passes to each item 0 in turn
                         {0, 0, F},
                         {0, 0, F},
                         {0, S | F, 0},  // refilled and re-selected
                         {0, F, S | F},  // the user's selection goes on: deselect
                         {0, 0, F},      // move the focus
                         {2, S | F, 0},  // select the picked item
                     }));
  EXPECT_EQ(list.SelectedItem(), 2);
  EXPECT_EQ(list.FocusedItem(), 2);
  EXPECT_EQ(list.SelectionMark(), 2);
}

// A handler that empties the list while an item is being selected: the rest of
// the operation finds nothing to do and stays in range.
TEST_F(ListModelTest, HandlerEmptyingTheListInsideASelection) {
  Fill(3);
  list.Select(0, true);
  reports.clear();
  onReport = [&](const Report&) {
    while (list.Count() > 0) list.Delete(0);
  };
  list.UserSelect(2);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.SelectionMark(), -1);
  EXPECT_EQ(list.SelectedItem(), -1);
}

TEST_F(ListModelTest, HandlerEmptyingTheListInsideADelete) {
  Fill(3);
  list.Select(1, true);
  onReport = [&](const Report&) {
    onReport = nullptr;
    while (list.Count() > 0) list.Delete(0);
  };
  list.Delete(1);
  EXPECT_EQ(list.Count(), 0);
}

// The selected and focused items are kept by index as items come and go:
// after any mix of operations, also ones made by handlers inside reports
// (which can leave two items focused), they are the lowest items whose
// states say so.
TEST_F(ListModelTest, SelectedAndFocusedItemsFollowEveryOperation) {
  auto lowestWith = [&](unsigned bit) {
    for (int i = 0; i < list.Count(); ++i) {
      if (list.StateAt(i) & bit) return i;
    }
    return -1;
  };
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % unsigned(n));
  };
  auto step = [&](int kind) {
    const int i = next(list.Count() + 1);
    switch (kind) {
      case 0:
        list.Insert(i, u"item");
        break;
      case 1:
        list.Delete(i);
        break;
      case 2:
        list.Select(i, next(2) == 0);
        break;
      default:
        list.UserSelect(i);
        break;
    }
  };
  int nested = 0;
  onReport = [&](const Report&) {
    if (nested > 0 || next(4) != 0) return;
    ++nested;
    step(next(4));
    --nested;
  };
  Fill(8);
  bool twoFocused = false;
  for (int n = 0; n < 3000; ++n) {
    step(list.Count() < 4 ? 0 : next(4));
    ASSERT_EQ(list.SelectedItem(), lowestWith(S)) << "step " << n;
    ASSERT_EQ(list.FocusedItem(), lowestWith(F)) << "step " << n;
    int focused = 0;
    for (int i = 0; i < list.Count(); ++i) focused += (list.StateAt(i) & F) ? 1 : 0;
    twoFocused = twoFocused || focused > 1;
  }
  EXPECT_TRUE(twoFocused) << "the walk never reached the case of two focused items";
}

// Items keep their text and state in order through inserts and deletes at
// the front (where the list's rebuild removes them), in the middle and at
// the end, the front often: each step checked against a plain vector.
TEST_F(ListModelTest, ItemsKeepTheirOrderThroughFrontAndMiddleChanges) {
  struct Kept {
    std::u16string text;
    bool selected;
  };
  std::vector<Kept> expected;
  unsigned seed = 777;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % unsigned(n));
  };
  int made = 0;
  for (int n = 0; n < 4000; ++n) {
    const int count = list.Count();
    // Front, end or anywhere; more inserts while short, more deletes while long.
    const int where = next(3);
    const int i = where == 0 ? 0 : where == 1 ? count : next(count + 1);
    if (next(100) < (count < 40 ? 70 : 35)) {
      const std::u16string text = u"t" + std::u16string(1, char16_t(u'0' + made++ % 64));
      list.Insert(i, text);
      expected.insert(expected.begin() + std::min(i, count), {text, false});
    } else if (count > 0) {
      const int at = std::min(i, count - 1);
      list.Delete(at);
      expected.erase(expected.begin() + at);
    }
    if (next(10) == 0 && list.Count() > 0) {
      const int chosen = next(list.Count());
      list.Select(chosen, false);
      for (int k = 0; k < int(expected.size()); ++k) expected[k].selected = k == chosen;
    }
    ASSERT_EQ(list.Count(), int(expected.size())) << "step " << n;
    for (int k = 0; k < list.Count(); ++k) {
      ASSERT_EQ(list.TextAt(k), expected[k].text) << "step " << n << ", item " << k;
      ASSERT_EQ((list.StateAt(k) & S) != 0, expected[k].selected) << "step " << n << ", item " << k;
    }
  }
}

// The focus alone: its holder loses it first, the selection and the mark
// stay where they are.
TEST_F(ListModelTest, FocusMovesOnlyTheFocus) {
  Fill(3);
  list.Select(0, true);
  list.Select(2, false);
  reports.clear();
  list.Focus(2);
  EXPECT_EQ(reports, (std::vector<Report>{{0, 0, F}, {2, S | F, S}}));
  EXPECT_EQ(list.SelectedItem(), 2);
  EXPECT_EQ(list.FocusedItem(), 2);
  EXPECT_EQ(list.SelectionMark(), 0);
  reports.clear();
  list.Focus(2);
  list.Focus(3);
  list.Focus(-1);
  EXPECT_TRUE(reports.empty()) << "no change, or out of range";
  list.Focus(1);
  EXPECT_EQ(reports, (std::vector<Report>{{2, S, S | F}, {1, F, 0}}));
}

}  // namespace

namespace {

// A control that changed an item itself: the model follows without a
// report, and its holders (what later selections deselect) follow too.
TEST_F(ListModelTest, MirrorFollowsSilentlyAndLaterOperationsSeeIt) {
  Fill(3);
  list.Select(0, true);
  reports.clear();
  list.Mirror(0, 0);
  list.Mirror(2, S | F | 0x100);  // bits beyond selected and focused are not kept
  list.Mirror(5, S);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(list.StateAt(0), 0u);
  EXPECT_EQ(list.StateAt(2), S | F);
  EXPECT_EQ(list.SelectedItem(), 2);
  EXPECT_EQ(list.FocusedItem(), 2);
  list.Select(1, true);
  EXPECT_EQ(reports, (std::vector<Report>{{2, F, S | F}, {2, 0, F}, {1, S | F, 0}}));
  EXPECT_EQ(list.SelectedItem(), 1);
  EXPECT_EQ(list.FocusedItem(), 1);
}

}  // namespace
