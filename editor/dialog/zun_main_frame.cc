#include "editor/dialog/zun_main_frame.h"

#include <windowsx.h>

#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "editor/commands.h"
#include "editor/control_ids.h"
#include "editor/dialog/accessible_window.h"
#include "editor/dialog/file_dialog.h"
#include "editor/dialog/main_frame_input.h"
#include "editor/dialog/wide_text.h"
#include "editor/dialog/win_app.h"
#include "editor/field_rules.h"
#include "hardpoints/utf.h"

namespace {

// The list's menu in the system menu: each entry under its own id, which
// the system menu can carry (low four bits clear, below the system's own),
// but for the Delete button's, which stands in under one of its own.
constexpr UINT kSystemMenuDelete = 0x0180;

constexpr UINT SystemMenuId(int id) { return id == IDC_DELETE ? kSystemMenuDelete : UINT(id); }

constexpr bool SystemMenuIdsFit() {
  for (const MenuEntry& entry : kListMenu) {
    const UINT id = SystemMenuId(entry.id);
    if ((id & 0xF) != 0 || id >= 0xF000) return false;
    if (entry.id != IDC_DELETE && id == kSystemMenuDelete) return false;
  }
  return true;
}
static_assert(SystemMenuIdsFit());

// The command of a system-menu id; 0 when it is none of the list's menu.
int CommandOfSystemMenu(UINT id) {
  for (const MenuEntry& entry : kListMenu) {
    if (entry.id && SystemMenuId(entry.id) == id) return entry.id;
  }
  return 0;
}

// Posted when the window became active, so the editor looks at the disk
// once the activation is done and whatever ran before has returned.
constexpr UINT kActivated = WM_APP + 1;

// Message-map handlers: a command button, a field change with its control
// id, and the list's item-changed notification. Commands and selections may
// rebuild the list, so each runs as one batch of list changes.
LRESULT Command(DialogBase& d, int id, LPARAM) {
  auto& frame = static_cast<Zun_MainFrame&>(d);
  ListBatch::Scope batch = frame.Handler();
  RunEditorCommand(frame.Logic(), id);
  return 0;
}

LRESULT ToggleView(DialogBase& d, int, LPARAM) {
  static_cast<Zun_MainFrame&>(d).View().Toggle();
  return 0;
}

LRESULT FieldChanged(DialogBase& d, int id, LPARAM) {
  static_cast<Zun_MainFrame&>(d).Logic().OnFieldChanged(id);
  return 0;
}

// Only the list-view's own changes (a click, a key): its echoes of the
// rows' changes were reported by the rows already.
LRESULT ListItemChanged(DialogBase& d, int, LPARAM lParam) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
  auto& frame = static_cast<Zun_MainFrame&>(d);
  if (!frame.Rows().ControlChanged(*change)) return 0;
  ListBatch::Scope batch = frame.Handler();
  frame.Logic().OnListItemChanged(change->iItem, change->uNewState, change->uOldState);
  return 0;
}

LRESULT ListDisplayInfo(DialogBase& d, int, LPARAM lParam) {
  static_cast<Zun_MainFrame&>(d).Rows().GetDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
  return 0;
}

LRESULT ListFindItem(DialogBase& d, int, LPARAM lParam) {
  return static_cast<Zun_MainFrame&>(d).Rows().FindItem(
      *reinterpret_cast<const NMLVFINDITEMW*>(lParam));
}

