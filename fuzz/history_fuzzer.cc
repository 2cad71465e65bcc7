// Clicks, typing, the command buttons, the quick copies, and undo and redo
// from the list or from a field, in any order, on a small mesh whose names
// collide with the copies' names. After every action the list shows the
// table, the fields show the current record unless an edit is pending, and
// an undo or redo that changed the table lands on the table the user had
// one command before or after. At the end, undo takes everything back to
// the loaded table bit for bit, and redo brings back the last one.
//
// HISTORY_FUZZ_TRACE=1 in the environment prints each action as it runs.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/fake_view.h"
#include "editor/field_rules.h"
#include "editor/file_places.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/temp_dir.h"
#include "hardpoints/number_text.h"
#include "hardpoints/utf.h"
#include "iff/iff_image.h"

namespace {

const std::u16string kChangedQuestion = u"Hardpoint has changed.\nDo you want to update it?";

// Characters the number filters care about, and those of the mesh's names
// and of the copies' suffixes.
constexpr char16_t kPalette[] = {u'-', u'.', u'0', u'1', u'2', u'5', u'9', u'0', u'_', u'2',
                                 u'g', u'u', u'n', u'm', u'L', u'R', u' ', u'e', 0xE9};

struct MeshRecord {
  const char* name;
  FileFloats floats;
};

FileFloats FloatsOf(const EditorValues& values) {
  return FileFloatsFromTransform(TransformFromValues(values));
}

// gun's duplicate and mirror names are taken, and so is Left_wing's mirror
// name and its first numbered form. "skewed" holds floats that field values
// hardly give back (-0, a subnormal, a rotation slightly off): an update of
// it changes its bits, and only an undo brings them back.
const MeshRecord kMesh[] = {
    {"gun", FloatsOf({1.5f, -2, 0.25f, 90, 0, 0})},
    {"gun_2", FloatsOf({0.1f, 0.2f, 0.3f, 33.3f, -45.5f, 12.25f})},
    {"gun_mirror", FloatsOf({-1.5f, -2, 0.25f, -90, 0, 0})},
    {"Left_wing", FloatsOf({3, 1, -0.0f, 0, 10, 0})},
    {"Right_wing", FloatsOf({-3, 1, 0, 0, 10, 0})},
    {"Right_wing_2", FloatsOf({-3, 1, 2, 0, 10, 180})},
    {"skewed", {0.6f, 0.8f, -0.0f, -0.8f, 0.6000001f, 0, 0, 1e-40f, 1.0000001f, 5, -0.0f, 7.5f}},
};

// The first count records of kMesh, as a file; fewer records let the runs
// empty the table.
const std::string& MeshPath(int count) {
  static std::string paths[std::size(kMesh) + 1];
  std::string& path = paths[count];
  if (path.empty()) {
    IffImage w(4096);
    w.PushForm(MakeIffTag("DETA"));
    w.PushForm(MakeIffTag("HARD"));
    for (int i = 0; i < count; ++i) {
      const MeshRecord& record = kMesh[i];
      w.BeginChunk(MakeIffTag("HARD"));
      w.AppendData(record.floats.data(), 48);
      w.AppendData(record.name, std::int32_t(std::strlen(record.name) + 1));
      w.CloseChunk();
    }
    w.LeaveForm();
    w.LeaveForm();
    path = TempPath("history" + std::to_string(count) + ".iff");
    WriteFileBytes(path, w.Buffer(), std::size_t(w.LevelAt(0).size));
  }
  return path;
}

// A table as the file would hold it: every name and every float's bits.
struct TableState {
  std::vector<std::u16string> names;
  std::vector<FileFloats> floats;
};

TableState StateOf(const HardpointTable& table) {
  TableState state;
  for (int i = 0; i < table.Count(); ++i) {
    state.names.push_back(table.NameAt(i));
    state.floats.push_back(table.FileFloatsAt(i));
  }
  return state;
}

bool Same(const TableState& a, const TableState& b) {
  if (a.names != b.names || a.floats.size() != b.floats.size()) return false;
  for (std::size_t i = 0; i < a.floats.size(); ++i) {
    if (std::memcmp(a.floats[i].data(), b.floats[i].data(), sizeof(FileFloats)) != 0) return false;
  }
  return true;
}

// The tables the user's history moves through. A command that changed the
// table puts its result after the current one, dropping what an undo left
// to do again; undo and redo move one back or forward. A step that changed
// no bit (an update to the same floats) leaves no table here: an undo or
// redo across it changes nothing and does not move.
struct History {
  std::vector<TableState> states;
  std::size_t position = 0;

