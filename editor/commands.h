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

// The keys of the command shortcuts, in no toolkit's terms: each host maps
// them to its own.
enum class CommandKey { O, S, Delete };

struct CommandShortcut {
  CommandKey key;
  bool control;  // with Ctrl held
  bool shift;    // with Shift held
  int button;    // the command button it clicks
  int onlyIn;    // the control that must have the focus; 0: anywhere in the window
  const char* onlyInName;  // that control as a tooltip names it; null: anywhere
};

// Ctrl+O Load, Ctrl+S Save, Ctrl+Shift+S Save As, and Delete while the list
// has the focus. A shortcut clicks its button, so it takes the button's own
// path and does nothing while the button is disabled.
inline constexpr CommandShortcut kCommandShortcuts[] = {
    {CommandKey::O, true, false, IDC_LOAD, 0, nullptr},
    {CommandKey::S, true, false, IDC_SAVE, 0, nullptr},
    {CommandKey::S, true, true, IDC_SAVE_AS, 0, nullptr},
    {CommandKey::Delete, false, false, IDC_DELETE, IDC_HARDPOINT_LIST, "the list"},
};

// What a button's tooltip says it does, where its own text says too little.
// A button with a shortcut adds the key to it, and where the key works.
struct CommandTip {
  int button;
  const char* does;
};

inline constexpr CommandTip kCommandTips[] = {
    {IDC_UPDATE, "Apply the fields to the current hardpoint"},
    {IDC_ADD, "Add the fields as a new hardpoint"},
    {IDC_DELETE, "Delete the current hardpoint"},
    {IDC_QUIT, "Close the editor"},
};

// The tip of button id in kCommandTips; null when it has none.
constexpr const char* CommandTipFor(int id) {
  for (const CommandTip& tip : kCommandTips) {
    if (tip.button == id) return tip.does;
  }
  return nullptr;
}

// Runs the command of button id; false when id is no command button (Quit
// closes the window instead).
bool RunEditorCommand(Editor& editor, int id);
