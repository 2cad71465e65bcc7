// The hardpoint view on Windows: a modeless tool window beside the main
// dialog, drawn with GDI. F2 in the dialog and an item of the dialog's system
// menu show and hide it, so template 1001 stays as it is. It repaints after
// every notification the dialog handles; a click on a marker is the editor's
// pick, a drag of one in a flat pane moves it (Esc puts it back), a drag in
// the perspective pane orbits, the wheel zooms, Home resets.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "editor/control_ids.h"
#include "editor/hardpoint_view_control.h"
#include "editor/reference_model.h"

class Editor;

// Draws the view with GDI on dc, in the fonts given for names and for the
// current name and captions; the view window's, apart for tests.
class GdiViewCanvas : public ViewCanvas {
 public:
  GdiViewCanvas(HDC dc, HFONT plain, HFONT heavy);
  ~GdiViewCanvas() override;
  GdiViewCanvas(const GdiViewCanvas&) = delete;
  GdiViewCanvas& operator=(const GdiViewCanvas&) = delete;

  void BeginPane(Pane pane, const ViewRect& area) override;
  void EndPane() override;
  void Line(ViewPoint from, ViewPoint to, Ink ink, bool dashed) override;
  void Marker(ViewPoint at, int index, MarkerKind kind) override;
  void Label(ViewPoint at, const std::u16string& text, bool current) override;
  void Caption(ViewPoint at, const std::string& text) override;
  double TextWidth(std::u16string_view text, bool bold) override;
  void Image(ViewPoint corner, const ViewImage& image) override;
  void Plate(const ViewRect& area) override;

 private:
  HPEN Pen(Ink ink, bool dashed);
  HBRUSH Brush(Ink ink);

  HDC dc;
  HFONT font, bold;
  int saved = 0;
  std::map<std::pair<int, bool>, HPEN> pens;
  std::map<int, HBRUSH> brushes;
};

class HardpointViewWindow {
 public:
  // The command of the dialog's system-menu item that shows and hides the
  // view; the dialog puts the item there with the list's menu.
  static constexpr UINT kMenuCommand = IDM_HARDPOINT_VIEW;

  HardpointViewWindow();
  ~HardpointViewWindow();
  HardpointViewWindow(const HardpointViewWindow&) = delete;
  HardpointViewWindow& operator=(const HardpointViewWindow&) = delete;

  // Ties the view to dialog, once its controls exist; it lets go by itself
  // when the dialog is destroyed.
  void Attach(HWND dialog, Editor& editor);
  // What a click on a marker does with its item; the editor's pick when
  // none is set. The dialog's list has the keyboard after it.
  void SetPickHandler(std::function<void(int item)> handler) { pickHandler = std::move(handler); }
  // What a drag of the current marker does with each step; the editor's
  // OnViewMove when none is set. The fields show its values as typed.
  void SetMoveHandler(std::function<void(const ViewMove& move)> handler) {
    moveHandler = std::move(handler);
  }
  // Where the reference model's notices go (the dialog's notice box).
  void SetNoticeHandler(std::function<void(const std::u16string& text)> handler) {
    noticeHandler = std::move(handler);
  }

  // The reference model: its entries follow the dialog's in the system
  // menu, Ctrl+R picks one, each mesh's is kept in the user's registry.
  ReferenceModel& Reference() { return reference; }
  // The editor's mesh may have changed: its remembered model follows.
  void FollowMesh();
  // The command line's --model, for the mesh open now.
  void OpenModelWith(const std::filesystem::path& path, const ModelPlacement& placement);

  HWND Hwnd() const { return hwnd; }
  bool Shown() const { return hwnd && IsWindowVisible(hwnd); }
  void SetShown(bool on);
  void Toggle() { SetShown(!Shown()); }

  // The view of the editor's state now, for tests: where the markers are.
  const HardpointView& Model();
  // Paints again soon when shown.
  void Repaint();

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK KeyFilter(int code, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Detach();
  // Beside the dialog and never over it, inside the work area of the
  // dialog's monitor (PlaceBeside), at the size wanted or narrower.
  void PlaceBesideDialog();
  void Paint();
  void Respond(const ViewResponse& response);
  void RunModelCommand(int id);
  void Notice(const std::string& text);

  HWND dialog = nullptr;
  double scale = 1;  // screen pixels to a pixel of the view: the DPI over 96
  HWND hwnd = nullptr;
  HHOOK keyHook = nullptr;
  // The size the view is shown at where there is room: its first one, then
  // the size the user gives it.
  int wantedWidth = 0, wantedHeight = 0;
  int placedWidth = 0, placedHeight = 0;  // what placing it last gave
  Editor* editor = nullptr;
  std::function<void(int item)> pickHandler;
  std::function<void(const ViewMove& move)> moveHandler;
  std::function<void(const std::u16string& text)> noticeHandler;
  HardpointViewControl control;
  std::u16string described;  // what a screen reader was last told it shows
  ReferenceModel reference;
};
