/*
 * Puts tooltips on command buttons and binds keys to commands, both from the editor's tables.
 * Controls are looked up by id at the time of the call, so they must exist before
 * AddCommandShortcuts runs. A key whose command has a push button clicks it; for the others the
 * window runs the command itself. The shortcuts are children of their owner widget, which deletes
 * them.
 */
#include "editor/qt/shortcuts.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include "editor/commands.h"
#include "editor/qt/main_window.h"

namespace {

QKeyCombination QtKey(const CommandShortcut& s) {
  Qt::KeyboardModifiers modifiers;
  if (s.control) modifiers |= Qt::ControlModifier;
  if (s.shift) modifiers |= Qt::ShiftModifier;
  switch (s.key) {
    case CommandKey::O:
      return QKeyCombination(modifiers, Qt::Key_O);
    case CommandKey::S:
      return QKeyCombination(modifiers, Qt::Key_S);
    case CommandKey::Delete:
      return QKeyCombination(modifiers, Qt::Key_Delete);
    case CommandKey::Z:
      return QKeyCombination(modifiers, Qt::Key_Z);
    case CommandKey::Y:
      return QKeyCombination(modifiers, Qt::Key_Y);
    case CommandKey::D:
      return QKeyCombination(modifiers, Qt::Key_D);
    case CommandKey::R:
      return QKeyCombination(modifiers, Qt::Key_R);
  }
  // A key without a case ends here, so a new one in the table needs a case above.
  return QKeyCombination(modifiers, Qt::Key_unknown);
}

// A button's tooltip, as the editor words it for every host.
void SetTip(QPushButton& button, int id) {
  // The tip is made from the button's present text; a later change of the text does not reach it.
  button.setToolTip(QString::fromStdString(ButtonTip(id, button.text().toStdString())));
}

}  // namespace

void AddCommandShortcuts(MainWindow& window) {
  for (const CommandTip& t : kCommandTips) {
    if (auto* button = qobject_cast<QPushButton*>(window.Control(t.button))) SetTip(*button, t.button);
  }
  for (const CommandShortcut& s : kCommandShortcuts) {
    const QKeySequence sequence(QtKey(s));
    QWidget* owner = s.onlyIn ? window.Control(s.onlyIn) : &window;
    if (!owner) continue;
    auto* shortcut = new QShortcut(sequence, owner);
    // WidgetShortcut fires only while the owner itself has the focus, WindowShortcut while its
    // window is active.
    shortcut->setContext(s.onlyIn ? Qt::WidgetShortcut : Qt::WindowShortcut);
    auto* button = qobject_cast<QPushButton*>(window.Control(s.command));
    if (!button) {
      // A menu command: run as the list's menu runs it.
      QObject::connect(shortcut, &QShortcut::activated, &window,
                       [&window, id = s.command] { window.RunCommand(id); });
      continue;
    }
    // click() does nothing on a disabled button.
    QObject::connect(shortcut, &QShortcut::activated, button, [button] { button->click(); });
    SetTip(*button, s.command);
  }
}
