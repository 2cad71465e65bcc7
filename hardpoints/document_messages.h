// What the user is told when a document fails to load or to save, in the
// editor and on the command line alike.
#pragma once

#include <string>

#include "base/status.h"

// The cause's own sentence, without the system's words: what a message box
// shows. A failed write that left the old content in a backup file also
// names that file, on a line of its own.
std::u16string DocumentMessage(const Status& status);
// True when saving to another path could succeed where this one failed.
bool AnotherPathMayHelp(const Status& status);
