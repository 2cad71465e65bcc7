// The hardpoint view in the real window with the real editor behind it,
// driven by clicks, keys and the wheel; only message boxes and file picks
// are answered from a script.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/qt/editor_host.h"
#include "editor/qt/editor_host_test_support.h"
#include "editor/qt/field_test_support.h"
#include "editor/qt/list_test_support.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/scripted_dialogs.h"

namespace {

class HardpointViewPanelTest : public EditorHostTest {
 protected:
  void SetUp() override { Start(); }

  // A fresh window and editor, as at program start, with no box shown yet.
  void Start() {
    dialogs.messages.clear();
    EditorHostTest::Start();
  }

  void LoadShip() {
    dialogs.picks.push_back(QStringLiteral(EXAMPLES_DIR "/ship.iff"));
    QTest::mouseClick(Window().Control(IDC_LOAD), Qt::LeftButton);
    ASSERT_EQ(host->Logic().Table().Count(), 9);
  }
  void ShowView() {
    if (!Panel().Shown()) QTest::keyClick(Edit(IDC_NAME), Qt::Key_F2);
    ASSERT_TRUE(Panel().Shown());
    ASSERT_TRUE(Panel().isVisible());
  }
  void Retype(int id, const QString& text) { RetypeField(Edit(id), text); }
  // Where a click lands on item's marker and on nothing else.
  QPoint MarkerOf(int item) {
    const HardpointView& view = Panel().Model();
    for (Pane pane : kPanes) {
      const auto axes = view.AxesOf(pane, item);
      if (!axes) continue;
      const QPoint p(qRound(axes->origin.x), qRound(axes->origin.y));
      if (view.HitTest({double(p.x()), double(p.y())}) == item) return p;
    }
    ADD_FAILURE() << "no pane shows marker " << item << " on its own";
    return {};
  }
  void ClickMarker(int item) { QTest::mouseClick(&Panel(), Qt::LeftButton, {}, MarkerOf(item)); }
};

TEST_F(HardpointViewPanelTest, F2ShowsItBesideTheControlsWhichStayPutAndItIsRemembered) {
  const QSize templateSize = Window().size();
  std::vector<QRect> controls;
  for (const ControlLayout& c : MainDialogLayout().controls)
    controls.push_back(Window().Control(c.id)->geometry());
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    QTest::keyClick(Edit(IDC_NAME), Qt::Key_F2);
    EXPECT_EQ(Panel().isVisible(), shown);
    EXPECT_EQ(Window().height(), templateSize.height());
    EXPECT_EQ(Window().width(), templateSize.width() + (shown ? Panel().width() : 0));
    EXPECT_EQ(Panel().x(), templateSize.width());
    std::size_t k = 0;
    for (const ControlLayout& c : MainDialogLayout().controls)
      EXPECT_EQ(Window().Control(c.id)->geometry(), controls[k++]) << c.id;
    // The next run starts as this one was left.
    Start();
    EXPECT_EQ(Panel().isVisible(), shown);
    EXPECT_EQ(Window().width(), templateSize.width() + (shown ? Panel().width() : 0));
  }
}

TEST_F(HardpointViewPanelTest, AClickOnAMarkerSelectsItsHardpointAsTheListDoes) {
  ShowView();
  LoadShip();
  ClickMarker(3);
  EXPECT_EQ(host->Logic().SelectedIndex(), 3);
  EXPECT_EQ(Edit(IDC_NAME)->text(), QString("Turret"));
  EXPECT_EQ(Edit(IDC_YAW)->text(), QString("45"));
  EXPECT_EQ(Window().List().Model().SelectedItem(), 3);
  EXPECT_EQ(Window().List().Model().FocusedItem(), 3);
  EXPECT_EQ(Window().List().SelectionMark(), 3);
  EXPECT_TRUE(dialogs.messages.empty());
  // Beside every marker there is nothing to pick.
  const QPoint engine = MarkerOf(5);
  QTest::mouseClick(&Panel(), Qt::LeftButton, {},
                    engine + QPoint(int(HardpointView::kHitRadius) + 3, 0));
  EXPECT_EQ(host->Logic().SelectedIndex(), 3);
}

