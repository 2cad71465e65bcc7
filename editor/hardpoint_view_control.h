// The hardpoint view's input, for the hosts: builds the view from the
// editor's state whenever it is painted or clicked (the ghost of an edit not
// yet applied included), and turns the user's presses, drags, wheel and keys
// into what the host does next. A click on a marker picks its hardpoint and
// gives the keyboard back to the list, so Up and Down go on from there; a
// drag in the perspective pane orbits, the wheel zooms, Home resets and F2
// shows or hides the view. A drag of a marker in a flat pane moves its
// hardpoint in that pane's two axes, once it is current (a press on another
// picks it first), by tenths of the scale bar; Shift keeps the axis moved
// most, Alt moves freely, Esc puts it back. Hosts only translate their
// toolkit's events and carry out the response.
#pragma once

#include <optional>
#include <string>

#include "editor/editor.h"
#include "view/view_model.h"

enum class ViewKey { Home, F2, Escape, Other };

// The keys held with a press or a drag.
struct ViewModifiers {
  bool shift = false;
  bool alt = false;
};

// What one input asks of the host.
struct ViewResponse {
  int picked = -1;               // the hardpoint a click picked: the editor's OnViewPick
  bool keyboardToList = false;   // then the list takes the keyboard, as after a click on its row
  bool repaint = false;          // the view shows something else now
  bool orbitStarted = false;     // a drag orbits from here on: the host holds the pointer
  bool orbitEnded = false;       // the host lets the pointer go
  bool toggleShown = false;      // show the view, or hide it
  std::optional<ViewMove> move;  // for the editor's OnViewMove, then repaint
  bool moveStarted = false;      // a drag moves a hardpoint: the host holds the pointer, and Esc
  bool moveEnded = false;        // the host lets them go
  bool handled = false;          // false: the host's default handling applies
};

class HardpointViewControl {
 public:
  // The editor whose state the view shows; null shows nothing.
  void Follow(const Editor* shown) { editor = shown; }
  void Layout(double width, double height) { view.Layout(width, height); }

  // The view of the editor's state now: where the markers are.
  const HardpointView& Model();
  void Paint(ViewCanvas& canvas);
  // What the view shows, in words, for a screen reader: the current
  // hardpoint, where it is and which way it points, an edit not yet
  // applied, and how many hardpoints are shown. Every host says the same.
  std::u16string Description();

  ViewResponse Press(ViewPoint at, ViewModifiers keys = {});  // the main button
  ViewResponse Drag(ViewPoint at, ViewModifiers keys = {});
  ViewResponse Release();
  ViewResponse Wheel(double notches);  // positive: away from the user
  ViewResponse Key(ViewKey key);
  bool Orbiting() const { return orbiting; }
  bool Moving() const { return moving; }

  // How far the pointer goes before a press on a marker becomes a drag.
  static constexpr double kMoveStartPixels = 3;

 private:
  void Rebuild();
  // The drag's start, once the pressed hardpoint is current: false when its
  // position cannot be dragged.
  bool StartMove();

  const Editor* editor = nullptr;
  HardpointView view;
  bool orbiting = false;
  ViewPoint lastDrag;
  // A press on a marker in a flat pane, and the drag that may follow it.
  int pressedItem = -1;
  Pane pressedPane = Pane::Top;
  ViewPoint pressedAt;
  bool moving = false;
  double moveStart[3] = {};  // the X, Y and Z values when the drag began
  double moveScale = 1;      // pixels per unit then
  double moveStep = 1;       // a tenth of the scale bar then
};
