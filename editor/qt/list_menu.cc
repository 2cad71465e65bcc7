/*
 * Builds the list's context menu from the command tables and turns the user's pick back into a
 * command id. The id travels in each action's data, submenu included, so one lookup after exec
 * serves both levels. Enabled and checked states are read once, while building, so each showing
 * needs a new menu.
 */
#include "editor/qt/list_menu.h"

#include <QMenu>
#include <memory>

#include "editor/commands.h"
#include "editor/reference_model.h"

QMenu* NewListMenu(QWidget* parent, const Editor& editor, bool viewShown,
                   const ReferenceModel* model) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("listMenu"));
  for (const MenuEntry& entry : kListMenu) {
    // Id 0 marks a separator, which leaves 0 free to mean no choice in ChooseFromListMenu.
    if (entry.id == 0) {
      menu->addSeparator();
      continue;
    }
    QString text = QString::fromUtf8(entry.text);
    const std::string key = MenuKeyText(entry.id);
    // QMenu shows what follows the tab in its key column.
    if (!key.empty()) text += QLatin1Char('\t') + QString::fromStdString(key);
    QAction* action = menu->addAction(text);
    action->setData(entry.id);
    action->setEnabled(CommandEnabled(editor, entry.id));
    if (entry.id == IDM_HARDPOINT_VIEW) {
      action->setCheckable(true);
      action->setChecked(viewShown);
    }
  }
  if (model) {
    menu->addSeparator();
    QMenu* sub = menu->addMenu(QString::fromUtf8(kModelMenuText));
    sub->setObjectName(QStringLiteral("modelMenu"));
    for (const ModelMenuEntry& entry : kModelMenu) {
      if (entry.id == 0) {
        sub->addSeparator();
        continue;
      }
      QString text = QString::fromUtf8(entry.text);
      if (const std::string key = MenuKeyText(entry.id); !key.empty())
        text += QLatin1Char('\t') + QString::fromStdString(key);
      QAction* action = sub->addAction(text);
      action->setData(entry.id);
      action->setEnabled(model->Enabled(entry.id));
      // Entries of group 0 never carry a check mark.
      if (entry.group != 0) {
        action->setCheckable(true);
        action->setChecked(model->Checked(entry.id));
      }
    }
  }
  return menu;
}

int ChooseFromListMenu(QWidget* parent, const Editor& editor, bool viewShown,
                       const QPoint& globalAt, const ReferenceModel* model) {
  // Deletes the menu on return; owned by parent alone, one menu per call would pile up until
  // parent is destroyed.
  const std::unique_ptr<QMenu> menu(NewListMenu(parent, editor, viewShown, model));
  const QAction* chosen = menu->exec(globalAt);
  // The action belongs to the menu, so its id is read while the menu still exists.
  return chosen ? chosen->data().toInt() : 0;
}
