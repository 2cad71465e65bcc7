// Keystroke filtering of the edit fields and the display of the state
// in them.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "editor/editor.h"
#include "editor/field_rules.h"
#include "hardpoints/number_text.h"

namespace {

// Process-wide: while a number field's change is handled, the change reports
// caused by the handler's own writes (from any field) are ignored.
bool inFieldChange = false;

// The index into EditorValues of a number field, -1 for any other id.
int ValueIndex(int id) {
  for (int i = 0; i < EditorValues::kCount; ++i) {
    if (kNumberFieldIds[i] == id) return i;
  }
  return -1;
}

// What a number field's text must not hold, each a rule of its own.
bool HoldsOtherCharacters(std::u16string_view text) {
  return text.find_first_not_of(kNumberCharacters) != std::u16string_view::npos;
}

bool HoldsInnerMinus(std::u16string_view text) {
  const auto minus = text.rfind(u'-');
  return minus != std::u16string_view::npos && minus != 0;
}

bool HoldsSecondPoint(std::u16string_view text) {
  const auto point = text.find(u'.');
  return point != std::u16string_view::npos &&
         text.find(u'.', point + 1) != std::u16string_view::npos;
}

constexpr bool (*kNumberRules[])(std::u16string_view) = {HoldsOtherCharacters, HoldsInnerMinus,
                                                         HoldsSecondPoint};

// The text typing value gives a number field, read back as it stores it;
// nullopt when no typing gives it.
std::optional<std::u16string> TypedText(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  value = SnapTiny(value);
  if (value == 0) value = 0;  // "0", never "-0"
  std::u16string text = FormatValue(value);
  for (const auto breaks : kNumberRules) {
    if (breaks(text)) return std::nullopt;  // an exponent
  }
  return text;
}

}  // namespace

void Editor::ShowValues() {
  moveStart.reset();  // a drag goes on from what the fields show now
  fillingFields = true;
  for (int i = 0; i < EditorValues::kCount; ++i) {
    view.SetFieldText(kNumberFieldIds[i], FormatValue(values.At(i)));
  }
  view.SetFieldText(IDC_NAME, currentName);
  fillingFields = false;
  for (const int id : kFieldIds) fieldsShown[id] = FieldNow(id);
}

// What field id holds now, with the value the editor read from it.
FieldState Editor::FieldNow(int id) {
  FieldState now{view.GetFieldText(id), {}, 0.0f, currentName};
  const auto end = static_cast<int>(now.text.size());
  now.caret = {end, end};
  if (const int valueIndex = ValueIndex(id); valueIndex >= 0) now.value = values.At(valueIndex);
  return now;
}

bool Editor::IsEditField(int id) { return id == IDC_NAME || ValueIndex(id) >= 0; }

// Puts field id back (or forward) by one change of its own typing: its
// text, caret and what the editor read from it. Once no field holds typing,
// there is no edit left to apply.
void Editor::StepField(int id, bool back) {
  moveStart.reset();
  FieldState now = fieldsShown[id];
  now.caret = view.GetFieldSelection(id);
  const FieldState to = back ? fieldHistory.Undo(id, std::move(now)) : fieldHistory.Redo(id, std::move(now));
  if (const int valueIndex = ValueIndex(id); valueIndex >= 0) {
    values.At(valueIndex) = to.value;
  } else {
    currentName = to.name;
  }
  fillingFields = true;
  view.SetFieldText(id, to.text);
  fillingFields = false;
  fieldsShown[id] = to;
  view.FocusControl(id);
  view.SetFieldSelection(id, to.caret.start, to.caret.end);
  view.ScrollFieldCaret(id);
  hardpointChanged = fieldHistory.AnyTyping();
  view.EnableControl(IDC_UPDATE, hardpointChanged && HasCurrentRecord());
}

