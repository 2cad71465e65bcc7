// The editor proper: which file is open, which hardpoint is current, what is
// edited and unsaved, and the commands, all against EditorView. Commands nest
// through the view's synchronous notifications, so the order of steps in each
// command is part of its behaviour.
#pragma once

#include <memory>
#include <string>

#include "editor/editor_view.h"
#include "hardpoints/hardpoint_document.h"
#include "hardpoints/hardpoint_table.h"

extern const std::u16string appTitle;  // "Tevlo Hardpoint Editor"

class Editor {
 public:
  explicit Editor(EditorView& window);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Window initialisation, once its controls exist: nothing open, the
  // fields empty and off, the title the program's.
  void Start();
  void ResetEditor();
  void ShowValues();

  // Notifications from the view.
  void OnListItemChanged(int item, unsigned newState, unsigned oldState);
  void OnFieldChanged(int id);
  // A click on a hardpoint in the hardpoint view: selects it through the
  // list as a click on its row does, so the same question comes first when
  // an edit is pending.
  void OnViewPick(int item);

  // Commands, one per button.
  void OnLoad();
  void OnUpdate();
  void OnSave();
  void OnSaveAs();
  void OnDelete();
  void OnAdd();

  // Load as if pick had come from the open pick (a path given at start).
  void LoadPicked(const FilePick& pick);
  // Asks before unsaved work would be dropped; false when the user declines.
  bool CanClose();

  // State, for hosts and tests.
  const HardpointTable& Table() const;
  const std::u16string& FilePath() const;
  const std::u16string& FileName() const;
  const std::u16string& CurrentName() const;
  const EditorValues& Values() const;
  int SelectedIndex() const;
  bool HardpointChanged() const;

 private:
  void EnableEditing();
  void FillList();
  void ClearList();
  void ClearTableAndList();
  void EnableSave(bool on);  // Save and Save As together
  bool HasCurrentRecord() const;
  bool HasUnsavedWork() const;
  void KeepCurrentInSight();
  bool SaveFailed(const Status& saved);  // tells the user why; true when another path may help

  EditorView& view;
  std::unique_ptr<HardpointTable> table;
  std::unique_ptr<HardpointDocument> document;
  std::u16string filePath;
  std::u16string fileName;
  std::u16string currentName;
  EditorValues values;
  int selectedIndex = -1;
  bool fillingFields = false;
  bool hardpointChanged = false;
  bool saveEnabled = false;  // the table differs from the file on disk
};
