#include "view/view_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kWidth = 800, kHeight = 600;

struct Recorded {
  Pane pane;
  ViewPoint at;
  int index;
  MarkerKind kind;
};

// Keeps what a host would draw.
class RecordingCanvas : public ViewCanvas {
 public:
  void BeginPane(Pane p, const ViewRect&) override { pane = p; }
  void EndPane() override {}
  void Line(ViewPoint, ViewPoint, Ink, bool dashed) override { dashedLines += dashed; }
  void Marker(ViewPoint at, int index, MarkerKind kind) override {
    markers.push_back({pane, at, index, kind});
  }
  void Label(ViewPoint, const std::u16string& text, bool current) override {
    labels.push_back(text);
    currentLabels += current;
  }
  void Caption(ViewPoint, const std::string& text) override { captions.push_back(text); }

  int MarkersIn(Pane p) const {
    int n = 0;
    for (const Recorded& m : markers) n += m.pane == p;
    return n;
  }

  Pane pane = Pane::Top;
  std::vector<Recorded> markers;
  std::vector<std::u16string> labels;
  std::vector<std::string> captions;
  int currentLabels = 0;
  int dashedLines = 0;
};

EditorValues At(float x, float y, float z, float yaw = 0, float pitch = 0, float roll = 0) {
  return {x, y, z, yaw, pitch, roll};
}

HardpointView Fitted(const HardpointTable& table, int current = -1,
                     const std::optional<Matrix4>& ghost = std::nullopt) {
  HardpointView view;
  view.Layout(kWidth, kHeight);
  view.Build(table, current, ghost);
  return view;
}

ViewPoint Direction(const ViewAxes& axes, int axis) {
  const double dx = axes.ends[axis].x - axes.origin.x, dy = axes.ends[axis].y - axes.origin.y;
  const double length = std::hypot(dx, dy);
  return {dx / length, dy / length};
}

