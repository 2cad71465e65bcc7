#include "editor/qt/editor_host.h"

#include "editor/commands.h"
#include "editor/qt/file_drop.h"
#include "editor/qt/list_menu.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/shortcuts.h"

EditorHost::EditorHost(UserDialogs& userDialogs)
    : dialogs(userDialogs, [this] { return editor.FilePath(); }),
      window(dialogs),
      editor(window),
      view(window, window.List(), editor,
           [this](int item) {
             editor.OnViewPick(item);
             view.Refresh();
           },
           [this](const ViewMove& move) {
             editor.OnViewMove(move);
             view.Refresh();
           }) {
  window.SetEvents(this);
  AddCommandShortcuts(window);
  window.List().SetMenuRequest([this](const QPoint& at) {
    if (const int id = ChooseFromListMenu(&window, editor, view.Shown(), at)) window.RunCommand(id);
  });
  window.List().setToolTip(QString::fromUtf8(kListTip));
  // A dropped mesh file loads as if Load had picked it.
  new FileDrop(window, [this](const FilePick& pick) {
    BusyCursor::Scope handler(window.List().Busy());
    editor.LoadPicked(pick);
    view.Refresh();
  });
  editor.Start();
  window.FocusFirstControl();
}

EditorHost::~EditorHost() { window.SetEvents(nullptr); }

void EditorHost::FieldChanged(int id) {
  editor.OnFieldChanged(id);
  view.Refresh();
}

void EditorHost::ListItemChanged(int item, unsigned newState, unsigned oldState) {
  editor.OnListItemChanged(item, newState, oldState);
  view.Refresh();
}

void EditorHost::Command(int id) {
  // The view's entry of the list's menu, as F2.
  if (id == IDM_HARDPOINT_VIEW) {
    view.Toggle();
    return;
  }
  RunEditorCommand(editor, id);
  view.Refresh();
}

void EditorHost::Activated() {
  editor.OnActivate();
  view.Refresh();
}

bool EditorHost::CanClose() { return editor.CanClose(); }
