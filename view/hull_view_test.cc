// The reference model in the hardpoint view: the hull's pictures, their
// depth, the markers it hides, the fit, the line of sight under a point and
// the pictures kept through table changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include "testing/model_shapes.h"
#include "view/view_model.h"
#include "view/view_snapshot.h"

namespace {

using model_testing::Cube;
using model_testing::Sphere;

constexpr double kWidth = 800, kHeight = 600;

std::shared_ptr<const ModelMesh> Shared(ModelMesh mesh) {
  return std::make_shared<const ModelMesh>(std::move(mesh));
}

HardpointTable OnePoint(float x = 0, float y = 0, float z = 0) {
  HardpointTable table;
  table.AddFromValues(u"a", {x, y, z, 0, 0, 0});
  return table;
}

// The covered pixels' bounds, in the view's pixels; empty: none covered.
struct Covered {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  long count = 0;
};
Covered CoveredIn(const ViewImage& image, const ViewRect& area) {
  Covered c;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      if (image.rgba[(std::size_t(y) * image.width + x) * 4 + 3] == 0) continue;
      c.left = std::min(c.left, area.x + x);
      c.right = std::max(c.right, area.x + x + 1);
      c.top = std::min(c.top, area.y + y);
      c.bottom = std::max(c.bottom, area.y + y + 1);
      ++c.count;
    }
  return c;
}

const std::uint8_t* PixelAt(const ViewImage& image, const ViewRect& area, ViewPoint p) {
  const int x = int(std::floor(p.x - area.x)), y = int(std::floor(p.y - area.y));
  return &image.rgba[(std::size_t(y) * image.width + x) * 4];
}

class MarkerCanvas : public ViewCanvas {
 public:
  void BeginPane(Pane p, const ViewRect&) override { pane = p; }
  void EndPane() override {}
  void Line(ViewPoint, ViewPoint, Ink ink, bool) override { hiddenInk += ink == Ink::Hidden; }
  void Marker(ViewPoint, int index, MarkerKind kind) override {
    if (index >= 0) kinds[int(pane)][index] = kind;
  }
  void Label(ViewPoint, const std::u16string&, bool) override {}
  void Caption(ViewPoint, const std::string& text) override { captions.push_back(text); }
  void Image(ViewPoint, const ViewImage&) override { ++images; }
  Pane pane = Pane::Top;
  MarkerKind kinds[kPaneCount][8] = {};
  int images = 0, hiddenInk = 0;
  std::vector<std::string> captions;
};

// In each flat pane the cube's picture is the square its corners span, and
// its faces square to the view are the hull's colour itself.
TEST(HullView, EachFlatPaneDrawsTheCubeWhereItsCornersProject) {
  const HardpointTable table = OnePoint(9, 7, -8);
  HardpointView view;
  view.Layout(kWidth, kHeight);
  view.Build(table, -1, std::nullopt);
  view.SetModel(Shared(Cube(3, 1, 2, -1)), "cube.stl, Y up");
  const Rgb hull = InkColour(Ink::Hull);
  for (Pane pane : {Pane::Top, Pane::Front, Pane::Side}) {
    SCOPED_TRACE(PaneTitle(pane));
    const ViewImage* image = view.HullImage(pane);
    ASSERT_TRUE(image);
    const ViewRect area = view.Area(pane);
    EXPECT_EQ(image->width, int(std::ceil(area.width)));
    EXPECT_EQ(image->height, int(std::ceil(area.height)));
    // The corners (-2, -1, -4) and (4, 5, 2), as the markers are placed.
    HardpointTable corners;
    corners.AddFromValues(u"low", {-2, -1, -4, 0, 0, 0});
    corners.AddFromValues(u"high", {4, 5, 2, 0, 0, 0});
    corners.AddFromValues(u"far", {9, 7, -8, 0, 0, 0});
    HardpointView reference;
    reference.Layout(kWidth, kHeight);
    reference.Build(corners, -1, std::nullopt);
    ASSERT_EQ(reference.Scale(), view.Scale());
    const ViewPoint a = reference.AxesOf(pane, 0)->origin, b = reference.AxesOf(pane, 1)->origin;
    const Covered c = CoveredIn(*image, area);
    EXPECT_NEAR(c.left, std::min(a.x, b.x), 1);
    EXPECT_NEAR(c.right, std::max(a.x, b.x), 1);
    EXPECT_NEAR(c.top, std::min(a.y, b.y), 1);
    EXPECT_NEAR(c.bottom, std::max(a.y, b.y), 1);
    const std::uint8_t* middle =
        PixelAt(*image, area, {(a.x + b.x) / 2, (a.y + b.y) / 2});
    EXPECT_EQ(middle[0], hull.r);
    EXPECT_EQ(middle[1], hull.g);
    EXPECT_EQ(middle[2], hull.b);
    EXPECT_EQ(middle[3], 255);
  }
  // The perspective pane sees it too, in the middle of the pane.
  const ViewRect area = view.Area(Pane::Perspective);
  const ViewImage* image = view.HullImage(Pane::Perspective);
  ASSERT_TRUE(image);
  EXPECT_GT(CoveredIn(*image, area).count, 100);
}

