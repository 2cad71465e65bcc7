// The reference model in the Qt editor, through real input: opened from the
// list's menu and remembered per mesh, drawn in the view, and a drag with
// Ctrl held (or snapping on) that puts the current hardpoint onto a cube or
// a sphere, whose Update and Save write what typing the same numbers does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "editor/field_rules.h"
#include "editor/qt/editor_host_test_support.h"
#include "editor/qt/field_test_support.h"
#include "editor/qt/scripted_dialogs.h"
#include "model/test_model_files.h"
#include "testing/model_shapes.h"

namespace {

using namespace model_testing;  // the shapes, their exact hits and the fit on them

constexpr double kHalf = 2, kRadius = 2.5;

class HullPanelTest : public EditorHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"dragged.iff", "typed.iff"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(EXAMPLES_DIR "/ship.iff"), dir.filePath(name)));
    WriteModel("cube.stl", test_models::MakeBinaryStl(test_models::Cube(kHalf)));
    WriteModel("ball.glb", test_models::MakeGlb(test_models::Sphere(kRadius, 96, 192)));
    Start();
  }
  void WriteModel(const char* name, const std::string& bytes) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
  }
  void Load(const char* name) {
    dialogs.picks.push_back(dir.filePath(name));
    QTest::mouseClick(Window().Control(IDC_LOAD), Qt::LeftButton);
    ASSERT_EQ(host->Logic().FilePath(), dir.filePath(name).toStdU16String());
  }
  // The list's menu, as a user opens it: "Reference model..." picks name.
  void PickModel(const char* name) {
    dialogs.picks.push_back(dir.filePath(name));
    Window().RunCommand(IDM_REFERENCE_MODEL);
  }
  // item picked by a click, then dragged in pane by (dx, dy) with keys held.
  QPoint Drag(int item, Pane pane, QPoint by, Qt::KeyboardModifiers keys) {
    const HardpointView& view = Panel().Model();
    const auto axes = view.AxesOf(pane, item);
    EXPECT_TRUE(axes);
    if (!axes) return {};
    const QPoint from(qRound(axes->origin.x), qRound(axes->origin.y));
    QTest::mouseClick(&Panel(), Qt::LeftButton, {}, from);
    EXPECT_EQ(host->Logic().SelectedIndex(), item);
    QTest::mousePress(&Panel(), Qt::LeftButton, keys, from);
    for (const QPoint at : {from + by / 2, from + by}) {
      QMouseEvent move(QEvent::MouseMove, at, Panel().mapToGlobal(QPointF(at)), Qt::NoButton,
                       Qt::LeftButton, keys);
      QApplication::sendEvent(&Panel(), &move);
    }
    QTest::mouseRelease(&Panel(), Qt::LeftButton, keys, from + by);
    return from + by;
  }

  QTemporaryDir dir;
};

