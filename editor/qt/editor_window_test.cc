// The application as a user meets it: the real window with the real editor
// behind it, driven by clicks and keystrokes. Only message boxes and file
// picks are answered from a script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editor/qt/editor_host.h"
#include "editor/qt/field_test_support.h"
#include "editor/qt/list_test_support.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/scripted_dialogs.h"
#include "testing/iff_bytes.h"

namespace {

struct Point {
  std::string name;
  float x, y, z;
};

// FORM "DETA" holding an info chunk and FORM "HARD", as the editor writes it.
QByteArray Mesh(const std::vector<Point>& points) {
  std::vector<test_support::Point> records;
  for (const Point& p : points) records.push_back({p.name, test_support::At(p.x, p.y, p.z)});
  return QByteArray::fromStdString(test_support::Form(
      "DETA", test_support::Chunk("INFO", "v1.0") + test_support::HardForm(records)));
}

const std::vector<Point> kShip = {
    {"gun", 1.5f, -2, 0.25f}, {"engine", 0, 0, -8}, {"wing", 3, 0, 0}};

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    Start();
  }
  // A fresh window and editor, as at program start.
  void Start() {
    host.reset();
    dialogs.messages.clear();
    dialogs.files.clear();
    host = std::make_unique<EditorHost>(dialogs);
    Window().show();
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  }
  void TearDown() override { EXPECT_TRUE(dialogs.Done()) << "scripted answers left over"; }

  MainWindow& Window() { return host->Window(); }
  QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(Window().Control(id)); }
  QString Text(int id) { return Edit(id)->text(); }
  bool Enabled(int id) { return Window().Control(id)->isEnabled(); }
  ListWidget& List() { return Window().List(); }

  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  void Click(int id) { QTest::mouseClick(Window().Control(id), Qt::LeftButton); }
  void ClickItem(int row) { ClickRow(List(), row); }
  // Replaces a field's text the way a user does: select all, then type.
  void Retype(int id, const QString& text) { RetypeField(Edit(id), text); }
  QString LoadShip(const QString& name = "ship.iff") {
    const QString path = WriteFile(name, Mesh(kShip));
    dialogs.picks.push_back(path);
    Click(IDC_LOAD);
    return path;
  }
  std::vector<QString> ListTexts() {
    std::vector<QString> texts;
    for (int i = 0; i < ShownCount(List()); ++i) texts.push_back(ShownText(List(), i));
    return texts;
  }
  std::vector<int> EnabledOf(std::initializer_list<int> ids) {
    std::vector<int> on;
    for (int id : ids)
      if (Enabled(id)) on.push_back(id);
    return on;
  }

  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  std::unique_ptr<EditorHost> host;
};

const std::initializer_list<int> kAllControls = {
    IDC_QUIT, IDC_HARDPOINT_LIST, IDC_NAME, IDC_X,      IDC_Y,   IDC_Z,      IDC_YAW,    IDC_PITCH,
    IDC_ROLL, IDC_LOAD,           IDC_SAVE, IDC_UPDATE, IDC_ADD, IDC_DELETE, IDC_SAVE_AS};
const int kNumberFields[] = {IDC_X, IDC_Y, IDC_Z, IDC_YAW, IDC_PITCH, IDC_ROLL};

TEST_F(EditorWindowTest, StartsWithOnlyListLoadAndQuit) {
  EXPECT_EQ(Window().windowTitle(), QString("Tevlo Hardpoint Editor"));
  EXPECT_EQ(EnabledOf(kAllControls), (std::vector<int>{IDC_QUIT, IDC_HARDPOINT_LIST, IDC_LOAD}));
  EXPECT_EQ(Text(IDC_NAME), QString(""));
  for (int id : kNumberFields) EXPECT_EQ(Text(id), QString("0")) << id;
  EXPECT_EQ(QApplication::focusWidget(), Window().Control(IDC_QUIT));
  EXPECT_EQ(ShownCount(List()), 0);
}

