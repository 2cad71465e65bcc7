// What the hardpoint list shows, row by row, as the tests read it: the rows
// of the item model on screen and the view's own selection.
#pragma once

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QTest>
#include <vector>

#include "editor/qt/list_widget.h"

inline QModelIndex ShownIndex(const ListWidget& list, int row) {
  return list.model()->index(row, 0);
}

inline int ShownCount(const ListWidget& list) { return list.model()->rowCount(); }

inline QString ShownText(const ListWidget& list, int row) {
  return ShownIndex(list, row).data().toString();
}

inline bool ShownSelected(const ListWidget& list, int row) {
  return list.selectionModel()->isSelected(ShownIndex(list, row));
}

inline std::vector<int> ShownSelectedRows(const ListWidget& list) {
  std::vector<int> rows;
  for (const QModelIndex& index : list.selectionModel()->selectedIndexes()) {
    rows.push_back(index.row());
  }
  return rows;
}

inline QRect ShownRect(const ListWidget& list, int row) {
  return list.visualRect(ShownIndex(list, row));
}

// A user's click in the middle of the row.
inline void ClickRow(ListWidget& list, int row) {
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, ShownRect(list, row).center());
}