// The list's rows, the view's menu command, then one a field, one a command
// button and one a menu command (as a menu or its key sends it), from the
// editor's tables.
constexpr auto kEntries = [] {
  std::array<MessageMapEntry,
             4 + kFieldIds.size() + std::size(kEditorCommands) + std::size(kMenuCommands)>
      rows{{
          {WM_NOTIFY, UINT(LVN_ITEMCHANGED), IDC_HARDPOINT_LIST, ListItemChanged},
          {WM_NOTIFY, UINT(LVN_GETDISPINFOW), IDC_HARDPOINT_LIST, ListDisplayInfo},
          {WM_NOTIFY, UINT(LVN_ODFINDITEMW), IDC_HARDPOINT_LIST, ListFindItem},
          {WM_COMMAND, 0, IDM_HARDPOINT_VIEW, ToggleView},
      }};
  auto row = rows.begin() + 4;
  for (const int id : kFieldIds) *row++ = {WM_COMMAND, EN_CHANGE, id, FieldChanged};
  for (const EditorCommand& command : kEditorCommands) {
    *row++ = {WM_COMMAND, BN_CLICKED, command.controlId, Command};
  }
  for (const MenuCommand& command : kMenuCommands) *row++ = {WM_COMMAND, 0, command.id, Command};
  return rows;
}();

// An edit field's own undo (its context menu's Undo, Ctrl+Z typed as a
// character) would take back text behind the editor, which keeps each
// field's typing itself: the editor's undo runs instead, on this field.
LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR) {
  if (message == WM_UNDO || message == EM_UNDO || (message == WM_CHAR && wParam == 0x1A)) {
    if (GetFocus() != field) SetFocus(field);
    SendMessageW(GetParent(field), WM_COMMAND, MAKEWPARAM(IDM_UNDO, 0), 0);
    return TRUE;
  }
  return DefSubclassProc(field, message, wParam, lParam);
}

// A menu entry's text with the key it names after a tab, as menus show it.
std::wstring MenuText(const MenuEntry& entry) {
  std::string text = entry.text;
  if (const std::string key = MenuKeyText(entry.id); !key.empty()) text += "\t" + key;
  return Wide(ToUtf16(text));
}

}  // namespace

const MessageMap Zun_MainFrame::map = {&DialogBase::baseMap, kEntries.data(), kEntries.size()};

// The rows' reports reach the editor as the list-view's did, each inside a
// handler of its own.
Zun_MainFrame::Zun_MainFrame()
    : DialogBase(IDD_MAINFRAME),
      editor(*this),
      rows([this](int item, unsigned newState, unsigned oldState) {
        ListBatch::Scope batch(listBatch);
        editor.OnListItemChanged(item, newState, oldState);
      }),
      shortcuts(kCommandShortcuts) {
  listBatch.SetCatchUp([this] {
    if (!rows.Behind()) return;
    rows.CatchUp();
    viewWindow.Repaint();
  });
}

ListBatch::Scope Zun_MainFrame::Handler() {
  if (!listBatch.InHandler()) rows.TakeControlMark();
  return ListBatch::Scope(listBatch);
}

void Zun_MainFrame::ListChanged() {
  if (listBatch.InHandler()) return;
  rows.CatchUp();
  viewWindow.Repaint();
}

Zun_MainFrame::~Zun_MainFrame() = default;

const MessageMap* Zun_MainFrame::GetMessageMap() const { return &map; }

void Zun_MainFrame::DoDataExchange(DataExchange& dx) {
  DialogBase::DoDataExchange(dx);
  BindControl(dx, IDC_HARDPOINT_LIST, listControl);
}