TEST_F(EditorWindowTest, LoadShowsTheFirstHardpoint) {
  LoadShip();
  ASSERT_EQ(dialogs.files.size(), 1u);
  EXPECT_EQ(dialogs.files[0].mode, FileRequest::Open);
  EXPECT_EQ(dialogs.files[0].nameFilters, QStringList{"Iff file (*.iff)"});
  EXPECT_EQ(Window().windowTitle(), QString("Tevlo Hardpoint Editor : ship.iff"));
  EXPECT_EQ(ListTexts(), (std::vector<QString>{"gun", "engine", "wing"}));
  EXPECT_TRUE(ShownSelected(List(), 0));
  EXPECT_EQ(QApplication::focusWidget(), &List());
  EXPECT_EQ(Text(IDC_NAME), QString("gun"));
  EXPECT_EQ(Text(IDC_X), QString("1.5"));
  EXPECT_EQ(Text(IDC_Y), QString("-2"));
  EXPECT_EQ(Text(IDC_Z), QString("0.25"));
  EXPECT_EQ(Text(IDC_YAW), QString("0"));
  EXPECT_FALSE(Enabled(IDC_UPDATE));
  EXPECT_FALSE(Enabled(IDC_SAVE));
  EXPECT_FALSE(Enabled(IDC_SAVE_AS));
  EXPECT_TRUE(Enabled(IDC_ADD));
  EXPECT_TRUE(Enabled(IDC_DELETE));
  EXPECT_TRUE(Enabled(IDC_NAME));
}

TEST_F(EditorWindowTest, LoadsTheExampleShipWithItsUtf8Name) {
  const QString ship = QStringLiteral(EXAMPLES_DIR "/ship.iff");
  if (!QFile::exists(ship)) GTEST_SKIP() << "no example ship";
  dialogs.picks.push_back(ship);
  Click(IDC_LOAD);
  EXPECT_EQ(Window().windowTitle(), QString("Tevlo Hardpoint Editor : ship.iff"));
  const std::vector<QString> names = ListTexts();
  EXPECT_GE(names.size(), 2u);
  EXPECT_NE(std::find(names.begin(), names.end(), QString::fromUtf8("Ca\u00f1\u00f3n")),
            names.end());
  EXPECT_EQ(Text(IDC_NAME), names.front());
}

TEST_F(EditorWindowTest, LoadOfABadFileShowsTheDocumentsWarning) {
  dialogs.picks.push_back(WriteFile("junk.iff", "not an iff file at all"));
  dialogs.answers.push_back(QMessageBox::Ok);
  Click(IDC_LOAD);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
  EXPECT_EQ(dialogs.messages[0].caption, MainWindow::AppName());
  EXPECT_EQ(Window().windowTitle(), QString("Tevlo Hardpoint Editor"));
  EXPECT_EQ(EnabledOf(kAllControls), (std::vector<int>{IDC_QUIT, IDC_HARDPOINT_LIST, IDC_LOAD}));
}

TEST_F(EditorWindowTest, ALetterInXIsRefusedWithTheCaretBackInPlace) {
  LoadShip();
  QLineEdit* x = Edit(IDC_X);
  x->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(x, Qt::Key_Home);
  QTest::keyClick(x, Qt::Key_Right);  // between "1" and ".5"
  QTest::keyClick(x, Qt::Key_Q);
  EXPECT_EQ(x->text(), QString("1.5"));
  EXPECT_EQ(x->cursorPosition(), 1);
  EXPECT_FALSE(x->hasSelectedText());
  EXPECT_TRUE(Enabled(IDC_UPDATE));
  EXPECT_TRUE(host->Logic().HardpointChanged());
  // Digits go on where the caret is.
  QTest::keyClick(x, Qt::Key_2);
  EXPECT_EQ(x->text(), QString("12.5"));
  EXPECT_EQ(host->Logic().Values().x, 12.5f);
}

