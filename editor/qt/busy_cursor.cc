#include "editor/qt/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "editor/editor_view.h"

void BusyCursor::Changing(int count) {
  if (depth == 0 || shown || count <= kLongListItems) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  shown = true;
}

void BusyCursor::Pause() {
  if (catchUp) catchUp();
  RestoreCursor();
}

void BusyCursor::RestoreCursor() {
  if (!shown) return;
  QGuiApplication::restoreOverrideCursor();
  shown = false;
}
