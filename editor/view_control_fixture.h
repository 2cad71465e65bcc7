// Test support: the hardpoint view's input following a real editor behind
// the fake view, on three hardpoints apart in every flat pane.
#pragma once

#include <optional>

#include "editor/editor_fixture.h"
#include "editor/hardpoint_view_control.h"

class ViewControlFixture : public EditorFixture {
 protected:
  void SetUp() override {
    Load(WriteMesh("ship.iff", {{u"gun", {1, 2, 3, 0, 0, 0}},
                                {u"engine", {0, 0, -8, 180, 0, 0}},
                                {u"wing", {3, 0, 0, 0, 10, 0}}}));
    control.Follow(&editor);
    control.Layout(700, 400);
  }
  // A point on item's marker in pane that picks it.
  ViewPoint MarkerOf(int item, Pane pane = Pane::Top) {
    const HardpointView& view = control.Model();
    const std::optional<ViewAxes> axes = view.AxesOf(pane, item);
    if (!axes || view.HitTest(axes->origin) != item) {
      ADD_FAILURE() << "marker " << item << " cannot be picked on its own in " << PaneTitle(pane);
      return {};
    }
    return axes->origin;
  }

  HardpointViewControl control;
};