// A sphere is lit from the viewer: brightest where it faces the view, darker
// towards its rim, never brighter than the hull's colour.
TEST(HullView, FacesAreShadedByTheirAngleToTheView) {
  const HardpointTable table = OnePoint();
  HardpointView view;
  view.Layout(kWidth, kHeight);
  view.Build(table, -1, std::nullopt);
  view.SetModel(Shared(Sphere(5, 32, 64)), "sphere.glb, Y up");
  const Rgb hull = InkColour(Ink::Hull);
  for (Pane pane : {Pane::Top, Pane::Front, Pane::Side}) {
    SCOPED_TRACE(PaneTitle(pane));
    const ViewRect area = view.Area(pane);
    const ViewImage& image = *view.HullImage(pane);
    const ViewPoint centre = view.AxesOf(pane, 0)->origin;
    const double radius = 5 * view.Scale();
    int previous = 256;
    for (double at : {0.0, 0.5, 0.8, 0.95}) {
      const std::uint8_t* p = PixelAt(image, area, {centre.x + at * radius, centre.y});
      EXPECT_EQ(p[3], 255) << at;
      EXPECT_LE(p[2], hull.b) << at;
      EXPECT_LT(p[2], previous) << at;
      previous = p[2];
    }
  }
}

// Where two hulls overlap the nearer one shows, whatever order their
// triangles come in: a cube turned 45 degrees in front of a large square one.
TEST(HullView, TheNearerSurfaceShowsWhateverTheTrianglesOrder) {
  ModelMesh big = Cube(6, 0, 0, 10);  // behind, in the front pane (it looks along +Z)
  ModelMesh small = Cube(2, 0, 0, -6);
  for (std::size_t v = 0; v < small.VertexCount(); ++v) {
    // Turned about Y by 45 degrees.
    const double x = small.positions[v * 3], z = small.positions[v * 3 + 2] + 6;
    const double c = std::sqrt(0.5);
    small.positions[v * 3] = float(c * x + c * z);
    small.positions[v * 3 + 2] = float(-c * x + c * z - 6);
  }
  auto joined = [](const ModelMesh& first, const ModelMesh& second) {
    ModelMesh both = first;
    const auto base = std::uint32_t(first.VertexCount());
    both.positions.insert(both.positions.end(), second.positions.begin(), second.positions.end());
    for (std::uint32_t t : second.triangles) both.triangles.push_back(base + t);
    return both;
  };
  const HardpointTable table = OnePoint();
  const Rgb hull = InkColour(Ink::Hull);
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near one first" : "far one first");
    HardpointView view;
    view.Layout(kWidth, kHeight);
    view.Build(table, -1, std::nullopt);
    view.SetModel(Shared(nearFirst ? joined(small, big) : joined(big, small)), "two");
    const ViewRect area = view.Area(Pane::Front);
    const ViewPoint middle = view.AxesOf(Pane::Front, 0)->origin;
    const std::uint8_t* p = PixelAt(*view.HullImage(Pane::Front), area, middle);
    // The turned faces meet the view at 45 degrees.
    const double shade = 0.45 + 0.55 * std::sqrt(0.5);
    EXPECT_NEAR(p[2], hull.b * shade, 1);
    // Beside it only the square one.
    const std::uint8_t* beside =
        PixelAt(*view.HullImage(Pane::Front), area, {middle.x + 4 * view.Scale(), middle.y});
    EXPECT_EQ(beside[2], hull.b);
  }
}

