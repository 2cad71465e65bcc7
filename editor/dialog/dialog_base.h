// A dialog window built from a dialog template and run modally, with a
// message map for control notifications, a data-exchange step and the usual
// OK and Cancel handling.
#pragma once

#include <windows.h>

#include <cstddef>

class DialogBase;
class ListControl;

// One message-map entry: a WM_COMMAND or WM_NOTIFY from control id with
// notification code, and the function that handles it. For WM_NOTIFY the
// handler's result becomes the notification's result.
struct MessageMapEntry {
  UINT message;
  UINT code;
  int id;
  LRESULT (*handle)(DialogBase& dialog, int id, LPARAM lParam);
};

// A dialog class's entries; messages not found go to the base class's map.
struct MessageMap {
  const MessageMap* base;
  const MessageMapEntry* entries;
  std::size_t count;
};

// The dialog the data-exchange step works on.
struct DataExchange {
  DialogBase& dialog;
};

// Binds control id to a list-control object once; later runs find it bound.
void BindControl(DataExchange& dx, int id, ListControl& control);

class DialogBase {
 public:
  explicit DialogBase(int id);  // the dialog template's
  virtual ~DialogBase();
  DialogBase(const DialogBase&) = delete;
  DialogBase& operator=(const DialogBase&) = delete;

  // Creates the window from the template of the executable, runs it until
  // EndDialog and returns EndDialog's result (-1 when it cannot be created).
  INT_PTR DoModal(HWND parent = nullptr);

  HWND Hwnd() const { return hwnd; }
  HWND Item(int id) const { return GetDlgItem(hwnd, id); }
  void EndDialog(INT_PTR result);
  // Runs the data-exchange step: binds the controls' objects.
  void UpdateData();
  // Enables or disables a control. A control that loses the enabled state
  // while it holds the focus passes the focus to the next enabled control in
  // tab order, so the keyboard never goes dead.
  void EnableControlWindow(HWND control, bool on);
  // Gives control the keyboard through the dialog manager, so the default
  // button's look follows the focus; an edit field keeps its selection.
  void FocusControlWindow(HWND control);
  // Moves the window to the middle of its screen's work area.
  void CenterOnScreen();

 protected:
  static const MessageMap baseMap;  // IDOK and IDCANCEL

  virtual const MessageMap* GetMessageMap() const;
  virtual void DoDataExchange(DataExchange& dx);
  // Runs once the window and its controls exist, before the window is shown.
  // Returns true to let the dialog manager focus the first tab stop.
  virtual bool OnInitDialog();
  virtual void OnOK();      // IDOK: data exchange out of the controls, then end
  virtual void OnCancel();  // IDCANCEL (Esc, close box): end
  // Window messages beyond commands and notifications (dropped files);
  // true when handled.
  virtual bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  bool Dispatch(UINT message, UINT code, int id, LPARAM lParam, LRESULT& result);

  static const MessageMapEntry baseEntries[];

  int templateId;
  HWND hwnd = nullptr;
};
