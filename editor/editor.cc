#include "editor/editor.h"

#include <system_error>

#include "editor/field_rules.h"
#include "hardpoints/document_messages.h"
#include "hardpoints/hardpoint_edits.h"
#include "hardpoints/utf.h"
#include "iff/content_hash.h"

const std::u16string appTitle = u"Tevlo Hardpoint Editor";
const std::u16string kListHint = u"No mesh loaded.\nClick Load (Ctrl+O), or drop a mesh file here.";

namespace {

const std::u16string kFileFilter = u"Iff file (*.iff)|*.iff||";
const std::u16string kChangedQuestion = u"Hardpoint has changed.\nDo you want to update it?";
const std::u16string kApplyQuestion =
    u"Current hardpoint has not been updated.\nApply changes before saving?";
const std::u16string kDiscardQuestion = u"There are unsaved changes.\nDiscard them?";
const std::u16string kDeleteQuestion = u"Are you sure?";
const std::u16string kOverwriteQuestion =
    u"The file has changed on disk since it was loaded.\nOverwrite it?";
const std::u16string kReloadQuestion = u"The file has changed on disk.\nReload it?";
const std::u16string kRemovedNotice = u"The file was removed from disk.";
const std::u16string kRestoreQuestion =
    u"Unsaved changes from an earlier session were found. Restore them?";
const std::u16string kReplayFailedNotice =
    u"The unsaved changes from the earlier session do not fit this file.\nNothing was restored.";

// Why an edit of the hardpoint named `name` was refused, as the user is told.
// A name read from the file or let through by the field's filter is
// well-formed, so it keeps every character through UTF-8.
std::u16string RefusedMessage(const Status& why, const std::u16string& name) {
  const std::string shown = ToUtf8(name);
  return ToUtf16(RefusedNameMessage(why, shown, "'" + shown + "'"));
}

HardpointRecord RecordAt(const HardpointTable& table, int index) {
  return {table.TransformAt(index), table.NameAt(index)};
}

bool SameRecord(const HardpointRecord& a, const HardpointRecord& b) {
  return a.name == b.name && FileFloatsFromTransform(a.transform) == FileFloatsFromTransform(b.transform);
}

// Whether a journaled undo or redo takes back (or does again) the step the
// history holds there: the same kind, index and record carried.
bool SameStep(const TableStep& held, const JournalStep& journaled) {
  const TableStep& s = journaled.step;
  if (held.kind != s.kind || held.index != s.index) return false;
  if (journaled.op == JournalOp::Undo) {
    return s.kind == TableStep::Kind::Insert || SameRecord(held.before, s.before);
  }
  return s.kind == TableStep::Kind::Remove || SameRecord(held.after, s.after);
}

// Whether step's index fits a table of count records, going forward or back.
bool FitsTable(const TableStep& step, int count, bool back) {
  const bool inserting = (step.kind == TableStep::Kind::Insert) != back &&
                         step.kind != TableStep::Kind::Replace;
  return step.index >= 0 && step.index < count + (inserting ? 1 : 0);
}

}  // namespace

Editor::Editor(EditorView& window)
    : view(window),
      table(std::make_unique<HardpointTable>()),
      document(std::make_unique<HardpointDocument>(
          *table, [&window](const std::u16string& text) { window.ShowNotice(text); })),
      disk(&SystemDisk()) {}

// The document refers to the table, so it goes first (members in reverse).
Editor::~Editor() = default;

void Editor::Start() {
  ResetEditor();
  ShowValues();
}

void Editor::ResetEditor() {
  view.SetTitle(appTitle);
  view.ShowListHint(true);
  for (const int id : kFieldIds) view.EnableControl(id, false);
  for (const int id : {IDC_ADD, IDC_SAVE, IDC_SAVE_AS, IDC_UPDATE}) view.EnableControl(id, false);
  EnableDelete(false);
  saveEnabled = false;
  fillingFields = true;
  view.SetFieldText(IDC_NAME, u"");
  for (const int id : kNumberFieldIds) view.SetFieldText(id, u"0");
  hardpointChanged = false;
  fillingFields = false;
  // The state matches the fields, so Add on a file without hardpoints stores
  // what the user sees rather than numbers held from before.
  values = EditorValues{};
  currentName.clear();
  selectedIndex = -1;
  fieldHistory.Clear();
  for (const int id : kFieldIds) fieldsShown[id] = FieldNow(id);
}

