#include "view/view_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string_view>
#include <utility>

#include "view/view_snapshot.h"

namespace {

constexpr double kWidth = 800, kHeight = 600;

struct Recorded {
  Pane pane;
  ViewPoint at;
  int index;
  MarkerKind kind;
};

struct RecordedLine {
  Pane pane;
  ViewPoint from, to;
  Ink ink;
  bool dashed;
};

struct RecordedText {
  Pane pane;
  ViewPoint at;
  std::u16string text;
  bool current;
  double width = 0;  // as the canvas measured it
};

// Keeps what a host would draw.
class RecordingCanvas : public ViewCanvas {
 public:
  void BeginPane(Pane p, const ViewRect&) override { pane = p; }
  void EndPane() override {}
  void Line(ViewPoint from, ViewPoint to, Ink ink, bool dashed) override {
    dashedLines += dashed;
    lines.push_back({pane, from, to, ink, dashed});
  }
  void Marker(ViewPoint at, int index, MarkerKind kind) override {
    markers.push_back({pane, at, index, kind});
  }
  void Label(ViewPoint at, const std::u16string& text, bool current) override {
    labels.push_back(text);
    currentLabels += current;
    placed.push_back({pane, at, text, current, TextWidth(text, current)});
  }
  void Caption(ViewPoint at, const std::string& text) override {
    captions.push_back(text);
    const std::u16string wide(text.begin(), text.end());
    captionsAt.push_back({pane, at, wide, false, TextWidth(wide, true)});
  }
  // A font of its own when given one: wider than the estimate, bold wider
  // still, and not the same for every letter.
  double TextWidth(std::u16string_view text, bool bold) override {
    if (!ownFont) return ViewCanvas::TextWidth(text, bold);
    double width = 0;
    for (char16_t c : text) width += (c == u'w' || c == u'W' ? 12 : 8) + (bold ? 1.5 : 0);
    return width;
  }
  bool ownFont = false;

  int MarkersIn(Pane p) const {
    int n = 0;
    for (const Recorded& m : markers) n += m.pane == p;
    return n;
  }
  std::vector<RecordedText> CaptionsIn(Pane p, std::string_view text) const {
    std::vector<RecordedText> found;
    for (const RecordedText& c : captionsAt)
      if (c.pane == p && c.text == std::u16string(text.begin(), text.end())) found.push_back(c);
    return found;
  }