bool Zun_MainFrame::OnInitDialog() {
  // The template's list holds its items itself, and emptying it from the
  // front costs the system list-view a focus move and a scroll for every
  // item above the focused one: one that asks for the rows' texts takes its
  // place, and follows the rows once per command.
  rows.Attach(OwnerDataList::ReplaceControl(Hwnd(), IDC_HARDPOINT_LIST));
  listHint.Attach(Item(IDC_HARDPOINT_LIST));
  // Named by its window text (its label's); its rows as the model holds them.
  AccessibleFacts facts;
  facts.role = ROLE_SYSTEM_LIST;
  facts.itemCount = [this] { return rows.Model().Count(); };
  facts.itemName = [this](int i) { return Wide(rows.Model().TextAt(i)); };
  facts.itemSelected = [this](int i) { return (rows.Model().StateAt(i) & ListSelected) != 0; };
  facts.itemRole = ROLE_SYSTEM_LISTITEM;
  MakeAccessible(GetDlgItem(Hwnd(), IDC_HARDPOINT_LIST), std::move(facts));
  DialogBase::OnInitDialog();
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APPICON));
  SendMessageW(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  // 120 pixels at 96 dots per inch, and as much more at a higher DPI as the
  // list itself grows.
  HDC screen = GetDC(Hwnd());
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(Hwnd(), screen);
  listControl.InsertColumn(0, L"Hardpoint Name", LVCFMT_LEFT, MulDiv(120, dpi, 96));
  listBatch.Attach(listControl.Hwnd());
  for (size_t i = 0; i < kControlIds.size(); ++i) controls[i] = Item(kControlIds[i]);
  for (const int id : kFieldIds) SetWindowSubclass(Item(id), FieldProc, 1, 0);
  // The template leaves the window at the screen's corner.
  CenterOnScreen();
  shortcuts.Install(Hwnd());
  AddSystemMenuEntries();
  AddToolTips();
  DragAcceptFiles(Hwnd(), TRUE);
  viewWindow.Attach(Hwnd(), editor);
  viewWindow.SetPickHandler([this](int item) {
    ListBatch::Scope batch = Handler();
    editor.OnViewPick(item);
  });
  viewWindow.SetMoveHandler([this](const ViewMove& move) {
    ListBatch::Scope batch = Handler();
    editor.OnViewMove(move);
  });
  viewWindow.SetNoticeHandler([this](const std::u16string& text) { ShowNotice(text); });
  editor.Start();
  if (!startFile.empty()) {
    const std::u16string path = Utf16(startFile);
    ListBatch::Scope batch = Handler();
    editor.LoadPicked(FilePickOf(path));
  }
  if (startModel.model) {
    viewWindow.OpenModelWith(std::filesystem::path(*startModel.model), startModel.placement);
  } else {
    viewWindow.FollowMesh();
  }
  // A loaded file leaves the focus on its list; keep it there.
  return !(!startFile.empty() && editor.Table().Count() > 0);
}

// Closing drops unsaved work only once the user agreed.
void Zun_MainFrame::OnOK() {
  if (editor.CanClose()) DialogBase::OnOK();
}

void Zun_MainFrame::OnCancel() {
  if (editor.CanClose()) DialogBase::OnCancel();
}

// A dropped mesh file loads as if Load had picked it. The list's context
// menu, the system menu's commands, and the window coming back.
bool Zun_MainFrame::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DROPFILES: {
      auto drop = reinterpret_cast<HDROP>(wParam);
      const std::optional<FilePick> pick = DroppedMeshFile(DroppedPaths(drop));
      DragFinish(drop);
      if (pick) {
        ListBatch::Scope batch = Handler();
        editor.LoadPicked(*pick);
      }
      viewWindow.FollowMesh();
      return true;
    }
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) != listControl.Hwnd()) return false;
      ShowListMenu(lParam);
      return true;
    case WM_INITMENUPOPUP:
      // The system menu, about to show: what can apply now.
      if (HIWORD(lParam)) {
        auto menu = reinterpret_cast<HMENU>(wParam);
        for (const MenuEntry& entry : kListMenu) {
          if (!entry.id || entry.id == IDM_HARDPOINT_VIEW) continue;
          EnableMenuItem(
              menu, SystemMenuId(entry.id),
              MF_BYCOMMAND | (CommandEnabled(editor, entry.id) ? MF_ENABLED : MF_GRAYED));
        }
      }
      return false;
    case WM_SYSCOMMAND: {
      // The view's entry is the view window's own.
      const int id = CommandOfSystemMenu(UINT(wParam & 0xFFF0));
      if (!id || id == IDM_HARDPOINT_VIEW) return false;
      if (CommandEnabled(editor, id)) RunMenuCommand(id);
      return true;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) PostMessageW(Hwnd(), kActivated, 0, 0);
      return false;  // the dialog manager puts the focus back
    case WM_ENTERMENULOOP:
      inMenuLoop = true;
      return false;
    case WM_EXITMENULOOP:
      inMenuLoop = false;
      [[fallthrough]];
    case WM_CAPTURECHANGED:
      if (activationWaiting && !inMenuLoop && GetCapture() != Hwnd()) {
        activationWaiting = false;
        PostMessageW(Hwnd(), kActivated, 0, 0);
      }
      return false;
    case kActivated:
      // A box shown while the frame tracks the mouse would be deaf to it,
      // and the move would go on after it: later, once the button is up.
      if (GetCapture() == Hwnd() || inMenuLoop) {
        activationWaiting = true;
        return true;
      }
      // Not inside another handler, nor while a box or pick holds the
      // window: the editor would ask on top of its question.
      if (!listBatch.InHandler() && IsWindowEnabled(Hwnd())) {
        ListBatch::Scope batch = Handler();
        editor.OnActivate();
      }
      return true;
    default:
      return false;
  }
}