  void Command(const TableState& now) {
    DropRedo();
    states.push_back(now);
    ++position;
  }
  void DropRedo() { states.resize(position + 1); }
};

enum class Move { None, Command, Undo, Redo };

bool tracing = false;

void Trace(const char* format, int a = 0, int b = 0) {
  if (!tracing) return;
  std::fprintf(stderr, format, a, b);
  std::fputc('\n', stderr);
}

// What the window shows against the table. fieldsMayBeStale: an update was
// refused since a row was last selected, and the fields still hold what was
// typed although no edit is pending any more.
void CheckShown(FakeView& view, const Editor& editor, bool fieldsMayBeStale) {
  const HardpointTable& table = editor.Table();
  const std::vector<std::u16string> rows = view.ListTexts();
  FUZZ_CHECK(int(rows.size()) == table.Count());
  for (int i = 0; i < table.Count(); ++i) FUZZ_CHECK(rows[std::size_t(i)] == table.NameAt(i));
  const int selected = view.List().SelectedItem();
  FUZZ_CHECK(selected >= -1 && selected < table.Count());
  const int current = editor.SelectedIndex();
  FUZZ_CHECK(current >= -1 && current < table.Count());
  if (current < 0 || editor.HardpointChanged() || fieldsMayBeStale) return;
  FUZZ_CHECK(selected == current);
  FUZZ_CHECK(editor.CurrentName() == table.NameAt(current));
  FUZZ_CHECK(view.Text(IDC_NAME) == table.NameAt(current));
  const EditorValues values = table.GetValues(current);
  for (int k = 0; k < EditorValues::kCount; ++k) {
    FUZZ_CHECK(view.Text(kNumberFieldIds[k]) == FormatValue(values.At(k)));
  }
}

// Where an undo or redo moved the history, when it changed the table.
void CheckMove(History& history, Move move, const TableState& now) {
  if (move == Move::Undo) {
    FUZZ_CHECK(history.position > 0);
    FUZZ_CHECK(Same(now, history.states[history.position - 1]));
    --history.position;
  } else {
    FUZZ_CHECK(history.position + 1 < history.states.size());
    FUZZ_CHECK(Same(now, history.states[history.position + 1]));
    ++history.position;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tracing = std::getenv("HISTORY_FUZZ_TRACE") != nullptr;
  FuzzedDataProvider input(data, size);
  FakeView view;
  view.onFailure = [](const std::string& what) {
    std::fprintf(stderr, "fake view: %s\n", what.c_str());
    std::abort();
  };
  // Questions answered from the input while it lasts, No in the closing
  // runs; picks cancelled (nothing is loaded again or saved). The undo's and
  // redo's "Hardpoint has changed" has a Cancel too, which keeps the typing
  // and takes nothing back; other questions with a Cancel (Save's) are
  // cancelled.
  bool closing = false;
  bool updateAnswered = false;  // Yes to "Hardpoint has changed" in this action
  view.answerSource = [&](MessageKind kind, const std::u16string& text) {
    const bool cancellable = kind == MessageKind::YesNoCancel && text == kChangedQuestion;
    if (kind != MessageKind::YesNo && kind != MessageKind::YesNoDefaultNo && !cancellable)
      return Answer::Cancel;
    if (cancellable && !closing && input.ConsumeIntegralInRange(0, 2) == 2) {
      Trace("  asked, Cancel");
      return Answer::Cancel;
    }
    const bool yes = !closing && input.ConsumeBool();
    Trace(yes ? "  asked, Yes" : "  asked, No");
    if (yes && text == kChangedQuestion) updateAnswered = true;
    return yes ? Answer::Yes : Answer::No;
  };
  view.pickSource = [](MessageKind) { return std::optional<FilePick>(); };
  // Messages up to this index came before the last row selected, which
  // shows the record in the fields again.
  std::size_t selectedAt = 0;
  view.onListReport = [&](int, unsigned newState, unsigned oldState) {
    if ((newState & ListSelected) && !(oldState & ListSelected)) selectedAt = view.Messages().size();
  };
  const auto fieldsMayBeStale = [&] {
    const std::vector<LoggedMessage>& messages = view.Messages();
    for (std::size_t i = selectedAt; i < messages.size(); ++i) {
      if (messages[i].kind == MessageKind::Error) return true;
    }
    return false;
  };

  Editor editor(view);
  view.Attach(&editor);
  editor.Start();
  // Mostly the whole mesh, sometimes only its first records.
  const int choice = input.ConsumeIntegralInRange(0, 15);
  const int loadedCount = choice < int(std::size(kMesh)) ? choice + 1 : int(std::size(kMesh));
  view.ScriptPick(FilePickOf(ToUtf16(MeshPath(loadedCount))));
  view.Press(IDC_LOAD);
  const TableState loaded = StateOf(editor.Table());
  FUZZ_CHECK(int(loaded.names.size()) == loadedCount && !editor.HasUnsavedWork());
  History history{{loaded}, 0};
  CheckShown(view, editor, false);

  for (int steps = 0; steps < 64 && input.remaining_bytes() > 0; ++steps) {
    const TableState before = StateOf(editor.Table());
    const bool couldRedo = editor.CanRedo();
    updateAnswered = false;
    Move move = Move::Command;
    bool copied = false;
    const int count = editor.Table().Count();
    switch (input.ConsumeIntegralInRange(0, 15)) {
      case 0:
      case 1: {
        if (count == 0) break;
        const int row = input.ConsumeIntegralInRange(0, count - 1);
        Trace("click row %d", row);
        view.ClickItem(row);
        break;
      }
      case 2:
      case 3:
      case 4: {
        const int id = kFieldIds[input.ConsumeIntegralInRange(0, int(kFieldIds.size()) - 1)];
        if (!view.Enabled(id)) break;
        const int length = int(view.Text(id).size());
        const int start = input.ConsumeIntegralInRange(0, length);
        view.PlaceCaret(id, start, input.ConsumeIntegralInRange(0, length));
        const int how = input.ConsumeIntegralInRange(0, 3);
        if (how == 0) {
          Trace("backspace in field %d", id);
          view.Backspace(id);
        } else if (how == 1 && id == IDC_NAME && count > 0) {
          // Another record's name, for updates and adds that clash.
          const int other = input.ConsumeIntegralInRange(0, count - 1);
          Trace("name of row %d into field %d", other, id);
          view.Replace(id, editor.Table().NameAt(other));
        } else {
          std::u16string keys;
          const int n = input.ConsumeIntegralInRange(1, 4);
          for (int i = 0; i < n; ++i) {
            keys += kPalette[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kPalette) - 1)];
          }
          if (tracing) std::fprintf(stderr, "type \"%s\" into field %d at %d\n", ToUtf8(keys).c_str(), id, start);
          view.Type(id, keys);
        }
        break;
      }
      case 5:
      case 6:
      case 7: {
        constexpr int kButtons[] = {IDC_UPDATE, IDC_ADD, IDC_DELETE};
        const int button = kButtons[input.ConsumeIntegralInRange(0, 2)];
        if (!view.Enabled(button)) break;
        Trace("press %d", button);
        view.Press(button);
        break;
      }
      case 8:
      case 9: {
        constexpr int kCopies[] = {IDM_DUPLICATE, IDM_MIRROR_YZ, IDM_MIRROR_XZ, IDM_MIRROR_XY};
        const int command = kCopies[input.ConsumeIntegralInRange(0, 3)];
        Trace("copy %d", command);
        view.FocusControl(IDC_HARDPOINT_LIST);
        RunEditorCommand(editor, command);
        copied = true;
        break;
      }
      default: {
        // Undo or redo, the keyboard on the list or in a field.
        move = input.ConsumeBool() ? Move::Undo : Move::Redo;
        const int focus = input.ConsumeBool()
                              ? IDC_HARDPOINT_LIST
                              : kFieldIds[input.ConsumeIntegralInRange(0, int(kFieldIds.size()) - 1)];
        Trace(move == Move::Undo ? "undo in %d" : "redo in %d", focus);
        view.FocusControl(focus);
        RunEditorCommand(editor, move == Move::Undo ? IDM_UNDO : IDM_REDO);
        break;
      }
    }

    const TableState after = StateOf(editor.Table());
    if (move == Move::Command || updateAnswered) {
      // An undo or redo that applied the pending edit stops there: that
      // update is the last command. A quick copy after one made two steps,
      // the update and then the copy, current once made.
      if (copied && updateAnswered && after.names.size() == before.names.size() + 1) {
        TableState updated = after;
        const auto copy = std::size_t(editor.SelectedIndex());
        FUZZ_CHECK(copy < updated.names.size());
        updated.names.erase(updated.names.begin() + std::ptrdiff_t(copy));
        updated.floats.erase(updated.floats.begin() + std::ptrdiff_t(copy));
        if (!Same(updated, before)) history.Command(updated);
      }
      if (!Same(after, before)) {
        history.Command(after);
      } else if (couldRedo && !editor.CanRedo()) {
        history.DropRedo();  // a step that changed no bit
      }
    } else if (!Same(after, before)) {
      CheckMove(history, move, after);
    }
    // The editor's steps include all of these, and maybe some that changed
    // no bit.
    FUZZ_CHECK(history.position == 0 || editor.CanUndo());
    FUZZ_CHECK(history.position + 1 == history.states.size() || editor.CanRedo());
    CheckShown(view, editor, fieldsMayBeStale());
  }

