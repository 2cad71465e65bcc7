#include "editor/qt/editor_host.h"

EditorHost::EditorHost(UserDialogs& dialogs)
    : window(dialogs), editor(window), view(window, editor, [this](int item) {
        editor.OnViewPick(item);
        view.Refresh();
      }) {
  window.SetEvents(this);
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