TEST_F(EditorWindowTest, APointAndFiveBecomeZeroPointFive) {
  LoadShip();
  Retype(IDC_Y, ".5");
  EXPECT_EQ(Text(IDC_Y), QString("0.5"));
  EXPECT_EQ(Edit(IDC_Y)->cursorPosition(), 3);
  EXPECT_EQ(host->Logic().Values().y, 0.5f);
  QTest::keyClick(Edit(IDC_Y), Qt::Key_0);
  EXPECT_EQ(Text(IDC_Y), QString("0.5")) << "a trailing zero of a fraction is dropped";
}

TEST_F(EditorWindowTest, UpdateShowsTheValuesAsStored) {
  LoadShip();
  Retype(IDC_X, "12345.678");
  EXPECT_EQ(Text(IDC_X), QString("12345.678")) << "typed text stays while editing";
  Click(IDC_UPDATE);
  EXPECT_EQ(Text(IDC_X), QString("12345.68"));
  EXPECT_EQ(host->Logic().Table().GetValues(0).x, 12345.678f);
  EXPECT_FALSE(Enabled(IDC_UPDATE));
  EXPECT_TRUE(Enabled(IDC_SAVE));
  EXPECT_TRUE(Enabled(IDC_SAVE_AS));
  EXPECT_TRUE(ShownSelected(List(), 0));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(EditorWindowTest, SelectingAnotherEntryWithAnUnappliedEditAsksOnce) {
  for (auto answer : {QMessageBox::Yes, QMessageBox::No}) {
    SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
    Start();
    LoadShip();
    Retype(IDC_NAME, "cannon");
    dialogs.answers.push_back(answer);
    ClickItem(2);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QString("Hardpoint has changed.\nDo you want to update it?"));
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Question);
    EXPECT_EQ(dialogs.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Text(IDC_NAME), QString("wing"));
    EXPECT_EQ(Text(IDC_X), QString("3"));
    EXPECT_TRUE(ShownSelected(List(), 2));
    EXPECT_EQ(ShownSelectedRows(List()).size(), 1u);
    EXPECT_EQ(host->Logic().Table().NameAt(0), answer == QMessageBox::Yes ? u"cannon" : u"gun");
    EXPECT_FALSE(Enabled(IDC_UPDATE));
  }
}

TEST_F(EditorWindowTest, ArrowKeysWalkThroughTheList) {
  LoadShip();
  QTest::keyClick(&List(), Qt::Key_Down);
  EXPECT_EQ(Text(IDC_NAME), QString("engine"));
  EXPECT_EQ(Text(IDC_Z), QString("-8"));
  QTest::keyClick(&List(), Qt::Key_End);
  EXPECT_EQ(Text(IDC_NAME), QString("wing"));
  QTest::keyClick(&List(), Qt::Key_Up);
  EXPECT_EQ(Text(IDC_NAME), QString("engine"));
  EXPECT_EQ(Window().ListGetSelectionMark(), 1);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(EditorWindowTest, AddAppendsAndRefusesADuplicateName) {
  LoadShip();
  Retype(IDC_NAME, "turret");
  Retype(IDC_Y, "4");
  Click(IDC_ADD);
  EXPECT_EQ(ListTexts(), (std::vector<QString>{"gun", "engine", "wing", "turret"}));
  EXPECT_TRUE(ShownSelected(List(), 3));
  EXPECT_EQ(Text(IDC_NAME), QString("turret"));
  EXPECT_EQ(Text(IDC_Y), QString("4"));
  EXPECT_TRUE(Enabled(IDC_SAVE));

  Retype(IDC_NAME, "gun");
  dialogs.answers.push_back(QMessageBox::Ok);
  Click(IDC_ADD);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QString("Hardpoint 'gun' already exists"));
  EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
  EXPECT_EQ(ListTexts().size(), 4u);
}