// In the perspective pane the markers the hull hides are drawn faded, axes
// too; in front of it, on its near side or beside it they are drawn as
// ever, and the flat panes fade none.
TEST(HullView, MarkersTheHullHidesAreFadedInThePerspectivePane) {
  HardpointView probe;
  probe.Layout(kWidth, kHeight);
  const HardpointTable empty;
  probe.Build(empty, -1, std::nullopt);
  probe.SetModel(Shared(Sphere(5, 48, 96)), "sphere");
  // Towards the camera, found from where the camera puts the centre.
  const std::optional<HardpointView::Ray> ray =
      probe.RayAt({probe.Area(Pane::Perspective).x + probe.Area(Pane::Perspective).width / 2,
                   probe.Area(Pane::Perspective).y + probe.Area(Pane::Perspective).height / 2});
  ASSERT_TRUE(ray);
  const double* toward = ray->direction;  // from the camera
  struct Case {
    const char* what;
    double along;  // from the centre, against the line of sight (towards the camera)
    double aside;  // across it, along X
    bool hidden;
  } cases[] = {
      {"at the centre", 0, 0, true},
      {"behind the sphere", -7, 0, true},
      {"on its near surface", 5, 0, false},
      {"in front of it", 7, 0, false},
      {"beside it", 0, 8, false},
  };
  HardpointTable table;
  for (const Case& c : cases) {
    const double p[3] = {-c.along * toward[0] + c.aside, -c.along * toward[1],
                         -c.along * toward[2]};
    table.AddFromValues(u"p", {float(p[0]), float(p[1]), float(p[2]), 0, 0, 0});
  }
  // Bounds no hardpoint changes: the sphere's own fit.
  table.AddFromValues(u"corner", {-9, -9, -9, 0, 0, 0});
  table.AddFromValues(u"corner", {9, 9, 9, 0, 0, 0});
  HardpointView view;
  view.Layout(kWidth, kHeight);
  view.Build(table, -1, std::nullopt);
  view.SetModel(Shared(Sphere(5, 48, 96)), "sphere");
  MarkerCanvas canvas;
  view.Paint(canvas, false);
  int n = 0;
  int hidden = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(canvas.kinds[int(Pane::Perspective)][n],
              c.hidden ? MarkerKind::Hidden : MarkerKind::Plain);
    for (Pane pane : {Pane::Top, Pane::Front, Pane::Side})
      EXPECT_EQ(canvas.kinds[int(pane)][n], MarkerKind::Plain);
    const double p[3] = {double(table.TransformAt(n).m[3][0]), double(table.TransformAt(n).m[3][1]),
                         double(table.TransformAt(n).m[3][2])};
    EXPECT_EQ(view.HiddenByHull(p), c.hidden);
    hidden += c.hidden;
    ++n;
  }
  EXPECT_EQ(canvas.hiddenInk, 3 * hidden);
  EXPECT_EQ(canvas.images, kPaneCount);
}

