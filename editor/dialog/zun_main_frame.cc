#include "editor/dialog/zun_main_frame.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <iterator>

#include "editor/commands.h"
#include "editor/control_ids.h"
#include "editor/dialog/file_dialog.h"
#include "editor/dialog/main_frame_input.h"
#include "editor/dialog/wide_text.h"
#include "editor/dialog/win_app.h"
#include "editor/field_rules.h"

namespace {

// Message-map handlers: a command button, a field change with its control
// id, and the list's item-changed notification. Commands and selections may
// rebuild the list, so each runs as one batch of list changes.
LRESULT Command(DialogBase& d, int id, LPARAM) {
  auto& frame = static_cast<Zun_MainFrame&>(d);
  ListBatch::Scope batch(frame.Batch());
  RunEditorCommand(frame.GetEditor(), id);
  return 0;
}

LRESULT FieldChanged(DialogBase& d, int id, LPARAM) {
  static_cast<Zun_MainFrame&>(d).GetEditor().OnFieldChanged(id);
  return 0;
}

LRESULT ListItemChanged(DialogBase& d, int, LPARAM lParam) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
  auto& frame = static_cast<Zun_MainFrame&>(d);
  ListBatch::Scope batch(frame.Batch());
  frame.GetEditor().OnListItemChanged(change->iItem, change->uNewState, change->uOldState);
  return 0;
}

// The list's row, then one a field and one a command button, from the
// editor's tables.
constexpr auto kEntries = [] {
  std::array<MessageMapEntry, 1 + kFieldIds.size() + std::size(kEditorCommands)> rows{{
      {WM_NOTIFY, UINT(LVN_ITEMCHANGED), IDC_HARDPOINT_LIST, ListItemChanged},
  }};
  auto row = rows.begin() + 1;
  for (const int id : kFieldIds) *row++ = {WM_COMMAND, EN_CHANGE, id, FieldChanged};
  for (const EditorCommand& command : kEditorCommands) {
    *row++ = {WM_COMMAND, BN_CLICKED, command.controlId, Command};
  }
  return rows;
}();

}  // namespace

const MessageMap Zun_MainFrame::map = {&DialogBase::baseMap, kEntries.data(), kEntries.size()};

Zun_MainFrame::Zun_MainFrame()
    : DialogBase(IDD_MAINFRAME), editor(*this), shortcuts(kMainShortcuts, kMainShortcutCount) {}

Zun_MainFrame::~Zun_MainFrame() = default;

const MessageMap* Zun_MainFrame::GetMessageMap() const { return &map; }

void Zun_MainFrame::DoDataExchange(DataExchange& dx) {
  DialogBase::DoDataExchange(dx);
  BindControl(dx, IDC_HARDPOINT_LIST, listControl);
}

bool Zun_MainFrame::OnInitDialog() {
  DialogBase::OnInitDialog();
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APPICON));
  SendMessageW(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  listControl.InsertColumn(0, L"Hardpoint Name", LVCFMT_LEFT, 120);
  listBatch.Attach(listControl.Hwnd());
  for (size_t i = 0; i < kControlIds.size(); ++i) controls[i] = Item(kControlIds[i]);
  // The template leaves the window at the screen's corner.
  CenterOnScreen();
  shortcuts.Install(Hwnd());
  DragAcceptFiles(Hwnd(), TRUE);
  viewWindow.Attach(Hwnd(), editor);
  editor.ResetEditor();
  editor.ShowValues();
  if (!startFile.empty()) {
    const std::u16string path = Utf16(startFile);
    ListBatch::Scope batch(listBatch);
    editor.LoadPicked(FilePick{path, std::u16string(LastPathComponent(path))});
    // A loaded file leaves the focus on its list; keep it there.
    if (editor.Table().Count() > 0) return false;
  }
  return true;
}

// Closing drops unsaved work only once the user agreed.
void Zun_MainFrame::OnOK() {
  if (editor.CanClose()) DialogBase::OnOK();
}

void Zun_MainFrame::OnCancel() {
  if (editor.CanClose()) DialogBase::OnCancel();
}

// A dropped mesh file loads as if Load had picked it.
bool Zun_MainFrame::OnWindowMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_DROPFILES) return false;
  auto drop = reinterpret_cast<HDROP>(wParam);
  const std::optional<FilePick> pick = DroppedMeshFile(drop);
  DragFinish(drop);
  if (pick) {
    ListBatch::Scope batch(listBatch);
    editor.LoadPicked(*pick);
  }
  return true;
}