void Editor::EnableEditing() {
  for (const int id : kFieldIds) view.EnableControl(id, true);
  view.EnableControl(IDC_ADD, true);
  EnableDelete(true);
  EnableSave(false);
  view.EnableControl(IDC_UPDATE, false);
  hardpointChanged = false;
  view.SetTitle(appTitle + u" : " + fileName);
  view.ShowListHint(false);
}

void Editor::EnableDelete(bool on) {
  view.EnableControl(IDC_DELETE, on);
  deleteEnabled = on;
}

void Editor::EnableSave(bool on) {
  view.EnableControl(IDC_SAVE, on);
  view.EnableControl(IDC_SAVE_AS, on);
  saveEnabled = on;
}

void Editor::ClearList() {
  while (view.ListItemCount() > 0) view.ListDeleteItem(0);
}

void Editor::ClearTableAndList() {
  table->Clear();
  FocusLastItem();
  ClearList();
}

// Emptied from the front, a list hands its focus on to the next item with
// a report for each; from the last item it hands it on once.
void Editor::FocusLastItem() {
  if (const int count = view.ListItemCount(); count > 1) view.ListFocusItem(count - 1);
}

void Editor::FillList() {
  ClearList();
  for (int i = 0; i < table->Count(); ++i) view.ListInsertItem(i, table->NameAt(i));
  if (table->Count() > 0) {
    view.ListSelectItem(0, true);
    view.ListEnsureVisible(0);
    view.FocusControl(IDC_HARDPOINT_LIST);
  }
}

bool Editor::HasCurrentRecord() const {
  return selectedIndex >= 0 && selectedIndex < table->Count();
}

bool Editor::HasUnsavedWork() const { return saveEnabled || hardpointChanged; }

bool Editor::CanClose() { return !HasUnsavedWork() || view.AskYesNo(kDiscardQuestion); }

void Editor::OnLoad() {
  const auto pick = view.PickOpenFile(kFileFilter);
  if (pick) LoadPicked(*pick);
}

void Editor::LoadPicked(const FilePick& pick) {
  if (HasUnsavedWork() && !view.AskYesNo(kDiscardQuestion)) return;
  filePath = pick.fullPath;
  fileName = pick.fileName;
  // The work it recorded was discarded with the question (or saved).
  journal.Discard();
  journal.Stop();
  ClearTableAndList();
  ResetEditor();
  history.Clear();
  onDisk.reset();
  declinedStamp.reset();
  // The stamp comes first: a change while the file is read then shows as a
  // stamp of its own, and its bytes are compared.
  const std::filesystem::path path = PathFromUtf16(filePath);
  const Result<FileStamp> stamp = disk->Stamp(path);
  if (document->Load(path)) {
    std::optional<JournalHead> loaded;
    if (stamp) {
      const IffImage& bytes = document->Reader();
      onDisk = DiskState{*stamp, ContentHash(bytes.Buffer(), std::size_t(bytes.Held()))};
      loaded = JournalHead{filePath, *stamp, std::uint64_t(bytes.Held()), onDisk->hash};
    }
    FillList();
    EnableEditing();
    if (loaded) OfferLeftJournal(*loaded);
  }
}

void Editor::OfferLeftJournal(const JournalHead& loaded) {
  const LeftJournal left = journal.Loaded(filePath, loaded);
  switch (left.kind) {
    case LeftJournal::Kind::None:
    case LeftJournal::Kind::Live:
      return;
    case LeftJournal::Kind::Refused:
      view.ShowNotice(left.notice);
      return;
    case LeftJournal::Kind::Restore:
    case LeftJournal::Kind::Stale:
      break;
  }
  if (!view.AskYesNo(kRestoreQuestion)) {
    journal.Discard();
  } else if (left.kind == LeftJournal::Kind::Stale) {
    journal.Discard();
    view.ShowNotice(left.notice);
  } else if (Replay(left.steps)) {
    journal.Restored();
  } else {
    journal.Discard();
    view.ShowNotice(kReplayFailedNotice);
  }
}