// As after a click on a row, the list has the keyboard: Down goes on to the
// next hardpoint, from whichever marker was clicked.
TEST_F(HardpointViewPanelTest, AfterAMarkerClickDownGoesOnInTheList) {
  ShowView();
  LoadShip();
  for (int item : {3, 5, 0}) {
    SCOPED_TRACE(item);
    ClickMarker(item);
    ASSERT_EQ(host->Logic().SelectedIndex(), item);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, &Window().List());
    QTest::keyClick(focused, Qt::Key_Down);
    EXPECT_EQ(host->Logic().SelectedIndex(), item + 1);
    EXPECT_EQ(Window().List().Model().SelectedItem(), item + 1);
    EXPECT_EQ(Edit(IDC_NAME)->text(),
              QString::fromStdU16String(host->Logic().Table().NameAt(item + 1)));
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HardpointViewPanelTest, AClickWithAnUnappliedEditAsksFirst) {
  for (auto answer : {QMessageBox::Yes, QMessageBox::No}) {
    SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
    Start();
    ShowView();
    LoadShip();
    Retype(IDC_X, "-7");
    dialogs.answers.push_back(answer);
    ClickMarker(6);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QString("Hardpoint has changed.\nDo you want to update it?"));
    EXPECT_EQ(host->Logic().SelectedIndex(), 6);
    EXPECT_EQ(Edit(IDC_NAME)->text(), QString("Antenna"));
    EXPECT_EQ(host->Logic().Table().GetValues(0).x, answer == QMessageBox::Yes ? -7.0f : -2.5f);
    EXPECT_FALSE(Panel().Model().GhostAxes(Pane::Top));
  }
}

TEST_F(HardpointViewPanelTest, TheGhostFollowsTyping) {
  ShowView();
  LoadShip();  // GunLeft, at X -2.5; GunRight sits at X 2.5, otherwise the same
  EXPECT_FALSE(Panel().Model().GhostAxes(Pane::Top));
  const QImage before = Panel().grab().toImage();
  Retype(IDC_X, "2.5");
  const HardpointView& view = Panel().Model();
  for (Pane pane : {Pane::Top, Pane::Front, Pane::Side}) {
    const auto ghost = view.GhostAxes(pane);
    ASSERT_TRUE(ghost);
    EXPECT_NEAR(ghost->origin.x, view.AxesOf(pane, 1)->origin.x, 1e-6);
    EXPECT_NEAR(ghost->origin.y, view.AxesOf(pane, 1)->origin.y, 1e-6);
  }
  Retype(IDC_YAW, "90");
  const auto ghost = Panel().Model().GhostAxes(Pane::Top);
  ASSERT_TRUE(ghost);
  // Its Z axis now points along -X: to the left in the top pane.
  EXPECT_LT(ghost->ends[2].x, ghost->origin.x - HardpointView::kAxisPixels + 0.01);
  EXPECT_NE(Panel().grab().toImage(), before);
  // The stored transform is untouched until Update.
  EXPECT_EQ(host->Logic().Table().GetValues(0).x, -2.5f);
}