  Pane pane = Pane::Top;
  std::vector<Recorded> markers;
  std::vector<std::u16string> labels;
  std::vector<std::string> captions;
  int currentLabels = 0;
  int dashedLines = 0;
  std::vector<RecordedLine> lines;
  std::vector<RecordedText> placed;  // labels with where they went
  std::vector<RecordedText> captionsAt;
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

// Markers on one spot, as a mirrored pair shows in the side pane: the
// current one wins the click wherever it lies in reach, else the nearest,
// the first in the table of equals; the count says how many could be meant.
TEST(HardpointView, OverlappingMarkersGiveTheCurrentOneFirst) {
  HardpointTable table;
  table.AddFromValues(u"GunLeft", At(-3, 1, 5));
  table.AddFromValues(u"GunRight", At(3, 1, 5));
  table.AddFromValues(u"Tail", At(0, 4, -6));
  struct Case {
    int current;
    Pane pane;
    int clicked;  // whose spot is clicked, a pixel off
    int picked, within;
  } cases[] = {
      {-1, Pane::Side, 1, 0, 2}, {0, Pane::Side, 1, 0, 2}, {1, Pane::Side, 0, 1, 2},
      {1, Pane::Top, 0, 0, 1},   {2, Pane::Side, 1, 0, 2}, {0, Pane::Front, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "current " << c.current << " in " << PaneTitle(c.pane));
    const HardpointView view = Fitted(table, c.current);
    const ViewPoint at = view.AxesOf(c.pane, c.clicked)->origin;
    int within = -1;
    EXPECT_EQ(view.HitTest({at.x + 1, at.y}, &within), c.picked);
    EXPECT_EQ(within, c.within);
  }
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
  // The ghost's axes are dashed, and so is the line from the stored position
  // to the ghost's.
  int dashedAxes = 0;
  for (const RecordedLine& l : canvas.lines)
    dashedAxes += l.dashed && (l.ink == Ink::AxisX || l.ink == Ink::AxisY || l.ink == Ink::AxisZ);
  EXPECT_EQ(dashedAxes, 3 * kPaneCount);
  for (Pane pane : kPanes) {
    SCOPED_TRACE(PaneTitle(pane));
    const ViewPoint from = view.AxesOf(pane, 1)->origin, to = view.GhostAxes(pane)->origin;
    const auto joins =
        std::count_if(canvas.lines.begin(), canvas.lines.end(), [&](const RecordedLine& l) {
          return l.pane == pane && l.dashed && l.ink == Ink::Current && l.from.x == from.x &&
                 l.from.y == from.y && l.to.x == to.x && l.to.y == to.y;
        });
    EXPECT_EQ(joins, 1);
  }
  // An edit that only turns the current one joins nothing.
  view.Build(table, 1, TransformFromValues(At(4, 0, 0, 90)));
  RecordingCanvas turned;
  view.Paint(turned);
  for (const RecordedLine& l : turned.lines) {
    const ViewPoint b = view.AxesOf(l.pane, 1)->origin;
    EXPECT_FALSE(l.dashed && l.ink == Ink::Current && l.from.x == b.x && l.from.y == b.y)
        << PaneTitle(l.pane);
  }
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

ViewPoint Towards(const RecordedLine& l) {
  const double dx = l.to.x - l.from.x, dy = l.to.y - l.from.y;
  const double length = std::hypot(dx, dy);
  return {dx / length, dy / length};
}

bool SamePoint(ViewPoint a, ViewPoint b) { return a.x == b.x && a.y == b.y; }

// A legend's swatch: a line ending just left of the word box, on its line.
bool SwatchBeside(const RecordedLine& l, const ViewRect& box) {
  return l.to.x <= box.x && l.to.x > box.x - 10 && l.from.y > box.y &&
         l.from.y < box.y + box.height;
}

// Whether l is the swatch of the legend's word for an axis in its pane.
bool IsAxisSwatch(const RecordingCanvas& canvas, const RecordedLine& l) {
  return std::any_of(canvas.captionsAt.begin(), canvas.captionsAt.end(), [&](const RecordedText& c) {
    return c.pane == l.pane && (c.text == u"forward" || c.text == u"up" || c.text == u"right") &&
           SwatchBeside(l, HardpointView::TextArea(c.at, c.width));
  });
}

// Each pane shows which way its axes run: a short line in the axis's ink from
// one hub, lettered at its tip; the flat panes leave out the axis that points
// out of them, the perspective pane turns with the camera.
TEST(HardpointView, EachPaneHasAnAxisTriadLetteredOnce) {
  HardpointTable table;
  // One hardpoint, unturned, at the scene's centre: in the perspective pane
  // its own axes run exactly as the camera shows the mesh's.
  table.AddFromValues(u"p", At(3, -2, 7));
  HardpointView view = Fitted(table);
  const Ink inks[3] = {Ink::AxisX, Ink::AxisY, Ink::AxisZ};
  const char* letters[3] = {"X", "Y", "Z"};
  struct Case {
    Pane pane;
    std::optional<ViewPoint> expected[3];  // per axis; none: not shown
  } cases[] = {
      {Pane::Top, {ViewPoint{1, 0}, std::nullopt, ViewPoint{0, -1}}},
      {Pane::Front, {ViewPoint{1, 0}, ViewPoint{0, -1}, std::nullopt}},
      {Pane::Side, {std::nullopt, ViewPoint{0, -1}, ViewPoint{1, 0}}},
      {Pane::Perspective, {}},
  };
  for (bool orbited : {false, true}) {
    if (orbited) view.Orbit(140, -60);
    RecordingCanvas canvas;
    view.Paint(canvas);
    for (Case c : cases) {
      SCOPED_TRACE(std::string(PaneTitle(c.pane)) + (orbited ? " orbited" : ""));
      const ViewAxes own = *view.AxesOf(c.pane, 0);
      if (c.pane == Pane::Perspective) {
        for (int k = 0; k < 3; ++k) c.expected[k] = Direction(own, k);
      }
      std::optional<ViewPoint> hub;
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(letters[k]);
        std::vector<RecordedLine> triad;
        for (const RecordedLine& l : canvas.lines)
          if (l.pane == c.pane && l.ink == inks[k] && !SamePoint(l.from, own.origin) &&
              !IsAxisSwatch(canvas, l))
            triad.push_back(l);
        const auto lettered = canvas.CaptionsIn(c.pane, letters[k]);
        if (!c.expected[k]) {
          EXPECT_TRUE(triad.empty());
          EXPECT_TRUE(lettered.empty());
          continue;
        }
        ASSERT_EQ(triad.size(), 1u);
        const RecordedLine& arm = triad[0];
        if (hub) {
          EXPECT_TRUE(SamePoint(arm.from, *hub));
        }
        hub = arm.from;
        EXPECT_TRUE(view.Area(c.pane).Contains(arm.from));
        EXPECT_FALSE(arm.dashed);
        const ViewPoint d = Towards(arm);
        EXPECT_NEAR(d.x, c.expected[k]->x, 1e-6);
        EXPECT_NEAR(d.y, c.expected[k]->y, 1e-6);
        // The letter sits just past the arm's tip.
        ASSERT_EQ(lettered.size(), 1u);
        const ViewRect box = HardpointView::TextArea(lettered[0].at, lettered[0].width);
        const ViewPoint middle{box.x + box.width / 2, box.y + box.height / 2};
        EXPECT_LT(std::hypot(middle.x - arm.to.x, middle.y - arm.to.y), 14);
        EXPECT_GT(std::hypot(middle.x - arm.from.x, middle.y - arm.from.y),
                  std::hypot(arm.to.x - arm.from.x, arm.to.y - arm.from.y));
      }
      // The pane's name is said once, by its title.
      int named = 0;
      const std::string name = PaneTitle(c.pane);
      for (const RecordedText& t : canvas.captionsAt) {
        const std::string text(t.text.begin(), t.text.end());
        named += t.pane == c.pane && text.find(name.substr(0, name.find(' '))) != std::string::npos;
      }
      EXPECT_EQ(named, 1);
    }
  }
}

// The origin gets a small cross when it lies in a pane, and only then.
TEST(HardpointView, TheOriginIsMarkedWhereItShows) {
  HardpointTable around;
  around.AddFromValues(u"origin", At(0, 0, 0));
  around.AddFromValues(u"a", At(4, 2, 5));
  around.AddFromValues(u"b", At(-3, -1, -2));
  HardpointTable away;
  away.AddFromValues(u"a", At(100, 100, 100));
  away.AddFromValues(u"b", At(101, 101, 101));
  for (const HardpointTable* table : {&around, &away}) {
    const HardpointView view = Fitted(*table);
    RecordingCanvas canvas;
    view.Paint(canvas);
    for (Pane pane : kPanes) {
      SCOPED_TRACE(PaneTitle(pane));
      std::vector<RecordedLine> cross;
      for (const RecordedLine& l : canvas.lines)
        if (l.pane == pane && l.ink == Ink::Frame) cross.push_back(l);
      if (table == &away) {
        EXPECT_TRUE(cross.empty());
        continue;
      }
      // Centred on the hardpoint at the origin, one stroke across, one up.
      const ViewPoint o = view.AxesOf(pane, 0)->origin;
      ASSERT_EQ(cross.size(), 2u);
      for (const RecordedLine& l : cross) {
        EXPECT_DOUBLE_EQ((l.from.x + l.to.x) / 2, o.x);
        EXPECT_DOUBLE_EQ((l.from.y + l.to.y) / 2, o.y);
        EXPECT_GT(std::hypot(l.to.x - l.from.x, l.to.y - l.from.y), 4);
      }
      EXPECT_NEAR(std::fabs(Towards(cross[0]).x * Towards(cross[1]).x +
                            Towards(cross[0]).y * Towards(cross[1]).y),
                  0, 1e-9);
    }
  }
}

TEST(HardpointView, ScaleLengthsAreRoundAndAsLongAsAllowed) {
  struct Case {
    double unitsPerPixel, targetPixels;
    const char* text;
  } cases[] = {
      {1, 100, "100"},
      {1, 99, "50"},
      {0.01, 25, "0.2"},
      {0.001, 60, "0.05"},
      {10, 150, "1000"},
      {10, 200, "2000"},
      {0.1, 2, "0.2"},
      {0.1, 3, "0.2"},
      {0.7, 10, "5"},
      {1e-7, 1, "0.0000001"},
      {0.02, 10, "0.2"},
      {3e5, 10, "2000000"},
      // Round in decimal, a rounding short of it in binary: 49 pixels a unit.
      {1.0 / 49, 49, "1"},
      {1.0 / 49, 98, "2"},
      {1.0 / 35, 7, "0.2"},
      // Unusable scales and targets: a unit.
      {0, 100, "1"},
      {-1, 100, "1"},
      {1, 0, "1"},
      {1, -5, "1"},
      {std::numeric_limits<double>::infinity(), 100, "1"},
      {std::numeric_limits<double>::quiet_NaN(), 100, "1"},
      {1e20, 100, "1"},
      {1e-20, 1, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unitsPerPixel) + " x " + std::to_string(c.targetPixels));
    EXPECT_EQ(RoundScaleLength(c.unitsPerPixel, c.targetPixels).Text(), c.text);
  }
  // Over a sweep of zooms: 1, 2 or 5 times a power of ten, its text that
  // number, and longer than the next round length down would be.
  for (double unitsPerPixel = 1e-6; unitsPerPixel < 1e6; unitsPerPixel *= 1.37) {
    SCOPED_TRACE(unitsPerPixel);
    const double target = 100;
    const ScaleLength length = RoundScaleLength(unitsPerPixel, target);
    EXPECT_TRUE(length.mantissa == 1 || length.mantissa == 2 || length.mantissa == 5);
    const double pixels = length.Value() / unitsPerPixel;
    EXPECT_LE(pixels, target * (1 + 1e-9));
    EXPECT_GT(pixels, target / 2.5);
    EXPECT_NEAR(std::stod(length.Text()), length.Value(), length.Value() * 1e-12);
  }
}

// The flat panes' bar is the round length the scale allows, drawn that long
// and captioned with it, whatever the scene's size and the panes'.
TEST(HardpointView, ScaleBarFollowsTheScale) {
  struct Case {
    double extent, width, height;
  } cases[] = {{0.01, 800, 600}, {1, 800, 600},   {37, 800, 600}, {5000, 800, 600},
               {37, 400, 300},   {37, 1600, 500}, {0, 800, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.extent) + " in " + std::to_string(c.width));
    HardpointTable table;
    table.AddFromValues(u"a", At(0, 0, 0));
    const float e = static_cast<float>(c.extent);
    table.AddFromValues(u"b", At(e, e / 2, e / 3));
    HardpointView view;
    view.Layout(c.width, c.height);
    view.Build(table, -1, std::nullopt);
    ASSERT_TRUE(std::isfinite(view.Scale()));
    const ScaleLength bar = view.ScaleBar();
    const double width = view.Area(Pane::Top).width;
    EXPECT_EQ(bar.Text(), RoundScaleLength(1 / view.Scale(), width / 4).Text());
    const double pixels = bar.Value() * view.Scale();
    EXPECT_LE(pixels, width / 4 + 1e-6);
    EXPECT_GT(pixels, width / 10);
    RecordingCanvas canvas;
    view.Paint(canvas);
    for (Pane pane : kPanes) {
      SCOPED_TRACE(PaneTitle(pane));
      std::vector<RecordedLine> across;
      for (const RecordedLine& l : canvas.lines)
        if (l.pane == pane && l.ink == Ink::Text && l.from.y == l.to.y) across.push_back(l);
      const auto captioned = canvas.CaptionsIn(pane, bar.Text());
      if (pane == Pane::Perspective) {
        EXPECT_TRUE(across.empty());
        continue;
      }
      ASSERT_EQ(across.size(), 1u);
      EXPECT_NEAR(std::fabs(across[0].to.x - across[0].from.x), pixels, 1e-9);
      EXPECT_TRUE(view.Area(pane).Contains(across[0].from));
      EXPECT_TRUE(view.Area(pane).Contains(across[0].to));
      ASSERT_EQ(captioned.size(), 1u);
      EXPECT_LT(captioned[0].at.y, across[0].from.y);
    }
  }
  // A single point has no extent to measure: the view spans a unit around
  // it, so a fifth of a unit fills a quarter of a 398-pixel pane.
  HardpointTable single;
  single.AddFromValues(u"only", At(7, 7, 7));
  const HardpointView view = Fitted(single);
  EXPECT_DOUBLE_EQ(view.Scale(), (view.Area(Pane::Top).height - 44) / 1);
  EXPECT_EQ(view.ScaleBar().Text(), "0.2");
}

