// What the user is told when a save fails, in the editor and on the command
// line alike.
#pragma once

#include <string>

#include "hardpoints/hardpoint_document.h"

std::u16string SaveFailureMessage(SaveError error);
// True when saving to another path could succeed where this one failed.
bool AnotherPathMayHelp(SaveError error);
