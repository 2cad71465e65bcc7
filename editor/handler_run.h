// The run of the window's handlers, for the hosts: handlers nest through the
// view's synchronous notifications, and a command may change a long list
// item by item. From the first list change inside a handler the list's rows
// are held back, and a long list shows the wait cursor; both end when the
// outermost handler returns, or for a moment before a message box or file
// pick shows the window to the user. Each host says what holding the rows
// and showing the wait cursor mean for its toolkit.
#pragma once

#include <functional>
#include <utility>

// A handler that changes a list longer than this shows the wait cursor.
constexpr int kLongListItems = 5000;

class HandlerRun {
 public:
  HandlerRun() = default;
  HandlerRun(const HandlerRun&) = delete;
  HandlerRun& operator=(const HandlerRun&) = delete;

  // Before each list change; count is the list's length at that moment.
  void Changing(int count);
  // Before a message box or file pick, and when the outermost handler
  // returns: the rows let go, the list catches up with its changes, and the
  // user's cursor is back until the next change.
  void Pause();
  // Whether a handler is running, so the list may hold back its changes.
  bool InHandler() const { return depth > 0; }
  // What brings the list up to date before the user sees it again; it runs
  // once the rows are let go (a list that holds its rows cannot scroll to
  // one it has just gained).
  void SetCatchUp(std::function<void()> step) { catchUp = std::move(step); }

  // Marks one handler run.
  class Scope {
   public:
    explicit Scope(HandlerRun& handlers) : run(handlers) { ++run.depth; }
    ~Scope() {
      if (--run.depth == 0) run.Pause();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    HandlerRun& run;
  };

 protected:
  ~HandlerRun() = default;
  // The host's two hooks.
  virtual void HoldRows(bool hold) = 0;
  virtual void ShowWait(bool show) = 0;
  // Takes the wait cursor down now; for a host's destructor.
  void StopWaiting();

 private:
  int depth = 0;
  bool held = false;
  bool waiting = false;
  std::function<void()> catchUp;
};
