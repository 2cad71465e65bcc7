// A drag of the current hardpoint onto the reference model, against a real
// editor behind the fake view: on a cube and a sphere, in every pane, with
// and without turning it, and what a drag does off the hull.
#include <cmath>
#include <memory>

#include "editor/field_rules.h"
#include "editor/view_control_fixture.h"
#include "testing/model_shapes.h"

namespace {

using model_testing::ExactHit;

enum class Shape { Cube, Sphere };
constexpr double kHalf = 4, kRadius = 5;

class ViewSnapTest : public ViewControlFixture {
 protected:
  void Show(Shape shape) {
    auto mesh = std::make_shared<const ModelMesh>(
        shape == Shape::Cube ? model_testing::Cube(kHalf) : model_testing::Sphere(kRadius, 96, 192));
    control.SetModel(mesh, std::make_shared<const ModelQuery>(*mesh), "test model");
    shown = shape;
  }
  std::optional<ExactHit> Exact(ViewPoint at) {
    const std::optional<HardpointView::Ray> ray = control.Model().RayAt(at);
    if (!ray) return std::nullopt;
    return shown == Shape::Cube ? model_testing::CubeHit(kHalf, ray->origin, ray->direction)
                                : model_testing::SphereHit(kRadius, ray->origin, ray->direction);
  }
  void Carry(const ViewResponse& r) {
    if (r.move) editor.OnViewMove(*r.move);
    if (r.picked >= 0) editor.OnViewPick(r.picked);
  }
  // Picks item, then drags its marker in pane by (dx, dy) pixels, the last
  // step held there.
  ViewPoint Drag(int item, Pane pane, double dx, double dy, ViewModifiers keys = {}) {
    editor.OnViewPick(item);
    const ViewPoint from = MarkerOf(item, pane);
    const ViewPoint to{from.x + dx, from.y + dy};
    Carry(control.Press(from, keys));
    Carry(control.Drag({from.x + dx / 2, from.y + dy / 2}, keys));
    Carry(control.Drag(to, keys));
    return to;
  }
  std::u16string Text(int k) { return view.Text(kNumberFieldIds[k]); }
  Shape shown = Shape::Cube;
};

// The fields hold the point where the line of sight under the pointer
// meets the hull, as typing it would (the text, the value read back from
// it); aligned, the hardpoint's forward axis follows the outward normal.
TEST_F(ViewSnapTest, ASnappedDragPutsItOnTheSurfaceUnderThePointer) {
  struct Case {
    Shape shape;
    Pane pane;
    double dx, dy;
    bool align;
    ForwardAxis forward;
  } cases[] = {
      {Shape::Cube, Pane::Top, 14, -9, false, ForwardAxis::PlusZ},
      {Shape::Cube, Pane::Front, -12, 6, true, ForwardAxis::PlusZ},
      {Shape::Cube, Pane::Side, 10, 10, true, ForwardAxis::MinusY},
      {Shape::Cube, Pane::Perspective, 8, -6, true, ForwardAxis::PlusZ},
      {Shape::Sphere, Pane::Top, -15, 8, true, ForwardAxis::PlusZ},
      {Shape::Sphere, Pane::Front, 9, 12, false, ForwardAxis::PlusZ},
      {Shape::Sphere, Pane::Side, -6, -14, true, ForwardAxis::PlusX},
      {Shape::Sphere, Pane::Perspective, -10, 5, true, ForwardAxis::MinusZ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.shape == Shape::Cube ? "cube" : "sphere") << " in "
                                    << PaneTitle(c.pane) << (c.align ? ", aligned" : ""));
    Show(c.shape);
    control.SetSnap({true, c.align, c.forward});
    const EditorValues before = editor.Values();
    const ViewPoint to = Drag(0, c.pane, c.dx, c.dy);
    const std::optional<ExactHit> exact = Exact(to);
    ASSERT_TRUE(exact) << "the case's pointer misses the shape";
    const model_testing::SurfaceFit fit = model_testing::FitOn(editor.Values(), *exact, c.forward);
    EXPECT_LT(fit.offset, c.shape == Shape::Cube ? 1e-4 : 5e-3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(editor.Values().At(k), ParseValue(Text(k))) << k;
    EXPECT_TRUE(editor.HardpointChanged());
    if (!c.align) {
      for (int k = 3; k < 6; ++k) EXPECT_EQ(editor.Values().At(k), before.At(k)) << k;
    } else {
      EXPECT_GT(fit.facing, c.shape == Shape::Cube ? 1 - 1e-5 : 0.999);
      for (int k = 3; k < 6; ++k) EXPECT_EQ(editor.Values().At(k), ParseValue(Text(k))) << k;
    }
    // Esc puts back the fields, the angles too.
    Carry(control.Key(ViewKey::Escape));
    for (int k = 0; k < 6; ++k) EXPECT_EQ(editor.Values().At(k), before.At(k)) << k;
    EXPECT_FALSE(editor.HardpointChanged());
    Carry(control.Release());
  }
}

// Snapping needs a model and the toggle or Ctrl; a pointer off the hull
// leaves a flat pane's drag as without one and the perspective pane's where
// it was; Esc puts everything back, the angles too.
TEST_F(ViewSnapTest, OffTheHullOrWithoutSnappingADragIsTodays) {
  // The plain drag's result, without a model.
  Drag(2, Pane::Top, -30, 0);
  const std::u16string plainX = Text(0);
  const float plainZ = editor.Values().At(2);
  Carry(control.Key(ViewKey::Escape));
  Carry(control.Release());
  struct Case {
    const char* what;
    bool model, snap, ctrl;
    Pane pane;
    double dx, dy;
    bool onSurface;
    bool moved;
  } cases[] = {
      {"no model, Ctrl held", false, false, true, Pane::Top, -30, 0, false, true},
      {"a model, snapping off", true, false, false, Pane::Top, -30, 0, false, true},
      {"a model, Ctrl held", true, false, true, Pane::Top, -30, 0, true, true},
      {"a model, snapping on", true, true, false, Pane::Top, -30, 0, true, true},
      {"off the hull in a flat pane", true, true, false, Pane::Top, -30, 0, false, true},
      {"off the hull in perspective", true, true, false, Pane::Perspective, 0, -150, false, false},
      {"perspective, snapping off", true, false, false, Pane::Perspective, 8, 4, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last two start off the cube: a cube small enough to miss there.
    const bool small = std::string(c.what).rfind("off the hull", 0) == 0;
    control.SetModel(nullptr, nullptr, "");
    if (c.model) {
      auto mesh = std::make_shared<const ModelMesh>(model_testing::Cube(small ? 0.5 : kHalf, 0, -6));
      control.SetModel(mesh, std::make_shared<const ModelQuery>(*mesh), "cube");
    }
    control.SetSnap({c.snap, true, ForwardAxis::PlusZ});
    const EditorValues before = editor.Values();
    const std::u16string beforeX = Text(0);
    ViewModifiers keys;
    keys.control = c.ctrl;
    Drag(2, c.pane, c.dx, c.dy, keys);
    if (!c.moved) {
      EXPECT_EQ(Text(0), beforeX);
      EXPECT_FALSE(editor.HardpointChanged());
    } else if (!c.onSurface) {
      if (!c.model) {
        EXPECT_EQ(Text(0), plainX);
        EXPECT_EQ(editor.Values().At(2), plainZ);
      } else {
        // A tenth of the scale bar a step, along X only.
        EXPECT_NE(Text(0), beforeX);
        EXPECT_EQ(editor.Values().At(1), before.y);
        EXPECT_EQ(editor.Values().At(2), before.z);
      }
      for (int k = 3; k < 6; ++k) EXPECT_EQ(editor.Values().At(k), before.At(k));
    } else {
      EXPECT_EQ(editor.Values().At(1), -2.0f);  // on the top face, seen from above
      EXPECT_EQ(editor.Values().At(2), before.z);
    }
    // Esc puts it all back.
    Carry(control.Key(ViewKey::Escape));
    EXPECT_EQ(Text(0), beforeX);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(editor.Values().At(k), before.At(k)) << k;
    EXPECT_FALSE(editor.HardpointChanged());
    Carry(control.Release());
  }
}

}  // namespace