bool Editor::Replay(const std::vector<JournalStep>& steps) {
  HardpointTable trial = *table;
  EditHistory replayed;
  bool beyondHistory = false;
  for (const JournalStep& journaled : steps) {
    TableStep step = journaled.step;
    const bool back = journaled.op == JournalOp::Undo;
    const TableStep* held = nullptr;
    if (journaled.op == JournalOp::Undo) held = replayed.Undo();
    if (journaled.op == JournalOp::Redo) held = replayed.Redo();
    if (held) {
      if (!SameStep(*held, journaled)) return false;
      step = *held;
    } else {
      if (!FitsTable(step, trial.Count(), back)) return false;
      // A new command's record as it was, for its undo; an undo or redo
      // the history does not hold took the table past any saved state.
      if (journaled.op == JournalOp::Do && step.kind != TableStep::Kind::Insert) {
        step.before = RecordAt(trial, step.index);
      }
      if (journaled.op != JournalOp::Do) beyondHistory = true;
    }
    if (back) {
      TakeBack(trial, step);
    } else {
      DoAgain(trial, step);
    }
    if (journaled.op == JournalOp::Do) replayed.Push(step);
  }
  *table = std::move(trial);
  history = std::move(replayed);
  if (beyondHistory) history.ForgetSaved();
  const JournalStep& last = steps.back();
  const bool back = last.op == JournalOp::Undo;
  hardpointChanged = false;
  fieldHistory.Clear();
  ShowTableAt(back ? last.step.currentBefore : last.step.currentAfter);
  EnableDelete(back ? last.step.deleteBefore : last.step.deleteAfter);
  view.EnableControl(IDC_UPDATE, false);
  EnableSave(!history.AtSaved());
  return true;
}

void Editor::OnListItemChanged(int item, unsigned newState, unsigned oldState) {
  if (hardpointChanged) {
    if (!HasCurrentRecord()) {
      // The table was emptied under the edit (Load clearing the list): there
      // is nothing left to update.
      hardpointChanged = false;
    } else if (view.AskYesNo(kChangedQuestion)) {
      OnUpdate();
    } else {
      hardpointChanged = false;
    }
  }
  const bool selected = newState == ListSelected || newState == (ListSelected | ListFocused);
  if (!selected || oldState == ListSelected) return;
  if (item < 0 || item >= table->Count()) return;
  selectedIndex = item;
  values = table->GetValues(item);
  currentName = table->NameAt(item);
  fieldHistory.Clear();
  ShowValues();
  view.EnableControl(IDC_UPDATE, false);
}

void Editor::OnViewPick(int item) {
  if (item < 0 || item >= view.ListItemCount()) return;
  // What a user's click on a row does: select with focus, then the mark.
  view.ListSelectItem(item, true);
  if (item < view.ListItemCount()) {
    view.ListSetSelectionMark(item);
    view.ListEnsureVisible(item);
  }
}

void Editor::OnUpdate() {
  hardpointChanged = false;
  if (!HasCurrentRecord()) {
    // Nothing to apply to (a file without hardpoints, or the last one deleted).
    view.EnableControl(IDC_UPDATE, false);
    return;
  }
  const int index = selectedIndex;
  HardpointRecord before = RecordAt(*table, index);
  const Status updated =
      UpdateHardpoint(*table, index, {currentName, AllGiven(values)}, NameSource::EditorField);
  if (!updated) {
    view.ShowError(RefusedMessage(updated, currentName));
    view.EnableControl(IDC_UPDATE, false);
    return;
  }
  TableStep step = TableStep::Replaced(index, std::move(before), RecordAt(*table, index));
  values = table->GetValues(selectedIndex);
  const int mark = view.ListGetSelectionMark();
  ClearList();
  FillList();
  // Without a mark, the first entry that FillList selected stays current.
  if (mark >= 0) {
    view.ListSelectItem(mark, false);
    view.ListSetSelectionMark(mark);
  }
  view.FocusControl(IDC_HARDPOINT_LIST);
  EnableSave(true);
  view.EnableControl(IDC_UPDATE, false);
  KeepCurrentInSight();
  step.currentAfter = selectedIndex;
  Done(std::move(step), deleteEnabled);
}

