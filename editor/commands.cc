#include "editor/commands.h"

bool RunEditorCommand(Editor& editor, int id) {
  for (const EditorCommand& command : kEditorCommands) {
    if (command.controlId != id) continue;
    (editor.*command.run)();
    return true;
  }
  return false;
}
