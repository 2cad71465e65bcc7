/*
 * Packs a pick mode, a filter and a starting folder into one request for the application's
 * prompter, then reports the answer as a dialog code.
 */
#include "editor/dialog/file_dialog.h"

#include "editor/dialog/dialog_base.h"
#include "editor/dialog/wide_text.h"
#include "editor/dialog/win_app.h"

namespace {

std::vector<FileFilter> SplitFilter(const std::wstring& filter) {
  std::vector<FileFilter> filters;
  for (const FilterEntry& e : FilterEntries(Utf16(filter))) {
    filters.push_back({Wide(e.name), Wide(e.patterns)});
  }
  return filters;
}

}  // namespace

FileDialog::FileDialog(PickMode pickMode, const std::wstring& pickFilter)
    : mode(pickMode), filter(pickFilter) {}

INT_PTR FileDialog::DoModal() {
  WinApp* app = WinApp::Current();
  // With no current application there is no prompter to ask, so the caller sees a cancel.
  if (!app) return IDCANCEL;
  FilePickRequest request;
  request.mode = mode;
  request.filters = SplitFilter(filter);
  request.overwritePrompt = true;
  request.initialFolder = initialFolder;
  // No owner of our own: the pick is modal to the application's main window.
  request.owner = app->MainWindow() ? app->MainWindow()->Hwnd() : nullptr;
  std::optional<std::wstring> path = app->Prompts().PickFile(request);
  // An empty path counts as a cancel too, so IDOK guarantees a non-empty PathName; a cancel leaves
  // the path of an earlier pick in place.
  if (!path || path->empty()) return IDCANCEL;
  pathName = *path;
  return IDOK;
}