// Tells the user why the document could not save; false when another path
// would not help either.
bool Editor::SaveFailed(const Status& saved) {
  view.ShowNotice(DocumentMessage(saved));
  return AnotherPathMayHelp(saved);
}

void Editor::OnSave() {
  if (hardpointChanged) {
    const Answer answer = view.AskYesNoCancel(kApplyQuestion);
    if (answer == Answer::Cancel) return;
    // Saves whatever the update did, also after a duplicate name.
    if (answer == Answer::Yes) OnUpdate();
  }
  // The loaded file replaced or changed behind the editor's back is not
  // overwritten unasked; one removed is not made again unasked.
  Status gone;
  switch (CheckDisk(&gone)) {
    case DiskChange::Same:
      break;
    case DiskChange::Changed:
      if (!view.AskYesNoDefaultNo(kOverwriteQuestion)) return;
      break;
    case DiskChange::Gone:
      if (gone.SystemError() == std::errc::no_such_file_or_directory) {
        view.ShowNotice(kRemovedNotice);
        OnSaveAs();
      } else if (SaveFailed(gone)) {
        OnSaveAs();
      }
      return;
  }
  if (const Status saved = document->Save({}); saved) {
    EnableSave(false);
    history.MarkSaved();
    RememberDisk();
    RebaseJournal();
  } else if (SaveFailed(saved)) {
    OnSaveAs();
  }
}

void Editor::OnSaveAs() {
  auto pick = view.PickSaveFile(kFileFilter);
  while (pick) {
    if (CheckSaveTarget(PathFromUtf16(pick->fullPath)) == DiskChange::Changed &&
        !view.AskYesNoDefaultNo(kOverwriteQuestion)) {
      return;
    }
    const Status saved = document->Save(PathFromUtf16(pick->fullPath));
    if (saved) {
      filePath = pick->fullPath;
      fileName = pick->fileName;
      history.MarkSaved();
      RememberDisk();
      RebaseJournal();
      // The saved table does not hold an edit not yet applied: keep it
      // pending so that it can still be applied, and is not lost unasked.
      const bool edited = hardpointChanged;
      EnableEditing();
      if (edited) {
        hardpointChanged = true;
        view.EnableControl(IDC_UPDATE, true);
      }
      return;
    }
    if (!SaveFailed(saved)) return;
    pick = view.PickSaveFile(kFileFilter);
  }
}

void Editor::OnDelete() {
  const int mark = view.ListGetSelectionMark();
  // Without a mark there is nothing to delete: no question.
  if (mark >= 0 && mark < table->Count() && view.AskYesNo(kDeleteQuestion)) {
    hardpointChanged = false;
    const bool deleteWasOn = deleteEnabled;
    TableStep step = TableStep::Removed(mark, RecordAt(*table, mark), mark);
    table->RemoveAt(mark);
    ClearList();
    FillList();
    EnableSave(true);
    if (table->Count() == 0) selectedIndex = -1;
    step.currentAfter = selectedIndex;
    if (view.ListGetSelectionMark() < 0) EnableDelete(false);
    Done(std::move(step), deleteWasOn);
    return;
  }
  if (view.ListGetSelectionMark() < 0) EnableDelete(false);
}

void Editor::OnAdd() {
  const std::u16string name = view.GetFieldText(IDC_NAME);
  const int current = HasCurrentRecord() ? selectedIndex : -1;
  const Result<int> added = AddHardpoint(*table, name, values, NameSource::EditorField);
  if (!added) {
    view.ShowError(RefusedMessage(added.AsStatus(), name));
    return;
  }
  hardpointChanged = false;
  const int index = *added;
  Done(TableStep::Inserted(index, RecordAt(*table, index), current), deleteEnabled);
  ClearList();
  FillList();
  view.EnableControl(IDC_UPDATE, false);
  EnableSave(true);
  view.ListSelectItem(index, false);
  view.ListSetSelectionMark(index);
  view.FocusControl(IDC_HARDPOINT_LIST);
  KeepCurrentInSight();
}

