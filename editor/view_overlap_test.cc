// Markers on one spot, as a mirrored pair shows in the side pane, through
// the control and a real editor: the current one is the one clicked and
// dragged, and the view says which of how many a click took.
#include <algorithm>
#include <sstream>

#include "editor/editor_fixture.h"
#include "editor/hardpoint_view_control.h"
#include "view/view_snapshot.h"

namespace {

using view_testing::CaptionCanvas;

bool SaysAnywhere(const CaptionCanvas& canvas, std::string_view start) {
  return std::any_of(canvas.captions.begin(), canvas.captions.end(),
                     [&](const CaptionCanvas::Box& c) { return c.text.rfind(start, 0) == 0; });
}

class ViewOverlapTest : public EditorFixture {
 protected:
  void SetUp() override {
    Load(WriteMesh("pair.iff", {{u"GunLeft", {-2.5f, 0.4f, 3, 0, 0, 0}},
                                {u"GunRight", {2.5f, 0.4f, 3, 0, 0, 0}},
                                {u"Tail", {0, 1, -5, 0, 0, 0}}}));
    control.Follow(&editor);
    control.Layout(700, 400);
  }
  void Carry(const ViewResponse& r) {
    if (r.move) editor.OnViewMove(*r.move);
    if (r.picked >= 0) editor.OnViewPick(r.picked);
  }
  HardpointViewControl control;
};

TEST_F(ViewOverlapTest, TheCurrentOneIsClickedAndDraggedAndTheViewSaysSo) {
  for (int current : {0, 1}) {
    SCOPED_TRACE(current);
    editor.OnViewPick(current);
    const ViewPoint spot = control.Model().AxesOf(Pane::Side, 1)->origin;
    const ViewResponse press = control.Press(spot);
    EXPECT_EQ(press.picked, current);
    Carry(press);
    CaptionCanvas canvas;
    control.Paint(canvas);
    const std::string name = current == 0 ? "GunLeft" : "GunRight";
    EXPECT_EQ(canvas.Count(Pane::Side, "picked " + name + " of 2 here"), 1);
    // The drag that follows moves it, not the other one on the spot.
    Carry(control.Drag({spot.x - 40, spot.y - 30}));
    EXPECT_EQ(editor.SelectedIndex(), current);
    EXPECT_TRUE(editor.HardpointChanged());
    EXPECT_EQ(editor.Values().x, current == 0 ? -2.5f : 2.5f) << "the side pane moves Z and Y";
    Carry(control.Key(ViewKey::Escape));
    Carry(control.Release());
  }
  // A click on a marker alone says nothing more.
  const ViewPoint tail = control.Model().AxesOf(Pane::Side, 2)->origin;
  Carry(control.Press(tail));
  Carry(control.Release());
  EXPECT_EQ(editor.SelectedIndex(), 2);
  CaptionCanvas canvas;
  control.Paint(canvas);
  EXPECT_FALSE(SaysAnywhere(canvas, "picked "));
}

}  // namespace
