#include "editor/dialog_layout.h"

#include <array>

#include "editor/control_ids.h"

namespace {

// kControls and kMainDialog, from the Windows resource script.
#include "main_dialog_layout.inc"

// A field added to the table needs its label and edit control in the
// resource script, where the table puts it; both hosts build from there.
static_assert(CheckFieldLayout(kControls, kFieldIds).fault == FieldLayoutFault::kNone,
              "hardpoint_editor.rc must hold exactly kFieldIds' fields, in their order, "
              "each right after its label");

}  // namespace

const DialogLayout& MainDialogLayout() { return kMainDialog; }
