// Markers on one spot, as a mirrored pair shows in the side pane, through
// the control and a real editor: the current one is the one clicked and
// dragged, and the view says which of how many a click took.
#include <algorithm>
#include <sstream>

#include "editor/editor_fixture.h"
#include "editor/hardpoint_view_control.h"

namespace {

class CaptionCanvas : public ViewCanvas {
 public:
  void BeginPane(Pane p, const ViewRect&) override { pane = p; }
  void EndPane() override {}
  void Line(ViewPoint, ViewPoint, Ink, bool) override {}
  void Marker(ViewPoint, int, MarkerKind) override {}
  void Label(ViewPoint, const std::u16string&, bool) override {}
  void Caption(ViewPoint, const std::string& text) override { captions.push_back({pane, text}); }
  bool Says(Pane p, const std::string& text) const {
    return std::count(captions.begin(), captions.end(), std::pair{p, text}) == 1;
  }
  bool SaysAnywhere(std::string_view start) const {
    return std::any_of(captions.begin(), captions.end(),
                       [&](const auto& c) { return c.second.rfind(start, 0) == 0; });
  }
  Pane pane = Pane::Top;
  std::vector<std::pair<Pane, std::string>> captions;
};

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
    EXPECT_TRUE(canvas.Says(Pane::Side, "picked " + name + " of 2 here"));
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
  EXPECT_FALSE(canvas.SaysAnywhere("picked "));
}

}  // namespace