  // Everything taken back from the list, any pending edit dropped.
  closing = true;
  const TableState last = StateOf(editor.Table());
  const bool redoLeft = editor.CanRedo();
  bool undid = false;
  for (int i = 0; editor.CanUndo(); ++i) {
    FUZZ_CHECK(i < 1000);
    const TableState before = StateOf(editor.Table());
    Trace("closing undo");
    view.FocusControl(IDC_HARDPOINT_LIST);
    RunEditorCommand(editor, IDM_UNDO);
    undid = true;
    const TableState after = StateOf(editor.Table());
    if (!Same(after, before)) CheckMove(history, Move::Undo, after);
    CheckShown(view, editor, fieldsMayBeStale());
  }
  FUZZ_CHECK(history.position == 0);
  FUZZ_CHECK(Same(StateOf(editor.Table()), loaded));
  FUZZ_CHECK(!view.Enabled(IDC_SAVE));
  // An edit typed with no command to take back stays pending.
  FUZZ_CHECK(editor.HasUnsavedWork() == (!undid && editor.HardpointChanged()));

  // And done again: the last table the user had, or further on when the
  // user had taken steps back.
  for (int i = 0; editor.CanRedo(); ++i) {
    FUZZ_CHECK(i < 1000);
    const TableState before = StateOf(editor.Table());
    Trace("closing redo");
    view.FocusControl(IDC_HARDPOINT_LIST);
    RunEditorCommand(editor, IDM_REDO);
    const TableState after = StateOf(editor.Table());
    if (!Same(after, before)) CheckMove(history, Move::Redo, after);
    CheckShown(view, editor, fieldsMayBeStale());
  }
  FUZZ_CHECK(history.position + 1 == history.states.size());
  if (!redoLeft) FUZZ_CHECK(Same(StateOf(editor.Table()), last));
  return 0;
}
