/*
 * Resolves a command id against the tables of commands.h, to run the command, name its key or
 * build its tooltip. Tables are scanned in order and the first match wins, so the order of rows
 * decides which shortcut is shown. Nothing is kept between calls; what is enabled is read from the
 * editor each time.
 */
#include "editor/commands.h"

bool RunEditorCommand(Editor& editor, int id) {
  for (const EditorCommand& command : kEditorCommands) {
    if (command.controlId != id) continue;
    (editor.*command.run)();
    return true;
  }
  for (const MenuCommand& command : kMenuCommands) {
    if (command.id != id) continue;
    command.run(editor);
    return true;
  }
  return false;
}

// Redo has two rows, and Ctrl+Y stands before Ctrl+Shift+Z, so menus name Ctrl+Y.
const CommandShortcut* ShortcutOf(int id) {
  for (const CommandShortcut& s : kCommandShortcuts) {
    if (s.command == id) return &s;
  }
  return nullptr;
}

std::string KeyText(const CommandShortcut& shortcut) {
  std::string text;
  if (shortcut.control) text += "Ctrl+";
  if (shortcut.shift) text += "Shift+";
  switch (shortcut.key) {
    case CommandKey::O:
      return text + "O";
    case CommandKey::S:
      return text + "S";
    case CommandKey::Delete:
      return text + "Del";
    case CommandKey::Z:
      return text + "Z";
    case CommandKey::Y:
      return text + "Y";
    case CommandKey::D:
      return text + "D";
    case CommandKey::R:
      return text + "R";
  }
  return text;
}

std::string MenuKeyText(int id) {
  if (id == IDM_HARDPOINT_VIEW) return "F2";
  const CommandShortcut* shortcut = ShortcutOf(id);
  return shortcut ? KeyText(*shortcut) : std::string();
}

bool CommandEnabled(const Editor& editor, int id) {
  switch (id) {
    case IDM_UNDO:
      return editor.CanUndo();
    case IDM_REDO:
      return editor.CanRedo();
    case IDM_DUPLICATE:
    case IDM_MIRROR_YZ:
    case IDM_MIRROR_XZ:
    case IDM_MIRROR_XY:
      return editor.HasCurrentRecord();
    case IDC_DELETE:
      return editor.CanDelete();
    case IDM_EXPORT_GLTF:
    case IDM_IMPORT_GLTF:
      return editor.HasFile();
    // An id without a case counts as enabled, even an unknown one; a new command with a
    // precondition needs its case here.
    default:
      return true;
  }
}

std::string ButtonTip(int id, const std::string& text) {
  const char* does = CommandTipFor(id);
  // Save has no tip of its own, so text "Save" gives "Save (Ctrl+S)".
  std::string tip = does ? does : text;
  const CommandShortcut* shortcut = ShortcutOf(id);
  if (!shortcut) return tip;
  tip += " (" + KeyText(*shortcut);
  if (shortcut->onlyInName) tip += std::string(" in ") + shortcut->onlyInName;
  return tip + ")";
}
