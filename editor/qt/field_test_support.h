// Typing into the window's fields as a user does, for the Qt tests.
#pragma once

#include <QLineEdit>
#include <QTest>

// Selects all of the field's text, deletes it and types text, key by key.
inline void RetypeField(QLineEdit* edit, const QString& text) {
  edit->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}
