// Where the file picks start, and which dropped files the editor takes: one
// rule for both hosts.
#pragma once

#include <filesystem>
#include <string>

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
