// A drag of a marker in the hardpoint view's flat panes against a real
// editor behind the fake view: the host part carried out as the hosts do,
// and the fields left as typing the same numbers leaves them.
#include <cmath>
#include <limits>

#include "editor/view_control_fixture.h"

namespace {

constexpr int kPositionFields[3] = {IDC_X, IDC_Y, IDC_Z};

struct Fields {
  std::u16string text[3];
  float value[3] = {};
  bool operator==(const Fields&) const = default;
};

class ViewMoveTest : public ViewControlFixture {
 protected:
  // What a host does with a response.
  ViewResponse Carry(const ViewResponse& r) {
    if (r.move) editor.OnViewMove(*r.move);
    if (r.picked >= 0) editor.OnViewPick(r.picked);
    return r;
  }
  // A tenth of the scale bar, and the pixels of one such step.
  double Step() { return control.Model().ScaleBar().Value() / 10; }
  double StepPixels() { return Step() * control.Model().Scale(); }
  // Press on item's marker, drag by (dx, dy) steps' pixels, release unless
  // told not to.
  void DragMarker(int item, Pane pane, double dx, double dy, ViewModifiers keys = {},
                  bool release = true) {
    const ViewPoint from = MarkerOf(item, pane);
    const double pixels = StepPixels();
    Carry(control.Press(from, keys));
    Carry(control.Drag({from.x + dx * pixels / 2, from.y + dy * pixels / 2}, keys));
    Carry(control.Drag({from.x + dx * pixels, from.y + dy * pixels}, keys));
    if (release) Carry(control.Release());
  }
  Fields Shown() {
    Fields f;
    for (int k = 0; k < 3; ++k) {
      f.text[k] = view.Text(kPositionFields[k]);
      f.value[k] = editor.Values().At(k);
    }
    return f;
  }
  // What the fields show after typing value into field k.
  static std::u16string Typed(double value) { return FormatValue(static_cast<float>(value)); }
};

// Across runs right and up runs up on the screen, so a drag right and down
// adds to the across axis and takes from the up axis, by whole steps.
TEST_F(ViewMoveTest, ADragInAFlatPaneMovesItsTwoAxesByWholeStepsOfTheScaleBar) {
  const struct {
    Pane pane;
    int across, up, untouched;
  } cases[] = {{Pane::Top, 0, 2, 1}, {Pane::Front, 0, 1, 2}, {Pane::Side, 2, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(PaneTitle(c.pane));
    if (editor.HardpointChanged()) view.ScriptAnswer(Answer::No);  // drop the last pane's
    view.ClickItem(1);
    view.ClickItem(0);  // the fields show the stored gun again
    const Fields before = Shown();
    const double step = Step();
    EXPECT_EQ(control.Model().ScaleBar().Value(), 10 * step);
    DragMarker(0, c.pane, 3.4, 2.2);
    const Fields after = Shown();
    EXPECT_EQ(after.text[c.across], Typed(before.value[c.across] + 3 * step));
    EXPECT_EQ(after.text[c.up], Typed(before.value[c.up] - 2 * step));
    EXPECT_EQ(after.text[c.untouched], before.text[c.untouched]);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(after.value[k], ParseValue(after.text[k])) << "read back as typing reads it";
    EXPECT_TRUE(editor.HardpointChanged());
    EXPECT_TRUE(view.Enabled(IDC_UPDATE));
    EXPECT_FALSE(control.Moving());
    // The ghost went along; the stored one stayed.
    const std::optional<ViewAxes> ghost = control.Model().GhostAxes(c.pane);
    ASSERT_TRUE(ghost);
    EXPECT_NE(ghost->origin.x, control.Model().AxesOf(c.pane, 0)->origin.x);
    EXPECT_EQ(editor.Table().GetValues(0).At(c.across), before.value[c.across]);
  }
}

TEST_F(ViewMoveTest, ShiftKeepsTheAxisMovedMostAndAltMovesFreely) {
  const Fields before = Shown();
  const double step = Step();
  const struct {
    const char* what;
    ViewModifiers keys;
    double dx, dy;
    double x, z;  // expected, from before
  } cases[] = {
      {"shift, across wins", {true, false}, 3.4, 1.2, before.value[0] + 3 * step, before.value[2]},
      {"shift, up wins", {true, false}, 1.2, -3.4, before.value[0], before.value[2] + 3 * step},
      {"alt", {false, true}, 3.4, 0, before.value[0] + 3.4 * step, before.value[2]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DragMarker(0, Pane::Top, c.dx, c.dy, c.keys, false);
    const Fields during = Shown();
    EXPECT_EQ(during.text[0], c.x == before.value[0] ? before.text[0] : Typed(c.x));
    EXPECT_EQ(during.text[2], c.z == before.value[2] ? before.text[2] : Typed(c.z));
    EXPECT_EQ(during.text[1], before.text[1]);
    Carry(control.Key(ViewKey::Escape));
    Carry(control.Release());
    EXPECT_EQ(Shown(), before);
  }
  // Alt's text is still one the field takes: 7 digits, no exponent.
  DragMarker(0, Pane::Top, 3.37, 0, {false, true});
  for (const char16_t c : view.Text(IDC_X))
    EXPECT_NE(kNumberCharacters.find(c), std::u16string::npos);
}

// Esc puts back the fields, the values and the pending edit as they were,
// whether there was one or not; the rest of the drag moves nothing.
TEST_F(ViewMoveTest, EscPutsTheFieldsBackAsTheyWereBeforeTheDrag) {
  for (const bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "an edit pending" : "nothing pending");
    if (pending) view.Replace(IDC_Y, u"7.50");
    const Fields before = Shown();
    DragMarker(0, Pane::Front, 2, -3, {}, false);
    EXPECT_NE(Shown(), before);
    EXPECT_TRUE(control.Moving());
    const ViewResponse esc = Carry(control.Key(ViewKey::Escape));
    EXPECT_TRUE(esc.handled && esc.moveEnded);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(editor.HardpointChanged(), pending);
    EXPECT_EQ(view.Enabled(IDC_UPDATE), pending);
    EXPECT_FALSE(Carry(control.Drag({0, 0})).move) << "the drag is over";
    EXPECT_FALSE(Carry(control.Release()).move);
    EXPECT_EQ(Shown(), before);
  }
  EXPECT_FALSE(control.Key(ViewKey::Escape).handled) << "Esc without a drag is the host's";
}

// One change per field it moved: an undo in each takes the drag back, and
// once both are, nothing is pending.
TEST_F(ViewMoveTest, AnUndoInEachFieldTakesTheDragBack) {
  const Fields before = Shown();
  DragMarker(0, Pane::Side, 2, 2);
  const Fields after = Shown();
  ASSERT_NE(after.text[2], before.text[2]);
  ASSERT_NE(after.text[1], before.text[1]);
  view.FocusControl(IDC_X);
  EXPECT_FALSE(editor.CanUndo()) << "no command to take back";
  for (const int id : {IDC_Z, IDC_Y}) {
    view.FocusControl(id);
    editor.OnUndo();
  }
  EXPECT_EQ(Shown(), before);
  EXPECT_FALSE(editor.HardpointChanged());
  EXPECT_FALSE(view.Enabled(IDC_UPDATE));
  view.FocusControl(IDC_Z);
  editor.OnRedo();
  EXPECT_EQ(view.Text(IDC_Z), after.text[2]);
}

// A press on another marker picks it as a click does, asking first about a
// pending edit; the drag then moves the one picked. A drag from a marker
// that did not become current moves nothing.
TEST_F(ViewMoveTest, ADragFromAnotherMarkerPicksItFirst) {
  for (const bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "an edit pending" : "nothing pending");
    if (editor.HardpointChanged()) view.ScriptAnswer(Answer::No);
    view.ClickItem(0);
    view.ClearMessages();
    if (pending) {
      view.Replace(IDC_NAME, u"cannon");
      view.ScriptAnswer(Answer::No);
    }
    const double x = editor.Table().GetValues(2).At(0);
    DragMarker(2, Pane::Top, 2, 0);
    EXPECT_EQ(editor.SelectedIndex(), 2);
    EXPECT_EQ(view.Messages().size(), pending ? 1u : 0u);
    view.ClearMessages();
    EXPECT_EQ(view.Text(IDC_X), Typed(x + 2 * Step()));
    EXPECT_EQ(editor.Table().NameAt(0), u"gun");
  }
  view.ScriptAnswer(Answer::No);
  view.ClickItem(0);
  const Fields before = Shown();
  const ViewPoint from = MarkerOf(1, Pane::Top);
  control.Press(from);  // not carried out: 1 never becomes current
  EXPECT_FALSE(control.Drag({from.x + 40, from.y}).move);
  EXPECT_FALSE(control.Release().move);
  EXPECT_EQ(Shown(), before);
}

// Everything at one point: the fit's unit scale still gives a bar and its
// steps.
TEST_F(ViewMoveTest, AllAtOnePointStillMovesByStepsOfAUnitScale) {
  Load(WriteMesh("point.iff", {{u"a", {4, 4, 4, 0, 0, 0}}, {u"b", {4, 4, 4, 0, 0, 0}}}));
  const double step = Step();
  ASSERT_TRUE(std::isfinite(step) && step > 0);
  DragMarker(0, Pane::Top, -4, 0);
  EXPECT_EQ(view.Text(IDC_X), Typed(4 - 4 * step));
  EXPECT_EQ(view.Text(IDC_Z), u"4");
}

// A press while a drag is on (its release lost) ends it as a release would:
// the next Esc leaves the first drag's change in place.
TEST_F(ViewMoveTest, APressWithoutTheLastReleaseEndsTheDrag) {
  const Fields before = Shown();
  DragMarker(0, Pane::Top, 2, 0, {}, false);
  const Fields first = Shown();
  ASSERT_NE(first, before);
  const ViewResponse press = Carry(control.Press(control.Model().GhostAxes(Pane::Top)->origin));
  ASSERT_TRUE(press.move && press.moveEnded);
  EXPECT_EQ(press.move->step, ViewMove::Step::Done);
  EXPECT_FALSE(control.Moving());
  view.FocusControl(IDC_X);
  editor.OnUndo();
  EXPECT_EQ(Shown(), before) << "the first drag is one change of X";
  editor.OnRedo();
  EXPECT_EQ(Shown(), first);
}

// Past the largest position the view draws, a drag holds the last one it
// could write.
TEST_F(ViewMoveTest, ADragBeyondTheDrawableRangeStopsShortOfIt) {
  Load(WriteMesh("far.iff", {{u"a", {-999999, 0, 0, 0, 0, 0}}, {u"b", {999999, 0, 0, 0, 0, 0}}}));
  view.ClickItem(1);
  const double step = Step();
  ASSERT_GT(999999 + 2 * step, HardpointView::kMaxPosition);
  DragMarker(1, Pane::Top, 3, 0, {}, false);
  EXPECT_TRUE(control.Moving());
  EXPECT_EQ(view.Text(IDC_X), u"999999");
  EXPECT_FALSE(editor.HardpointChanged());
  Carry(control.Release());
}

TEST_F(ViewMoveTest, NoPositionTypingCannotGiveIsWritten) {
  const Fields before = Shown();
  const float inf = std::numeric_limits<float>::infinity();
  const float refused[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e20f, 3e7f};
  for (const float v : refused) {
    SCOPED_TRACE(v);
    EXPECT_FALSE(editor.OnViewMove({ViewMove::Step::To, {1, v, 3}}));
    EXPECT_EQ(Shown(), before);
    EXPECT_FALSE(editor.HardpointChanged());
  }
  // Too small to store is 0, as typing it gives.
  EXPECT_TRUE(editor.OnViewMove({ViewMove::Step::To, {1, 0.00004f, 3}}));
  EXPECT_EQ(view.Text(IDC_Y), u"0");
  EXPECT_TRUE(editor.OnViewMove({ViewMove::Step::Cancelled, {}}));
  EXPECT_EQ(Shown(), before);
}

}  // namespace