TEST_F(HardpointViewPanelTest, DragOrbitsTheWheelZoomsAndHomeResets) {
  ShowView();
  LoadShip();
  auto perspective = [this] { return Panel().Model().AxesOf(Pane::Perspective, 4)->origin; };
  const ViewPoint start = perspective();
  const ViewRect area = Panel().Model().Area(Pane::Perspective);
  const QPoint corner(int(area.x) + 8, int(area.y + area.height) - 8);
  ASSERT_EQ(Panel().Model().HitTest({double(corner.x()), double(corner.y())}), -1);
  QTest::mousePress(&Panel(), Qt::LeftButton, {}, corner);
  QTest::mouseMove(&Panel(), corner + QPoint(40, -10));
  QTest::mouseRelease(&Panel(), Qt::LeftButton, {}, corner + QPoint(40, -10));
  const ViewPoint orbited = perspective();
  EXPECT_GT(std::hypot(orbited.x - start.x, orbited.y - start.y), 3);
  EXPECT_EQ(host->Logic().SelectedIndex(), 0);

  QTest::keyClick(&Panel(), Qt::Key_Home);
  EXPECT_DOUBLE_EQ(perspective().x, start.x);
  EXPECT_DOUBLE_EQ(perspective().y, start.y);

  const QPointF middle(area.x + area.width / 2, area.y + area.height / 2);
  QWheelEvent wheel(middle, Panel().mapToGlobal(middle), QPoint(), QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&Panel(), &wheel);
  const ViewPoint zoomed = perspective();
  EXPECT_GT(std::hypot(zoomed.x - middle.x(), zoomed.y - middle.y()),
            1.2 * std::hypot(start.x - middle.x(), start.y - middle.y()));
}

// A drag with the main button held,
// as the pointer sends it.
void DragOnPanel(QWidget& panel, QPoint from, QPoint to, bool release) {
  QTest::mousePress(&panel, Qt::LeftButton, {}, from);
  for (const QPoint at : {from + (to - from) / 2, to}) {
    QMouseEvent move(QEvent::MouseMove, at, panel.mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &move);
  }
  if (release) QTest::mouseRelease(&panel, Qt::LeftButton, {}, to);
}