TEST(HardpointView, PositionsLandInEveryFlatPaneWithOneScale) {
  HardpointTable table;
  table.AddFromValues(u"a", At(0, 0, 0));
  table.AddFromValues(u"b", At(10, 5, -4));
  const HardpointView view = Fitted(table);
  const double s = view.Scale();
  ASSERT_GT(s, 0);
  struct Case {
    Pane pane;
    double dx, dy;  // b's marker from a's, in mesh units (screen y down)
  } cases[] = {{Pane::Top, 10, 4}, {Pane::Front, 10, -5}, {Pane::Side, -4, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(PaneTitle(c.pane));
    const auto a = view.AxesOf(c.pane, 0), b = view.AxesOf(c.pane, 1);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(b->origin.x - a->origin.x, c.dx * s, 1e-9);
    EXPECT_NEAR(b->origin.y - a->origin.y, c.dy * s, 1e-9);
    // Both inside the pane, far enough in for their axes.
    const ViewRect area = view.Area(c.pane);
    for (ViewPoint p : {a->origin, b->origin}) {
      EXPECT_GE(p.x, area.x + HardpointView::kAxisPixels);
      EXPECT_LE(p.x, area.x + area.width - HardpointView::kAxisPixels);
      EXPECT_GE(p.y, area.y + HardpointView::kAxisPixels);
      EXPECT_LE(p.y, area.y + area.height - HardpointView::kAxisPixels);
    }
  }
  // The fit fills the pane the widest extent (X, 10 units) runs across.
  EXPECT_GT(10 * s, 0.6 * view.Area(Pane::Top).width);
  // The perspective pane shows both, apart.
  const auto a = view.AxesOf(Pane::Perspective, 0), b = view.AxesOf(Pane::Perspective, 1);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(view.Area(Pane::Perspective).Contains(a->origin));
  EXPECT_TRUE(view.Area(Pane::Perspective).Contains(b->origin));
  EXPECT_GT(std::hypot(b->origin.x - a->origin.x, b->origin.y - a->origin.y), 50);
}

// Axes are the stored transform's rows 0-2; screen y grows downwards.
TEST(HardpointView, AxesPointTheWayTheOrientationTurnsThem) {
  const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
  struct Case {
    const char* what;
    EditorValues values;
    Pane pane;
    int axis;
    ViewPoint expected;
  } cases[] = {
      {"X right in the top pane", At(0, 0, 0), Pane::Top, 0, {1, 0}},
      {"Z up in the top pane", At(0, 0, 0), Pane::Top, 2, {0, -1}},
      {"Y up in the front pane", At(0, 0, 0), Pane::Front, 1, {0, -1}},
      {"Z right in the side pane", At(0, 0, 0), Pane::Side, 2, {1, 0}},
      // Yaw 90 takes Z to -X: a quarter turn to the left on the top pane.
      {"yaw 90 turns Z", At(0, 0, 0, 90), Pane::Top, 2, {-1, 0}},
      {"yaw 90 turns X", At(0, 0, 0, 90), Pane::Top, 0, {0, -1}},
      // Pitch 30 tips Z down by 30 degrees in the side pane.
      {"pitch 30 tips Z", At(1, 2, 3, 0, 30), Pane::Side, 2, {c30, s30}},
      {"pitch 30 tips Y", At(1, 2, 3, 0, 30), Pane::Side, 1, {s30, -c30}},
      // Roll 30 tips X down by 30 degrees in the front pane.
      {"roll 30 tips X", At(-1, 0, 5, 0, 0, 30), Pane::Front, 0, {c30, s30}},
      {"roll 30 tips Y", At(-1, 0, 5, 0, 0, 30), Pane::Front, 1, {s30, -c30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HardpointTable table;
    table.AddFromValues(u"p", c.values);
    const auto axes = Fitted(table).AxesOf(c.pane, 0);
    ASSERT_TRUE(axes);
    const ViewPoint d = Direction(*axes, c.axis);
    EXPECT_NEAR(d.x, c.expected.x, 1e-5);
    EXPECT_NEAR(d.y, c.expected.y, 1e-5);
    EXPECT_NEAR(
        std::hypot(axes->ends[c.axis].x - axes->origin.x, axes->ends[c.axis].y - axes->origin.y),
        HardpointView::kAxisPixels, 1e-3);
  }
}

TEST(HardpointView, MirroredPairDrawsMirrored) {
  HardpointTable table;
  table.AddFromValues(u"GunLeft", At(-3, 0.5f, 2, -10, 5));
  table.AddFromValues(u"GunRight", At(3, 0.5f, 2, 10, 5));
  const HardpointView view = Fitted(table);
  for (Pane pane : {Pane::Top, Pane::Front}) {
    SCOPED_TRACE(PaneTitle(pane));
    const auto left = view.AxesOf(pane, 0), right = view.AxesOf(pane, 1);
    ASSERT_TRUE(left && right);
    const ViewRect area = view.Area(pane);
    const double middle = area.x + area.width / 2;
    EXPECT_NEAR(left->origin.x + right->origin.x, 2 * middle, 1e-6);
    EXPECT_NEAR(left->origin.y, right->origin.y, 1e-6);
    // Each Z axis is the other's mirror image.
    EXPECT_NEAR(left->ends[2].x - left->origin.x, -(right->ends[2].x - right->origin.x), 1e-4);
    EXPECT_NEAR(left->ends[2].y - left->origin.y, right->ends[2].y - right->origin.y, 1e-4);
  }
  // Seen from the side the two coincide.
  const auto left = view.AxesOf(Pane::Side, 0), right = view.AxesOf(Pane::Side, 1);
  EXPECT_NEAR(left->origin.x, right->origin.x, 1e-6);
  EXPECT_NEAR(left->origin.y, right->origin.y, 1e-6);
}

TEST(HardpointView, HitTestPicksTheNearestMarkerOnlyWithinReach) {
  HardpointTable table;
  table.AddFromValues(u"a", At(0, 0, 0));
  table.AddFromValues(u"b", At(10, 0, 0));
  table.AddFromValues(u"c", At(10.05f, 0, 0));  // a few pixels right of b
  table.AddFromValues(u"d", At(5, 5, 5));
  const HardpointView view = Fitted(table);
  const ViewPoint a = view.AxesOf(Pane::Top, 0)->origin;
  const ViewPoint b = view.AxesOf(Pane::Top, 1)->origin;
  const ViewPoint c = view.AxesOf(Pane::Top, 2)->origin;
  ASSERT_GT(c.x - b.x, 1);
  ASSERT_LT(c.x - b.x, HardpointView::kHitRadius);
  EXPECT_EQ(view.HitTest(a), 0);
  EXPECT_EQ(view.HitTest({a.x + 3, a.y - 3}), 0);
  EXPECT_EQ(view.HitTest({a.x + HardpointView::kHitRadius + 1, a.y}), -1);
  EXPECT_EQ(view.HitTest({b.x - 1, b.y}), 1);
  EXPECT_EQ(view.HitTest({c.x + 1, c.y}), 2);
  // Every pane answers for itself, the perspective one too.
  for (Pane pane : kPanes) {
    SCOPED_TRACE(PaneTitle(pane));
    const ViewPoint d = view.AxesOf(pane, 3)->origin;
    EXPECT_EQ(view.HitTest({d.x + 2, d.y + 2}), 3);
  }
  // The gap between panes and the outside hold nothing.
  const ViewRect top = view.Area(Pane::Top);
  EXPECT_EQ(view.HitTest({top.x + top.width + 1, top.y + 10}), -1);
  EXPECT_EQ(view.HitTest({-50, -50}), -1);
}

TEST(HardpointView, UnusableValuesAreLeftOutCountedAndDoNotMoveTheFit) {
  HardpointTable good;
  good.AddFromValues(u"a", At(-2, 0, 1));
  good.AddFromValues(u"b", At(4, 3, -1, 45));
  HardpointTable table;
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  table.AddFromValues(u"nan", At(kNaN, 0, 0));
  table.AddFromValues(u"a", At(-2, 0, 1));
  table.AddFromValues(u"huge", At(0, 3e30f, 0));
  Matrix4 badAxis = TransformFromValues(At(1, 1, 1));
  badAxis.m[1][2] = kInf;
  table.AddRecord(u"inf-axis", badAxis);
  Matrix4 scaled = TransformFromValues(At(1, 1, 1));
  scaled.m[0][0] = 1e20f;
  table.AddRecord(u"scaled", scaled);
  table.AddFromValues(u"b", At(4, 3, -1, 45));
  table.AddFromValues(u"far", At(2e6f, 0, 0));

  const HardpointView reference = Fitted(good);
  const HardpointView view = Fitted(table, 0);  // the current one is left out
  EXPECT_EQ(view.LeftOut(), 5);
  EXPECT_EQ(view.Shown(), 2);
  EXPECT_DOUBLE_EQ(view.Scale(), reference.Scale());
  for (Pane pane : kPanes) {
    EXPECT_FALSE(view.AxesOf(pane, 0));
    EXPECT_DOUBLE_EQ(view.AxesOf(pane, 5)->origin.x, reference.AxesOf(pane, 1)->origin.x);
    EXPECT_DOUBLE_EQ(view.AxesOf(pane, 5)->origin.y, reference.AxesOf(pane, 1)->origin.y);
  }
  RecordingCanvas canvas;
  view.Paint(canvas);
  EXPECT_EQ(canvas.markers.size(), 2u * kPaneCount);
  EXPECT_EQ(canvas.currentLabels, 0);
  EXPECT_NE(std::find(canvas.captions.begin(), canvas.captions.end(),
                      "5 left out: not finite or too large"),
            canvas.captions.end());
}

TEST(HardpointView, EmptyAndSinglePointTablesStillFit) {
  HardpointTable table;
  HardpointView view = Fitted(table);
  EXPECT_TRUE(std::isfinite(view.Scale()));
  RecordingCanvas canvas;
  view.Paint(canvas);
  EXPECT_TRUE(canvas.markers.empty());
  table.AddFromValues(u"only", At(7, 7, 7));
  view.Build(table, 0, std::nullopt);
  for (Pane pane : kPanes) {
    const auto axes = view.AxesOf(pane, 0);
    ASSERT_TRUE(axes);
    EXPECT_TRUE(view.Area(pane).Contains(axes->origin));
  }
}

TEST(HardpointView, GhostShowsTheUnappliedValuesOfTheCurrentOne) {
  HardpointTable table;
  table.AddFromValues(u"a", At(0, 0, 0));
  table.AddFromValues(u"b", At(4, 0, 0));
  const Matrix4 moved = TransformFromValues(At(2, 1, 0, 90));
  HardpointView view = Fitted(table, 1, moved);
  for (Pane pane : {Pane::Top, Pane::Front, Pane::Side}) {
    const auto ghost = view.GhostAxes(pane);
    const auto a = view.AxesOf(pane, 0), b = view.AxesOf(pane, 1);
    ASSERT_TRUE(ghost && a && b);
    // Halfway along X between a and b, at Y 1.
    if (pane != Pane::Side) {
      EXPECT_NEAR(ghost->origin.x, (a->origin.x + b->origin.x) / 2, 1e-6);
    }
    if (pane != Pane::Top) {
      EXPECT_NEAR(ghost->origin.y, a->origin.y - view.Scale(), 1e-6);
    }
  }
  EXPECT_NEAR(Direction(*view.GhostAxes(Pane::Top), 2).x, -1, 1e-5);
  RecordingCanvas canvas;
  view.Paint(canvas);
  int ghosts = 0, current = 0;
  for (const Recorded& m : canvas.markers) {
    ghosts += m.kind == MarkerKind::Ghost;
    current += m.kind == MarkerKind::Current && m.index == 1;
  }
  EXPECT_EQ(ghosts, kPaneCount);
  EXPECT_EQ(current, kPaneCount);
  EXPECT_EQ(canvas.dashedLines, 3 * kPaneCount);
  // Without a current hardpoint there is nothing to show a ghost of.
  view.Build(table, -1, moved);
  EXPECT_FALSE(view.GhostAxes(Pane::Top));
}

// What a huge table costs to paint follows the pane, not the table.
TEST(HardpointView, PaintingThinsCrowdedMarkersAndLabels) {
  HardpointTable table;
  for (int i = 0; i < 2000; ++i) {
    table.AddFromValues(u"hp" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)),
                        At(static_cast<float>(i % 2), 0, 0));
  }
  table.AddFromValues(u"far", At(50, 0, 0));
  const HardpointView view = Fitted(table, 7);
  RecordingCanvas thin;
  view.Paint(thin);
  // Per pane: the two crowded spots and the far one; in the side pane
  // everything is at one spot.
  EXPECT_EQ(thin.MarkersIn(Pane::Top), 3 + 1);  // plus the current one
  EXPECT_EQ(thin.MarkersIn(Pane::Side), 1 + 1);
  EXPECT_LE(thin.labels.size(), 3u * kPaneCount + kPaneCount);
  EXPECT_EQ(thin.currentLabels, kPaneCount);
  RecordingCanvas full;
  view.Paint(full, false);
  EXPECT_EQ(full.MarkersIn(Pane::Top), 2001);
  EXPECT_EQ(full.labels.size(), thin.labels.size());
}

TEST(HardpointView, CameraOrbitsAndZoomsThePerspectivePaneOnly) {
  HardpointTable table;
  table.AddFromValues(u"a", At(-5, 0, 0));
  table.AddFromValues(u"b", At(5, 2, 3));
  HardpointView view = Fitted(table);
  const ViewAxes top = *view.AxesOf(Pane::Top, 1);
  const ViewAxes before = *view.AxesOf(Pane::Perspective, 1);
  const ViewRect area = view.Area(Pane::Perspective);
  const ViewPoint centre{area.x + area.width / 2, area.y + area.height / 2};
  view.Orbit(120, 40);
  const ViewAxes orbited = *view.AxesOf(Pane::Perspective, 1);
  EXPECT_GT(std::hypot(orbited.origin.x - before.origin.x, orbited.origin.y - before.origin.y), 5);
  EXPECT_DOUBLE_EQ(view.AxesOf(Pane::Top, 1)->origin.x, top.origin.x);
  view.ResetCamera();
  view.Zoom(3);
  const ViewAxes zoomed = *view.AxesOf(Pane::Perspective, 1);
  EXPECT_GT(std::hypot(zoomed.origin.x - centre.x, zoomed.origin.y - centre.y),
            1.4 * std::hypot(before.origin.x - centre.x, before.origin.y - centre.y));
  view.ResetCamera();
  EXPECT_DOUBLE_EQ(view.AxesOf(Pane::Perspective, 1)->origin.x, before.origin.x);
  EXPECT_DOUBLE_EQ(view.AxesOf(Pane::Perspective, 1)->origin.y, before.origin.y);
  // Orbiting all the way over the top is stopped short of it.
  for (int i = 0; i < 100; ++i) view.Orbit(0, 100);
  for (Pane pane : kPanes) EXPECT_TRUE(view.AxesOf(pane, 0)) << PaneTitle(pane);
}

}  // namespace
