// What the editor needs of its window. Every operation takes effect before it
// returns, and notifications are synchronous: SetFieldText reports the change
// to Editor::OnFieldChanged (also when the text is unchanged), and a list
// operation that changes an item's state reports it to
// Editor::OnListItemChanged, before returning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editor/control_ids.h"

// List item state bits (the platform list-view's values).
enum ListItemState : unsigned {
  ListFocused = 0x1,
  ListSelected = 0x2,
};

enum class Answer { Yes, No, Cancel };

// The empty list's words while no mesh is loaded (EditorView::ShowListHint).
extern const std::u16string kListHint;

// The icon of each kind of message box the view shows, on every host:
// errors show the error icon, notices the warning, questions the question.
enum class BoxIcon { Error, Warning, Question };
inline constexpr BoxIcon kErrorIcon = BoxIcon::Error;
inline constexpr BoxIcon kNoticeIcon = BoxIcon::Warning;
inline constexpr BoxIcon kQuestionIcon = BoxIcon::Question;

struct FieldSelection {
  int start = 0;  // caret positions, 0..65535
  int end = 0;
};

struct FilePick {
  std::u16string fullPath;
  std::u16string fileName;  // last component of fullPath; FilePickOf makes both
};

class EditorView {
 public:
  virtual ~EditorView() = default;

  virtual void SetFieldText(int id, const std::u16string& text) = 0;
  virtual std::u16string GetFieldText(int id) = 0;
  virtual void EnableControl(int id, bool on) = 0;
  virtual FieldSelection GetFieldSelection(int id) = 0;
  // A position beyond the end of the text puts the caret at the end.
  virtual void SetFieldSelection(int id, int start, int end) = 0;
  virtual void ScrollFieldCaret(int id) = 0;
  virtual void FocusControl(int id) = 0;
  // The control with the keyboard focus; 0 when none of the window's has it.
  virtual int FocusedControl() = 0;

  virtual int ListItemCount() = 0;
  virtual void ListDeleteItem(int i) = 0;
  virtual void ListInsertItem(int i, const std::u16string& text) = 0;
  virtual void ListSelectItem(int i, bool focused) = 0;
  virtual void ListEnsureVisible(int i) = 0;
  // Moves the focused state to item i (where the keyboard goes on from),
  // leaving the selection as it is; reports like ListSelectItem.
  virtual void ListFocusItem(int i) = 0;
  virtual int ListGetSelectionMark() = 0;  // -1 when none
  virtual void ListSetSelectionMark(int i) = 0;

  virtual void SetTitle(const std::u16string& text) = 0;
  // With no mesh loaded the empty list shows kListHint in its own area, so
  // a newcomer sees what to do; off once a file is loaded.
  virtual void ShowListHint(bool on) = 0;
  // Questions show kQuestionIcon.
  virtual bool AskYesNo(const std::u16string& text) = 0;  // true for Yes
  // The same with No as the default button, for a Yes that loses what
  // cannot be had back: Enter keeps it.
  virtual bool AskYesNoDefaultNo(const std::u16string& text) = 0;
  virtual Answer AskYesNoCancel(const std::u16string& text) = 0;
  virtual void ShowError(const std::u16string& text) = 0;   // kErrorIcon, OK
  virtual void ShowNotice(const std::u16string& text) = 0;  // kNoticeIcon, OK
  // filter is "Iff file (*.iff)|*.iff||"; nullopt when cancelled.
  virtual std::optional<FilePick> PickOpenFile(const std::u16string& filter) = 0;
  virtual std::optional<FilePick> PickSaveFile(const std::u16string& filter) = 0;
};
