// What the main window takes besides clicks, keys and typing: mesh files
// dropped on it.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

// The paths of a drop, for DroppedMeshFile; one too long to read is left
// empty.
std::vector<std::u16string> DroppedPaths(HDROP drop);