// The fields change as typing changes them: Update and Save then write the
// same bytes as typing those numbers does. Esc, wherever the keyboard is,
// puts the fields back.
TEST_F(HardpointViewPanelTest, ADragOfTheCurrentMarkerTypesItsPositionIntoTheFields) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString dragged = dir.filePath("dragged.iff"), typed = dir.filePath("typed.iff");
  for (const QString& path : {dragged, typed})
    ASSERT_TRUE(QFile::copy(QStringLiteral(EXAMPLES_DIR "/ship.iff"), path));
  auto load = [this](const QString& path) {
    dialogs.picks.push_back(path);
    QTest::mouseClick(Window().Control(IDC_LOAD), Qt::LeftButton);
    ASSERT_EQ(host->Logic().FilePath(), path.toStdU16String());
  };
  ShowView();
  load(dragged);
  const auto origin = Panel().Model().AxesOf(Pane::Top, 0)->origin;
  const QPoint from(qRound(origin.x), qRound(origin.y));
  ASSERT_EQ(Panel().Model().HitTest({double(from.x()), double(from.y())}), 0);
  const QString before[3] = {Edit(IDC_X)->text(), Edit(IDC_Y)->text(), Edit(IDC_Z)->text()};

  DragOnPanel(Panel(), from, from + QPoint(37, 23), false);
  EXPECT_NE(Edit(IDC_X)->text(), before[0]);
  EXPECT_NE(Edit(IDC_Z)->text(), before[2]);
  EXPECT_TRUE(Window().Control(IDC_UPDATE)->isEnabled());
  ASSERT_TRUE(Panel().Model().GhostAxes(Pane::Top));
  QTest::keyClick(Window().windowHandle(), Qt::Key_Escape);
  EXPECT_EQ(Edit(IDC_X)->text(), before[0]);
  EXPECT_EQ(Edit(IDC_Z)->text(), before[2]);
  EXPECT_FALSE(Window().Control(IDC_UPDATE)->isEnabled());
  EXPECT_FALSE(Panel().Model().GhostAxes(Pane::Top));
  QTest::mouseRelease(&Panel(), Qt::LeftButton, {}, from + QPoint(37, 23));
  EXPECT_TRUE(Window().isVisible()) << "Esc went to the drag, not the window";

  DragOnPanel(Panel(), from, from + QPoint(37, 23), true);
  const QString moved[3] = {Edit(IDC_X)->text(), Edit(IDC_Y)->text(), Edit(IDC_Z)->text()};
  EXPECT_NE(moved[0], before[0]);
  EXPECT_EQ(moved[1], before[1]);
  EXPECT_NE(moved[2], before[2]);
  // Right in the top pane is +X, down is -Z.
  EXPECT_GT(moved[0].toDouble(), before[0].toDouble());
  EXPECT_LT(moved[2].toDouble(), before[2].toDouble());
  QTest::mouseClick(Window().Control(IDC_UPDATE), Qt::LeftButton);
  QTest::mouseClick(Window().Control(IDC_SAVE), Qt::LeftButton);

  Start();
  load(typed);
  Retype(IDC_X, moved[0]);
  Retype(IDC_Z, moved[2]);
  QTest::mouseClick(Window().Control(IDC_UPDATE), Qt::LeftButton);
  QTest::mouseClick(Window().Control(IDC_SAVE), Qt::LeftButton);
  EXPECT_TRUE(dialogs.messages.empty());

  QFile a(dragged), b(typed);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  const QByteArray draggedBytes = a.readAll();
  QFile original(QStringLiteral(EXAMPLES_DIR "/ship.iff"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_NE(draggedBytes, original.readAll()) << "the drag was saved";
  EXPECT_EQ(draggedBytes, b.readAll());
}

// Names are placed by the width the canvas gives them: it is the width the
// glyphs are drawn in, for names and the current name in bold, and for
// captions, whatever the letters.
TEST(QtViewCanvasTest, TextIsMeasuredAsItIsDrawn) {
  const std::u16string texts[] = {u"Turret", u"WWWWWWWW", u"iiiiiiii", u"nose_gun_left_07"};
  for (const std::u16string& text : texts) {
    for (int kind = 0; kind < 3; ++kind) {  // a name, the current name, a caption
      SCOPED_TRACE(QString::fromStdU16String(text).toStdString() + " as kind " +
                   std::to_string(kind));
      QImage image(400, 48, QImage::Format_RGB32);
      image.fill(Qt::white);
      double width = 0;
      {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QtViewCanvas canvas(painter);
        width = canvas.TextWidth(text, kind > 0);
        if (kind < 2) {
          canvas.Label({20, 30}, text, kind == 1);
        } else {
          canvas.Caption({20, 30}, std::string(text.begin(), text.end()));
        }
      }
      QRect glyphs;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (qGray(image.pixel(x, y)) < 160) glyphs |= QRect(x, y, 1, 1);
      ASSERT_FALSE(glyphs.isEmpty()) << "the text is drawn";
      // Within a pixel of the measure; the advance past the last glyph is
      // no more than its side bearing.
      EXPECT_GE(glyphs.left(), 20 - 1);
      EXPECT_LE(glyphs.right(), 20 + width + 1);
      EXPECT_GE(glyphs.right(), 20 + width - 4);
    }
  }
}

// Where the current name crosses a stroke, the stroke gives way around its
// glyphs to the background; any other name is drawn straight over it.
TEST(QtViewCanvasTest, OnlyTheCurrentNameIsDrawnOverAHaloOfTheBackground) {
  auto colour = [](Ink ink) {
    const Rgb c = InkColour(ink);
    return qRgb(c.r, c.g, c.b);
  };
  for (bool current : {false, true}) {
    SCOPED_TRACE(current ? "current" : "plain");
    // A stroke under every pixel the name can cover.
    QImage image(200, 48, QImage::Format_RGB32);
    image.fill(colour(Ink::AxisX));
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      QtViewCanvas canvas(painter);
      canvas.Label({20, 30}, u"Turret", current);
    }
    QRect glyphs, halo;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (p == colour(Ink::Background)) halo |= QRect(x, y, 1, 1);
        // Of the glyphs: darker than anything the stroke and the halo blend to.
        if (qRed(p) < qRed(colour(Ink::AxisX)) - 20) glyphs |= QRect(x, y, 1, 1);
      }
    }
    ASSERT_FALSE(glyphs.isEmpty()) << "the name is drawn";
    EXPECT_EQ(halo.isEmpty(), !current);
    if (!current) continue;
    // Around the glyphs, no further than the halo reaches.
    const int reach = int(std::ceil(QtViewCanvas::kHaloPixels)) + 1;
    EXPECT_TRUE(glyphs.adjusted(-reach, -reach, reach, reach).contains(halo))
        << "glyphs " << glyphs.x() << "," << glyphs.y() << " " << glyphs.width() << "x"
        << glyphs.height() << ", halo " << halo.x() << "," << halo.y() << " " << halo.width() << "x"
        << halo.height();
    EXPECT_LT(halo.left(), glyphs.left());
    EXPECT_GT(halo.right(), glyphs.right());
  }
}

}  // namespace

