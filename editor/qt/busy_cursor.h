// The wait cursor while a handler changes a long list: shown at the first
// change of a list longer than kLongListItems, taken down when the outermost
// handler returns. Knows nothing of the editor: the window marks its
// handlers and its list changes.
#pragma once

#include <functional>
#include <utility>

class BusyCursor {
 public:
  BusyCursor() = default;
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  ~BusyCursor() { RestoreCursor(); }

  // Before each list change; count is the list's length at that moment.
  void Changing(int count);
  // Before a message box or file pick, and when the outermost handler
  // returns: the list catches up with its changes and the user's cursor is
  // back until the next change.
  void Pause();
  // Whether a handler is running, so the list may hold back its changes.
  bool InHandler() const { return depth > 0; }
  // What brings the list up to date before the user sees it again.
  void SetCatchUp(std::function<void()> catchUp) { this->catchUp = std::move(catchUp); }

  // Marks one handler run; handlers nest through synchronous notifications.
  class Scope {
   public:
    explicit Scope(BusyCursor& cursor) : cursor(cursor) { ++cursor.depth; }
    ~Scope() {
      if (--cursor.depth == 0) cursor.Pause();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    BusyCursor& cursor;
  };

 private:
  void RestoreCursor();

  int depth = 0;
  bool shown = false;
  std::function<void()> catchUp;
};