void Zun_MainFrame::RunMenuCommand(int id) {
  SendMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// The list's menu after a separator, each entry under its system-menu id;
// the view's entry shows whether the view is.
void Zun_MainFrame::AddSystemMenuEntries() {
  HMENU menu = GetSystemMenu(Hwnd(), FALSE);
  if (!menu) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  for (const MenuEntry& entry : kListMenu) {
    if (!entry.id) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING, SystemMenuId(entry.id), MenuText(entry).c_str());
    }
  }
}

// Each command button and Quit says what it does and its key, and the list
// what its menu holds, as the mouse rests on it.
void Zun_MainFrame::AddToolTips() {
  toolTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (!toolTips) return;
  std::array<int, std::size(kEditorCommands) + 1> buttons{IDC_QUIT};
  std::transform(std::begin(kEditorCommands), std::end(kEditorCommands), buttons.begin() + 1,
                 [](const EditorCommand& command) { return command.controlId; });
  const auto add = [this](HWND control, std::wstring tip) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = tip.data();
    SendMessageW(toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  };
  for (const int id : buttons) {
    HWND button = Item(id);
    if (!button) continue;
    const std::u16string text = GetFieldText(id);
    add(button, Wide(ToUtf16(ButtonTip(id, ToUtf8(text)))));
  }
  if (HWND list = Item(IDC_HARDPOINT_LIST)) add(list, Wide(ToUtf16(kListTip)));
}

// at: where the user clicked, in screen coordinates; -1 when by keyboard,
// then below the current row's text (or at the list's corner).
void Zun_MainFrame::ShowListMenu(LPARAM at) {
  HWND list = listControl.Hwnd();
  POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (at == -1) {
    RECT client{};
    GetClientRect(list, &client);
    p = {client.left, client.top};
    RECT row{};
    row.left = LVIR_LABEL;
    const int current = editor.SelectedIndex();
    if (current >= 0 &&
        SendMessageW(list, LVM_GETITEMRECT, WPARAM(current), reinterpret_cast<LPARAM>(&row))) {
      p = {std::clamp(row.left, client.left, client.right),
           std::clamp(row.bottom, client.top, client.bottom)};
    }
    ClientToScreen(list, &p);
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (const MenuEntry& entry : kListMenu) {
    if (!entry.id) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING;
    if (!CommandEnabled(editor, entry.id)) flags |= MF_GRAYED;
    if (entry.id == IDM_HARDPOINT_VIEW && viewWindow.Shown()) flags |= MF_CHECKED;
    AppendMenuW(menu, flags, UINT_PTR(entry.id), MenuText(entry).c_str());
  }
  const int chosen =
      int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, Hwnd(), nullptr));
  DestroyMenu(menu);
  if (chosen) RunMenuCommand(chosen);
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

void Zun_MainFrame::FocusControl(int id) { FocusControlWindow(Control(id)); }

