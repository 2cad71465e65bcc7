// A file pick in the newer common item dialog style, owned by the
// application's main window. The filter is given in the classic form
// "Name|pattern|...|" ("Iff file (*.iff)|*.iff||").
#pragma once

#include <windows.h>

#include <string>

#include "editor/file_places.h"

class FileDialog {
 public:
  // A save pick asks before it overwrites a file.
  FileDialog(PickMode mode, const std::wstring& filter);

  // IDOK when a file was chosen, IDCANCEL otherwise.
  // Where the pick starts; empty for the platform's choice.
  void SetInitialFolder(const std::wstring& folder) { initialFolder = folder; }
  INT_PTR DoModal();
  const std::wstring& PathName() const { return pathName; }

 private:
  PickMode mode;
  std::wstring filter;
  std::wstring initialFolder;
  std::wstring pathName;
};