// The fit, the grid and the scale bar hold the model as they would hold
// hardpoints at its corners; without a model they are the table's again.
TEST(HullView, TheFitHoldsTheModel) {
  const HardpointTable table = OnePoint(1, 1, 1);
  HardpointTable corners;
  corners.AddFromValues(u"a", {1, 1, 1, 0, 0, 0});
  corners.AddFromValues(u"low", {-20, -4, -12, 0, 0, 0});
  corners.AddFromValues(u"high", {40, 6, 12, 0, 0, 0});
  const double centre[3] = {10, 1, 0}, half[3] = {30, 5, 12};
  HardpointView view, reference, alone;
  for (HardpointView* v : {&view, &reference, &alone}) v->Layout(kWidth, kHeight);
  view.Build(table, 0, std::nullopt);
  view.SetModel(Shared(model_testing::Box(centre, half)), "box");
  reference.Build(corners, 0, std::nullopt);
  alone.Build(table, 0, std::nullopt);
  EXPECT_EQ(view.Scale(), reference.Scale());
  EXPECT_EQ(view.GridStep(), reference.GridStep());
  EXPECT_EQ(view.ScaleBar().Text(), reference.ScaleBar().Text());
  for (Pane pane : kPanes) {
    SCOPED_TRACE(PaneTitle(pane));
    EXPECT_EQ(view.AxesOf(pane, 0)->origin.x, reference.AxesOf(pane, 0)->origin.x);
    EXPECT_EQ(view.AxesOf(pane, 0)->origin.y, reference.AxesOf(pane, 0)->origin.y);
  }
  view.SetModel(nullptr, "");
  EXPECT_EQ(view.Scale(), alone.Scale());
  EXPECT_FALSE(view.HullImage(Pane::Top));
}

// The line of sight under a point passes through what the pane draws
// there, in every pane: a snap lands where the user points.
TEST(HullView, TheRayUnderAPointPassesThroughWhatIsDrawnThere) {
  HardpointTable table;
  const float points[][3] = {{0, 0, 0}, {3, -2, 5}, {-4, 4, -1}, {2.5f, 1, -3}};
  for (const auto& p : points) table.AddFromValues(u"p", {p[0], p[1], p[2], 0, 0, 0});
  HardpointView view;
  view.Layout(kWidth, kHeight);
  view.Build(table, -1, std::nullopt);
  view.SetModel(Shared(Cube(4)), "cube");
  view.Orbit(35, -20);
  for (Pane pane : kPanes) {
    SCOPED_TRACE(PaneTitle(pane));
    for (int i = 0; i < 4; ++i) {
      const std::optional<HardpointView::Ray> ray = view.RayAt(view.AxesOf(pane, i)->origin);
      ASSERT_TRUE(ray);
      double along = 0, length = 0;
      double to[3];
      for (int k = 0; k < 3; ++k) {
        to[k] = points[i][k] - ray->origin[k];
        along += to[k] * ray->direction[k];
        length += ray->direction[k] * ray->direction[k];
      }
      EXPECT_NEAR(length, 1, 1e-12);
      EXPECT_GT(along, 0);  // in front of the viewer
      double miss = 0;
      for (int k = 0; k < 3; ++k) miss += std::pow(to[k] - along * ray->direction[k], 2);
      EXPECT_LT(std::sqrt(miss), 1e-9);
    }
  }
  EXPECT_FALSE(view.RayAt({-5, -5}));
}