// The legend names each mark beside a swatch of its ink, inside the
// perspective pane, wrapped when the pane is narrow: the markers, and the
// strokes of a marker's own axes by what they mean.
TEST(HardpointView, TheLegendNamesEachMarkBesideItsInk) {
  HardpointTable table;
  table.AddFromValues(u"a", At(0, 0, 0));
  table.AddFromValues(u"b", At(3, 1, 2));
  struct Entry {
    const char* text;
    Ink ink;
    bool dashed;
  } entries[] = {{"hardpoint", Ink::Marker, false},
                 {"current", Ink::Current, false},
                 {"edit not applied", Ink::Current, true},
                 {"forward", Ink::AxisZ, false},
                 {"up", Ink::AxisY, false},
                 {"right", Ink::AxisX, false}};
  for (double width : {800.0, 540.0, 440.0}) {
    SCOPED_TRACE(width);
    HardpointView view;
    view.Layout(width, 0.6 * width);
    view.Build(table, -1, std::nullopt);
    RecordingCanvas canvas;
    view.Paint(canvas);
    const ViewRect area = view.Area(Pane::Perspective);
    std::vector<ViewRect> boxes;
    for (const Entry& e : entries) {
      SCOPED_TRACE(e.text);
      for (Pane pane : {Pane::Top, Pane::Front, Pane::Side})
        EXPECT_TRUE(canvas.CaptionsIn(pane, e.text).empty());
      const auto found = canvas.CaptionsIn(Pane::Perspective, e.text);
      ASSERT_EQ(found.size(), 1u);
      const ViewRect box = HardpointView::TextArea(found[0].at, found[0].width);
      EXPECT_GE(box.x, area.x);
      EXPECT_LE(box.x + box.width, area.x + area.width);
      EXPECT_GE(box.y, area.y);
      EXPECT_LE(box.y + box.height, area.y + area.height);
      boxes.push_back(box);
      // Its swatch: the mark's ink, ending just left of the word, on its line.
      const bool swatch =
          std::any_of(canvas.lines.begin(), canvas.lines.end(), [&](const RecordedLine& l) {
            return l.pane == Pane::Perspective && l.ink == e.ink && l.dashed == e.dashed &&
                   SwatchBeside(l, box);
          });
      EXPECT_TRUE(swatch);
    }
    // The axes' words are a group of their own: forward starts a line, below.
    EXPECT_EQ(boxes[3].x, boxes[0].x);
    EXPECT_GT(boxes[3].y, boxes[2].y);
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(
            boxes[i].x < boxes[j].x + boxes[j].width && boxes[j].x < boxes[i].x + boxes[i].width &&
            boxes[i].y < boxes[j].y + boxes[j].height && boxes[j].y < boxes[i].y + boxes[i].height);
  }
}

