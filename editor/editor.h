// The editor proper: which file is open, which hardpoint is current, what is
// edited and unsaved, and the commands, all against EditorView. Commands nest
// through the view's synchronous notifications, so the order of steps in each
// command is part of its behaviour.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "editor/disk_probe.h"
#include "editor/edit_history.h"
#include "editor/editor_view.h"
#include "editor/field_history.h"
#include "editor/recovery_journal.h"
#include "hardpoints/hardpoint_document.h"
#include "hardpoints/hardpoint_table.h"
#include "hardpoints/mirror.h"

// A drag of the current hardpoint's marker in the hardpoint view: where it is
// now (X, Y, Z), the drag's end, or Esc during it.
struct ViewMove {
  enum class Step { To, Done, Cancelled };
  Step step = Step::To;
  float position[3] = {};
  // A drag onto a surface may turn it as well: Yaw, Pitch and Roll then;
  // otherwise they stay as they were when the drag began.
  bool turned = false;
  float angles[3] = {};
};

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
  // A drag of the current hardpoint in the view writes its position into the
  // X, Y and Z fields (and, turned, its angles into Yaw, Pitch and Roll) as
  // typing it would: the text FormatValue gives, the
  // value read back from that text, Update on; a coordinate still at its
  // value from before the drag keeps its text. Once Done, each field it
  // changed holds it as one change of typing, taken back by one undo there;
  // Cancelled puts the fields, values and pending edit back as they were
  // before it. false when no typing gives position (not finite, too large
  // to write without an exponent) or nothing is current: nothing is written.
  bool OnViewMove(const ViewMove& move);

  // Commands, one per button.
  void OnLoad();
  void OnUpdate();
  void OnSave();
  void OnSaveAs();
  void OnDelete();
  void OnAdd();

  // Take back the last change, or do again the last one taken back. In an
  // edit field with typing of its own not yet taken back, that typing goes
  // first, one change at a time, as form fields do; elsewhere, or once it
  // is all taken back, the last command. An edit not yet applied is asked
  // about first, as a list click does: Yes applies it, which is then the
  // last command, and goes no further; No drops it and goes on; Cancel
  // keeps it and does nothing.
  void OnUndo();
  void OnRedo();
  // A copy of the current hardpoint right after it, made current: its every
  // float under the first free NAME_2, NAME_3, ...; or its mirror image
  // across plane, named as MirrorCopyName says. An edit not yet applied is
  // asked about first.
  void OnDuplicate();
  void OnMirrorCopy(MirrorPlane plane);
  // The table as glTF nodes for a 3D package, to a file the user picks; and
  // the table replaced from such a file as one step, the changes shown. The
  // same conversion as the command line's (gltf/hardpoint_gltf.h), in the
  // mesh's own axes. An edit not yet applied is asked about first.
  void OnExportGltf();
  void OnImportGltf();

  // The window became active again: when the file changed on disk and
  // nothing is unsaved, offers to load it again.
  void OnActivate();
  // Where the editor looks at files on disk; SystemDisk() unless replaced.
  void UseDisk(DiskProbe& probe);
  // Where the recovery journals live (RecoveryJournal); none unless given.
  // From then on each command that changes the table is journaled, and a
  // load offers what an editor that did not close left for the mesh.
  void UseRecoveryFolder(const std::filesystem::path& folder);
  // The journal's files; the system's unless replaced (tests fail writes).
  void UseJournalFiles(JournalFiles files);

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
  bool CanUndo() const;  // a command to take back
  bool CanRedo() const;  // a command taken back to do again
  bool CanDelete() const;
  bool HasCurrentRecord() const;
  bool HasUnsavedWork() const;
  bool HasFile() const;  // a mesh is open

 private:
  void EnableEditing();
  void FillList();
  void ClearList();
  void ClearTableAndList();
  // Before a list is emptied: the focus on its last item, which keeps the
  // reports of the emptying to a few whatever its length.
  void FocusLastItem();
  void EnableSave(bool on);  // Save and Save As together
  void EnableDelete(bool on);
  void KeepCurrentInSight();
  // After a command or a step: the list rebuilt with record current selected
  // as the commands leave it, the keyboard on the list.
  void ShowTableAt(int current);
  // Records a command's step, with whether Delete was on before it (the
  // Delete of the last record turns it off).
  void Done(TableStep step, bool deleteWasOn);
  void ApplyStep(const TableStep& step, bool back);
  // An edit not yet applied, before a command that goes on from the stored
  // record: true when the user had it applied (Yes).
  bool AppliedPendingEdit();
  // The same question, with Cancel when cancellable (the undo's and redo's:
  // Cancel, or Esc, keeps the typing and takes nothing back); No when there
  // was nothing to ask about.
  Answer PendingEditAnswer(bool cancellable);
  // Inserts copy (made by the hardpoint edits) as the current record's step.
  void AddCopy(const Result<int>& copy);
  FieldState FieldNow(int id);
  static bool IsEditField(int id);
  void StepField(int id, bool back);
  void RememberDisk();
  // The journal goes on from the file as now on disk (onDisk); none without.
  void RebaseJournal();
  void Journal(JournalOp op, const TableStep& step);
  // What an editor that did not close left for the mesh just loaded.
  void OfferLeftJournal(const JournalHead& loaded);
  // The steps done again onto the table as loaded, all or none: false when
  // one does not fit the table (nothing changes then).
  bool Replay(const std::vector<JournalStep>& steps);
  // The loaded or saved file against the disk; Same when there is none.
  DiskChange CheckDisk(Status* gone = nullptr);
  // A Save As target against the loaded file: Changed when target is a name
  // of it (a link, or its own path) and its bytes are not the ones loaded or
  // saved; Same for another file or none.
  DiskChange CheckSaveTarget(const std::filesystem::path& target);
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
  bool deleteEnabled = false;
  EditHistory history;
  FieldHistory fieldHistory;
  std::map<int, FieldState> fieldsShown;  // each field as last shown or typed
  DiskProbe* disk;
  std::optional<DiskState> onDisk;  // the file as last loaded or saved
  std::optional<FileStamp> declinedStamp;  // a reload the user declined
  bool askingAboutDisk = false;
  // The six number fields and the pending edit before a drag in the view.
  struct MoveStart {
    int index = -1;
    FieldState fields[EditorValues::kCount];
    bool changed = false;
  };
  std::optional<MoveStart> moveStart;
  RecoveryJournal journal;
};
