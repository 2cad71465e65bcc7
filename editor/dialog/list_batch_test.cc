// Batched list changes on a real list-view: which redraw switches reach it,
// and when the wait cursor shows.
#include "editor/dialog/list_batch.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<WPARAM> redraws;  // WM_SETREDRAW arguments the list received
WNDPROC listProc = nullptr;

LRESULT CALLBACK Recording(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETREDRAW) redraws.push_back(wParam);
  return CallWindowProcW(listProc, hwnd, message, wParam, lParam);
}

class ListBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 100, 100, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(list);
    listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recording)));
    redraws.clear();
    batch.Attach(list);
    SetCursor(arrow);
  }
  void TearDown() override { DestroyWindow(list); }

  static bool Waiting() { return GetCursor() == LoadCursorW(nullptr, IDC_WAIT); }

  HWND list = nullptr;
  ListBatch batch;
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
};

TEST_F(ListBatchTest, RedrawIsOffFromTheFirstChangeUntilTheOutermostHandlerReturns) {
  batch.Changing(10);
  EXPECT_TRUE(redraws.empty()) << "outside a handler changes go straight through";
  {
    ListBatch::Scope outer(batch);
    EXPECT_TRUE(redraws.empty()) << "nothing before the first change";
    batch.Changing(10);
    {
      ListBatch::Scope nested(batch);  // a notification inside the command
      batch.Changing(9);
      batch.Changing(8);
    }
    batch.Changing(7);
    EXPECT_EQ(redraws, (std::vector<WPARAM>{FALSE}));
  }
  EXPECT_EQ(redraws, (std::vector<WPARAM>{FALSE, TRUE}));
  { ListBatch::Scope untouched(batch); }
  EXPECT_EQ(redraws, (std::vector<WPARAM>{FALSE, TRUE})) << "a handler without list changes";
}

TEST_F(ListBatchTest, AMessageBoxSeesTheListPaintedAndTheArrow) {
  ListBatch::Scope command(batch);
  batch.Changing(kLongListItems + 1);
  EXPECT_TRUE(Waiting());
  batch.Pause();
  EXPECT_EQ(GetCursor(), arrow);
  batch.Changing(kLongListItems + 1);
  EXPECT_EQ(redraws, (std::vector<WPARAM>{FALSE, TRUE, FALSE}));
  EXPECT_TRUE(Waiting());
}

TEST_F(ListBatchTest, OnlyALongListShowsTheWaitCursorUntilTheHandlerReturns) {
  {
    ListBatch::Scope command(batch);
    batch.Changing(kLongListItems);
    EXPECT_FALSE(Waiting());
    batch.Changing(kLongListItems + 1);
    EXPECT_TRUE(Waiting());
    batch.Changing(kLongListItems + 2);
    EXPECT_TRUE(Waiting());
  }
  EXPECT_EQ(GetCursor(), arrow);
}

// The catch-up runs once the outermost handler returns and before each
// message box, with redraw back on (a list with redraw off cannot scroll to
// an item it has just gained).
TEST_F(ListBatchTest, CatchUpRunsWithRedrawOnWhenTheHandlerReturnsAndBeforeABox) {
  std::vector<std::vector<WPARAM>> seen;  // the redraw switches at each catch-up
  batch.SetCatchUp([&] { seen.push_back(redraws); });
  {
    ListBatch::Scope command(batch);
    batch.Changing(10);
    {
      ListBatch::Scope nested(batch);
      batch.Changing(9);
    }
    EXPECT_TRUE(seen.empty()) << "not while a handler still runs";
    batch.Pause();
    batch.Changing(8);
  }
  EXPECT_EQ(seen, (std::vector<std::vector<WPARAM>>{{FALSE, TRUE}, {FALSE, TRUE, FALSE, TRUE}}));
}

}  // namespace
