/*
 * Joins the window, the editor, the hardpoint view and the reference model, and turns the window's
 * events into calls on them. An event goes to the editor or the model first and the view is
 * refreshed last, so it draws the new state. Where the open file may have changed, FollowMesh runs
 * in between to bring the model in line with the editor's path.
 */
#include "editor/qt/editor_host.h"

#include <QSettings>

#include "editor/commands.h"
#include "hardpoints/utf.h"
#include "editor/qt/file_drop.h"
#include "editor/qt/list_menu.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/shortcuts.h"

namespace {

// Beside the view's own setting, per mesh file.
QSettings Settings() {
  // Both names decide where the settings are stored; changing either would leave the saved ones
  // behind.
  return QSettings(QStringLiteral("Tevlo"), QStringLiteral("hardpoint-editor"));
}
QString ModelKey(const std::string& key) {
  return QStringLiteral("referenceModels/") + QString::fromStdString(key);
}

ModelStore SettingsStore() {
  return {[](const std::string& key) -> std::optional<std::string> {
            const QVariant value = Settings().value(ModelKey(key));
            if (!value.isValid()) return std::nullopt;
            return value.toString().toStdString();
          },
          [](const std::string& key, const std::string& text) {
            QSettings settings = Settings();
            // Empty text removes the entry, so the next read gives nullopt and not an empty
            // string.
            if (text.empty()) {
              settings.remove(ModelKey(key));
            } else {
              settings.setValue(ModelKey(key), QString::fromStdString(text));
            }
          }};
}

}  // namespace

// The callback given to dialogs reads editor, which is set up later, so it must not run before
// editor exists.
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
           }),
      model(view.Control(), LoadReferenceModel, SettingsStore()) {
  // Done in the body, when the members that the handlers use are built.
  window.SetEvents(this);
  AddCommandShortcuts(window);
  window.List().SetMenuRequest([this](const QPoint& at) {
    // An id of 0 runs nothing.
    if (const int id = ChooseFromListMenu(&window, editor, view.Shown(), at, &model))
      window.RunCommand(id);
  });
  window.List().setToolTip(QString::fromUtf8(kListTip));
  // A dropped mesh file loads as if Load had picked it.
  new FileDrop(window, [this](const FilePick& pick) {
    // Lasts to the end of the lambda, so it covers the load, the model's change and the refresh.
    BusyCursor::Scope handler(window.List().Busy());
    editor.LoadPicked(pick);
    FollowMesh();
    view.Refresh();
  });

  editor.Start();
  window.FocusFirstControl();
}

// The members are destroyed after this body, so the window is detached first and can send no event
// to a host that is partly gone.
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
  if (IsModelCommand(id)) {
    if (id != IDM_REFERENCE_MODEL) {
      Notice(model.Run(id));
    } else if (const std::optional<QString> picked = dialogs.PickFile(
                   &window, {PickMode::Open, {QString::fromUtf8(ModelFileFilterText())}, {}})) {
      // The model follows the current mesh before the picked file is opened. A cancelled pick
      // skips all of this.
      FollowMesh();
      Notice(model.Open(std::filesystem::path(picked->toStdU16String())));
      // Opens a hidden view only if there is a model to see in it.
      if (!view.Shown() && model.Shown()) view.SetShown(true);
    }
    view.Refresh();
    return;
  }
  RunEditorCommand(editor, id);
  FollowMesh();
  view.Refresh();
}

void EditorHost::FollowMesh() { Notice(model.Follow(editor.FilePath())); }

void EditorHost::OpenModelWith(const std::filesystem::path& path, const ModelPlacement& placement) {
  FollowMesh();
  // Set before Open, so the placement is already in force when the model loads.
  model.SetPlacement(placement);
  Notice(model.Open(path));
  if (!view.Shown() && model.Shown()) view.SetShown(true);
  view.Refresh();
}

void EditorHost::Notice(const std::string& text) {
  // Empty text means there is nothing to tell, so callers pass on the model's results unchecked.
  if (!text.empty()) window.ShowNotice(ToUtf16(text));
}

void EditorHost::Activated() {
  editor.OnActivate();
  view.Refresh();
}

bool EditorHost::CanClose() { return editor.CanClose(); }