// Once a command has rebuilt the list, the keyboard goes on from the current
// record, in sight. The item is already selected, so the focus reports read
// nothing again.
void Editor::KeepCurrentInSight() {
  if (!HasCurrentRecord()) return;
  view.ListFocusItem(selectedIndex);
  view.ListEnsureVisible(selectedIndex);
}

void Editor::Done(TableStep step, bool deleteWasOn) {
  step.deleteBefore = deleteWasOn;
  step.deleteAfter = deleteEnabled;
  Journal(JournalOp::Do, step);
  history.Push(std::move(step));
}

void Editor::Journal(JournalOp op, const TableStep& step) {
  if (const auto failed = journal.Record({op, step})) view.ShowNotice(*failed);
}

void Editor::ShowTableAt(int current) {
  FocusLastItem();
  ClearList();
  FillList();
  if (current > 0 && current < table->Count()) {
    view.ListSelectItem(current, false);
    view.ListSetSelectionMark(current);
  }
  if (table->Count() > 0) view.FocusControl(IDC_HARDPOINT_LIST);
  if (table->Count() == 0) selectedIndex = -1;
  KeepCurrentInSight();
}

void Editor::ApplyStep(const TableStep& step, bool back) {
  hardpointChanged = false;
  fieldHistory.Clear();
  if (back) {
    TakeBack(*table, step);
  } else {
    DoAgain(*table, step);
  }
  Journal(back ? JournalOp::Undo : JournalOp::Redo, step);
  ShowTableAt(back ? step.currentBefore : step.currentAfter);
  EnableDelete(back ? step.deleteBefore : step.deleteAfter);
  view.EnableControl(IDC_UPDATE, false);
  EnableSave(!history.AtSaved());
}

bool Editor::AppliedPendingEdit() { return PendingEditAnswer(false) == Answer::Yes; }

Answer Editor::PendingEditAnswer(bool cancellable) {
  if (!hardpointChanged) return Answer::No;
  if (!HasCurrentRecord()) {
    hardpointChanged = false;
    return Answer::No;
  }
  const Answer answer = cancellable ? view.AskYesNoCancel(kChangedQuestion)
                        : view.AskYesNo(kChangedQuestion) ? Answer::Yes
                                                          : Answer::No;
  if (answer == Answer::Cancel) return answer;  // the typing stays, nothing goes on
  if (answer == Answer::Yes) {
    OnUpdate();
    return answer;
  }
  // Dropped: the fields show the stored record again.
  hardpointChanged = false;
  fieldHistory.Clear();
  values = table->GetValues(selectedIndex);
  currentName = table->NameAt(selectedIndex);
  ShowValues();
  view.EnableControl(IDC_UPDATE, false);
  return answer;
}

void Editor::OnUndo() {
  if (const int field = view.FocusedControl(); IsEditField(field) && fieldHistory.CanUndo(field)) {
    StepField(field, true);
    return;
  }
  if (!history.CanUndo() || PendingEditAnswer(true) != Answer::No) return;
  ApplyStep(*history.Undo(), true);
}

void Editor::OnRedo() {
  if (const int field = view.FocusedControl(); IsEditField(field) && fieldHistory.CanRedo(field)) {
    StepField(field, false);
    return;
  }
  if (!history.CanRedo() || PendingEditAnswer(true) != Answer::No) return;
  ApplyStep(*history.Redo(), false);
}

void Editor::AddCopy(const Result<int>& copy) {
  if (!copy) {
    view.ShowError(ToUtf16(copy.AsStatus().Error()));
    return;
  }
  const int index = *copy;
  Done(TableStep::Inserted(index, RecordAt(*table, index), selectedIndex), deleteEnabled);
  ShowTableAt(index);
  view.EnableControl(IDC_UPDATE, false);
  EnableSave(true);
}