HWND Zun_MainFrame::Control(int id) const {
  for (size_t i = 0; i < kControlIds.size(); ++i) {
    if (kControlIds[i] == id && controls[i]) return controls[i];
  }
  return Item(id);
}

void Zun_MainFrame::SetFieldText(int id, const std::u16string& text) {
  SetDlgItemTextW(Hwnd(), id, Wide(text).c_str());
}

std::u16string Zun_MainFrame::GetFieldText(int id) {
  HWND field = Item(id);
  int length = GetWindowTextLengthW(field);
  std::wstring text(size_t(length) + 1, L'\0');
  int copied = GetWindowTextW(field, text.data(), length + 1);
  text.resize(size_t(copied < 0 ? 0 : copied));
  return Utf16(text);
}

void Zun_MainFrame::EnableControl(int id, bool on) { EnableControlWindow(Control(id), on); }

FieldSelection Zun_MainFrame::GetFieldSelection(int id) {
  auto both = DWORD(SendMessageW(Item(id), EM_GETSEL, 0, 0));
  return FieldSelection{int(LOWORD(both)), int(HIWORD(both))};
}

void Zun_MainFrame::SetFieldSelection(int id, int start, int end) {
  SendMessageW(Item(id), EM_SETSEL, WPARAM(start), LPARAM(end));
}

void Zun_MainFrame::ScrollFieldCaret(int id) { SendMessageW(Item(id), EM_SCROLLCARET, 0, 0); }

void Zun_MainFrame::FocusControl(int id) { SetFocus(Control(id)); }

int Zun_MainFrame::ListItemCount() { return listControl.GetItemCount(); }

void Zun_MainFrame::ListDeleteItem(int i) {
  listBatch.Changing(listControl.GetItemCount());
  listControl.DeleteItem(i);
}

void Zun_MainFrame::ListInsertItem(int i, const std::u16string& text) {
  listBatch.Changing(listControl.GetItemCount());
  listControl.InsertItem(i, Wide(text));
}

void Zun_MainFrame::ListSelectItem(int i, bool focused) {
  listBatch.Changing(listControl.GetItemCount());
  UINT bits = focused ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
  listControl.SetItemState(i, bits, bits);
}

void Zun_MainFrame::ListEnsureVisible(int i) { listBatch.EnsureVisible(i); }

void Zun_MainFrame::ListFocusItem(int i) {
  listBatch.Changing(listControl.GetItemCount());
  listControl.SetItemState(i, LVIS_FOCUSED, LVIS_FOCUSED);
}

int Zun_MainFrame::ListGetSelectionMark() { return listControl.GetSelectionMark(); }

void Zun_MainFrame::ListSetSelectionMark(int i) { listControl.SetSelectionMark(i); }

void Zun_MainFrame::SetTitle(const std::u16string& text) {
  SetWindowTextW(Hwnd(), Wide(text).c_str());
}

int Zun_MainFrame::Ask(const std::u16string& text, UINT flags) {
  listBatch.Pause();
  WinApp* app = WinApp::Current();
  return app ? app->AppMessageBox(Wide(text), flags) : IDCANCEL;
}

bool Zun_MainFrame::AskYesNo(const std::u16string& text) { return Ask(text, MB_YESNO) == IDYES; }

Answer Zun_MainFrame::AskYesNoCancel(const std::u16string& text) {
  switch (Ask(text, MB_YESNOCANCEL)) {
    case IDYES:
      return Answer::Yes;
    case IDNO:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

void Zun_MainFrame::ShowError(const std::u16string& text) { Ask(text, MB_OK | MB_ICONERROR); }

void Zun_MainFrame::ShowNotice(const std::u16string& text) { Ask(text, MB_OK); }

std::optional<FilePick> Zun_MainFrame::Pick(PickMode mode, const std::u16string& filter) {
  listBatch.Pause();
  FileDialog dialog(mode, Wide(filter), true);
  dialog.SetInitialFolder(pickFolders.StartFolder(editor.FilePath()).wstring());
  if (dialog.DoModal() != IDOK) return std::nullopt;
  const std::u16string path = Utf16(dialog.PathName());
  pickFolders.Picked(path);
  return FilePick{path, std::u16string(LastPathComponent(path))};
}

std::optional<FilePick> Zun_MainFrame::PickOpenFile(const std::u16string& filter) {
  return Pick(PickMode::Open, filter);
}

std::optional<FilePick> Zun_MainFrame::PickSaveFile(const std::u16string& filter) {
  return Pick(PickMode::Save, filter);
}
