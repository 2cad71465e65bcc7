#include <windows.h>

#include <commctrl.h>
#include <shobjidl.h>

#include "editor/dialog/prompter.h"

namespace {

// Releases a COM interface when it goes out of scope.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (p) p->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T** Out() { return &p; }
  T* Get() const { return p; }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }

 private:
  T* p = nullptr;
};

}  // namespace

namespace {

// Esc on a box without Cancel: No where it has No, else Ok. The system's box
// ignores it on a Yes/No question; the editor's questions read it as No.
LRESULT CALLBACK EscapeAsNo(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && !GetDlgItem(box, IDCANCEL)) {
    EndDialog(box, GetDlgItem(box, IDNO) ? IDNO : IDOK);
    return 0;
  }
  return DefSubclassProc(box, message, wParam, lParam);
}

HHOOK boxHook = nullptr;

// The box being opened, before it shows: its Esc is looked after.
LRESULT CALLBACK WatchBoxOpening(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
    if (create->lpcs->lpszClass == MAKEINTATOM(32770) ||
        (!IS_INTRESOURCE(create->lpcs->lpszClass) &&
         lstrcmpiW(create->lpcs->lpszClass, L"#32770") == 0)) {
      SetWindowSubclass(reinterpret_cast<HWND>(wParam), EscapeAsNo, 1, 0);
    }
  }
  return CallNextHookEx(boxHook, code, wParam, lParam);
}

}  // namespace

int SystemPrompter::ShowMessageBox(HWND owner, const std::wstring& text,
                                   const std::wstring& caption, UINT flags) {
  HHOOK outer = boxHook;
  boxHook = SetWindowsHookExW(WH_CBT, WatchBoxOpening, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
  if (boxHook) UnhookWindowsHookEx(boxHook);
  boxHook = outer;
  return answer;
}

namespace {

// The dialog's file types, one per filter; the entry type is the one the
// dialog's own setter takes.
template <typename Entry>
void SetFileTypes(IFileDialog& dialog,
                  HRESULT (STDMETHODCALLTYPE IFileDialog::*set)(UINT, const Entry*),
                  const std::vector<FileFilter>& filters) {
  std::vector<Entry> types;
  for (const FileFilter& f : filters) types.push_back({f.name.c_str(), f.pattern.c_str()});
  if (!types.empty()) (dialog.*set)(UINT(types.size()), types.data());
}

}  // namespace

std::optional<std::wstring> SystemPrompter::PickFile(const FilePickRequest& request) {
  ComRef<IFileDialog> dialog;
  const CLSID& type = request.mode == PickMode::Save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
  if (FAILED(CoCreateInstance(type, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                              reinterpret_cast<void**>(dialog.Out())))) {
    return std::nullopt;
  }
  SetFileTypes(*dialog.Get(), &IFileDialog::SetFileTypes, request.filters);

  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM;
  if (request.overwritePrompt) {
    options |= FOS_OVERWRITEPROMPT;
  } else {
    options &= ~FILEOPENDIALOGOPTIONS(FOS_OVERWRITEPROMPT);
  }
  if (request.mode == PickMode::Open) options |= FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST;
  dialog->SetOptions(options);

  if (!request.initialFolder.empty()) {
    ComRef<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(request.initialFolder.c_str(), nullptr,
                                              IID_IShellItem,
                                              reinterpret_cast<void**>(folder.Out())))) {
      dialog->SetFolder(folder.Get());
    }
  }

  if (FAILED(dialog->Show(request.owner))) return std::nullopt;  // cancelled or failed
  ComRef<IShellItem> item;
  if (FAILED(dialog->GetResult(item.Out()))) return std::nullopt;
  PWSTR path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  std::wstring result(path);
  CoTaskMemFree(path);
  return result;
}
