// The list's context menu on Qt, entry by entry from the editor's
// kListMenu. Each entry names its key after a tab, as text only: the
// window's own shortcuts stay the one binding of each key.
#pragma once

#include <QPoint>

class Editor;
class QMenu;
class ReferenceModel;
class QWidget;

// The menu as it applies now: entries the editor cannot apply disabled, the
// hardpoint view's entry checked while the view shows. Each action's data
// is its command id. With model, the reference model's entries follow in a
// submenu of their own.
QMenu* NewListMenu(QWidget* parent, const Editor& editor, bool viewShown,
                   const ReferenceModel* model = nullptr);

// Shows the menu at a global position until the user chooses or closes it;
// the chosen entry's command id, 0 when none.
int ChooseFromListMenu(QWidget* parent, const Editor& editor, bool viewShown,
                       const QPoint& globalAt, const ReferenceModel* model = nullptr);
