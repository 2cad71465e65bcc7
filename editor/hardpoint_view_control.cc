#include "editor/hardpoint_view_control.h"

#include "editor/editor.h"

// From the editor's state as it is now: one pass over the table, no more
// than a paint takes, and nothing goes stale between a change and a paint
// or a click.
void HardpointViewControl::Rebuild() {
  if (!editor) return;
  std::optional<Matrix4> ghost;
  if (editor->HardpointChanged()) ghost = TransformFromValues(editor->Values());
  view.Build(editor->Table(), editor->SelectedIndex(), ghost);
}

const HardpointView& HardpointViewControl::Model() {
  Rebuild();
  return view;
}

void HardpointViewControl::Paint(ViewCanvas& canvas) {
  Rebuild();
  view.Paint(canvas);
}

ViewResponse HardpointViewControl::Press(ViewPoint at) {
  Rebuild();
  ViewResponse response;
  response.handled = true;
  const int item = view.HitTest(at);
  if (item >= 0) {
    response.picked = item;
    response.keyboardToList = true;
    response.repaint = true;
  } else if (view.PaneAt(at) == Pane::Perspective) {
    orbiting = true;
    lastDrag = at;
    response.orbitStarted = true;
  }
  return response;
}

ViewResponse HardpointViewControl::Drag(ViewPoint at) {
  ViewResponse response;
  if (!orbiting) return response;
  view.Orbit(at.x - lastDrag.x, at.y - lastDrag.y);
  lastDrag = at;
  response.repaint = response.handled = true;
  return response;
}

ViewResponse HardpointViewControl::Release() {
  ViewResponse response;
  response.orbitEnded = orbiting;
  orbiting = false;
  return response;
}

ViewResponse HardpointViewControl::Wheel(double notches) {
  view.Zoom(notches);
  ViewResponse response;
  response.repaint = response.handled = true;
  return response;
}

ViewResponse HardpointViewControl::Key(ViewKey key) {
  ViewResponse response;
  if (key == ViewKey::Home) {
    view.ResetCamera();
    response.repaint = response.handled = true;
  } else if (key == ViewKey::F2) {
    response.toggleShown = response.handled = true;
  }
  return response;
}