// What the view cannot draw it says in words, in the middle of every pane.
TEST(HardpointView, StatesAreSaidInWordsInTheMiddleOfEachPane) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Matrix4 infAxis = TransformFromValues(At(1, 1, 1));
  infAxis.m[2][0] = kInf;
  Matrix4 hugeAxis = TransformFromValues(At(1, 1, 1));
  hugeAxis.m[0][0] = 1e20f;
  const std::string kStates[] = {"No hardpoints", "Current hardpoint is not finite",
                                 "Current hardpoint is out of range"};
  struct Case {
    const char* what;
    std::optional<Matrix4> odd;  // added at index 1; none: the table is empty
    int current;
    const char* state;  // nullptr: none
    int leftOut;
  } cases[] = {
      {"empty", std::nullopt, -1, "No hardpoints", 0},
      {"NaN position", TransformFromValues(At(kNaN, 0, 0)), 1, "Current hardpoint is not finite",
       1},
      {"infinite axis", infAxis, 1, "Current hardpoint is not finite", 1},
      {"far position", TransformFromValues(At(0, 0, 2e6f)), 1, "Current hardpoint is out of range",
       1},
      {"huge axis", hugeAxis, 1, "Current hardpoint is out of range", 1},
      {"another one left out", TransformFromValues(At(kNaN, 0, 0)), 0, nullptr, 1},
      {"no current one", TransformFromValues(At(0, 0, 2e6f)), -1, nullptr, 1},
      {"all drawable", TransformFromValues(At(1, 2, 3)), 1, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HardpointTable table;
    if (c.odd) {
      table.AddFromValues(u"fine", At(-1, 0, 2));
      table.AddRecord(u"odd", *c.odd);
      table.AddFromValues(u"also fine", At(3, 1, -2));
    }
    const HardpointView view = Fitted(table, c.current);
    RecordingCanvas canvas;
    view.Paint(canvas);
    for (Pane pane : kPanes) {
      SCOPED_TRACE(PaneTitle(pane));
      for (const std::string& state : kStates) {
        const auto said = canvas.CaptionsIn(pane, state);
        if (!c.state || state != c.state) {
          EXPECT_TRUE(said.empty()) << state;
          continue;
        }
        ASSERT_EQ(said.size(), 1u);
        const ViewRect box = HardpointView::TextArea(said[0].at, said[0].width);
        const ViewRect area = view.Area(pane);
        EXPECT_NEAR(box.x + box.width / 2, area.x + area.width / 2, 1);
        EXPECT_NEAR(box.y + box.height / 2, area.y + area.height / 2, 6);
      }
    }
    const std::string leftOut = std::to_string(c.leftOut) + " left out: not finite or too large";
    EXPECT_EQ(std::count(canvas.captions.begin(), canvas.captions.end(), leftOut),
              c.leftOut > 0 ? 1 : 0);
  }
}

