// The main window's layout in dialog units, made at build time from the
// Windows build's resource script (cmake/dialog_layout.cmake), and the rule
// it must keep with the table of fields. Plain data, so both hosts' builds
// hold it and check it as they compile.
#pragma once

#include <cstddef>
#include <span>

#include "editor/field_rules.h"

enum class ControlKind { PushButton, DefaultButton, List, Edit, Label };

struct ControlLayout {
  int id;
  ControlKind kind;
  const char* text;  // nullptr: none
  int x, y, width, height;
};

struct DialogLayout {
  int width, height;
  const char* caption;
  std::span<const ControlLayout> controls;  // template order, which is the tab order
};

const DialogLayout& MainDialogLayout();

// How a layout fails to hold the edit fields as the editor knows them.
enum class FieldLayoutFault {
  kNone,
  kMissing,     // a field has no control
  kOutOfOrder,  // a field comes before one the table puts first, or twice
  kNotAnEdit,   // a field's id on a control of another kind
  kNotAField,   // an edit control the table does not know
  kUnnamed,     // a field without a label right before it (its accessible name)
};

struct FieldLayoutCheck {
  FieldLayoutFault fault = FieldLayoutFault::kNone;
  int id = 0;  // the field or control at fault
};

// The layout's edit controls are exactly `fields`, in their order (the tab
// order, which is template order), each right after a label.
constexpr FieldLayoutCheck CheckFieldLayout(std::span<const ControlLayout> controls,
                                            std::span<const int> fields) {
  auto isField = [&](int id) {
    for (const int f : fields)
      if (f == id) return true;
    return false;
  };
  std::size_t next = 0;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlLayout& c = controls[i];
    if (c.kind != ControlKind::Edit) {
      if (isField(c.id)) return {FieldLayoutFault::kNotAnEdit, c.id};
      continue;
    }
    if (!isField(c.id)) return {FieldLayoutFault::kNotAField, c.id};
    if (next == fields.size() || c.id != fields[next]) return {FieldLayoutFault::kOutOfOrder, c.id};
    if (i == 0 || controls[i - 1].kind != ControlKind::Label)
      return {FieldLayoutFault::kUnnamed, c.id};
    ++next;
  }
  if (next != fields.size()) return {FieldLayoutFault::kMissing, fields[next]};
  return {};
}
