#include "editor/qt/list_widget.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace {
constexpr int kColumnWidth = 120;
}

ListRows::ListRows(const ListModel& model, QObject* parent)
    : QAbstractListModel(parent), list(model) {}

int ListRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count; }

QVariant ListRows::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count) return {};
  return QString::fromStdU16String(list.TextAt(index.row()));
}

Qt::ItemFlags ListRows::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ListRows::Inserted(int i) {
  beginInsertRows(QModelIndex(), i, i);
  ++count;
  endInsertRows();
}

void ListRows::Removed(int i) {
  beginRemoveRows(QModelIndex(), i, i);
  --count;
  endRemoveRows();
}

void ListRows::Reset() {
  beginResetModel();
  count = list.Count();
  endResetModel();
}

ListWidget::ListWidget(QWidget* parent)
    : QListView(parent),
      listModel([this](int item, unsigned newState, unsigned oldState) {
        OnModelChanged(item, newState, oldState);
      }),
      rows(new ListRows(listModel, this)) {
  setModel(rows);
  busy.SetCatchUp([this] { CatchUp(); });
  // Every row has the height of the first: laying out and scrolling a long
  // list then need no look at each item.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setFocusPolicy(Qt::StrongFocus);
  // The list scrolls where the editor asks it to, not after each focus move.
  setAutoScroll(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
  const int before = listModel.Count();
  busy.Changing(before);
  const bool held = HoldBackRows();
  listModel.Insert(i, text);
  if (held) return;
  if (rows->rowCount() == before && listModel.Count() == before + 1) {
    rows->Inserted(std::clamp(i, 0, before));
  }
  ShowModel();
}

void ListWidget::DeleteItem(int i) {
  const int before = listModel.Count();
  busy.Changing(before);
  const bool held = HoldBackRows();
  listModel.Delete(i);
  if (held) return;
  if (i >= 0 && i < before && rows->rowCount() == before && listModel.Count() == before - 1) {
    // The view would otherwise move its current row, and select it, itself.
    if (currentIndex().row() == i) {
      selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    rows->Removed(i);
  }
  ShowModel();
}

void ListWidget::SelectItem(int i, bool focused) {
  busy.Changing(listModel.Count());
  listModel.Select(i, focused);
  ShowModel();
}

void ListWidget::FocusItem(int i) {
  busy.Changing(listModel.Count());
  listModel.Focus(i);
  ShowModel();
}

void ListWidget::EnsureVisible(int i) {
  if (rowsBehind) {
    pendingVisible = i;
    return;
  }
  if (i >= 0 && i < rows->rowCount()) scrollTo(rows->index(i), QAbstractItemView::EnsureVisible);
}

// Each row announced on its own costs the view a few microseconds, and every
// command empties and refills the whole list: inside a handler the rows only
// follow the model once, when the handler returns or before a message box or
// file pick shows the window to the user.
bool ListWidget::HoldBackRows() {
  if (busy.InHandler()) rowsBehind = true;
  return rowsBehind;
}

void ListWidget::CatchUp() {
  if (!rowsBehind) return;
  rowsBehind = false;
  rows->Reset();
  ShowModel();
  const int visible = std::exchange(pendingVisible, -1);
  EnsureVisible(visible);
}

QRect ListWidget::visualRect(const QModelIndex& index) const {
  QRect r = QListView::visualRect(index);
  if (r.width() > kColumnWidth) r.setWidth(kColumnWidth);
  return r;
}

void ListWidget::OnModelChanged(int item, unsigned newState, unsigned oldState) {
  // Show the change first: a handler may open a message box over the list.
  ShowItemState(item);
  if (notify) notify(item, newState, oldState);
}

void ListWidget::ShowItemState(int i) {
  if (rowsBehind || i < 0 || i >= rows->rowCount() || i >= listModel.Count()) return;
  const QModelIndex index = rows->index(i);
  const unsigned state = listModel.StateAt(i);
  selectionModel()->select(
      index, (state & ListSelected) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
  if (state & ListFocused) {
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  } else if (selectionModel()->currentIndex() == index) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
}

// Brings the view's selection and current row in line with the model, which
// also changes some states silently (a deleted item's focus passes on).
// Outside a handler every insert and delete is announced as it happens, so
// the rows stay in step; should the counts ever differ (a report's handler
// changed the list halfway through an operation), the rows start over from
// the model.
void ListWidget::ShowModel() {
  if (rowsBehind) return;
  if (rows->rowCount() != listModel.Count()) rows->Reset();
  const int selected = listModel.SelectedItem();
  const QModelIndexList shown = selectionModel()->selectedRows();
  if (shown.size() != (selected >= 0 ? 1 : 0) || (selected >= 0 && shown[0].row() != selected)) {
    selectionModel()->clearSelection();
    if (selected >= 0) ShowItemState(selected);
  }
  const int focused = listModel.FocusedItem();
  if (selectionModel()->currentIndex().row() != focused) {
    selectionModel()->setCurrentIndex(focused >= 0 ? rows->index(focused) : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
  }
}

// The base class repaints just the rows involved, which first lays out the
// whole list again after every row inserted or removed: one repaint of the
// viewport, laid out once, does for any number of changes.
void ListWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (QAccessible::isActive()) QListView::currentChanged(current, previous);
  viewport()->update();
}

void ListWidget::selectionChanged(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
  if (QAccessible::isActive()) QListView::selectionChanged(selected, deselected);
  viewport()->update();
}

void ListWidget::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  // Only the item's column selects it, as in a report list.
  if (index.isValid() && visualRect(index).contains(at)) UserChoose(index.row(), false);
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
  const bool menuKey = (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier) ||
                       (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
  if (menuKey) {
    event->accept();
    if (!menuRequest) return;
    // Below the focused row when it is in sight, else at the list's corner.
    const int focusedRow = listModel.FocusedItem();
    QPoint at = viewport()->rect().topLeft();
    if (!rowsBehind && focusedRow >= 0 && focusedRow < rows->rowCount()) {
      const QRect row = visualRect(rows->index(focusedRow));
      if (viewport()->rect().intersects(row)) at = row.bottomLeft();
    }
    menuRequest(viewport()->mapToGlobal(at));
    return;
  }
  const int count = listModel.Count();
  const int focused = listModel.FocusedItem();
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
    default: {
      const QString text = event->text();
      const bool typing = !text.isEmpty() && text[0].isPrint() &&
                          !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
      if (!typing) {
        // Enter, Esc and the rest belong to the window.
        event->ignore();
        return;
      }
      event->accept();
      TypeAhead(text);
      return;
    }
  }
  event->accept();
  if (count == 0) return;
  UserChoose(std::clamp(target, 0, count - 1), true);
}

// A right click's menu; the press before it has already selected the row.
// The keyboard's context menu event is left to the key itself (some
// platforms send both), so the menu opens once.
void ListWidget::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (event->reason() == QContextMenuEvent::Mouse && menuRequest) menuRequest(event->globalPos());
}

void ListWidget::UserChoose(int i, bool scroll) {
  BusyCursor::Scope handler(busy);
  listModel.UserSelect(i);
  ShowModel();
  if (scroll) EnsureVisible(i);
}

// As in the platform's list: keys typed in quick succession make one prefix,
// searched from the focused item on; a fresh prefix starts after it, so
// typing one letter again goes on to the next item with that letter.
void ListWidget::TypeAhead(const QString& typed) {
  if (!sinceTyped.isValid() || sinceTyped.elapsed() > QApplication::keyboardInputInterval()) {
    typedPrefix.clear();
  }
  sinceTyped.start();
  bool fresh = typedPrefix.isEmpty();
  typedPrefix += typed;
  QString prefix = typedPrefix;
  // One letter typed over and over steps through the items with it.
  if (prefix.size() > 1 && prefix.count(prefix[0]) == prefix.size()) {
    prefix = prefix.left(1);
    fresh = true;
  }
  const int count = listModel.Count();
  if (count == 0) return;
  const int focused = listModel.FocusedItem();
  const int from = focused < 0 ? 0 : (fresh ? focused + 1 : focused);
  for (int k = 0; k < count; ++k) {
    const int i = (from + k) % count;
    if (QString::fromStdU16String(listModel.TextAt(i)).startsWith(prefix, Qt::CaseInsensitive)) {
      if (i != focused || !(listModel.StateAt(i) & ListSelected)) UserChoose(i, true);
      return;
    }
  }
}

void ListWidget::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  // The view makes its first row current on focus; the model says otherwise.
  ShowModel();
}

void ListWidget::SetEmptyHint(const QString& text) {
  if (text == emptyHint) return;
  emptyHint = text;
  viewport()->update();
}

void ListWidget::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (emptyHint.isEmpty() || Count() > 0) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(viewport()->rect().adjusted(6, 6, -6, -6),
                   Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, emptyHint);
}