int Zun_MainFrame::FocusedControl() {
  HWND focused = GetFocus();
  return focused && IsChild(Hwnd(), focused) ? GetDlgCtrlID(focused) : 0;
}

int Zun_MainFrame::ListItemCount() { return rows.Model().Count(); }

void Zun_MainFrame::ListDeleteItem(int i) {
  listBatch.Changing(rows.Model().Count());
  rows.Delete(i);
  ListChanged();
}

void Zun_MainFrame::ListInsertItem(int i, const std::u16string& text) {
  listBatch.Changing(rows.Model().Count());
  rows.Insert(i, text);
  ListChanged();
}

void Zun_MainFrame::ListSelectItem(int i, bool focused) {
  listBatch.Changing(rows.Model().Count());
  rows.Select(i, focused);
  ListChanged();
}

void Zun_MainFrame::ListEnsureVisible(int i) {
  rows.EnsureVisible(i);
  ListChanged();
}

void Zun_MainFrame::ListFocusItem(int i) {
  listBatch.Changing(rows.Model().Count());
  rows.Focus(i);
  ListChanged();
}

// Outside a handler the list-view may hold a mark a click left there.
int Zun_MainFrame::ListGetSelectionMark() {
  if (!listBatch.InHandler()) rows.TakeControlMark();
  return rows.SelectionMark();
}

void Zun_MainFrame::ListSetSelectionMark(int i) {
  rows.SetSelectionMark(i);
  ListChanged();
}

void Zun_MainFrame::SetTitle(const std::u16string& text) {
  SetWindowTextW(Hwnd(), Wide(text).c_str());
}

void Zun_MainFrame::ShowListHint(bool on) { listHint.Set(on ? Wide(kListHint) : std::wstring()); }

int Zun_MainFrame::Ask(const std::u16string& text, UINT buttons, BoxIcon icon) {
  listBatch.Pause();
  UINT flags = buttons | MB_ICONQUESTION;
  if (icon == BoxIcon::Error) flags = buttons | MB_ICONERROR;
  if (icon == BoxIcon::Warning) flags = buttons | MB_ICONWARNING;
  WinApp* app = WinApp::Current();
  return app ? app->AppMessageBox(Wide(text), flags) : IDCANCEL;
}

bool Zun_MainFrame::AskYesNo(const std::u16string& text) {
  return Ask(text, MB_YESNO, kQuestionIcon) == IDYES;
}

bool Zun_MainFrame::AskYesNoDefaultNo(const std::u16string& text) {
  return Ask(text, MB_YESNO | MB_DEFBUTTON2, kQuestionIcon) == IDYES;
}

Answer Zun_MainFrame::AskYesNoCancel(const std::u16string& text) {
  switch (Ask(text, MB_YESNOCANCEL, kQuestionIcon)) {
    case IDYES:
      return Answer::Yes;
    case IDNO:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

void Zun_MainFrame::ShowError(const std::u16string& text) { Ask(text, MB_OK, kErrorIcon); }

void Zun_MainFrame::ShowNotice(const std::u16string& text) { Ask(text, MB_OK, kNoticeIcon); }

std::optional<FilePick> Zun_MainFrame::Pick(PickMode mode, const std::u16string& filter) {
  listBatch.Pause();
  FileDialog dialog(mode, Wide(filter));
  dialog.SetInitialFolder(pickFolders.StartFolder(editor.FilePath()).wstring());
  if (dialog.DoModal() != IDOK) return std::nullopt;
  FilePick pick = FilePickOf(Utf16(dialog.PathName()));
  pickFolders.Picked(pick.fullPath);
  return pick;
}

std::optional<FilePick> Zun_MainFrame::PickOpenFile(const std::u16string& filter) {
  return Pick(PickMode::Open, filter);
}

std::optional<FilePick> Zun_MainFrame::PickSaveFile(const std::u16string& filter) {
  return Pick(PickMode::Save, filter);
}
