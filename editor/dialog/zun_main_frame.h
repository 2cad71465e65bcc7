// The main window: dialog template 1001 hosting the editor. It routes the
// controls' notifications to the editor and carries out the editor's view
// operations with the controls' own messages.
#pragma once

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "editor/commands.h"
#include "editor/dialog/dialog_base.h"
#include "editor/dialog/hardpoint_view_window.h"
#include "editor/dialog/list_batch.h"
#include "editor/dialog/list_control.h"
#include "editor/dialog/list_hint.h"
#include "editor/dialog/owner_data_list.h"
#include "editor/dialog/shortcuts.h"
#include "editor/editor.h"
#include "editor/editor_view.h"
#include "editor/field_rules.h"
#include "editor/file_places.h"

class Zun_MainFrame : public DialogBase, public EditorView {
 public:
  Zun_MainFrame();
  ~Zun_MainFrame() override;

  // A file to load once the window is initialised (given at start); empty
  // for none.
  void SetStartFile(const std::wstring& path) { startFile = path; }
  // The command line's --model and its placement, opened with it.
  void SetStartModel(const ModelArguments& model) { startModel = model; }

  Editor& Logic() { return editor; }
  ListControl& List() { return listControl; }
  OwnerDataList& Rows() { return rows; }
  HardpointViewWindow& View() { return viewWindow; }
  // The command buttons' tooltips (ButtonTip's text); null before the
  // window exists.
  HWND ToolTips() const { return toolTips; }
  // Handlers run inside a scope of this: list changes reach the list-view,
  // and are painted, once the outermost returns.
  ListBatch& Batch() { return listBatch; }
  // The scope a handler runs in. The outermost first takes the selection
  // mark the user's clicks and keys left in the list-view.
  ListBatch::Scope Handler();
  // A command of the list's menu (kListMenu) as its entry runs it: sent as
  // the menu's WM_COMMAND, so it runs as one handler.
  void RunMenuCommand(int id);

  // EditorView.
  void SetFieldText(int id, const std::u16string& text) override;
  std::u16string GetFieldText(int id) override;
  void EnableControl(int id, bool on) override;
  FieldSelection GetFieldSelection(int id) override;
  void SetFieldSelection(int id, int start, int end) override;
  void ScrollFieldCaret(int id) override;
  void FocusControl(int id) override;
  int FocusedControl() override;
  int ListItemCount() override;
  void ListDeleteItem(int i) override;
  void ListInsertItem(int i, const std::u16string& text) override;
  void ListSelectItem(int i, bool focused) override;
  void ListEnsureVisible(int i) override;
  void ListFocusItem(int i) override;
  int ListGetSelectionMark() override;
  void ListSetSelectionMark(int i) override;
  void SetTitle(const std::u16string& text) override;
  void ShowListHint(bool on) override;
  bool AskYesNo(const std::u16string& text) override;
  bool AskYesNoDefaultNo(const std::u16string& text) override;
  Answer AskYesNoCancel(const std::u16string& text) override;
  void ShowError(const std::u16string& text) override;
  void ShowNotice(const std::u16string& text) override;
  std::optional<FilePick> PickOpenFile(const std::u16string& filter) override;
  std::optional<FilePick> PickSaveFile(const std::u16string& filter) override;

 protected:
  const MessageMap* GetMessageMap() const override;
  void DoDataExchange(DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The controls the editor works most: the list, the fields and the
  // command buttons.
  static constexpr auto kControlIds = [] {
    std::array<int, 1 + kFieldIds.size() + std::size(kEditorCommands)> ids{IDC_HARDPOINT_LIST};
    auto id = std::copy(kFieldIds.begin(), kFieldIds.end(), ids.begin() + 1);
    for (const EditorCommand& command : kEditorCommands) *id++ = command.controlId;
    return ids;
  }();
  static const MessageMap map;

  HWND Control(int id) const;
  void AddSystemMenuEntries();
  void AddToolTips();
  // The list's context menu (kListMenu) at, as WM_CONTEXTMENU gives it;
  // runs the entry chosen.
  void ShowListMenu(LPARAM at);
  // Every box and pick first lets the list repaint and the cursor return.
  int Ask(const std::u16string& text, UINT buttons, BoxIcon icon);
  std::optional<FilePick> Pick(PickMode mode, const std::u16string& filter);

  // After a list change: outside any handler the list-view follows at once.
  void ListChanged();

  Editor editor;
  ListControl listControl;
  OwnerDataList rows;  // the list's items and states; listControl shows them
  ListHint listHint;   // the empty list's words with no mesh loaded
  ListBatch listBatch;
  // The list, the fields and the command buttons, in kControlIds order,
  // looked up once the window exists.
  std::array<HWND, kControlIds.size()> controls{};
  std::wstring startFile;
  ModelArguments startModel;
  DialogShortcuts shortcuts;
  PickFolders pickFolders;
  HardpointViewWindow viewWindow;  // the hardpoint view, beside the dialog
  HWND toolTips = nullptr;
  // The window came back while the mouse was held on its frame (a title bar
  // or close box tracking the button) or a menu was open: the editor hears
  // of it once that ends, so its question never sits under the tracking.
  bool activationWaiting = false;
  bool inMenuLoop = false;
};
