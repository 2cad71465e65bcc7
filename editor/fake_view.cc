/*
 * Keeps the state of an editor window in memory, so that tests can drive an Editor and look at the
 * result. Field writes from the editor and typing from a test both end in ChangeText, which stores
 * the text and caret before it notifies the attached editor. List calls go to the list model,
 * whose state reports come back through the callback set up in the constructor. Questions and
 * picks are logged, then answered from the scripted queue, then from the fallback source, and
 * otherwise end in Fail. Attach must come first if the editor is to hear of changes.
 */
#include "editor/fake_view.h"

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/field_rules.h"
#include "hardpoints/utf.h"

namespace {

bool IsField(int id) {
  return std::find(kFieldIds.begin(), kFieldIds.end(), id) != kFieldIds.end();
}

const char* KindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error:
      return "error";
    case MessageKind::Notice:
      return "notice";
    case MessageKind::YesNo:
      return "yes/no question";
    case MessageKind::YesNoCancel:
      return "yes/no/cancel question";
    case MessageKind::YesNoDefaultNo:
      return "yes/no question, No by default";
    case MessageKind::OpenPick:
      return "open pick";
    case MessageKind::SavePick:
      return "save pick";
  }
  // Reached only by a value outside the enumerators. Without a default case, compilers can still
  // warn about a kind that is not handled.
  return "?";
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoggedMessage.
void PrintTo(const LoggedMessage& message, std::ostream* os) {
  *os << KindName(message.kind) << " \"" << ToUtf8(message.text) << "\"";
}

FakeView::FakeView()
    : onFailure([](const std::string& what) { ADD_FAILURE() << what; }),
      list([this](int item, unsigned newState, unsigned oldState) {
        // Both targets are read at the time of the report, so they may be set or replaced after
        // construction.
        if (onListReport) onListReport(item, newState, oldState);
        if (editor) editor->OnListItemChanged(item, newState, oldState);
      }) {}

void FakeView::Attach(Editor* e) { editor = e; }

void FakeView::Fail(const std::string& what) {
  if (onFailure) onFailure(what);
}

// Creates an empty field on first use, and still returns a usable reference after a failure. Map
// references survive later insertions, so callers may hold one while other fields are added.
FakeView::Field& FakeView::FieldAt(int id) {
  if (!IsField(id)) Fail("not an edit field: " + std::to_string(id));
  return fields[id];
}

// Like the platform's edit control: the caret goes to the start of a text set
// as a whole, and the change is reported before the call returns.
void FakeView::SetFieldText(int id, const std::u16string& text) { ChangeText(id, text, 0); }

void FakeView::ChangeText(int id, std::u16string text, int caret) {
  Field& field = FieldAt(id);
  field.text = std::move(text);
  field.start = field.end = std::min<int>(caret, static_cast<int>(field.text.size()));
  // Comes last because the editor may read or rewrite this field during the report; nothing
  // afterwards overwrites what it did.
  if (editor) editor->OnFieldChanged(id);
}

std::u16string FakeView::GetFieldText(int id) { return FieldAt(id).text; }

void FakeView::EnableControl(int id, bool on) { enabled[id] = on; }

FieldSelection FakeView::GetFieldSelection(int id) {
  const Field& field = FieldAt(id);
  return {field.start, field.end};
}

// An out-of-range position is reported but still clamped. With the text "abc", 0..65535 is valid
// and selects 0..3. The ends are not put in order, so start may exceed end.
void FakeView::SetFieldSelection(int id, int start, int end) {
  if (start < 0 || start > 0xFFFF || end < 0 || end > 0xFFFF) {
    Fail("caret position outside 0..65535");
  }
  Field& field = FieldAt(id);
  const int size = static_cast<int>(field.text.size());
  field.start = std::clamp(start, 0, size);
  field.end = std::clamp(end, 0, size);
}

// There is nothing to scroll; the lookup only checks that the id is an edit field.
void FakeView::ScrollFieldCaret(int id) { FieldAt(id); }

void FakeView::FocusControl(int id) { focus = id; }
int FakeView::FocusedControl() { return focus; }

int FakeView::ListItemCount() { return list.Count(); }

void FakeView::ListDeleteItem(int i) { list.Delete(i); }

void FakeView::ListInsertItem(int i, const std::u16string& text) { list.Insert(i, text); }

void FakeView::ListSelectItem(int i, bool focused) { list.Select(i, focused); }

void FakeView::ListEnsureVisible(int i) { visibleItem = i; }

void FakeView::ListFocusItem(int i) { list.Focus(i); }

int FakeView::ListGetSelectionMark() { return list.SelectionMark(); }

void FakeView::ListSetSelectionMark(int i) { list.SetSelectionMark(i); }

void FakeView::SetTitle(const std::u16string& text) { title = text; }

