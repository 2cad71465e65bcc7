// The hardpoint list: a QListView over the items of the editor's ListModel.
// The model decides states, the selection mark and the order of
// notifications; the view only shows them. The user's clicks and navigation
// keys go to the model as user selections; the view's own selection signals
// are never read.
#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QListView>
#include <functional>
#include <string>

#include "editor/list_model.h"
#include "editor/qt/busy_cursor.h"

// The list model's items as rows of a Qt item model. Outside a handler each
// insert and delete is announced as one row, so the view keeps its rows and
// shifts the rest; a handler's changes are shown at once when it returns.
class ListRows : public QAbstractListModel {
 public:
  ListRows(const ListModel& model, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The list model has just gained item i, or lost it.
  void Inserted(int i);
  void Removed(int i);
  // Starts over from the list model as it is (after changes made inside a
  // report, which the rows have not followed step by step).
  void Reset();

 private:
  const ListModel& list;
  int count = 0;  // rows the views have been told about
};

class ListWidget : public QListView {
 public:
  explicit ListWidget(QWidget* parent = nullptr);

  // Receives every state change, after the widget shows it.
  void SetNotify(ListModel::Notify notify);
  // Opens the list's context menu at a global position: on a right click
  // (after the press has selected the row as a left click does), and on the
  // Menu key or Shift+F10 below the focused row.
  using MenuRequest = std::function<void(const QPoint& globalAt)>;
  void SetMenuRequest(MenuRequest request) { menuRequest = std::move(request); }
  const ListModel& Model() const { return listModel; }

  int Count() const { return listModel.Count(); }
  void InsertItem(int i, const std::u16string& text);
  void DeleteItem(int i);
  void SelectItem(int i, bool focused);
  void EnsureVisible(int i);
  void FocusItem(int i);
  int SelectionMark() const { return listModel.SelectionMark(); }
  void SetSelectionMark(int i) { listModel.SetSelectionMark(i); }

  // Handlers that may change the list run inside a scope of this.
  BusyCursor& Busy() { return busy; }

  // Items are one column wide, as in a report list without a header.
  QRect visualRect(const QModelIndex& index) const override;

  // Words the list shows in its own area while it has no items; empty for
  // none.
  void SetEmptyHint(const QString& text);
  const QString& EmptyHint() const { return emptyHint; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  void OnModelChanged(int item, unsigned newState, unsigned oldState);
  void ShowItemState(int i);
  void ShowModel();
  // Whether this list change leaves the rows to catch up later.
  bool HoldBackRows();
  void CatchUp();
  int RowsPerPage() const;
  // A user's choice of item i by click, key or typed name.
  void UserChoose(int i, bool scroll);
  // Type-ahead: the next item whose name starts with what was typed.
  void TypeAhead(const QString& typed);

  ListModel listModel;
  ListRows* rows;
  ListModel::Notify notify;
  MenuRequest menuRequest;
  BusyCursor busy;
  QString emptyHint;
  // The rows have not followed the model's changes yet; pendingVisible is
  // the item to scroll to once they have.
  bool rowsBehind = false;
  int pendingVisible = -1;
  QString typedPrefix;
  QElapsedTimer sinceTyped;
};