// A table change that keeps the fit draws no hull again, and what a kept
// view shows is what a fresh one shows; a change of the fit, the layout or
// the camera draws again the panes it touches.
TEST(HullView, TheHullsPicturesAreKeptThroughTableChanges) {
  const double centre[3] = {0, 0, 0}, half[3] = {10, 4, 20};
  auto model = Shared(model_testing::Box(centre, half));
  HardpointTable table;
  table.AddFromValues(u"a", {1, 2, 3, 0, 0, 0});
  table.AddFromValues(u"b", {-1, -2, 3, 10, 20, 30});
  HardpointView kept;
  kept.Layout(kWidth, kHeight);
  kept.Build(table, 0, std::nullopt);
  kept.SetModel(model, "box");
  std::ostringstream ignored;
  view_testing::TracingCanvas canvas(ignored);
  kept.Paint(canvas);
  const long first = kept.HullDraws();
  EXPECT_EQ(first, kPaneCount);
  struct Step {
    const char* what;
    std::function<void(HardpointTable&, HardpointView&)> change;
    long drawn;  // hull pictures drawn again
  } steps[] = {
      {"a hardpoint moved inside the hull",
       [](HardpointTable& t, HardpointView&) { t.UpdateFromValues(0, {5, -3, 8, 0, 0, 0}); }, 0},
      {"a hardpoint added", [](HardpointTable& t, HardpointView&) {
         t.AddFromValues(u"c", {0, 0, 0, 0, 0, 0});
       }, 0},
      {"a hardpoint moved past the hull: a new fit",
       [](HardpointTable& t, HardpointView&) { t.UpdateFromValues(1, {30, 0, 0, 0, 0, 0}); }, 4},
      {"an orbit", [](HardpointTable&, HardpointView& v) { v.Orbit(20, 10); }, 1},
      {"a zoom", [](HardpointTable&, HardpointView& v) { v.Zoom(2); }, 1},
      {"a new layout", [](HardpointTable&, HardpointView& v) { v.Layout(700, 500); }, 4},
  };
  double yaw = 0, pitch = 0, zoom = 0;
  double width = kWidth, height = kHeight;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const long before = kept.HullDraws();
    step.change(table, kept);
    if (std::string(step.what) == "an orbit") yaw += 20, pitch += 10;
    if (std::string(step.what) == "a zoom") zoom += 2;
    if (std::string(step.what) == "a new layout") width = 700, height = 500;
    kept.Build(table, 0, std::nullopt);
    HardpointView fresh;
    fresh.Layout(width, height);
    fresh.Orbit(yaw, pitch);
    fresh.Zoom(zoom);
    fresh.Build(table, 0, std::nullopt);
    fresh.SetModel(model, "box");
    EXPECT_EQ(view_testing::Snapshot(kept, table.Count()),
              view_testing::Snapshot(fresh, table.Count()));
    for (Pane pane : kPanes) EXPECT_EQ(*kept.HullImage(pane), *fresh.HullImage(pane));
    EXPECT_EQ(kept.HullDraws() - before, step.drawn);
  }
}

// A model on one point, on one line or in one plane draws, fits and gives
// lines of sight without a number that is not finite.
TEST(HullView, DegenerateModelsDrawWithoutDividingByZero) {
  ModelMesh point, line, plane;
  point.positions = {2, 2, 2, 2, 2, 2, 2, 2, 2};
  point.triangles = {0, 1, 2, 0, 0, 0};
  line.positions = {0, 0, 0, 1, 1, 1, 3, 3, 3};
  line.triangles = {0, 1, 2};
  plane.positions = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
  plane.triangles = {0, 1, 2, 0, 2, 3};
  struct Case {
    const char* what;
    ModelMesh mesh;
    bool withTable;
  } cases[] = {{"a point", point, false}, {"a point and a hardpoint", point, true},
               {"a line", line, false}, {"a plane", plane, false},
               {"a plane and a hardpoint", plane, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HardpointTable table = c.withTable ? OnePoint(1, 1, 1) : HardpointTable();
    HardpointView view;
    view.Layout(kWidth, kHeight);
    view.Build(table, c.withTable ? 0 : -1, std::nullopt);
    view.SetModel(Shared(c.mesh), "odd");
    EXPECT_TRUE(std::isfinite(view.Scale()) && view.Scale() > 0);
    const std::string trace = view_testing::Snapshot(view, table.Count());
    EXPECT_EQ(trace.find("nan"), std::string::npos);
    EXPECT_EQ(trace.find("inf"), std::string::npos);
    for (Pane pane : kPanes) {
      ASSERT_TRUE(view.HullImage(pane));
      const ViewRect a = view.Area(pane);
      const std::optional<HardpointView::Ray> ray = view.RayAt({a.x + a.width / 3, a.y + 10});
      ASSERT_TRUE(ray);
      for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::isfinite(ray->origin[k]) && std::isfinite(ray->direction[k]));
    }
  }
  // No triangle at all is no model.
  HardpointView view;
  view.Layout(kWidth, kHeight);
  view.SetModel(Shared(ModelMesh{}), "none");
  EXPECT_FALSE(view.Model());
}

