// What the main window takes besides clicks and typing: its keyboard
// shortcuts, and mesh files dropped on it.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstddef>
#include <optional>

#include "editor/dialog/shortcuts.h"
#include "editor/editor_view.h"

// Ctrl+O Load, Ctrl+S Save, Ctrl+Shift+S Save As, Delete in the list.
extern const Shortcut kMainShortcuts[];
extern const std::size_t kMainShortcutCount;

// The file of a drop of exactly one mesh file; nullopt for any other drop.
std::optional<FilePick> DroppedMeshFile(HDROP drop);