double Overlap(double a0, double a1, double b0, double b1) {
  return std::min(a1, b1) - std::max(a0, b0);
}

// Whether the segment enters the inside of r.
bool Crosses(const RecordedLine& l, const ViewRect& r) {
  double t0 = 0, t1 = 1;
  const double d[2] = {l.to.x - l.from.x, l.to.y - l.from.y};
  const double p[2] = {l.from.x, l.from.y};
  const double low[2] = {r.x, r.y}, high[2] = {r.x + r.width, r.y + r.height};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (p[k] <= low[k] || p[k] >= high[k]) return false;
      continue;
    }
    double a = (low[k] - p[k]) / d[k], b = (high[k] - p[k]) / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  return t0 < t1;
}

bool CoversDisc(const ViewRect& r, ViewPoint centre, double radius) {
  const double nx = std::clamp(centre.x, r.x, r.x + r.width);
  const double ny = std::clamp(centre.y, r.y, r.y + r.height);
  return std::hypot(nx - centre.x, ny - centre.y) < radius;
}

// In every pane: no name covers another, a caption, a marker's disc or a
// stroke's pen, except the current one's, which shows room or not, and is there
// whenever current is. Returns how many names were placed.
std::size_t ExpectNamesClear(const RecordingCanvas& canvas, const HardpointView& view,
                             int current) {
  for (Pane pane : kPanes) {
    SCOPED_TRACE(PaneTitle(pane));
    std::vector<std::pair<ViewRect, bool>> names;
    for (const RecordedText& t : canvas.placed)
      if (t.pane == pane) names.push_back({HardpointView::TextArea(t.at, t.width), t.current});
    const ViewRect area = view.Area(pane);
    int currents = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const auto& [box, isCurrent] = names[i];
      currents += isCurrent;
      EXPECT_GE(box.x, area.x);
      EXPECT_LE(box.x + box.width, area.x + area.width);
      for (std::size_t j = i + 1; j < names.size(); ++j) {
        const ViewRect& other = names[j].first;
        EXPECT_FALSE(Overlap(box.x, box.x + box.width, other.x, other.x + other.width) > 0 &&
                     Overlap(box.y, box.y + box.height, other.y, other.y + other.height) > 0);
      }
      for (const RecordedText& c : canvas.captionsAt) {
        if (c.pane != pane) continue;
        const ViewRect other = HardpointView::TextArea(c.at, c.width);
        EXPECT_FALSE(Overlap(box.x, box.x + box.width, other.x, other.x + other.width) > 0 &&
                     Overlap(box.y, box.y + box.height, other.y, other.y + other.height) > 0)
            << (isCurrent ? "the current name" : "a name") << " covers the caption "
            << std::string(c.text.begin(), c.text.end());
      }
      if (isCurrent) continue;  // always shown, room or not
      // The hosts' pens are up to two pixels wide, outlines included.
      const ViewRect inked{box.x - 1, box.y - 1, box.width + 2, box.height + 2};
      for (const RecordedLine& l : canvas.lines) {
        if (l.pane == pane && l.ink != Ink::Grid) {
          EXPECT_FALSE(Crosses(l, inked));
        }
      }
      for (const Recorded& m : canvas.markers) {
        if (m.pane != pane) continue;
        const double r = HardpointView::kMarkerRadius + (m.kind == MarkerKind::Plain ? 0 : 1);
        EXPECT_FALSE(CoversDisc(inked, m.at, r));
      }
    }
    const std::optional<ViewAxes> shown = current >= 0 ? view.AxesOf(pane, current) : std::nullopt;
    EXPECT_EQ(currents, shown && area.Contains(shown->origin) ? 1 : 0);
  }
  return canvas.placed.size();
}

