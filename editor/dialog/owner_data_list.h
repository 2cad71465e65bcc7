// The dialog's hardpoint list as an owner-data list-view over a ListModel.
// The model holds the items, their states and the selection mark, and sends
// the item-changed reports of every list operation the editor makes; the
// control only shows it, asking for each visible item's text. Inside a
// handler the control is left behind and catches up once, with a handful of
// messages whatever the number of changes, when the handler returns or
// before a message box shows it. The user's clicks and keys still go to the
// control, which reports them itself; the model follows those silently.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "editor/list_model.h"

class OwnerDataList {
 public:
  explicit OwnerDataList(ListModel::Notify notify);

  // Puts an owner-data list-view in place of the dialog's control id: the
  // same id, place, size, styles (plus LVS_OWNERDATA), extended styles,
  // font and tab position. Returns the new control, or nullptr when there
  // was none to replace.
  static HWND ReplaceControl(HWND dialog, int id);

  void Attach(HWND list) { hwnd = list; }
  const ListModel& Model() const { return model; }

  // The editor's list operations: on the model, which reports at once; the
  // control follows in CatchUp.
  void Insert(int i, const std::u16string& text);
  void Delete(int i);
  void Select(int i, bool focused);
  void Focus(int i);
  void SetSelectionMark(int i);
  int SelectionMark() const { return model.SelectionMark(); }
  void EnsureVisible(int i);

  // Whether the control shows the model as it is.
  bool Behind() const { return behind; }
  // Brings the control in line with the model: its item count, the items
  // with states, the selection mark and the item to keep in sight. Does
  // nothing when the control is not behind.
  void CatchUp();

  // The control's item-changed report. True when it is the control's own
  // change (a click, a key, another program's message), which the model
  // has now followed and the editor must hear; false for the control
  // following the model in CatchUp, which the model reported already.
  bool ControlChanged(const NMLISTVIEW& change);
  // Before a handler starts on the control's own change or a command: the
  // control's selection mark, which its clicks and keys move after their
  // reports, becomes the model's.
  void TakeControlMark();

  // The control's questions: an item's text, and the item whose text starts
  // with what the user typed.
  void GetDisplayInfo(NMLVDISPINFOW& info) const;
  int FindItem(const NMLVFINDITEMW& find) const;

 private:
  void SetControlState(int i, unsigned state);
  void Shown(int i, unsigned state);

  ListModel model;
  HWND hwnd = nullptr;
  bool behind = false;
  bool itemsChanged = false;  // inserts, deletes: the count and texts
  bool emptied = false;       // the model ran empty since the last catch-up
  bool following = false;     // inside CatchUp: the control's reports are echoes
  int pendingVisible = -1;
  int controlCount = 0;
  // Items the control shows with a state (selected or focused), as its own
  // reports and CatchUp leave them: few, whatever the list's length.
  std::vector<int> shownWithState;
};
