#include "editor/dialog/file_dialog.h"

#include "editor/dialog/dialog_base.h"
#include "editor/dialog/win_app.h"

namespace {

// "A|a|B|b||" -> {A, a}, {B, b}; stops at the first empty name.
std::vector<FileFilter> SplitFilter(const std::wstring& filter) {
  std::vector<std::wstring> parts;
  size_t from = 0;
  for (size_t bar; (bar = filter.find(L'|', from)) != std::wstring::npos; from = bar + 1) {
    parts.push_back(filter.substr(from, bar - from));
  }
  std::vector<FileFilter> filters;
  for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
    filters.push_back({parts[i], parts[i + 1]});
  }
  return filters;
}

}  // namespace

FileDialog::FileDialog(bool open, const std::wstring& filter, bool overwritePrompt)
    : open(open), filter(filter), overwritePrompt(overwritePrompt) {}

INT_PTR FileDialog::DoModal() {
  WinApp* app = WinApp::Current();
  if (!app) return IDCANCEL;
  FilePickRequest request;
  request.save = !open;
  request.filters = SplitFilter(filter);
  request.overwritePrompt = overwritePrompt;
  request.initialFolder = initialFolder;
  // No owner of our own: the pick is modal to the application's main window.
  request.owner = app->MainWindow() ? app->MainWindow()->Hwnd() : nullptr;
  std::optional<std::wstring> path = app->Prompts().PickFile(request);
  if (!path || path->empty()) return IDCANCEL;
  pathName = *path;
  return IDOK;
}

std::wstring FileDialog::FileName() const {
  return pathName.substr(pathName.find_last_of(L"\\/") + 1);
}