// Thinned or not, and measured by the estimate or by a canvas's own font.
constexpr std::pair<bool, bool> kPaintings[] = {
    {true, false}, {false, false}, {true, true}, {false, true}};

// Names go where they cover no other name, no caption, no marker and no
// stroke; the rest are left out, the current one's is always there, and the
// same picture comes out every time.
TEST(HardpointView, NamesArePlacedWithoutCoveringAnythingDrawn) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> position(-30, 30), angle(-180, 180);
  std::uniform_int_distribution<int> length(1, 14);
  auto name = [&](char16_t first) {
    return first + std::u16string(static_cast<std::size_t>(length(random)), u'w');
  };
  // A crowd: clusters and loners, some with axes of no length, where only
  // the marker's disc keeps names off.
  HardpointTable crowd;
  for (int i = 0; i < 3000; ++i) {
    const float spread = i % 4 == 0 ? 1.0f : 0.15f;
    if (i % 7 == 0) {
      Matrix4 flat{};
      for (int k = 0; k < 3; ++k) flat.m[3][k] = position(random);
      crowd.AddRecord(name(u'z'), flat);
      continue;
    }
    crowd.AddFromValues(name(u'n'),
                        At(position(random) * spread, position(random) * spread,
                           position(random) * spread, angle(random), angle(random), angle(random)));
  }
  constexpr int kCurrent = 1234;
  const Matrix4 ghost = TransformFromValues(At(5, 5, 5, 30));
  // Thinned or every marker, the estimated font or a canvas's own.
  for (const auto& [thin, ownFont] : kPaintings) {
    SCOPED_TRACE(std::string(thin ? "thinned" : "every marker") + (ownFont ? ", own font" : ""));
    RecordingCanvas canvas, again;
    canvas.ownFont = again.ownFont = ownFont;
    Fitted(crowd, kCurrent, ghost).Paint(canvas, thin);
    Fitted(crowd, kCurrent, ghost).Paint(again, thin);
    ASSERT_EQ(canvas.placed.size(), again.placed.size());
    for (std::size_t i = 0; i < canvas.placed.size(); ++i) {
      EXPECT_EQ(canvas.placed[i].text, again.placed[i].text);
      EXPECT_TRUE(SamePoint(canvas.placed[i].at, again.placed[i].at));
    }
    const HardpointView view = Fitted(crowd, kCurrent, ghost);
    for (Pane pane : kPanes)
      ASSERT_TRUE(view.Area(pane).Contains(view.AxesOf(pane, kCurrent)->origin));
    EXPECT_GT(ExpectNamesClear(canvas, view, kCurrent), 10u);  // room for some, not none
  }
  // Many small scenes, names close to strokes: hardpoints in twos and threes
  // on one spot, turned apart, and now and then many on one spot.
  std::size_t placed = 0;
  for (int scene = 0; scene < 60; ++scene) {
    SCOPED_TRACE(scene);
    HardpointTable table;
    EditorValues last{};
    for (int i = 0; i < 40; ++i) {
      EditorValues v = At(position(random), position(random), position(random), angle(random),
                          angle(random), angle(random));
      if (i % 3 != 0) {
        v.x = last.x;
        v.y = last.y;
        v.z = last.z;
      }
      const int copies = i == 20 ? 12 : 1;
      for (int c = 0; c < copies; ++c) {
        table.AddFromValues(name(u'a'), v);
        v.yaw += 30;
      }
      last = v;
    }
    const int current = scene % 5 == 0 ? -1 : scene;
    const HardpointView view = Fitted(table, current);
    for (const auto& [thin, ownFont] : kPaintings) {
      SCOPED_TRACE(std::string(thin ? "thinned" : "every marker") + (ownFont ? ", own font" : ""));
      RecordingCanvas canvas;
      canvas.ownFont = ownFont;
      view.Paint(canvas, thin);
      placed += ExpectNamesClear(canvas, view, current);
    }
  }
  EXPECT_GT(placed, 60u * std::size(kPaintings) * kPaneCount * 3);
  // Where there is room, everyone is named, in every pane.
  HardpointTable sparse;
  const std::u16string kNames[] = {u"nose", u"tail", u"wingL", u"wingR", u"fin"};
  const EditorValues kAt[] = {At(4, 5, 20), At(6, -1, -20), At(-11, 8, 6), At(19, 2, -8),
                              At(-2, 13, -3)};
  for (int i = 0; i < 5; ++i) sparse.AddFromValues(kNames[i], kAt[i]);
  RecordingCanvas canvas;
  Fitted(sparse, 2).Paint(canvas);
  for (Pane pane : kPanes) {
    SCOPED_TRACE(PaneTitle(pane));
    for (const std::u16string& name : kNames) {
      const auto n =
          std::count_if(canvas.placed.begin(), canvas.placed.end(),
                        [&](const RecordedText& t) { return t.pane == pane && t.text == name; });
      EXPECT_EQ(n, 1) << std::string(name.begin(), name.end());
    }
  }
}

