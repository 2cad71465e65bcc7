/*
 * Puts the wait cursor on Qt's stack of override cursors or takes it off, so calls must pair.
 */
#include "editor/qt/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

void BusyCursor::ShowWait(bool show) {
  if (show) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}
