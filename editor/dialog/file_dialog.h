// A file pick in the newer common item dialog style, owned by the
// application's main window. The filter is given in the classic form
// "Name|pattern|...|" ("Iff file (*.iff)|*.iff||").
#pragma once

#include <windows.h>

#include <string>

class FileDialog {
 public:
  FileDialog(bool open, const std::wstring& filter, bool overwritePrompt);

  // IDOK when a file was chosen, IDCANCEL otherwise.
  // Where the pick starts; empty for the platform's choice.
  void SetInitialFolder(const std::wstring& folder) { initialFolder = folder; }
  INT_PTR DoModal();
  const std::wstring& PathName() const { return pathName; }
  std::wstring FileName() const;  // last component of PathName

 private:
  bool open;
  std::wstring filter;
  bool overwritePrompt;
  std::wstring initialFolder;
  std::wstring pathName;
};
