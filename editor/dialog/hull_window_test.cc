// The reference model in the Windows editor, through real messages: picked
// from the system menu and kept per mesh in the registry, and drags with
// Ctrl held (or snapping on) that put the current hardpoint onto a cube or a
// sphere, whose Update and Save write the bytes the same numbers write.
#include <windows.h>

#include <fstream>

#include "editor/dialog/dialog_test_support.h"
#include "editor/field_rules.h"
#include "model/test_model_files.h"
#include "testing/model_shapes.h"

namespace {

using namespace model_testing;  // the shapes, their exact hits and the fit on them

constexpr double kHalf = 2, kRadius = 2.5;

class HullWindowTest : public DialogTest {
 public:
  void SetUp() override {
    DialogTest::SetUp();
    mesh = dir / "ship.iff";
    typed = dir / "typed.iff";
    const std::string bytes =
        MeshBytes({PointAt("nose_gun", 1, 2, 3), PointAt("turret", 0, 1.1f, -0.5f),
                   PointAt("tail", 0, 0, -6)});
    WriteBytes(mesh, bytes);
    WriteBytes(typed, bytes);
    WriteBytes(dir / "cube.stl", test_models::MakeBinaryStl(test_models::Cube(kHalf)));
    WriteBytes(dir / "ball.glb", test_models::MakeGlb(test_models::Sphere(kRadius, 96, 192)));
  }
  HardpointViewWindow& View() { return frame.View(); }
  void Show() {
    if (!View().Shown()) SendMessageW(Dialog(), WM_SYSCOMMAND, HardpointViewWindow::kMenuCommand, 0);
    ASSERT_TRUE(View().Shown());
    UpdateWindow(View().Hwnd());
  }
  // "Reference model..." from the system menu, the pick answered with name.
  void PickModel(const wchar_t* name) {
    prompts.AnswerPick((dir / name).wstring());
    SendMessageW(Dialog(), WM_SYSCOMMAND, IDM_REFERENCE_MODEL, 0);
    Pump();
  }
  // Picks item by a click on its marker in pane, then drags it by `by`
  // with Ctrl held as asked, as the mouse sends it, and lets go.
  POINT Drag(int item, Pane pane, POINT by, bool ctrl) {
    const auto axes = View().Model().AxesOf(pane, item);
    EXPECT_TRUE(axes);
    if (!axes) return {};
    const POINT from{LONG(std::lround(axes->origin.x)), LONG(std::lround(axes->origin.y))};
    HWND view = View().Hwnd();
    PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(from.x, from.y));
    Pump();
    EXPECT_EQ(frame.Logic().SelectedIndex(), item);
    const WPARAM keys = ctrl ? MK_CONTROL : 0;
    const POINT to{from.x + by.x, from.y + by.y};
    PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(from.x, from.y));
    PostMessageW(view, WM_MOUSEMOVE, MK_LBUTTON | keys,
                 MAKELPARAM(from.x + by.x / 2, from.y + by.y / 2));
    PostMessageW(view, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(to.x, to.y));
    PostMessageW(view, WM_LBUTTONUP, keys, MAKELPARAM(to.x, to.y));
    Pump();
    return to;
  }

  std::filesystem::path mesh, typed;
};

