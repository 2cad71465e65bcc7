// The main window: the dialog of the Windows build's template, on Qt
// widgets, carrying out every EditorView operation synchronously.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <map>

#include "editor/editor_view.h"
#include "editor/file_places.h"
#include "editor/qt/dialog_template.h"

class QKeyEvent;
class QLineEdit;
class ListWidget;
class UserDialogs;
class WindowEvents;

class MainWindow : public QDialog, public EditorView {
 public:
  explicit MainWindow(UserDialogs& dialogs);
  ~MainWindow() override;

  void SetEvents(WindowEvents* events);
  QWidget* Control(int id) const;  // nullptr for an unknown id
  ListWidget& List() const { return *list; }
  const DialogUnits& Units() const { return units; }
  // Gives the focus to the first enabled control in tab order, as a dialog
  // does when it opens.
  void FocusFirstControl();
  // The executable's file name without its extension: every box's caption.
  static QString AppName();
  // Runs command id (a button's or a menu command) as one handler, as a
  // button's click does.
  void RunCommand(int id);

  void SetFieldText(int id, const std::u16string& text) override;
  std::u16string GetFieldText(int id) override;
  void EnableControl(int id, bool on) override;
  FieldSelection GetFieldSelection(int id) override;
  void SetFieldSelection(int id, int start, int end) override;
  void ScrollFieldCaret(int id) override;
  void FocusControl(int id) override;
  int FocusedControl() override;

  int ListItemCount() override;
  void ListDeleteItem(int i) override;
  void ListInsertItem(int i, const std::u16string& text) override;
  void ListSelectItem(int i, bool focused) override;
  void ListEnsureVisible(int i) override;
  void ListFocusItem(int i) override;
  int ListGetSelectionMark() override;
  void ListSetSelectionMark(int i) override;

  void SetTitle(const std::u16string& text) override;
  void ShowListHint(bool on) override;
  bool AskYesNo(const std::u16string& text) override;
  bool AskYesNoDefaultNo(const std::u16string& text) override;
  Answer AskYesNoCancel(const std::u16string& text) override;
  void ShowError(const std::u16string& text) override;
  void ShowNotice(const std::u16string& text) override;
  std::optional<FilePick> PickOpenFile(const std::u16string& filter) override;
  std::optional<FilePick> PickSaveFile(const std::u16string& filter) override;

  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Build();
  QLineEdit* Edit(int id) const;
  void ReportField(int id);
  // The editor keeps each field's typing history itself: a line edit's own
  // undo and redo keys go to the editor, and its menu has no entries for
  // them.
  bool FilterEditKey(QKeyEvent& key);
  void ShowEditMenu(QLineEdit& edit, const QPoint& globalAt);
  // After the window became active again, once the events of the moment
  // are through: the editor hears of it unless a handler, a message box or
  // a pick is still open (the window then only came back from its own box).
  void ReportActivation();
  // Whether window is one of this window's own boxes, picks or menus.
  bool OwnsWindow(const QWidget* window) const;
  // Every box and pick first lets the list catch up and the cursor return.
  QMessageBox::StandardButton Message(
      const std::u16string& text, BoxIcon icon, QMessageBox::StandardButtons buttons,
      QMessageBox::StandardButton byDefault = QMessageBox::NoButton);
  std::optional<FilePick> Pick(PickMode mode, const std::u16string& filter);

  UserDialogs& dialogs;
  WindowEvents* events = nullptr;
  DialogUnits units{};
  std::map<int, QWidget*> controls;
  ListWidget* list = nullptr;
  // The field whose text this window is writing: its own change signal is
  // not a report, the write reports once itself.
  QLineEdit* writing = nullptr;
  bool activationQueued = false;
  bool leftForOwnWindow = false;  // the activation went to a window of its own
};
