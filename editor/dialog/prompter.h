// The two kinds of modal question the application asks outside its own
// window: message boxes and file picks. The application object routes them
// through one Prompter, so tests can answer them with a scripted stand-in
// while everything else runs on the real controls.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/file_places.h"

struct FileFilter {
  std::wstring name;     // "Iff file (*.iff)"
  std::wstring pattern;  // "*.iff"
};

struct FilePickRequest {
  PickMode mode = PickMode::Open;
  std::vector<FileFilter> filters;
  bool overwritePrompt = false;
  std::wstring initialFolder;  // empty: the platform's choice
  HWND owner = nullptr;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // MessageBoxW's contract: flags as given, result IDOK, IDYES, ...
  virtual int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                             UINT flags) = 0;
  // The full path of the chosen file; nullopt when cancelled.
  virtual std::optional<std::wstring> PickFile(const FilePickRequest& request) = 0;
};

// The platform's own: MessageBoxW and the common item dialogs.
class SystemPrompter : public Prompter {
 public:
  int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                     UINT flags) override;
  std::optional<std::wstring> PickFile(const FilePickRequest& request) override;
};