TEST_F(EditorWindowTest, DeleteAsksAndRemovesTheMarkedEntry) {
  LoadShip();
  ClickItem(1);
  dialogs.answers = {QMessageBox::No, QMessageBox::Yes};
  Click(IDC_DELETE);
  EXPECT_EQ(ListTexts().size(), 3u);
  Click(IDC_DELETE);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, QString("Are you sure?"));
  EXPECT_EQ(dialogs.messages[1].icon, QMessageBox::Question);
  EXPECT_EQ(ListTexts(), (std::vector<QString>{"gun", "wing"}));
  EXPECT_EQ(Text(IDC_NAME), QString("gun"));
  EXPECT_TRUE(Enabled(IDC_SAVE));
}

TEST_F(EditorWindowTest, SaveAndSaveAsWriteTheEditedTable) {
  const QString path = LoadShip();
  Retype(IDC_X, "-7.25");
  Click(IDC_UPDATE);
  Click(IDC_SAVE);
  EXPECT_TRUE(dialogs.files.size() == 1) << "Save does not ask for a path";
  std::vector<Point> edited = kShip;
  edited[0].x = -7.25f;
  EXPECT_EQ(ReadFile(path), Mesh(edited));
  EXPECT_FALSE(Enabled(IDC_SAVE));
  EXPECT_FALSE(Enabled(IDC_SAVE_AS));
  const QByteArray saved = ReadFile(path);

  // Save As to a new path, after one more change.
  ClickItem(2);
  Retype(IDC_NAME, "wing2");
  Click(IDC_UPDATE);
  const QString other = dir.filePath("copy.iff");
  dialogs.picks.push_back(other);
  Click(IDC_SAVE_AS);
  ASSERT_EQ(dialogs.files.size(), 2u);
  EXPECT_EQ(dialogs.files[1].mode, FileRequest::Save);
  edited[2].name = "wing2";
  EXPECT_EQ(ReadFile(other), Mesh(edited));
  EXPECT_EQ(ReadFile(path), saved) << "Save As leaves the loaded file alone";
  EXPECT_EQ(Window().windowTitle(), QString("Tevlo Hardpoint Editor : copy.iff"));
  EXPECT_FALSE(Enabled(IDC_SAVE));
}

TEST_F(EditorWindowTest, EnterWithoutChangesClosesAtOnce) {
  LoadShip();
  QLineEdit* name = Edit(IDC_NAME);
  name->setFocus();
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(EditorWindowTest, EnterWithUnsavedChangesAsksFirst) {
  LoadShip();
  Retype(IDC_Z, "9");
  Click(IDC_UPDATE);
  QLineEdit* name = Edit(IDC_NAME);
  name->setFocus();
  dialogs.answers = {QMessageBox::No, QMessageBox::Yes};
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QString("There are unsaved changes.\nDiscard them?"));
  EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Question);
  EXPECT_EQ(dialogs.messages[0].caption, MainWindow::AppName());
  EXPECT_TRUE(Window().isVisible()) << "No keeps the window";
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(dialogs.messages.size(), 2u);
  EXPECT_FALSE(Window().isVisible());
}

TEST_F(EditorWindowTest, EscAndTheCloseBoxAskAboutAnUnappliedEdit) {
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Esc");
    Start();
    LoadShip();
    Retype(IDC_PITCH, "5");
    dialogs.answers = {QMessageBox::No};
    if (closeBox) {
      Window().close();
    } else {
      QTest::keyClick(Edit(IDC_PITCH), Qt::Key_Escape);
    }
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Text(IDC_PITCH), QString("5")) << "the edit survives";
  }
}

// The keyboard, drops and file picks beyond the buttons.

bool RowInSight(ListWidget& list, int row) {
  return list.viewport()->rect().contains(ShownRect(list, row));
}

