// An editor's view for the benchmarks whose list is the list model alone:
// what the editor costs, whatever the toolkit.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "editor/editor.h"
#include "editor/editor_view.h"
#include "editor/file_places.h"
#include "editor/list_model.h"

namespace bench {

// Every operation takes effect at once; questions are answered Yes, and
// Load picks `pick`.
class ModelView : public EditorView {
 public:
  // The text is stored before the editor hears of it, so a GetFieldText made from inside
  // OnFieldChanged already reads the new value. Every call is reported, even one that sets the
  // same text again.
  void SetFieldText(int id, const std::u16string& text) override {
    fields[id] = text;
    if (editor) editor->OnFieldChanged(id);
  }
  // An id never set reads as empty text, since the lookup adds an empty entry for it.
  std::u16string GetFieldText(int id) override { return fields[id]; }
  void EnableControl(int, bool) override {}
  // A bare caret behind the last UTF-16 unit: a field holding u"new1" gives {4, 4}.
  FieldSelection GetFieldSelection(int id) override {
    const int end = static_cast<int>(fields[id].size());
    return {end, end};
  }
  void SetFieldSelection(int, int, int) override {}
  void ScrollFieldCaret(int) override {}
  void FocusControl(int) override {}
  int FocusedControl() override { return IDC_HARDPOINT_LIST; }

  int ListItemCount() override { return list.Count(); }
  void ListDeleteItem(int i) override { list.Delete(i); }
  void ListInsertItem(int i, const std::u16string& text) override { list.Insert(i, text); }
  void ListSelectItem(int i, bool focused) override { list.Select(i, focused); }
  void ListEnsureVisible(int) override {}
  void ListFocusItem(int i) override { list.Focus(i); }
  int ListGetSelectionMark() override { return list.SelectionMark(); }
  void ListSetSelectionMark(int i) override { list.SetSelectionMark(i); }

  void SetTitle(const std::u16string&) override {}
  void ShowListHint(bool) override {}
  bool AskYesNo(const std::u16string&) override { return true; }
  bool AskYesNoDefaultNo(const std::u16string&) override { return true; }
  Answer AskYesNoCancel(const std::u16string&) override { return Answer::Yes; }
  void ShowError(const std::u16string&) override {}
  void ShowNotice(const std::u16string&) override {}
  // Reads `pick` at each call, so it must be set before the command that opens a file.
  std::optional<FilePick> PickOpenFile(const std::u16string&) override { return FilePickOf(pick); }
  std::optional<FilePick> PickSaveFile(const std::u16string&) override { return std::nullopt; }

  // Null until the owner sets it, as the Editor is itself built from this view; until then field
  // and list changes are stored but reported to nobody.
  Editor* editor = nullptr;
  std::u16string pick;
  std::map<int, std::u16string> fields;
  // The callback holds this view's address, so the view must stay where it was built: a copy's
  // list would report to the first view's editor.
  ListModel list{[this](int item, unsigned newState, unsigned oldState) {
    if (editor) editor->OnListItemChanged(item, newState, oldState);
  }};
};

}  // namespace bench
