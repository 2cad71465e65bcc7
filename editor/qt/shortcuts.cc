#include "editor/qt/shortcuts.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include "editor/control_ids.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/main_window.h"

namespace {

struct CommandKey {
  QKeyCombination key;
  int button;
  bool inListOnly;
};

}  // namespace

void AddCommandShortcuts(MainWindow& window) {
  const CommandKey keys[] = {
      {Qt::CTRL | Qt::Key_O, IDC_LOAD, false},
      {Qt::CTRL | Qt::Key_S, IDC_SAVE, false},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_S, IDC_SAVE_AS, false},
      {QKeyCombination(Qt::Key_Delete), IDC_DELETE, true},
  };
  for (const CommandKey& k : keys) {
    auto* button = qobject_cast<QPushButton*>(window.Control(k.button));
    if (!button) continue;
    const QKeySequence sequence(k.key);
    QWidget* owner = k.inListOnly ? static_cast<QWidget*>(&window.List()) : &window;
    auto* shortcut = new QShortcut(sequence, owner);
    shortcut->setContext(k.inListOnly ? Qt::WidgetShortcut : Qt::WindowShortcut);
    // click() does nothing on a disabled button.
    QObject::connect(shortcut, &QShortcut::activated, button, [button] { button->click(); });
    button->setToolTip(
        QStringLiteral("%1 (%2)").arg(button->text(), sequence.toString(QKeySequence::NativeText)));
  }
}