// A list longer than its pane: after Update and after Add the record stays
// in sight and the arrow keys go on from it.
TEST_F(EditorWindowTest, UpdateAndAddKeepTheRecordInSightAndTheKeyboardOnIt) {
  std::vector<Point> many;
  for (int i = 0; i < 40; ++i) many.push_back({"p" + std::to_string(100 + i), float(i), 0, 0});
  dialogs.picks.push_back(WriteFile("many.iff", Mesh(many)));
  Click(IDC_LOAD);
  QTest::keyClick(&List(), Qt::Key_End);
  Retype(IDC_X, "7");
  Click(IDC_UPDATE);
  EXPECT_EQ(ShownSelectedRows(List()), std::vector<int>{39});
  EXPECT_EQ(List().currentIndex().row(), 39);
  EXPECT_TRUE(RowInSight(List(), 39));
  EXPECT_FALSE(RowInSight(List(), 0));
  EXPECT_EQ(QApplication::focusWidget(), &List());
  QTest::keyClick(&List(), Qt::Key_Up);
  EXPECT_EQ(Text(IDC_NAME), QString("p138"));

  Retype(IDC_NAME, "zz");
  Click(IDC_ADD);
  ASSERT_EQ(ShownText(List(), 40), QString("zz"));
  EXPECT_EQ(List().currentIndex().row(), 40);
  EXPECT_TRUE(RowInSight(List(), 40));
  QTest::keyClick(&List(), Qt::Key_Up);
  EXPECT_EQ(Text(IDC_NAME), QString("p139"));
}

