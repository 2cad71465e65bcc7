// The hardpoint view's input against a real editor behind the fake view:
// what each press, drag, wheel turn and key asks of the host, and that the
// view always shows the editor's state as it is.
#include "editor/hardpoint_view_control.h"

#include <functional>
#include <limits>

#include "editor/commands.h"
#include "editor/view_control_fixture.h"
#include "view/view_snapshot.h"

namespace {

class HardpointViewControlTest : public ViewControlFixture {
 protected:
  // A point in the perspective pane with no marker under it.
  ViewPoint EmptyPerspective() {
    const ViewRect area = control.Model().Area(Pane::Perspective);
    const ViewPoint corner{area.x + 2, area.y + 2};
    EXPECT_EQ(control.Model().HitTest(corner), -1);
    return corner;
  }
  std::optional<ViewAxes> PerspectiveAxes(int item) {
    return control.Model().AxesOf(Pane::Perspective, item);
  }
};

TEST_F(HardpointViewControlTest, AClickOnAMarkerPicksItsHardpointAndNothingElse) {
  for (int item : {2, 0, 1}) {
    const ViewResponse r = control.Press(MarkerOf(item));
    EXPECT_EQ(r.picked, item);
    EXPECT_TRUE(r.repaint);
    EXPECT_FALSE(r.orbitStarted);
    EXPECT_FALSE(control.Orbiting());
  }
  const ViewRect top = control.Model().Area(Pane::Top);
  const ViewResponse miss = control.Press({top.x + 1, top.y + 1});
  EXPECT_EQ(miss.picked, -1);
  EXPECT_FALSE(miss.orbitStarted) << "only the perspective pane orbits";
  EXPECT_FALSE(control.Drag({top.x + 30, top.y + 30}).handled);
}

// Only a pick hands the keyboard back to the list; a click on nothing and
// an orbit's end give it back to the window (its keys work again); the view
// keeps it for the rest.
TEST_F(HardpointViewControlTest, OnlyAPickGivesTheKeyboardBackToTheList) {
  const ViewRect top = control.Model().Area(Pane::Top);
  const struct {
    const char* what;
    std::function<ViewResponse()> input;
    bool toList;
    bool back = false;
  } cases[] = {
      {"a click on a marker", [&] { return control.Press(MarkerOf(1)); }, true},
      {"a click on a marker in the perspective pane",
       [&] { return control.Press(MarkerOf(2, Pane::Perspective)); }, true},
      {"a click beside the markers",
       [&] {
         return control.Press({top.x + 1, top.y + 1});
       },
       false, true},
      {"a press that starts an orbit", [&] { return control.Press(EmptyPerspective()); }, false},
      {"a drag",
       [&] {
         return control.Drag({top.x + 40, top.y + 40});
       },
       false},
      {"a release, ending the orbit", [&] { return control.Release(); }, false, true},
      {"a release with nothing held", [&] { return control.Release(); }, false},
      {"the wheel", [&] { return control.Wheel(1); }, false},
      {"Home", [&] { return control.Key(ViewKey::Home); }, false},
      {"F2", [&] { return control.Key(ViewKey::F2); }, false},
  };
  for (const auto& c : cases) {
    const ViewResponse r = c.input();
    EXPECT_EQ(r.keyboardToList, c.toList) << c.what;
    EXPECT_EQ(r.keyboardToList, r.picked >= 0) << c.what;
    EXPECT_EQ(r.keyboardBack, c.back) << c.what;
  }
}

TEST_F(HardpointViewControlTest, ADragInThePerspectivePaneOrbitsUntilReleased) {
  const std::optional<ViewAxes> before = PerspectiveAxes(0);
  ASSERT_TRUE(before);
  const ViewPoint from = EmptyPerspective();
  const ViewResponse press = control.Press(from);
  EXPECT_EQ(press.picked, -1);
  EXPECT_TRUE(press.orbitStarted);
  EXPECT_TRUE(control.Orbiting());
  const ViewResponse drag = control.Drag({from.x + 40, from.y + 10});
  EXPECT_TRUE(drag.repaint);
  const std::optional<ViewAxes> turned = PerspectiveAxes(0);
  ASSERT_TRUE(turned);
  EXPECT_NE(turned->origin.x, before->origin.x);
  EXPECT_TRUE(control.Release().orbitEnded);
  EXPECT_FALSE(control.Orbiting());
  EXPECT_FALSE(control.Drag({from.x, from.y}).handled) << "a move after the release";
  EXPECT_FALSE(control.Release().orbitEnded) << "nothing left to let go";
  // Home brings the camera back where it started.
  const ViewResponse home = control.Key(ViewKey::Home);
  EXPECT_TRUE(home.repaint);
  EXPECT_EQ(PerspectiveAxes(0)->origin.x, before->origin.x);
  EXPECT_EQ(PerspectiveAxes(0)->origin.y, before->origin.y);
}

TEST_F(HardpointViewControlTest, TheWheelZoomsAndF2TogglesTheView) {
  const double before = control.Model().Scale();
  const std::optional<ViewAxes> far = PerspectiveAxes(1);
  EXPECT_TRUE(control.Wheel(2).repaint);
  EXPECT_EQ(control.Model().Scale(), before) << "zoom is the perspective camera's";
  EXPECT_NE(PerspectiveAxes(1)->origin.x, far->origin.x);
  const ViewResponse f2 = control.Key(ViewKey::F2);
  EXPECT_TRUE(f2.toggleShown);
  EXPECT_FALSE(f2.repaint);
  const ViewResponse other = control.Key(ViewKey::Other);
  EXPECT_FALSE(other.handled);
  EXPECT_FALSE(other.repaint || other.toggleShown);
}

// Built anew from the editor at every look: the selection, and the ghost of
// an edit not yet applied, which goes once the edit is.
TEST_F(HardpointViewControlTest, TheViewFollowsTheEditorWithTheGhostOfAnUnappliedEdit) {
  EXPECT_FALSE(control.Model().GhostAxes(Pane::Top)) << "nothing edited";
  view.ClickItem(1);
  EXPECT_EQ(control.Model().HitTest(MarkerOf(1)), 1);
  view.Replace(IDC_X, u"5");
  const std::optional<ViewAxes> ghost = control.Model().GhostAxes(Pane::Top);
  ASSERT_TRUE(ghost);
  EXPECT_NE(ghost->origin.x, control.Model().AxesOf(Pane::Top, 1)->origin.x);
  view.Press(IDC_UPDATE);
  EXPECT_FALSE(control.Model().GhostAxes(Pane::Top)) << "the edit is applied";
  EXPECT_EQ(control.Model().Shown(), 3);
}

// The view is built on every look but takes the table again only when it
// changed: after every kind of command and its undo and redo, a selection,
// typing and a drag, it shows exactly what a control that never looked
// before shows.
TEST_F(HardpointViewControlTest, AfterEveryChangeItShowsWhatAFreshLookShows) {
  const FilePick other = WriteMesh("other.iff", {{u"a", {5, 5, 5, 0, 0, 0}},
                                                 {u"b", {-5, 1, 2, 90, 0, 0}},
                                                 {u"c", {0, -3, 9, 0, 45, 0}},
                                                 {u"d", {2, 2, -2, 0, 0, 30}}});
  auto command = [this](int id) { return [this, id] { RunEditorCommand(editor, id); }; };
  const struct {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"a row clicked", [this] { view.ClickItem(1); }},
      {"a position typed, not applied", [this] { view.Replace(IDC_X, u"6"); }},
      {"applied", [this] { view.Press(IDC_UPDATE); }},
      {"the update taken back", command(IDM_UNDO)},
      {"and done again", command(IDM_REDO)},
      {"a name typed and added",
       [this] {
         view.Replace(IDC_NAME, u"added");
         view.Replace(IDC_Z, u"-20");
         view.Press(IDC_ADD);
       }},
      {"the add taken back", command(IDM_UNDO)},
      {"and done again", command(IDM_REDO)},
      {"another row clicked", [this] { view.ClickItem(0); }},
      {"deleted",
       [this] {
         view.ScriptAnswer(Answer::Yes);
         view.Press(IDC_DELETE);
       }},
      {"the delete taken back", command(IDM_UNDO)},
      {"and done again", command(IDM_REDO)},
      {"duplicated", command(IDM_DUPLICATE)},
      {"the copy taken back", command(IDM_UNDO)},
      {"mirrored across X-Y", command(IDM_MIRROR_XY)},
      {"the mirror taken back", command(IDM_UNDO)},
      {"and done again", command(IDM_REDO)},
      {"a marker dragged",
       [this] {
         const ViewPoint at = MarkerOf(editor.SelectedIndex());
         control.Press(at);
         const ViewResponse r = control.Drag({at.x + 60, at.y - 40});
         ASSERT_TRUE(r.move);
         editor.OnViewMove(*r.move);
       }},
      {"the drag let go", [this] { editor.OnViewMove(*control.Release().move); }},
      {"the dragged position applied", [this] { view.Press(IDC_UPDATE); }},
      {"a drag put back with Esc",
       [this] {
         const ViewPoint at = MarkerOf(editor.SelectedIndex());
         control.Press(at);
         editor.OnViewMove(*control.Drag({at.x - 50, at.y}).move);
         editor.OnViewMove(*control.Key(ViewKey::Escape).move);
         control.Release();
       }},
      {"another file loaded, the edits dropped",
       [this, other] {
         view.ScriptAnswer(Answer::Yes);
         Load(other);
       }},
      {"the same file loaded again", [this, other] { Load(other); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    HardpointViewControl fresh;
    fresh.Follow(&editor);
    fresh.Layout(700, 400);
    const int indices = editor.Table().Count() + 1;
    EXPECT_EQ(view_testing::Snapshot(control.Model(), indices),
              view_testing::Snapshot(fresh.Model(), indices));
  }
}

}  // namespace

namespace {

// What a screen reader hears of the view, as the user moves through the
// table and types: the current hardpoint, where it is, which way its +Z
// axis points (an axis by name, else rounded), and an edit not applied.
TEST_F(HardpointViewControlTest, TheDescriptionSaysWhatTheViewShows) {
  const std::u16string kShown = u"Shown: 3 of 3 hardpoints.";
  const struct {
    const char* what;
    std::function<void()> step;
    std::u16string said;
  } cases[] = {
      {"unturned", [&] { view.ClickItem(0); },
       u"Current hardpoint gun, at X 1, Y 2, Z 3, pointing along +Z. " + kShown},
      {"yawed half a turn", [&] { view.ClickItem(1); },
       u"Current hardpoint engine, at X 0, Y 0, Z -8, pointing along -Z. " + kShown},
      {"pitched down a little", [&] { view.ClickItem(2); },
       u"Current hardpoint wing, at X 3, Y 0, Z 0, pointing towards X 0, Y -0.17, Z 0.98. " +
           kShown},
      {"pitch -90 typed",
       [&] {
         view.ClickItem(0);
         view.Replace(IDC_PITCH, u"-90");
       },
       u"Current hardpoint gun, at X 1, Y 2, Z 3, pointing along +Z. Edit not applied: it would "
       u"be at X 1, Y 2, Z 3, pointing along +Y (straight up). " +
           kShown},
      {"applied",
       [&] { view.Press(IDC_UPDATE); },
       u"Current hardpoint gun, at X 1, Y 2, Z 3, pointing along +Y (straight up). " + kShown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.step();
    EXPECT_EQ(ToUtf8(control.Description()), ToUtf8(c.said));
  }
}

// What cannot be drawn is said too: an empty table, and a hardpoint left out
// of the picture, current or not.
TEST_F(HardpointViewControlTest, TheDescriptionSaysWhatCannotBeDrawn) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const FileFloats unturned = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  FileFloats notFinite = unturned, tooFar = unturned;
  notFinite[3] = kNaN;
  tooFar[7] = 1e30f;
  const std::string hard =
      test_support::Chunk("HARD", test_support::HardpointData(unturned, std::string("ok\0", 3))) +
      test_support::Chunk("HARD", test_support::HardpointData(notFinite, std::string("nan\0", 4))) +
      test_support::Chunk("HARD", test_support::HardpointData(tooFar, std::string("far\0", 4)));
  test_support::WriteFile(dir / "odd.iff",
                          test_support::Form("DETA", test_support::Form("HARD", hard)));
  if (editor.HasUnsavedWork()) view.ScriptAnswer(Answer::Yes);
  Load(PathPick("odd.iff"));
  const std::u16string kShown = u"Shown: 1 of 3 hardpoints, 2 left out: not finite or too large.";
  const struct {
    int item;
    std::u16string said;
  } cases[] = {
      {0, u"Current hardpoint ok, at X 1, Y 2, Z 3, pointing along +Z. " + kShown},
      {1, u"Current hardpoint nan, not finite. " + kShown},
      {2, u"Current hardpoint far, out of range. " + kShown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    view.ClickItem(c.item);
    EXPECT_EQ(ToUtf8(control.Description()), ToUtf8(c.said));
  }
  test_support::WriteFile(dir / "empty.iff",
                          test_support::Form("DETA", test_support::Form("HARD", "")));
  Load(PathPick("empty.iff"));
  EXPECT_EQ(ToUtf8(control.Description()), "No hardpoints");
}

}  // namespace
