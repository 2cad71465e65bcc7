// The hardpoint list: a one-column QTreeWidget whose item states live in the
// editor's ListModel. The model decides states, the selection mark and the
// order of notifications; the widget only shows them. The user's clicks and
// navigation keys go to the model as user selections; the widget's own
// selection signals are never read.
#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>

#include "editor/list_model.h"

class ListWidget : public QTreeWidget {
 public:
  explicit ListWidget(QWidget* parent = nullptr);

  // Receives every state change, after the widget shows it.
  void SetNotify(ListModel::Notify notify);
  const ListModel& Model() const { return model; }

  int Count() const { return model.Count(); }
  void InsertItem(int i, const std::u16string& text);
  void DeleteItem(int i);
  void SelectItem(int i, bool focused);
  void EnsureVisible(int i);
  int SelectionMark() const { return model.SelectionMark(); }
  void SetSelectionMark(int i) { model.SetSelectionMark(i); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void OnModelChanged(int item, unsigned newState, unsigned oldState);
  void ShowItemState(int i);
  void ShowModel();
  int RowsPerPage() const;

  ListModel model;
  ListModel::Notify notify;
};
