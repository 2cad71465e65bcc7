// The application's window with the editor behind it: the window's reports
// go to the editor, and the editor works the window.
#pragma once

#include <filesystem>
#include <optional>

#include "editor/editor.h"
#include "editor/reference_model.h"
#include "editor/qt/hardpoint_view_panel.h"
#include "editor/qt/main_window.h"
#include "editor/qt/start_folder_dialogs.h"
#include "editor/qt/window_events.h"

class EditorHost : private WindowEvents {
 public:
  // Builds the window and initialises it as the dialog does: reset, show
  // the values, focus on the first control.
  explicit EditorHost(UserDialogs& dialogs);
  ~EditorHost() override;

  MainWindow& Window() { return window; }
  Editor& Logic() { return editor; }
  HardpointViewPanel& View() { return view; }
  ReferenceModel& Model() { return model; }
  // A model to open for the mesh shown (the command line's --model), placed
  // as given; a failure is a notice and the editor works on.
  void OpenModelWith(const std::filesystem::path& path, const ModelPlacement& placement);

 private:
  void FieldChanged(int id) override;
  void ListItemChanged(int item, unsigned newState, unsigned oldState) override;
  void Command(int id) override;
  void Activated() override;
  bool CanClose() override;
  // The mesh open now may have changed: its remembered model follows.
 public:
  void FollowMesh();

 private:
  void Notice(const std::string& text);

  StartFolderDialogs dialogs;
  MainWindow window;
  Editor editor;
  // Follows every report and command; its clicks select as the list does.
  HardpointViewPanel view;
  ReferenceModel model;
};
