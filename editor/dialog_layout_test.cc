/*
 * Runs CheckFieldLayout, which dialog_layout.cc applies to the real layout at compile time, over
 * small made-up layouts at run time. Three helpers build the rows, and a table pairs each layout
 * with the fault and id it must give. One loop feeds every case to the check with the same two
 * fields. The cases share no changing state, so their order does not matter.
 */
#include "editor/dialog_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/control_ids.h"

namespace {

// CheckFieldLayout reads just id and kind, so the text, position and size given by these helpers
// have no effect on a result.
constexpr ControlLayout Label(int id) { return {id, ControlKind::Label, "L", 0, 0, 1, 1}; }
constexpr ControlLayout Edit(int id) { return {id, ControlKind::Edit, nullptr, 0, 0, 1, 1}; }
constexpr ControlLayout Button(int id) { return {id, ControlKind::PushButton, "B", 0, 0, 1, 1}; }

struct LayoutCase {
  const char* what;
  std::vector<ControlLayout> controls;
  FieldLayoutFault fault;
  // For kNone this is 0, the id a default FieldLayoutCheck holds.
  int id;
};

// Two fields, as the table would give them: the name, then X.
TEST(FieldLayoutTest, FindsEachWayAResourceScriptMissesTheFields) {
  const int fields[] = {IDC_NAME, IDC_X};
  // A duplicate shows as kOutOfOrder: after the name and X, next is 2, equal to fields.size(), so
  // the second X is refused before fields[2] could be read.
  const LayoutCase cases[] = {
      {"each after its label, other controls between",
       {Button(IDC_QUIT), Label(IDC_LABEL_NAME), Edit(IDC_NAME), Button(IDC_LOAD),
        Label(IDC_LABEL_X), Edit(IDC_X), Button(IDC_SAVE)},
       FieldLayoutFault::kNone,
       0},
      {"the last field's rows left out",
       {Label(IDC_LABEL_NAME), Edit(IDC_NAME), Button(IDC_SAVE)},
       FieldLayoutFault::kMissing,
       IDC_X},
      {"only its label left",
       {Label(IDC_LABEL_NAME), Edit(IDC_NAME), Label(IDC_LABEL_X)},
       FieldLayoutFault::kMissing,
       IDC_X},
      {"no controls", {}, FieldLayoutFault::kMissing, IDC_NAME},
      {"tab order against the table's",
       {Label(IDC_LABEL_X), Edit(IDC_X), Label(IDC_LABEL_NAME), Edit(IDC_NAME)},
       FieldLayoutFault::kOutOfOrder,
       IDC_X},
      {"a field twice",
       {Label(IDC_LABEL_NAME), Edit(IDC_NAME), Label(IDC_LABEL_X), Edit(IDC_X), Label(IDC_LABEL_Y),
        Edit(IDC_X)},
       FieldLayoutFault::kOutOfOrder,
       IDC_X},
      {"an edit control the table lacks",
       {Label(IDC_LABEL_NAME), Edit(IDC_NAME), Label(IDC_LABEL_Y), Edit(IDC_Y), Label(IDC_LABEL_X),
        Edit(IDC_X)},
       FieldLayoutFault::kNotAField,
       IDC_Y},
      {"a field as a button",
       {Label(IDC_LABEL_NAME), Edit(IDC_NAME), Label(IDC_LABEL_X), Button(IDC_X)},
       FieldLayoutFault::kNotAnEdit,
       IDC_X},
      {"a field's id on a label",
       {Label(IDC_NAME), Edit(IDC_X)},
       FieldLayoutFault::kNotAnEdit,
       IDC_NAME},
      {"the label after its field",
       {Label(IDC_LABEL_NAME), Edit(IDC_NAME), Edit(IDC_X), Label(IDC_LABEL_X)},
       FieldLayoutFault::kUnnamed,
       IDC_X},
      {"a button between label and field",
       {Label(IDC_LABEL_NAME), Button(IDC_LOAD), Edit(IDC_NAME), Label(IDC_LABEL_X), Edit(IDC_X)},
       FieldLayoutFault::kUnnamed,
       IDC_NAME},
      {"the first control a field",
       {Edit(IDC_NAME), Label(IDC_LABEL_X), Edit(IDC_X)},
       FieldLayoutFault::kUnnamed,
       IDC_NAME},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const FieldLayoutCheck check = CheckFieldLayout(c.controls, fields);
    // EXPECT rather than ASSERT lets the loop go on to the remaining cases after a mismatch.
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(check.id, c.id);
  }
}

}  // namespace