Answer FakeView::NextAnswer(MessageKind kind, const std::u16string& text) {
  messages.push_back({kind, text});
  // Queued answers are used in order, whatever the kind of question, so a script has to match the
  // order in which the editor asks.
  if (!answers.empty()) {
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  if (answerSource) return answerSource(kind, text);
  Fail(std::string("unexpected ") + KindName(kind) + ": " + ToUtf8(text));
  // YesOrNo would report a second failure for Cancel, so yes/no questions fall back to No.
  return kind == MessageKind::YesNo || kind == MessageKind::YesNoDefaultNo ? Answer::No
                                                                           : Answer::Cancel;
}

bool FakeView::AskYesNo(const std::u16string& text) { return YesOrNo(MessageKind::YesNo, text); }

bool FakeView::AskYesNoDefaultNo(const std::u16string& text) {
  return YesOrNo(MessageKind::YesNoDefaultNo, text);
}

bool FakeView::YesOrNo(MessageKind kind, const std::u16string& text) {
  const Answer answer = NextAnswer(kind, text);
  if (answer == Answer::Cancel) Fail("Cancel scripted for a Yes/No question");
  return answer == Answer::Yes;
}

Answer FakeView::AskYesNoCancel(const std::u16string& text) {
  return NextAnswer(MessageKind::YesNoCancel, text);
}

void FakeView::ShowError(const std::u16string& text) {
  messages.push_back({MessageKind::Error, text});
}

void FakeView::ShowNotice(const std::u16string& text) {
  messages.push_back({MessageKind::Notice, text});
}

std::optional<FilePick> FakeView::NextPick(MessageKind kind, const std::u16string& filter) {
  messages.push_back({kind, filter});
  // A queued nullopt is a scripted cancel, which differs from an empty queue.
  if (!picks.empty()) {
    auto pick = std::move(picks.front());
    picks.pop_front();
    return pick;
  }
  if (pickSource) return pickSource(kind);
  Fail(std::string("unexpected ") + KindName(kind));
  return std::nullopt;
}

std::optional<FilePick> FakeView::PickOpenFile(const std::u16string& filter) {
  return NextPick(MessageKind::OpenPick, filter);
}

std::optional<FilePick> FakeView::PickSaveFile(const std::u16string& filter) {
  return NextPick(MessageKind::SavePick, filter);
}

void FakeView::Type(int id, std::u16string_view keys) {
  for (const char16_t key : keys) Paste(id, std::u16string_view(&key, 1));
}

// With "abcd" and the selection 1..3, pasting "X" keeps "a" and "d", giving "aXd" with the caret
// at 2.
void FakeView::Paste(int id, std::u16string_view text) {
  if (!Enabled(id)) {
    Fail("typing into disabled field " + std::to_string(id));
    return;
  }
  // Set before the change, so that an editor asking for the focus during the report gets this
  // field.
  focus = id;
  const Field& field = FieldAt(id);
  // The selection may run backwards, so the lower end is worked out here.
  const auto from = static_cast<std::size_t>(std::min(field.start, field.end));
  const auto to = static_cast<std::size_t>(std::max(field.start, field.end));
  if (from == to && text.empty()) return;  // no change, no report
  std::u16string newText = field.text.substr(0, from);
  newText += text;
  newText += field.text.substr(to);
  ChangeText(id, std::move(newText), static_cast<int>(from + text.size()));
}

void FakeView::Replace(int id, std::u16string_view text) {
  PlaceCaret(id, 0, static_cast<int>(FieldAt(id).text.size()));
  Paste(id, text);
}

// With "abc" and the caret at 2, erases index 1, leaving "ac" and the caret at 1. A selection is
// erased instead by pasting nothing over it.
void FakeView::Backspace(int id) {
  if (!Enabled(id)) {
    Fail("typing into disabled field " + std::to_string(id));
    return;
  }
  focus = id;
  const Field& field = FieldAt(id);
  if (field.start != field.end) {
    Paste(id, u"");
    return;
  }
  if (field.start == 0) return;  // nothing to erase: no change, no report
  std::u16string newText = field.text;
  newText.erase(static_cast<std::size_t>(field.start - 1), 1);
  ChangeText(id, std::move(newText), field.start - 1);
}

void FakeView::PlaceCaret(int id, int start, int end) {
  Field& field = FieldAt(id);
  const int size = static_cast<int>(field.text.size());
  field.start = std::clamp(start, 0, size);
  field.end = std::clamp(end, 0, size);
}

void FakeView::ClickItem(int i) {
  // Moved first, so that reports raised by the selection find the list focused.
  focus = IDC_HARDPOINT_LIST;
  list.UserSelect(i);
}

bool FakeView::Press(int id) {
  // Quit and Load can be pressed whatever their recorded enabled state.
  if (id != IDC_QUIT && id != IDC_LOAD && !Enabled(id)) {
    Fail("pressing disabled button " + std::to_string(id));
    return false;
  }
  if (!editor) return true;
  // Quit bypasses the command table because its result is whether the window may close; false here
  // is a refusal, not a failure.
  if (id == IDC_QUIT) return Close();
  if (!RunEditorCommand(*editor, id)) {
    Fail("not a button: " + std::to_string(id));
    return false;
  }
  return true;
}

bool FakeView::Close() { return !editor || editor->CanClose(); }

void FakeView::ScriptAnswer(Answer answer) { answers.push_back(answer); }

void FakeView::ScriptPick(std::optional<FilePick> pick) { picks.push_back(std::move(pick)); }

// Looks only at the queues, so a test can check at its end that the editor asked for everything
// scripted.
bool FakeView::ScriptUsedUp() const { return answers.empty() && picks.empty(); }

// Uses find rather than FieldAt, so looking at an untouched or unknown id adds no field and
// reports no failure.
std::u16string FakeView::Text(int id) const {
  const auto it = fields.find(id);
  return it == fields.end() ? std::u16string() : it->second.text;
}

FieldSelection FakeView::Selection(int id) const {
  const auto it = fields.find(id);
  return it == fields.end() ? FieldSelection{} : FieldSelection{it->second.start, it->second.end};
}

// Controls start enabled, as in the window's template.
bool FakeView::Enabled(int id) const {
  const auto it = enabled.find(id);
  return it == enabled.end() || it->second;
}

std::vector<std::u16string> FakeView::ListTexts() const {
  std::vector<std::u16string> texts;
  for (int i = 0; i < list.Count(); ++i) texts.push_back(list.TextAt(i));
  return texts;
}
