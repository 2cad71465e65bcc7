// A long scripted session of commands that change the table, the same on
// every host, for the tests that kill an editor at any moment of it and
// check what the next start restores.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor.h"
#include "editor/editor_view.h"

// Step n (from 0) of the session on window's editor: one command that
// changes the table (Update of typed values, Add, Delete, Duplicate, Mirror
// copy, undo, redo, a drag applied), chosen and filled by a fixed sequence
// so that every run does the same. run(id) runs a button or menu command
// through the host, as a click does.
void KillSessionStep(Editor& editor, EditorView& window, int n,
                     const std::function<void(int id)>& run);

// The session's mesh: a few hardpoints to work on.
std::string KillSessionMesh();

// A table as the tests compare it: each record's name and its twelve floats'
// bit patterns, one line each.
std::string TableBits(const HardpointTable& table);