// On the cube and the sphere, Ctrl held or snapping on, turned or not: the
// fields hold the surface point under the pointer (and the normal's
// orientation); Update and Save write the bytes typing them writes.
TEST_F(HullPanelTest, ASnappedDragPutsTheHardpointOnTheHull) {
  struct Case {
    const char* model;
    Pane pane;
    QPoint by;
    bool ctrl, align;
  } cases[] = {
      {"cube.stl", Pane::Top, {9, -7}, true, false},
      {"cube.stl", Pane::Side, {-8, -6}, false, true},
      {"ball.glb", Pane::Front, {6, -9}, true, true},
      {"ball.glb", Pane::Perspective, {-5, 4}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " in " << PaneTitle(c.pane));
    for (const char* name : {"dragged.iff", "typed.iff"}) {
      QFile::remove(dir.filePath(name));
      ASSERT_TRUE(QFile::copy(QStringLiteral(EXAMPLES_DIR "/ship.iff"), dir.filePath(name)));
    }
    Start();
    if (!Panel().Shown()) QTest::keyClick(Edit(IDC_NAME), Qt::Key_F2);
    Load("dragged.iff");
    PickModel(c.model);
    ASSERT_TRUE(host->Model().Shown());
    if (!c.ctrl) host->Model().Run(IDM_SNAP_TO_MODEL);
    if (c.align) host->Model().Run(IDM_ALIGN_TO_SURFACE);
    // The turret, at (0, 1.1, -0.5): inside both.
    const QPoint to = Drag(3, c.pane, c.by, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
    const auto ray = Panel().Model().RayAt({double(to.x()), double(to.y())});
    ASSERT_TRUE(ray);
    const Shape shape = std::string(c.model) == "cube.stl" ? Shape::Cube : Shape::Sphere;
    const auto exact =
        ShapeHit(shape, shape == Shape::Cube ? kHalf : kRadius, ray->origin, ray->direction);
    ASSERT_TRUE(exact) << "the case's pointer misses the model";
    const SurfaceFit fit = FitOn(host->Logic().Values(), *exact, ForwardAxis::PlusZ);
    EXPECT_LT(fit.offset, OffsetAllowed(shape));
    if (c.align) {
      EXPECT_GT(fit.facing, FacingAllowed(shape));
    }
    ASSERT_TRUE(Window().Control(IDC_UPDATE)->isEnabled());
    QString texts[6];
    for (int k = 0; k < 6; ++k) texts[k] = Edit(kNumberFieldIds[k])->text();
    QTest::mouseClick(Window().Control(IDC_UPDATE), Qt::LeftButton);
    QTest::mouseClick(Window().Control(IDC_SAVE), Qt::LeftButton);

    Start();
    Load("typed.iff");
    host->Logic().OnViewPick(3);
    // Pasted whole: typing a fraction key by key shows it in its display
    // form on the way ("0.530" as "0.53").
    for (int k = 0; k < 6; ++k) {
      QLineEdit* edit = Edit(kNumberFieldIds[k]);
      if (edit->text() == texts[k]) continue;
      QApplication::clipboard()->setText(texts[k]);
      edit->setFocus(Qt::MouseFocusReason);
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    QTest::mouseClick(Window().Control(IDC_UPDATE), Qt::LeftButton);
    QTest::mouseClick(Window().Control(IDC_SAVE), Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.empty());
    QFile a(dir.filePath("dragged.iff")), b(dir.filePath("typed.iff"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
  }
}

// The model picked for a mesh comes back with it, as placed; one that went
// gives a notice naming it and the mesh opens without it.
TEST_F(HullPanelTest, EachMeshBringsBackItsModelAndAGoneOneIsANotice) {
  Load("dragged.iff");
  PickModel("cube.stl");
  host->Model().Run(IDM_MODEL_Z_UP);
  ASSERT_TRUE(Panel().Model().Model());
  // Drawn in the window: the front pane's middle is the hull's, as the view
  // model drew it.
  const HardpointView& view = Panel().Model();
  const ViewRect front = view.Area(Pane::Front);
  const QImage shot = Panel().grab().toImage();
  const ViewImage* hull = view.HullImage(Pane::Front);
  ASSERT_TRUE(hull);
  // Where nothing is drawn over the hull the window shows the hull's
  // pixels: most of them, markers, axes and grid aside.
  int covered = 0, same = 0;
  for (int y = 0; y < hull->height; ++y)
    for (int x = 0; x < hull->width; ++x) {
      const std::uint8_t* drawn = &hull->rgba[(std::size_t(y) * hull->width + x) * 4];
      if (drawn[3] == 0) continue;
      ++covered;
      const QColor seen = shot.pixelColor(int(front.x) + x, int(front.y) + y);
      same += std::abs(seen.red() - drawn[0]) <= 2 && std::abs(seen.green() - drawn[1]) <= 2 &&
              std::abs(seen.blue() - drawn[2]) <= 2;
    }
  EXPECT_GT(covered, 400);
  EXPECT_GT(same, covered / 2);

  Load("typed.iff");
  EXPECT_FALSE(host->Model().Shown());
  Start();
  Load("dragged.iff");
  EXPECT_TRUE(host->Model().Shown());
  EXPECT_EQ(host->Model().Choice().placement.up, ModelUp::Z);
  EXPECT_EQ(host->Model().Words(), "cube.stl, Z up");

  ASSERT_TRUE(QFile::remove(dir.filePath("cube.stl")));
  Start();
  dialogs.answers.push_back(QMessageBox::Ok);
  Load("dragged.iff");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("cube.stl"))) << dialogs.messages[0].text.toStdString();
  EXPECT_FALSE(host->Model().Shown());
  EXPECT_EQ(host->Logic().Table().Count(), 9);
}

}  // namespace
