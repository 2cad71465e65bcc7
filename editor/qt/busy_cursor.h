// The wait cursor while a handler changes a long list: shown at the first
// change of a list longer than kLongListItems, taken down when the outermost
// handler returns. Knows nothing of the editor: the window marks its
// handlers and its list changes.
#pragma once

class BusyCursor {
 public:
  BusyCursor() = default;
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  ~BusyCursor() { Pause(); }

  // Before each list change; count is the list's length at that moment.
  void Changing(int count);
  // Before a message box or file pick: the user's cursor is back until the
  // next change.
  void Pause();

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
  int depth = 0;
  bool shown = false;
};