void Editor::OnFieldChanged(int id) {
  const int valueIndex = ValueIndex(id);
  if (id != IDC_NAME && valueIndex < 0) return;
  // The platform hands caret positions over as 16-bit words, and the filter's
  // arithmetic wraps the same way (0 - 1 is 65535, put at the end of the text).
  const FieldSelection selection = view.GetFieldSelection(id);
  const auto start = static_cast<std::uint16_t>(selection.start);
  const auto end = static_cast<std::uint16_t>(selection.end);
  if (fillingFields || inFieldChange) return;

  FieldState before = fieldsShown[id];
  bool accepted = true;
  std::uint16_t newStart = start, newEnd = end;
  if (id == IDC_NAME) {
    const std::u16string text = view.GetFieldText(IDC_NAME);
    if (!IsNameText(text)) {
      ShowValues();
      accepted = false;
      newStart = newEnd = static_cast<std::uint16_t>(start - 1);
    } else {
      currentName = text;
    }
  } else {
    inFieldChange = true;
    const std::u16string text = view.GetFieldText(id);
    std::uint16_t caret = start;
    // Each broken rule counts: a paste breaking two moves the caret back two.
    for (const auto breaks : kNumberRules) {
      if (!breaks(text)) continue;
      ShowValues();
      accepted = false;
      --caret;
    }
    if (!accepted) {
      newStart = newEnd = caret;
    } else {
      const float parsed = ParseValue(text);
      const float x = SnapTiny(parsed);
      const bool becameZero = x == 0 && parsed != 0;
      values.At(valueIndex) = x;
      if (text.find(u'.') != std::u16string::npos) {
        if (x != 0 && x > -1 && x < 1) {
          // The display form of a pure fraction ("0.5" for ".5"): keep the
          // caret behind the digit just typed.
          ShowValues();
          newStart = static_cast<std::uint16_t>(start + 1);
          newEnd = static_cast<std::uint16_t>(end + 1);
        } else if (becameZero) {
          ShowValues();
        }
      }
    }
  }
  view.FocusControl(id);
  view.SetFieldSelection(id, newStart, newEnd);
  view.ScrollFieldCaret(id);
  if (accepted) {
    moveStart.reset();
    fieldHistory.Changing(id, std::move(before));
    fieldsShown[id] = FieldNow(id);
    fieldsShown[id].caret = {newStart, newEnd};
  }
  view.EnableControl(IDC_UPDATE, true);
  hardpointChanged = true;
  inFieldChange = false;
}

bool Editor::OnViewMove(const ViewMove& move) {
  // X, Y and Z, then Yaw, Pitch and Roll: the number fields, as the values.
  constexpr int kFields = EditorValues::kCount;
  if (move.step != ViewMove::Step::To) {
    if (!moveStart) return false;
    const MoveStart start = *moveStart;
    moveStart.reset();
    if (start.index != selectedIndex) return false;  // the fields showed another since
    for (int i = 0; i < kFields; ++i) {
      const int id = kNumberFieldIds[i];
      if (fieldsShown[id].text == start.fields[i].text) continue;
      if (move.step == ViewMove::Step::Done) {
        fieldHistory.Changing(id, start.fields[i]);
        continue;
      }
      fillingFields = true;
      view.SetFieldText(id, start.fields[i].text);
      fillingFields = false;
      values.At(ValueIndex(id)) = start.fields[i].value;
      fieldsShown[id] = start.fields[i];
    }
    if (move.step == ViewMove::Step::Cancelled) {
      hardpointChanged = start.changed;
      view.EnableControl(IDC_UPDATE, hardpointChanged);
    }
    return true;
  }

  if (!HasCurrentRecord()) return false;
  if (moveStart && moveStart->index != selectedIndex) moveStart.reset();
  if (!moveStart) {
    moveStart = MoveStart{selectedIndex, {}, hardpointChanged};
    for (int i = 0; i < kFields; ++i) moveStart->fields[i] = fieldsShown[kNumberFieldIds[i]];
  }
  std::u16string texts[kFields];
  for (int i = 0; i < kFields; ++i) {
    const FieldState& before = moveStart->fields[i];
    // Angles not turned keep their text, whatever it holds (a NaN too).
    const bool kept = i >= 3 && !move.turned;
    const float wanted = i < 3 ? move.position[i] : move.angles[i % 3];
    if (kept || wanted == before.value) {
      texts[i] = before.text;
    } else if (std::optional<std::u16string> typed = TypedText(wanted)) {
      texts[i] = std::move(*typed);
    } else {
      return false;
    }
  }
  bool changed = false;
  for (int i = 0; i < kFields; ++i) {
    const int id = kNumberFieldIds[i];
    const FieldState& before = moveStart->fields[i];
    changed = changed || texts[i] != before.text;
    if (texts[i] == fieldsShown[id].text) continue;
    fillingFields = true;
    view.SetFieldText(id, texts[i]);
    fillingFields = false;
    values.At(ValueIndex(id)) = texts[i] == before.text ? before.value : ParseValue(texts[i]);
    fieldsShown[id] = FieldNow(id);
  }
  hardpointChanged = changed || moveStart->changed;
  view.EnableControl(IDC_UPDATE, hardpointChanged);
  return true;
}