namespace {

// What a screen reader is given: each field named by its label, the list by
// its own with its rows, and the view as a named graphic whose description
// says what it shows. (Offscreen, Qt sends no accessibility events: that a
// change is announced is read over AT-SPI by atspi_test.sh.)
class AccessibilityTest : public HardpointViewPanelTest {
 protected:
  QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
};

TEST_F(AccessibilityTest, EveryControlIsNamedWithItsRole) {
  const struct {
    int id;
    const char* name;
    QAccessible::Role role;
  } controls[] = {
      {IDC_QUIT, "Quit", QAccessible::Button},
      {IDC_HARDPOINT_LIST, "Hardpoint List", QAccessible::List},
      {IDC_NAME, "Hardpoint Name", QAccessible::EditableText},
      {IDC_X, "X", QAccessible::EditableText},
      {IDC_Y, "Y", QAccessible::EditableText},
      {IDC_Z, "Z", QAccessible::EditableText},
      {IDC_YAW, "Yaw", QAccessible::EditableText},
      {IDC_PITCH, "Pitch", QAccessible::EditableText},
      {IDC_ROLL, "Roll", QAccessible::EditableText},
      {IDC_LOAD, "Load", QAccessible::Button},
      {IDC_SAVE, "Save", QAccessible::Button},
      {IDC_UPDATE, "Update", QAccessible::Button},
      {IDC_ADD, "Add", QAccessible::Button},
      {IDC_DELETE, "Delete", QAccessible::Button},
      {IDC_SAVE_AS, "Save As", QAccessible::Button},
  };
  LoadShip();
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface* control = Of(Window().Control(c.id));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->text(QAccessible::Name).toStdString(), c.name);
    EXPECT_EQ(control->role(), c.role);
  }
  // The rows are the list's children, named by the hardpoints.
  QAccessibleInterface* list = Of(Window().Control(IDC_HARDPOINT_LIST));
  int rows = 0;
  for (int i = 0; i < list->childCount(); ++i) {
    QAccessibleInterface* child = list->child(i);
    if (!child || child->role() != QAccessible::ListItem) continue;
    EXPECT_EQ(child->text(QAccessible::Name).toStdU16String(), host->Logic().Table().NameAt(rows));
    ++rows;
  }
  EXPECT_EQ(rows, host->Logic().Table().Count());
}

TEST_F(AccessibilityTest, TheViewIsAGraphicThatSaysWhatItShows) {
  LoadShip();
  ShowView();
  QAccessibleInterface* view = Of(&Panel());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->role(), QAccessible::Graphic);
  EXPECT_EQ(view->text(QAccessible::Name), QStringLiteral("Hardpoint View"));
  const Editor& editor = host->Logic();
  for (int row : {2, 5}) {
    SCOPED_TRACE(row);
    ClickRow(Window().List(), row);
    ASSERT_EQ(editor.SelectedIndex(), row);
    const QString said = view->text(QAccessible::Description);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Current hardpoint ") +
                                QString::fromStdU16String(editor.Table().NameAt(row)) +
                                QStringLiteral(", at X ")))
        << said.toStdString();
  }
}

}  // namespace
