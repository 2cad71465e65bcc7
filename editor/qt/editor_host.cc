#include "editor/qt/editor_host.h"

#include "editor/qt/file_drop.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/shortcuts.h"

EditorHost::EditorHost(UserDialogs& userDialogs)
    : dialogs(userDialogs, [this] { return editor.FilePath(); }),
      window(dialogs),
      editor(window),
      view(window, editor, [this](int item) {
        editor.OnViewPick(item);
        view.Refresh();
      }) {
  window.SetEvents(this);
  AddCommandShortcuts(window);
  // A dropped mesh file loads as if Load had picked it.
  new FileDrop(window, [this](const FilePick& pick) {
    BusyCursor::Scope handler(window.List().Busy());
    editor.LoadPicked(pick);
    view.Refresh();
  });
  editor.ResetEditor();
  editor.ShowValues();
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
  switch (id) {
    case IDC_LOAD:
      editor.OnLoad();
      break;
    case IDC_SAVE:
      editor.OnSave();
      break;
    case IDC_UPDATE:
      editor.OnUpdate();
      break;
    case IDC_ADD:
      editor.OnAdd();
      break;
    case IDC_DELETE:
      editor.OnDelete();
      break;
    case IDC_SAVE_AS:
      editor.OnSaveAs();
      break;
    default:
      break;
  }
  view.Refresh();
}

bool EditorHost::CanClose() { return editor.CanClose(); }
