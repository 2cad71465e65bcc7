// The command buttons and the editor command each one runs: every host's
// button dispatch reads this one table.
#pragma once

#include "editor/control_ids.h"
#include "editor/editor.h"

struct EditorCommand {
  int controlId;
  void (Editor::*run)();
};

inline constexpr EditorCommand kEditorCommands[] = {
    {IDC_LOAD, &Editor::OnLoad},     {IDC_SAVE, &Editor::OnSave}, {IDC_SAVE_AS, &Editor::OnSaveAs},
    {IDC_UPDATE, &Editor::OnUpdate}, {IDC_ADD, &Editor::OnAdd},   {IDC_DELETE, &Editor::OnDelete},
};

// Runs the command of button id; false when id is no command button (Quit
// closes the window instead).
bool RunEditorCommand(Editor& editor, int id);
