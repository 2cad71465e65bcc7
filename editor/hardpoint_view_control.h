// The hardpoint view's input, for the hosts: builds the view from the
// editor's state whenever it is painted or clicked (the ghost of an edit not
// yet applied included), and turns the user's presses, drags, wheel and keys
// into what the host does next. A click on a marker picks its hardpoint and
// gives the keyboard back to the list, so Up and Down go on from there; a
// drag in the perspective pane orbits, the wheel zooms, Home resets and F2
// shows or hides the view. A drag of a marker in a flat pane moves its
// hardpoint in that pane's two axes, once it is current (a press on another
// picks it first), by tenths of the scale bar; Shift keeps the axis moved
// most, Alt moves freely, Esc puts it back; with a reference model it may
// snap onto the hull (SnapChoice), in the perspective pane too. Hosts only
// translate their
// toolkit's events and carry out the response.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "editor/editor.h"
#include "hardpoints/forward_axis.h"
#include "model/model_query.h"
#include "view/view_model.h"

enum class ViewKey { Home, F2, Escape, Other };

// The keys held with a press or a drag.
struct ViewModifiers {
  bool shift = false;
  bool alt = false;
  bool control = false;  // snaps onto the reference model for as long as it is held
};

// How a drag meets the reference model. With snap (or Ctrl held) a drag of
// the current hardpoint, in any pane, puts it where the line of sight under
// the pointer first meets the hull; with align it is turned too, its
// forward axis along the surface's outward normal. Off the hull a drag in a
// flat pane moves as without a model, one in the perspective pane leaves it
// where it last was.
struct SnapChoice {
  bool snap = false;
  bool align = false;
  ForwardAxis forward = ForwardAxis::PlusZ;
  bool operator==(const SnapChoice&) const = default;
};

// What one input asks of the host.
struct ViewResponse {
  int picked = -1;               // the hardpoint a click picked: the editor's OnViewPick
  bool keyboardToList = false;   // then the list takes the keyboard, as after a click on its row
  bool keyboardBack = false;     // a click on nothing, an orbit's end: the window takes it back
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
  // The reference model the view draws (placed in mesh coordinates) and the
  // questions about its surface a snap asks; null for either: no model.
  // words say it in the view.
  void SetModel(std::shared_ptr<const ModelMesh> placed, std::shared_ptr<const ModelQuery> query,
                std::string words);
  bool HasModel() const { return surface != nullptr; }
  void SetSnap(const SnapChoice& choice) { snapChoice = choice; }
  const SnapChoice& Snap() const { return snapChoice; }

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
  // Where the line of sight under at meets the hull, as a step of the drag;
  // nullopt when it misses or gives what the fields could not hold.
  std::optional<ViewMove> SnapMove(ViewPoint at) const;

  const Editor* editor = nullptr;
  HardpointView view;
  bool orbiting = false;
  ViewPoint lastDrag;
  // A press on a marker in a flat pane, and the drag that may follow it.
  int pressedItem = -1;
  Pane pressedPane = Pane::Top;
  ViewPoint pressedAt;
  bool moving = false;
  EditorValues moveStart;    // the values when the drag began
  double moveScale = 1;      // pixels per unit then
  double moveStep = 1;       // a tenth of the scale bar then
  std::shared_ptr<const ModelQuery> surface;
  SnapChoice snapChoice;
};
