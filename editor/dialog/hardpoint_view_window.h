// The hardpoint view on Windows: a modeless tool window beside the main
// dialog, drawn with GDI. F2 in the dialog and an item of the dialog's system
// menu show and hide it, so template 1001 stays as it is. It repaints after
// every notification the dialog handles; a click on a marker is the editor's
// pick, a drag in the perspective pane orbits, the wheel zooms, Home resets.
#pragma once

#include <windows.h>

#include <functional>

#include "editor/control_ids.h"
#include "editor/hardpoint_view_control.h"

class Editor;

class HardpointViewWindow {
 public:
  // The command of the dialog's system-menu item that shows and hides the
  // view; the dialog puts the item there with the list's menu.
  static constexpr UINT kMenuCommand = IDM_HARDPOINT_VIEW;

  HardpointViewWindow() = default;
  ~HardpointViewWindow();
  HardpointViewWindow(const HardpointViewWindow&) = delete;
  HardpointViewWindow& operator=(const HardpointViewWindow&) = delete;

  // Ties the view to dialog, once its controls exist; it lets go by itself
  // when the dialog is destroyed.
  void Attach(HWND dialog, Editor& editor);
  // What a click on a marker does with its item; the editor's pick when
  // none is set.
  void SetPickHandler(std::function<void(int item)> handler) { pickHandler = std::move(handler); }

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
  // Beside the dialog, moved as little as needed to lie inside the work area
  // of the dialog's monitor.
  void PlaceBesideDialog(int width, int height);
  void Paint();
  void Respond(const ViewResponse& response);

  HWND dialog = nullptr;
  HWND hwnd = nullptr;
  HHOOK keyHook = nullptr;
  Editor* editor = nullptr;
  std::function<void(int item)> pickHandler;
  HardpointViewControl control;
};
