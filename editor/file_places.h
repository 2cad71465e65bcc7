// File picks and file names as both hosts take them: where a pick starts,
// its filter, the name in a path, and which dropped files the editor takes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_view.h"

// A pick of a file to open, or of one to save to.
enum class PickMode { Open, Save };

// Remembers the folder of the last file picked in this run.
class PickFolders {
 public:
  // The folder of currentFile when there is one, else the last folder a pick
  // went to; empty for the platform's default.
  std::filesystem::path StartFolder(const std::u16string& currentFile) const;
  void Picked(const std::u16string& path);

 private:
  std::filesystem::path last;
};

// A mesh file by its name: the .iff extension, in any case.
bool IsMeshFileName(const std::u16string& path);

// The pick of the file at fullPath, named by what follows its last
// separator: '/' and '\\' on Windows, '/' elsewhere, as the platform's own
// file names go.
FilePick FilePickOf(std::u16string fullPath);

// What a drop of files from a file manager gives: exactly one mesh file is
// taken as if picked; any other drop is refused. A host passes an empty path
// for a file it cannot name (not on a local disk).
std::optional<FilePick> DroppedMeshFile(const std::vector<std::u16string>& paths);

// One entry of a pick's filter: its name and its ';'-separated patterns.
struct FilterEntry {
  std::u16string name;
  std::u16string patterns;
};

// The editor's filter "Name|patterns|Name|patterns||" entry by entry; an
// empty name ends it, as the closing "||" does.
std::vector<FilterEntry> FilterEntries(std::u16string_view filter);

// What follows a path's last '/' or '\': the whole path when it has none.
std::u16string_view LastPathComponent(std::u16string_view path);
std::wstring_view LastPathComponent(std::wstring_view path);