void Editor::OnDuplicate() {
  if (!HasCurrentRecord()) return;
  AppliedPendingEdit();
  if (!HasCurrentRecord()) return;
  AddCopy(DuplicateHardpoint(*table, selectedIndex));
}

void Editor::OnMirrorCopy(MirrorPlane plane) {
  if (!HasCurrentRecord()) return;
  AppliedPendingEdit();
  if (!HasCurrentRecord()) return;
  AddCopy(MirrorCopyHardpoint(*table, selectedIndex, plane));
}

bool Editor::CanDelete() const { return deleteEnabled && HasCurrentRecord(); }
bool Editor::CanUndo() const { return history.CanUndo(); }
bool Editor::CanRedo() const { return history.CanRedo(); }

void Editor::UseDisk(DiskProbe& probe) { disk = &probe; }

void Editor::UseRecoveryFolder(const std::filesystem::path& folder) { journal.UseFolder(folder); }

void Editor::UseJournalFiles(JournalFiles files) { journal.UseFiles(std::move(files)); }

void Editor::RebaseJournal() {
  if (!onDisk) {
    journal.Discard();
    journal.Stop();
    return;
  }
  const IffImage* written = document->Writer();
  journal.Rebase(JournalHead{filePath, onDisk->stamp,
                             std::uint64_t(written->LevelAt(0).size), onDisk->hash});
}

// After a save: the file as it now is on disk, its bytes the ones written.
void Editor::RememberDisk() {
  onDisk.reset();
  declinedStamp.reset();
  const Result<FileStamp> stamp = disk->Stamp(PathFromUtf16(filePath));
  const IffImage* written = document->Writer();
  if (!stamp || !written) return;
  const std::int32_t size = written->LevelAt(0).size;
  if (size < 0 || size > written->Held()) return;
  onDisk = DiskState{*stamp, ContentHash(written->Buffer(), std::size_t(size))};
}

DiskChange Editor::CheckDisk(Status* gone) {
  if (!onDisk) return DiskChange::Same;
  return CompareWithDisk(*disk, PathFromUtf16(filePath), *onDisk, gone);
}

DiskChange Editor::CheckSaveTarget(const std::filesystem::path& target) {
  if (!onDisk) return DiskChange::Same;
  // Nothing there to overwrite, or nothing to look at: the save says why.
  const Result<FileStamp> there = disk->Stamp(target);
  if (!there) return DiskChange::Same;
  // The loaded file under any of its names, or whatever file now has its
  // path, is compared as Save compares it.
  bool loadedFile = there->IsSameFile(onDisk->stamp);
  if (!loadedFile) {
    const Result<FileStamp> here = disk->Stamp(PathFromUtf16(filePath));
    loadedFile = here && there->IsSameFile(*here);
  }
  return loadedFile ? CompareWithDisk(*disk, target, there, *onDisk) : DiskChange::Same;
}

void Editor::OnActivate() {
  if (askingAboutDisk || !onDisk || HasUnsavedWork()) return;
  // One look at the disk: what is compared is what a No remembers.
  const std::filesystem::path path = PathFromUtf16(filePath);
  const Result<FileStamp> now = disk->Stamp(path);
  if (!now || (declinedStamp && *now == *declinedStamp)) return;
  if (CompareWithDisk(*disk, path, now, *onDisk) != DiskChange::Changed) return;
  askingAboutDisk = true;
  const bool reload = view.AskYesNo(kReloadQuestion);
  askingAboutDisk = false;
  if (reload) {
    LoadPicked(FilePick{filePath, fileName});
  } else {
    // Not asked again while the file stays so; a save still asks.
    declinedStamp = *now;
  }
}

const HardpointTable& Editor::Table() const { return *table; }
const std::u16string& Editor::FilePath() const { return filePath; }
const std::u16string& Editor::FileName() const { return fileName; }
const std::u16string& Editor::CurrentName() const { return currentName; }
const EditorValues& Editor::Values() const { return values; }
int Editor::SelectedIndex() const { return selectedIndex; }
bool Editor::HardpointChanged() const { return hardpointChanged; }
