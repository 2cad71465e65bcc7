// An EditorView without a window, for driving the editor the way a person
// would: fields that report every text write at once, a caret per field, the
// platform list's item states, and scripted answers to questions and picks.
// Anything the script did not foresee (a question without an answer, typing
// into a disabled field, pressing a disabled button) goes to onFailure, which
// adds a GoogleTest failure unless replaced.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_view.h"
#include "editor/list_model.h"

class Editor;

// YesNoDefaultNo: a yes/no question whose default button is No.
enum class MessageKind { Error, Notice, YesNo, YesNoCancel, OpenPick, SavePick, YesNoDefaultNo };

struct LoggedMessage {
  MessageKind kind;
  std::u16string text;  // the filter for a pick
  bool operator==(const LoggedMessage&) const = default;
};

// Readable test output.
void PrintTo(const LoggedMessage& message, std::ostream* os);

class FakeView : public EditorView {
 public:
  FakeView();

  // Where the notifications go; without an editor they go nowhere.
  void Attach(Editor* editor);

  // EditorView.
  void SetFieldText(int id, const std::u16string& text) override;
  std::u16string GetFieldText(int id) override;
  void EnableControl(int id, bool on) override;
  FieldSelection GetFieldSelection(int id) override;
  void SetFieldSelection(int id, int start, int end) override;
  void ScrollFieldCaret(int id) override;
  void FocusControl(int id) override;
  int FocusedControl() override;
  int ListItemCount() override;
  void ListDeleteItem(int i) override;
  void ListInsertItem(int i, const std::u16string& text) override;
  void ListSelectItem(int i, bool focused) override;
  void ListEnsureVisible(int i) override;
  void ListFocusItem(int i) override;
  int ListGetSelectionMark() override;
  void ListSetSelectionMark(int i) override;
  void SetTitle(const std::u16string& text) override;
  void ShowListHint(bool on) override { listHint = on; }
  bool AskYesNo(const std::u16string& text) override;
  bool AskYesNoDefaultNo(const std::u16string& text) override;
  Answer AskYesNoCancel(const std::u16string& text) override;
  void ShowError(const std::u16string& text) override;
  void ShowNotice(const std::u16string& text) override;
  std::optional<FilePick> PickOpenFile(const std::u16string& filter) override;
  std::optional<FilePick> PickSaveFile(const std::u16string& filter) override;

  // What a person does. Each typing action is one change of the text, then
  // one report; the caret ends behind what was typed.
  void Type(int id, std::u16string_view keys);     // one key at a time
  void Paste(int id, std::u16string_view text);    // over the selection
  void Replace(int id, std::u16string_view text);  // select all, then paste
  void Backspace(int id);
  void PlaceCaret(int id, int start, int end);  // no report, like a click
  void ClickItem(int i);
  // Presses a button; false (and a failure) when it is disabled.
  bool Press(int id);
  // Quit, Esc or the close box: true when the window may close.
  bool Close();

  // The script.
  void ScriptAnswer(Answer answer);
  void ScriptPick(std::optional<FilePick> pick);
  // Answers for whatever the queues do not hold (a fuzzer's choices); when
  // unset, such a question is a failure.
  std::function<Answer(MessageKind, const std::u16string&)> answerSource;
  std::function<std::optional<FilePick>(MessageKind)> pickSource;
  std::function<void(const std::string&)> onFailure;
  // Sees every list report before the editor does.
  std::function<void(int item, unsigned newState, unsigned oldState)> onListReport;
  bool ScriptUsedUp() const;

  // What can be seen.
  std::u16string Text(int id) const;
  FieldSelection Selection(int id) const;
  bool Enabled(int id) const;
  int Focus() const { return focus; }
  const std::u16string& Title() const { return title; }
  bool ListHint() const { return listHint; }
  const std::vector<LoggedMessage>& Messages() const { return messages; }
  void ClearMessages() { messages.clear(); }
  const ListModel& List() const { return list; }
  std::vector<std::u16string> ListTexts() const;
  int ListVisibleItem() const { return visibleItem; }

 private:
  struct Field {
    std::u16string text;
    int start = 0, end = 0;
  };
  Field& FieldAt(int id);
  void ChangeText(int id, std::u16string text, int caret);
  void Fail(const std::string& what);
  Answer NextAnswer(MessageKind kind, const std::u16string& text);
  bool YesOrNo(MessageKind kind, const std::u16string& text);
  std::optional<FilePick> NextPick(MessageKind kind, const std::u16string& filter);

  Editor* editor = nullptr;
  std::map<int, Field> fields;
  std::map<int, bool> enabled;
  ListModel list;
  int focus = 0;
  int visibleItem = -1;
  std::u16string title;
  bool listHint = false;  // the empty list's words for no mesh loaded
  std::vector<LoggedMessage> messages;
  std::deque<Answer> answers;
  std::deque<std::optional<FilePick>> picks;
};
