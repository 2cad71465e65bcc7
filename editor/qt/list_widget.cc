#include "editor/qt/list_widget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace {
constexpr int kColumnWidth = 120;
}

ListWidget::ListWidget(QWidget* parent)
    : QTreeWidget(parent), model([this](int item, unsigned newState, unsigned oldState) {
        OnModelChanged(item, newState, oldState);
      }) {
  setColumnCount(1);
  setHeaderHidden(true);
  setColumnWidth(0, kColumnWidth);
  header()->setStretchLastSection(false);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setSortingEnabled(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setFocusPolicy(Qt::StrongFocus);
  // The selection stays visible when the list loses the focus.
  QPalette p = palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight,
             p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText,
             p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
}

void ListWidget::SetNotify(ListModel::Notify n) { notify = std::move(n); }

void ListWidget::InsertItem(int i, const std::u16string& text) {
  model.Insert(i, text);
  if (i >= 0 && i <= topLevelItemCount() && topLevelItemCount() + 1 == model.Count()) {
    insertTopLevelItem(i, new QTreeWidgetItem(QStringList{QString::fromStdU16String(text)}));
  }
  ShowModel();
}

void ListWidget::DeleteItem(int i) {
  model.Delete(i);
  if (i >= 0 && i < topLevelItemCount() && topLevelItemCount() == model.Count() + 1) {
    delete takeTopLevelItem(i);
  }
  ShowModel();
}

void ListWidget::SelectItem(int i, bool focused) {
  model.Select(i, focused);
  ShowModel();
}

void ListWidget::EnsureVisible(int i) {
  if (QTreeWidgetItem* item = topLevelItem(i)) scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void ListWidget::OnModelChanged(int item, unsigned newState, unsigned oldState) {
  // Show the change first: a handler may open a message box over the list.
  ShowItemState(item);
  if (notify) notify(item, newState, oldState);
}

void ListWidget::ShowItemState(int i) {
  if (i < 0 || i >= topLevelItemCount() || i >= model.Count()) return;
  const QModelIndex index = indexFromItem(topLevelItem(i));
  const unsigned state = model.StateAt(i);
  selectionModel()->select(
      index, (state & ListSelected) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
  if (state & ListFocused) {
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  } else if (selectionModel()->currentIndex() == index) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
}

// Brings the widget's selection and current item in line with the model,
// which also changes some states silently (a deleted item's focus passes on).
// Every insert and delete reaches both, so the items stay in step; should
// the counts ever differ, the items are rebuilt from the model.
void ListWidget::ShowModel() {
  if (topLevelItemCount() != model.Count()) {
    clear();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < model.Count(); ++i) {
      items << new QTreeWidgetItem(QStringList{QString::fromStdU16String(model.TextAt(i))});
    }
    addTopLevelItems(items);
  }
  const int selected = model.SelectedItem();
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.size() != (selected >= 0 ? 1 : 0) || (selected >= 0 && rows[0].row() != selected)) {
    selectionModel()->clearSelection();
    if (selected >= 0) ShowItemState(selected);
  }
  const int focused = model.FocusedItem();
  if (selectionModel()->currentIndex().row() != focused) {
    selectionModel()->setCurrentIndex(
        focused >= 0 ? indexFromItem(topLevelItem(focused)) : QModelIndex(),
        QItemSelectionModel::NoUpdate);
  }
}

void ListWidget::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) {
    const int row = indexOfTopLevelItem(item);
    model.UserSelect(row);
    ShowModel();
  }
  event->accept();
}

// Dragging and releasing select nothing; a double click is a click.
void ListWidget::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ListWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ListWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

int ListWidget::RowsPerPage() const {
  const int row = std::max(1, sizeHintForRow(0));
  return std::max(1, viewport()->height() / row);
}

void ListWidget::keyPressEvent(QKeyEvent* event) {
  const int count = model.Count();
  const int focused = model.FocusedItem();
  int target = -1;
  switch (event->key()) {
    case Qt::Key_Up:
      target = focused < 0 ? 0 : focused - 1;
      break;
    case Qt::Key_Down:
      target = focused < 0 ? 0 : focused + 1;
      break;
    case Qt::Key_PageUp:
      target = focused < 0 ? 0 : focused - (RowsPerPage() - 1);
      break;
    case Qt::Key_PageDown:
      target = focused < 0 ? 0 : focused + (RowsPerPage() - 1);
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = count - 1;
      break;
    default:
      // Enter, Esc and the rest belong to the window.
      event->ignore();
      return;
  }
  event->accept();
  if (count == 0) return;
  target = std::clamp(target, 0, count - 1);
  model.UserSelect(target);
  ShowModel();
  EnsureVisible(target);
}

void ListWidget::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  // The view makes its first row current on focus; the model says otherwise.
  ShowModel();
}