// A view is built again on every look, but takes the table only when it
// changed. Whatever the change, it must then show what a view built afresh
// shows; and a change of the selection or the ghost alone must not leave
// anything of the one before.

using view_testing::Snapshot;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Spread out, one left out (index 4), two pairs sharing a spot (5 and 6,
// 8 and 9), turned various ways; then a crowd around the centre, so which
// markers a thinned paint draws changes with every change of the fit, the
// layout or the camera.
HardpointTable Scene() {
  HardpointTable table;
  const EditorValues values[] = {At(-10, 2, 5, 30),  At(12, -4, -8, 0, 20), At(3, 9, 0, 0, 0, 45),
                                 At(-6, -7, 11, 90), At(kNaN, 0, 0),        At(0, 0, 0),
                                 At(0, 0, 0, 180),   At(7, 1, -3, 10, 10),  At(-2, 4, 4),
                                 At(-2, 4, 4, 60),   At(5, -1, 8, -45)};
  for (int i = 0; i < static_cast<int>(std::size(values)); ++i)
    table.AddFromValues(u"hp" + std::u16string(1, static_cast<char16_t>(u'a' + i)), values[i]);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> position(-2, 2), angle(-180, 180);
  for (int i = 0; i < 400; ++i) {
    table.AddFromValues(u"crowd" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)),
                        At(position(random), position(random), position(random), angle(random)));
  }
  return table;
}

HardpointTable Other() {
  HardpointTable other;
  other.AddFromValues(u"x", At(100, 0, 0));
  other.AddFromValues(u"y", At(-1, -1, -1, 15));
  return other;
}

// More than either table holds: those beyond must be absent alike.
int Indices(const HardpointTable& table) { return table.Count() + 2; }

TEST(HardpointViewRebuild, AfterEveryKindOfChangeOfTheTableItShowsWhatAFreshViewShows) {
  const Matrix4 ghost = TransformFromValues(At(1, 2, 3, 40));
  const struct {
    const char* what;
    // Changes table (or takes other's records) and gives the table to build from.
    std::function<const HardpointTable&(HardpointTable& table, HardpointTable& other)> change;
  } cases[] = {
      {"a position moved within the others",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.UpdateFromValues(2, At(1, 1, 1, 0, 0, 45));
         return t;
       }},
      {"a position moved beyond the others",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.UpdateFromValues(7, At(90, 1, -3));
         return t;
       }},
      {"a hardpoint turned where it is",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.SetTransformAt(0, TransformFromValues(At(-10, 2, 5, 120, 30)));
         return t;
       }},
      {"a name changed",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.SetNameAt(1, u"renamed");
         return t;
       }},
      {"one added",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.AddFromValues(u"new", At(2, 2, 2, 5));
         return t;
       }},
      {"one added from the file's floats",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.AddFromFile(u"filed", FileFloatsFromTransform(TransformFromValues(At(-3, 3, -3))));
         return t;
       }},
      {"one added as a record",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.AddRecord(u"record", TransformFromValues(At(4, -4, 4)));
         return t;
       }},
      {"one inserted in front, moving every index",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.InsertRecord(0, u"front", TransformFromValues(At(0, 0, 1)));
         return t;
       }},
      {"one removed",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.RemoveAt(1);
         return t;
       }},
      {"the current one removed",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.RemoveAt(3);
         return t;
       }},
      {"the left-out one made usable",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.UpdateFromValues(4, At(6, 6, 6));
         return t;
       }},
      {"the current one made unusable",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.UpdateFromValues(3, At(kNaN, 0, 0));
         return t;
       }},
      {"emptied",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         t.Clear();
         return t;
       }},
      {"emptied and filled again to the same count",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         const int count = t.Count();
         t.Clear();
         for (int i = 0; i < count; ++i)
           t.AddFromValues(u"again", At(static_cast<float>(i), static_cast<float>(-i), 1));
         return t;
       }},
      {"another table's records appended",
       [](HardpointTable& t, HardpointTable& o) -> const HardpointTable& {
         t.Append(std::move(o));
         return t;
       }},
      {"its records appended to an empty table, which is built instead",
       [](HardpointTable& t, HardpointTable& o) -> const HardpointTable& {
         o.Clear();
         o.Append(std::move(t));
         return o;
       }},
      {"its records appended elsewhere, leaving it empty",
       [](HardpointTable& t, HardpointTable& o) -> const HardpointTable& {
         o.Append(std::move(t));
         return t;
       }},
      {"another table moved in",
       [](HardpointTable& t, HardpointTable& o) -> const HardpointTable& {
         t = std::move(o);
         return t;
       }},
      {"moved away and filled again",
       [](HardpointTable& t, HardpointTable&) -> const HardpointTable& {
         const HardpointTable away = std::move(t);
         t.AddFromValues(u"only", At(3, 3, 3));
         return t;
       }},
      {"another table copied in",
       [](HardpointTable& t, HardpointTable& o) -> const HardpointTable& {
         t = o;
         return t;
       }},
      {"another table built instead",
       [](HardpointTable&, HardpointTable& o) -> const HardpointTable& { return o; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HardpointTable table = Scene();
    HardpointTable other = Other();
    HardpointView view = Fitted(table, 3, ghost);
    Snapshot(view, Indices(table));  // painted, so every pane's markers are kept
    const HardpointTable& now = c.change(table, other);
    view.Build(now, 3, ghost);
    EXPECT_EQ(Snapshot(view, Indices(now)), Snapshot(Fitted(now, 3, ghost), Indices(now)));
  }
}

