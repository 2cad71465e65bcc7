// The handler run's policy, through a host that records its hooks.
#include "editor/handler_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingRun : public HandlerRun {
 public:
  RecordingRun() {
    SetCatchUp([this] { steps.push_back("catch up"); });
  }
  ~RecordingRun() { StopWaiting(); }
  std::vector<std::string> steps;

 private:
  void HoldRows(bool hold) override { steps.push_back(hold ? "hold" : "let go"); }
  void ShowWait(bool show) override { steps.push_back(show ? "wait" : "arrow"); }
};

using Steps = std::vector<std::string>;

TEST(HandlerRunTest, RowsAreHeldFromTheFirstChangeUntilTheOutermostHandlerReturns) {
  RecordingRun run;
  run.Changing(10);
  EXPECT_TRUE(run.steps.empty()) << "outside a handler changes go straight through";
  EXPECT_FALSE(run.InHandler());
  {
    HandlerRun::Scope outer(run);
    EXPECT_TRUE(run.InHandler());
    EXPECT_TRUE(run.steps.empty()) << "nothing before the first change";
    run.Changing(10);
    {
      HandlerRun::Scope nested(run);  // a notification inside the command
      run.Changing(9);
      run.Changing(8);
    }
    run.Changing(7);
    EXPECT_EQ(run.steps, Steps{"hold"}) << "a nested handler's return lets nothing go";
  }
  EXPECT_FALSE(run.InHandler());
  EXPECT_EQ(run.steps, (Steps{"hold", "let go", "catch up"}));
  run.steps.clear();
  { HandlerRun::Scope untouched(run); }
  EXPECT_EQ(run.steps, Steps{"catch up"}) << "a handler without list changes holds nothing";
}

TEST(HandlerRunTest, OnlyAListLongerThanTheLimitShowsTheWaitCursorOnce) {
  for (const auto& [count, waits] :
       {std::pair{kLongListItems, false}, std::pair{kLongListItems + 1, true}}) {
    RecordingRun run;
    {
      HandlerRun::Scope command(run);
      run.Changing(count);
      run.Changing(count);  // a second change: no second wait
    }
    const Steps expected = waits ? Steps{"hold", "wait", "let go", "catch up", "arrow"}
                                 : Steps{"hold", "let go", "catch up"};
    EXPECT_EQ(run.steps, expected) << count;
  }
}

// A message box in the middle of a command sees the list caught up and the
// arrow; the command's next change holds the rows and shows the wait again.
TEST(HandlerRunTest, APauseLetsGoUntilTheNextChange) {
  RecordingRun run;
  HandlerRun::Scope command(run);
  run.Changing(kLongListItems + 1);
  run.Pause();
  EXPECT_TRUE(run.InHandler());
  EXPECT_EQ(run.steps, (Steps{"hold", "wait", "let go", "catch up", "arrow"}));
  run.steps.clear();
  run.Changing(kLongListItems + 1);
  EXPECT_EQ(run.steps, (Steps{"hold", "wait"}));
}

}  // namespace