TEST_F(EditorWindowTest, ShortcutsClickTheirButtonsAndShowInTheTooltips) {
  struct Tip {
    int id;
    const char* text;
    const char* tip;
  };
  for (const Tip& t : {Tip{IDC_LOAD, "Load", "Load (Ctrl+O)"}, Tip{IDC_SAVE, "Save", "Save (Ctrl+S)"},
                       Tip{IDC_SAVE_AS, "Save As", "Save As (Ctrl+Shift+S)"},
                       Tip{IDC_DELETE, "Delete", "Delete (Del)"}}) {
    auto* button = qobject_cast<QPushButton*>(Window().Control(t.id));
    EXPECT_EQ(button->text(), QString(t.text));
    EXPECT_EQ(button->toolTip(), QString(t.tip));
  }
  dialogs.picks.push_back("");  // cancelled
  QTest::keyClick(&Window(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(dialogs.files.size(), 1u);
  EXPECT_EQ(dialogs.files[0].mode, FileRequest::Open);

  const QString path = LoadShip();
  // Save and Save As are grey: their keys do nothing.
  QTest::keyClick(&List(), Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(&List(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(dialogs.files.size(), 2u);

  Retype(IDC_X, "5");
  Click(IDC_UPDATE);
  QTest::keyClick(Edit(IDC_NAME), Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(Enabled(IDC_SAVE));
  EXPECT_EQ(ReadFile(path), Mesh({{"gun", 5, -2, 0.25f}, kShip[1], kShip[2]}));

  Retype(IDC_X, "6");
  Click(IDC_UPDATE);
  const QString copy = dir.filePath("copy.iff");
  dialogs.picks.push_back(copy);
  QTest::keyClick(&List(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(dialogs.files.size(), 3u);
  EXPECT_EQ(dialogs.files[2].mode, FileRequest::Save);
  EXPECT_EQ(ReadFile(copy), Mesh({{"gun", 6, -2, 0.25f}, kShip[1], kShip[2]}));

  // Delete in a field is the field's own key; in the list it is Delete.
  QTest::keyClick(Edit(IDC_NAME), Qt::Key_Delete);
  EXPECT_TRUE(dialogs.messages.empty());
  List().setFocus();
  dialogs.answers.push_back(QMessageBox::Yes);
  QTest::keyClick(&List(), Qt::Key_Delete);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QString("Are you sure?"));
  EXPECT_EQ(ListTexts(), (std::vector<QString>{"engine", "wing"}));
}

TEST_F(EditorWindowTest, PicksStartInTheFolderOfTheCurrentFile) {
  QDir(dir.path()).mkdir("other");
  const QString other = WriteFile("other/b.iff", Mesh(kShip));
  LoadShip();
  dialogs.picks.push_back(other);
  Click(IDC_LOAD);
  dialogs.picks.push_back("");
  Click(IDC_LOAD);
  ASSERT_EQ(dialogs.files.size(), 3u);
  EXPECT_EQ(dialogs.files[0].folder, QString()) << "nothing picked yet";
  EXPECT_EQ(QDir(dialogs.files[1].folder), QDir(dir.path()));
  EXPECT_EQ(QDir(dialogs.files[2].folder), QDir(dir.filePath("other")));
}

class DropTest : public EditorWindowTest {
 protected:
  // Drags paths over widget and drops them where the drag was accepted;
  // whether it was.
  bool Drop(QWidget* widget, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths) urls.push_back(QUrl::fromLocalFile(p));
    data.setUrls(urls);
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
  }
};

TEST_F(DropTest, AMeshFileLoadsLikeAPickOtherDropsAreRefused) {
  const QString text = WriteFile("notes.txt", "x");
  const QString ship = WriteFile("ship.iff", Mesh(kShip));
  const QString other = WriteFile("B.IFF", Mesh({{"b_only", 0, 0, 0}}));
  EXPECT_FALSE(Drop(&Window(), {text}));
  EXPECT_FALSE(Drop(&List(), {ship, other}));
  EXPECT_EQ(ShownCount(List()), 0);

  EXPECT_TRUE(Drop(Edit(IDC_NAME), {ship}));
  EXPECT_EQ(Window().windowTitle(), QString("Tevlo Hardpoint Editor : ship.iff"));
  EXPECT_EQ(ListTexts(), (std::vector<QString>{"gun", "engine", "wing"}));
  EXPECT_EQ(Text(IDC_NAME), QString("gun"));

  // Unsaved work: the question first, and No keeps it.
  Retype(IDC_X, "9");
  Click(IDC_UPDATE);
  dialogs.answers.push_back(QMessageBox::No);
  Drop(&List(), {other});
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QString("There are unsaved changes.\nDiscard them?"));
  EXPECT_EQ(ShownText(List(), 0), QString("gun"));
  dialogs.answers.push_back(QMessageBox::Yes);
  Drop(&Window(), {other});
  EXPECT_EQ(ListTexts(), (std::vector<QString>{"b_only"}));
  EXPECT_EQ(Window().windowTitle(), QString("Tevlo Hardpoint Editor : B.IFF"));
  EXPECT_TRUE(dialogs.files.empty()) << "no file pick";
}

// Typed letters choose an item as a click does: its values show, and the
// arrow keys go on from it.
TEST_F(EditorWindowTest, TypingInTheListChoosesByName) {
  dialogs.picks.push_back(
      WriteFile("names.iff", Mesh({{"gun", 1, 0, 0}, {"engine", 2, 0, 0}, {"wing", 3, 0, 0},
                                   {"gear", 4, 0, 0}, {"Wingtip", 5, 0, 0}})));
  Click(IDC_LOAD);
  QTest::keyClicks(&List(), "w");
  EXPECT_EQ(Text(IDC_NAME), QString("wing"));
  EXPECT_EQ(ShownSelectedRows(List()), std::vector<int>{2});
  EXPECT_EQ(List().SelectionMark(), 2);
  QTest::keyClicks(&List(), "w");
  EXPECT_EQ(Text(IDC_NAME), QString("Wingtip")) << "the same letter again: the next one";
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClicks(&List(), "ge");
  EXPECT_EQ(Text(IDC_NAME), QString("gear"));
  QTest::keyClick(&List(), Qt::Key_Up);
  EXPECT_EQ(Text(IDC_NAME), QString("wing"));
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClicks(&List(), "x");
  EXPECT_EQ(Text(IDC_NAME), QString("wing")) << "no match: no change";
}

}  // namespace