TEST(HardpointViewRebuild, ANewSelectionOrGhostLeavesNothingOfTheOneBefore) {
  const HardpointTable table = Scene();
  const Matrix4 within = TransformFromValues(At(1, 1, 1, 0, 45));
  const Matrix4 beyond = TransformFromValues(At(80, -60, 40));  // the fit widens
  const struct {
    const char* what;
    int current;
    std::optional<Matrix4> ghost;
  } steps[] = {
      {"nothing current", -1, std::nullopt},
      {"one picked", 3, std::nullopt},
      {"its edit not applied", 3, within},
      {"an edit taking it beyond the others", 3, beyond},
      {"the edit dropped", 3, std::nullopt},
      {"another picked", 0, std::nullopt},
      {"the left-out one picked", 4, within},
      {"one of a shared spot picked", 5, std::nullopt},
      {"the other of it picked", 6, beyond},
      {"beyond the table, with a ghost that cannot show", 50, beyond},
      {"nothing current again", -1, within},
  };
  HardpointView view;
  view.Layout(kWidth, kHeight);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    view.Build(table, step.current, step.ghost);
    EXPECT_EQ(Snapshot(view, Indices(table)),
              Snapshot(Fitted(table, step.current, step.ghost), Indices(table)));
  }
}

// What a pane keeps of its markers goes with its size and its camera.
TEST(HardpointViewRebuild, ANewLayoutOrCameraShowsWhatAFreshViewShows) {
  const HardpointTable table = Scene();
  const struct {
    const char* what;
    std::function<void(HardpointView&)> act;
    bool sameScale;  // moves the panes without changing the fit
  } steps[] = {
      {"orbited", [](HardpointView& v) { v.Orbit(35, -12); }, true},
      {"zoomed in", [](HardpointView& v) { v.Zoom(12); }, true},
      {"widened, the scale kept by the height", [](HardpointView& v) { v.Layout(1100, kHeight); },
       true},
      {"resized", [](HardpointView& v) { v.Layout(500, 900); }, false},
      {"orbited again", [](HardpointView& v) { v.Orbit(-80, 40); }, true},
      {"zoomed out", [](HardpointView& v) { v.Zoom(-5); }, true},
      {"the camera reset", [](HardpointView& v) { v.ResetCamera(); }, true},
      {"resized back", [](HardpointView& v) { v.Layout(kWidth, kHeight); }, false},
  };
  HardpointView view = Fitted(table, 2);
  Snapshot(view, Indices(table));
  for (std::size_t s = 0; s < std::size(steps); ++s) {
    SCOPED_TRACE(steps[s].what);
    const double scale = view.Scale();
    steps[s].act(view);
    view.Build(table, 2, std::nullopt);
    EXPECT_EQ(view.Scale() == scale, steps[s].sameScale);
    HardpointView fresh = Fitted(table, 2);
    for (std::size_t t = 0; t <= s; ++t) steps[t].act(fresh);
    EXPECT_EQ(Snapshot(view, Indices(table)), Snapshot(fresh, Indices(table)));
  }
}

// Thinned, one marker shows per few pixels: the first hardpoint there in
// table order that is not the current one, drawn as current.
TEST(HardpointViewRebuild, ACrowdedSpotStillShowsAnotherWhenItsFirstIsCurrent) {
  HardpointTable table;
  for (int i = 0; i < 3; ++i) table.AddFromValues(u"same", At(0, 0, 0));
  table.AddFromValues(u"apart", At(10, 5, 10));
  HardpointView view;
  view.Layout(kWidth, kHeight);
  const int first = 0, second = 1;
  const struct {
    int current;
    int plainThere;  // the plain marker at the crowded spot
  } cases[] = {{-1, first}, {first, second}, {second, first}, {2, first}, {3, first}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    view.Build(table, c.current, std::nullopt);
    RecordingCanvas canvas;
    view.Paint(canvas);
    for (Pane pane : kPanes) {
      const ViewPoint spot = view.AxesOf(pane, 0)->origin;
      std::vector<int> plain, current;
      for (const Recorded& m : canvas.markers) {
        if (m.pane != pane || !SamePoint(m.at, spot)) continue;
        (m.kind == MarkerKind::Current ? current : plain).push_back(m.index);
      }
      EXPECT_EQ(plain, std::vector<int>{c.plainThere}) << PaneTitle(pane);
      EXPECT_EQ(current,
                c.current >= 0 && c.current < 3 ? std::vector<int>{c.current} : std::vector<int>{})
          << PaneTitle(pane);
    }
  }
}

}  // namespace
