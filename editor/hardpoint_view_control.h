// The hardpoint view's input, for the hosts: builds the view from the
// editor's state whenever it is painted or clicked (the ghost of an edit not
// yet applied included), and turns the user's presses, drags, wheel and keys
// into what the host does next. A click on a marker picks its hardpoint and
// gives the keyboard back to the list, so Up and Down go on from there; a
// drag in the perspective pane orbits, the wheel zooms, Home resets and F2
// shows or hides the view. Hosts only translate their toolkit's events and
// carry out the response.
#pragma once

#include "view/view_model.h"

class Editor;

enum class ViewKey { Home, F2, Other };

// What one input asks of the host.
struct ViewResponse {
  int picked = -1;              // the hardpoint a click picked: the editor's OnViewPick
  bool keyboardToList = false;  // then the list takes the keyboard, as after a click on its row
  bool repaint = false;         // the view shows something else now
  bool orbitStarted = false;    // a drag orbits from here on: the host holds the pointer
  bool orbitEnded = false;      // the host lets the pointer go
  bool toggleShown = false;     // show the view, or hide it
  bool handled = false;         // false: the host's default handling applies
};

class HardpointViewControl {
 public:
  // The editor whose state the view shows; null shows nothing.
  void Follow(const Editor* shown) { editor = shown; }
  void Layout(double width, double height) { view.Layout(width, height); }

  // The view of the editor's state now: where the markers are.
  const HardpointView& Model();
  void Paint(ViewCanvas& canvas);

  ViewResponse Press(ViewPoint at);  // the main button
  ViewResponse Drag(ViewPoint at);
  ViewResponse Release();
  ViewResponse Wheel(double notches);  // positive: away from the user
  ViewResponse Key(ViewKey key);
  bool Orbiting() const { return orbiting; }

 private:
  void Rebuild();

  const Editor* editor = nullptr;
  HardpointView view;
  bool orbiting = false;
  ViewPoint lastDrag;
};
