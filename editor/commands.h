// The command buttons and the editor command each one runs: every host's
// button dispatch reads this one table.
#pragma once

#include <string>

#include "editor/control_ids.h"
#include "editor/editor.h"
#include "hardpoints/mirror.h"

struct EditorCommand {
  int controlId;
  void (Editor::*run)();
};

inline constexpr EditorCommand kEditorCommands[] = {
    {IDC_LOAD, &Editor::OnLoad},     {IDC_SAVE, &Editor::OnSave}, {IDC_SAVE_AS, &Editor::OnSaveAs},
    {IDC_UPDATE, &Editor::OnUpdate}, {IDC_ADD, &Editor::OnAdd},   {IDC_DELETE, &Editor::OnDelete},
};

// Commands without a button: the list's context menu and the Windows
// system menu run them, and so do their keys.
struct MenuCommand {
  int id;
  void (*run)(Editor& editor);
};

inline constexpr MenuCommand kMenuCommands[] = {
    {IDM_UNDO, [](Editor& e) { e.OnUndo(); }},
    {IDM_REDO, [](Editor& e) { e.OnRedo(); }},
    {IDM_DUPLICATE, [](Editor& e) { e.OnDuplicate(); }},
    {IDM_MIRROR_YZ, [](Editor& e) { e.OnMirrorCopy(MirrorPlane::YZ); }},
    {IDM_MIRROR_XZ, [](Editor& e) { e.OnMirrorCopy(MirrorPlane::XZ); }},
    {IDM_MIRROR_XY, [](Editor& e) { e.OnMirrorCopy(MirrorPlane::XY); }},
    {IDM_EXPORT_GLTF, [](Editor& e) { e.OnExportGltf(); }},
    {IDM_IMPORT_GLTF, [](Editor& e) { e.OnImportGltf(); }},
};

// The keys of the command shortcuts, in no toolkit's terms: each host maps
// them to its own.
enum class CommandKey { O, S, Delete, Z, Y, D, R };

struct CommandShortcut {
  CommandKey key;
  bool control;  // with Ctrl held
  bool shift;    // with Shift held
  int command;   // the command button it clicks, or the menu command it runs
  int onlyIn;    // the control that must have the focus; 0: anywhere in the window
  const char* onlyInName;  // that control as a tooltip names it; null: anywhere
};

// Ctrl+O Load, Ctrl+S Save, Ctrl+Shift+S Save As, and Delete while the list
// has the focus. A shortcut of a button clicks it, so it takes the button's
// own path and does nothing while the button is disabled. Undo, redo and
// duplicate work anywhere in the window: in a field, undo and redo take
// back its own typing first (Editor::OnUndo).
inline constexpr CommandShortcut kCommandShortcuts[] = {
    {CommandKey::O, true, false, IDC_LOAD, 0, nullptr},
    {CommandKey::S, true, false, IDC_SAVE, 0, nullptr},
    {CommandKey::S, true, true, IDC_SAVE_AS, 0, nullptr},
    {CommandKey::Delete, false, false, IDC_DELETE, IDC_HARDPOINT_LIST, "the list"},
    {CommandKey::Z, true, false, IDM_UNDO, 0, nullptr},
    {CommandKey::Y, true, false, IDM_REDO, 0, nullptr},
    {CommandKey::Z, true, true, IDM_REDO, 0, nullptr},
    {CommandKey::D, true, false, IDM_DUPLICATE, 0, nullptr},
    {CommandKey::R, true, false, IDM_REFERENCE_MODEL, 0, nullptr},
};

// The first shortcut of command id; null when it has none.
const CommandShortcut* ShortcutOf(int id);
// A shortcut's keys as menus and tooltips name them ("Ctrl+Shift+Z", "Del").
std::string KeyText(const CommandShortcut& shortcut);

// The list's context menu, also added to the Windows system menu; a
// separator where id is 0. IDM_HARDPOINT_VIEW is the host's own (F2).
struct MenuEntry {
  int id;
  const char* text;
};

inline constexpr MenuEntry kListMenu[] = {
    {IDM_UNDO, "Undo"},
    {IDM_REDO, "Redo"},
    {0, nullptr},
    {IDM_DUPLICATE, "Duplicate"},
    {IDM_MIRROR_YZ, "Mirror copy across YZ"},
    {IDM_MIRROR_XZ, "Mirror copy across XZ"},
    {IDM_MIRROR_XY, "Mirror copy across XY"},
    {0, nullptr},
    {IDM_EXPORT_GLTF, "Export to glTF..."},
    {IDM_IMPORT_GLTF, "Import from glTF..."},
    {0, nullptr},
    {IDC_DELETE, "Delete"},
    {0, nullptr},
    {IDM_HARDPOINT_VIEW, "Hardpoint view"},
};

// The key a menu entry names: its shortcut's (KeyText), "F2" for the
// hardpoint view; empty when it has none.
std::string MenuKeyText(int id);
// Whether a menu entry can apply now; a disabled entry does nothing.
bool CommandEnabled(const Editor& editor, int id);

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

// The list's tooltip: what its menu holds and how the view shows.
inline constexpr const char* kListTip =
    "Right click or the Menu key: undo, copies, delete; F2 shows or hides the hardpoint view";

// A button's whole tooltip: what it does (CommandTipFor, else text, its
// own), then its shortcut's key and where that works, as in "Delete the
// current hardpoint (Del in the list)".
std::string ButtonTip(int id, const std::string& text);

// Runs the command of button or menu command id; false when id is neither
// (Quit closes the window instead, IDM_HARDPOINT_VIEW is the host's).
bool RunEditorCommand(Editor& editor, int id);