TEST_F(HullWindowTest, ASnappedDragPutsTheHardpointOnTheHull) {
  struct Case {
    const wchar_t* model;
    Pane pane;
    double byX, byY;  // tenths of a mesh unit at the flat panes' scale
    bool ctrl, align;
  } cases[] = {
      {L"cube.stl", Pane::Top, 6, -5, true, false},
      {L"ball.glb", Pane::Side, -6, -4, false, true},
      {L"cube.stl", Pane::Perspective, 8, -6, false, true},
  };
  const std::string original = ReadBytes(typed);
  // A mesh of its own for each case, dragged, and one for typing.
  std::vector<std::filesystem::path> dragged, retyped;
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    dragged.push_back(dir / ("dragged" + std::to_string(n) + ".iff"));
    retyped.push_back(dir / ("typed" + std::to_string(n) + ".iff"));
    WriteBytes(dragged.back(), original);
    WriteBytes(retyped.back(), original);
  }
  Run([&] {
    Show();
    for (std::size_t n = 0; n < std::size(cases); ++n) {
      const Case& c = cases[n];
      SCOPED_TRACE(testing::Message() << PaneTitle(c.pane));
      LoadThroughButton(dragged[n]);
      PickModel(c.model);
      ASSERT_TRUE(View().Reference().Shown());
      View().Reference().Run(IDM_NO_REFERENCE_MODEL);  // a fresh choice for each case
      PickModel(c.model);
      const SnapChoice snap{!c.ctrl, c.align, ForwardAxis::PlusZ};
      if (View().Reference().Checked(IDM_SNAP_TO_MODEL) != snap.snap)
        View().Reference().Run(IDM_SNAP_TO_MODEL);
      if (View().Reference().Checked(IDM_ALIGN_TO_SURFACE) != snap.align)
        View().Reference().Run(IDM_ALIGN_TO_SURFACE);
      // The window's size is the user's: the pointer moves by mesh units.
      const double tenth = View().Model().Scale() / 10;
      const POINT by{LONG(std::lround(c.byX * tenth)), LONG(std::lround(c.byY * tenth))};
      const POINT to = Drag(1, c.pane, by, c.ctrl);
      const auto ray = View().Model().RayAt({double(to.x), double(to.y)});
      ASSERT_TRUE(ray);
      const Shape shape = std::wstring(c.model) == L"cube.stl" ? Shape::Cube : Shape::Sphere;
      const auto exact =
          ShapeHit(shape, shape == Shape::Cube ? kHalf : kRadius, ray->origin, ray->direction);
      ASSERT_TRUE(exact) << "the case's pointer misses the model ";
      const SurfaceFit fit = FitOn(frame.Logic().Values(), *exact, ForwardAxis::PlusZ);
      EXPECT_LT(fit.offset, OffsetAllowed(shape));
      if (c.align) {
        EXPECT_GT(fit.facing, FacingAllowed(shape));
      }
      std::wstring texts[6];
      for (int k = 0; k < 6; ++k) texts[k] = Text(kNumberFieldIds[k]);
      Click(IDC_UPDATE);
      Click(IDC_SAVE);

      LoadThroughButton(retyped[n]);
      frame.Logic().OnViewPick(1);
      ASSERT_EQ(frame.Logic().SelectedIndex(), 1);
      // Each text as a paste sets it: the field's whole text at once.
      for (int k = 0; k < 6; ++k)
        if (Text(kNumberFieldIds[k]) != texts[k])
          SetWindowTextW(Control(kNumberFieldIds[k]), texts[k].c_str());
      Click(IDC_UPDATE);
      Click(IDC_SAVE);
      EXPECT_TRUE(prompts.messages.empty());
    }
  });
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(PaneTitle(cases[n].pane));
    const std::string saved = ReadBytes(dragged[n]);
    EXPECT_NE(saved, original) << "the drag was saved";
    EXPECT_EQ(saved, ReadBytes(retyped[n]));
  }
}

// The model picked for a mesh comes back with it from the registry; one
// that went gives a notice naming it and the mesh opens without it. A click
// on nothing in the view gives the keyboard back to the dialog.
TEST_F(HullWindowTest, EachMeshBringsBackItsModelAndTheKeyboardComesBack) {
  Run([&] {
    LoadThroughButton(mesh);
    Show();
    PickModel(L"ball.glb");
    View().Reference().Run(IDM_MODEL_Z_UP);
    ASSERT_TRUE(View().Model().Model());
    LoadThroughButton(typed);
    EXPECT_FALSE(View().Reference().Shown());
    LoadThroughButton(mesh);
    EXPECT_TRUE(View().Reference().Shown());
    EXPECT_EQ(View().Reference().Words(), "ball.glb, Z up");

    // A click on an empty spot of a flat pane, then the dialog's own keys.
    const ViewRect top = View().Model().Area(Pane::Top);
    SetFocus(View().Hwnd());
    PostMessageW(View().Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(int(top.x) + 3, int(top.y) + 40));
    PostMessageW(View().Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(int(top.x) + 3, int(top.y) + 40));
    Pump();
    EXPECT_EQ(GetActiveWindow(), Dialog());
    EXPECT_NE(GetFocus(), View().Hwnd());

    std::filesystem::remove(dir / "ball.glb");
    LoadThroughButton(typed);
    prompts.AnswerMessage(IDOK);
    LoadThroughButton(mesh);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find(L"ball.glb"), std::wstring::npos);
    EXPECT_FALSE(View().Reference().Shown());
  });
}

}  // namespace