// The model is said in words, on a line of its own under the perspective
// pane's title.
TEST(HullView, TheModelIsSaidInWords) {
  const HardpointTable table = OnePoint();
  HardpointView view;
  view.Layout(kWidth, kHeight);
  view.Build(table, -1, std::nullopt);
  view.SetModel(Shared(Cube(1)), "hull.glb, Z up, \xC3\x97" "0.01");
  MarkerCanvas canvas;
  view.Paint(canvas);
  EXPECT_EQ(std::count(canvas.captions.begin(), canvas.captions.end(),
                       "model: hull.glb, Z up, \xC3\x97" "0.01"),
            1);
  view.SetModel(nullptr, "");
  MarkerCanvas without;
  view.Paint(without);
  EXPECT_EQ(std::count_if(without.captions.begin(), without.captions.end(),
                          [](const std::string& t) { return t.rfind("model:", 0) == 0; }),
            0);
  EXPECT_EQ(without.images, 0);
}

}  // namespace

namespace {

using PlateCanvas = view_testing::CaptionCanvas;

bool Overlap(const ViewRect& a, const ViewRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool Holds(const ViewRect& outer, const ViewRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// A table with records that are not finite, the current one among them,
// at the editors' sizes and smaller: no caption covers another, and the
// state texts, the counts, the model's words and the legend each lie on a
// plate of their own over the markers.
TEST(HullView, StateTextsAndTheLegendHaveRoomOfTheirOwn) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  HardpointTable table;
  for (int i = 0; i < 8; ++i) table.AddFromValues(u"bad", {kNaN, 0, 0, 0, 0, 0});
  for (int i = 0; i < 5000; ++i)
    table.AddFromValues(u"p", {float(i % 71) - 35, float(i % 13) - 6, float(i % 37) - 18, 0, 0, 0});
  const std::string plated[] = {"8 left out: not finite or too large",
                                "Current hardpoint is not finite", "model: hull.glb, Y up",
                                "hardpoint", "current", "edit not applied"};
  // The editors' sizes and the picture's; smaller panes than these have no room for
  // three lines above the triad.
  const double sizes[][2] = {{540, 308}, {560, 320}, {700, 400}, {960, 720}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
    HardpointView view;
    view.Layout(size[0], size[1]);
    view.Build(table, 0, std::nullopt);
    view.SetModel(Shared(Cube(10)), "hull.glb, Y up");
    PlateCanvas canvas;
    view.Paint(canvas);
    for (std::size_t a = 0; a < canvas.captions.size(); ++a)
      for (std::size_t b = a + 1; b < canvas.captions.size(); ++b) {
        const auto &p = canvas.captions[a], &q = canvas.captions[b];
        if (p.pane == q.pane) {
          EXPECT_FALSE(Overlap(p.area, q.area)) << '"' << p.text << "\" over \"" << q.text << '"';
        }
      }
    for (const std::string& text : plated) {
      int found = 0;
      for (const auto& c : canvas.captions) {
        if (c.text != text || c.pane != Pane::Perspective) continue;
        ++found;
        EXPECT_TRUE(std::any_of(canvas.plates.begin(), canvas.plates.end(), [&](const auto& p) {
          return p.pane == c.pane && Holds(p.area, c.area);
        })) << text << " has no plate under it";
      }
      EXPECT_EQ(found, 1) << text;
    }
  }
}

}  // namespace
