// The application as a user meets it: the real window with the real editor
// behind it, driven by clicks and keystrokes. Only message boxes and file
// picks are answered from a script. The scenarios every host shares run
// here through HostDriver; what only this host has follows them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/host_scenarios.h"
#include "editor/qt/editor_host.h"
#include "editor/qt/list_test_support.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/scripted_dialogs.h"

namespace {

QString QtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

Qt::Key QtKey(Key key) {
  switch (key) {
    case Key::Up:
      return Qt::Key_Up;
    case Key::Down:
      return Qt::Key_Down;
    case Key::Home:
      return Qt::Key_Home;
    case Key::End:
      return Qt::Key_End;
    case Key::Enter:
      return Qt::Key_Return;
    case Key::Escape:
      return Qt::Key_Escape;
    case Key::Delete:
      return Qt::Key_Delete;
    case Key::Space:
      return Qt::Key_Space;
    case Key::Tab:
      return Qt::Key_Tab;
    case Key::O:
      return Qt::Key_O;
    case Key::S:
      return Qt::Key_S;
    case Key::Z:
      return Qt::Key_Z;
    case Key::Y:
      return Qt::Key_Y;
    case Key::D:
      return Qt::Key_D;
  }
  return Qt::Key_unknown;
}

MessageIcon IconOf(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Warning:
      return MessageIcon::Warning;
    case QMessageBox::Critical:
      return MessageIcon::Error;
    case QMessageBox::Question:
      return MessageIcon::Question;
    default:
      return MessageIcon::Other;
  }
}

Reply ReplyOf(QMessageBox::StandardButton button) {
  if (button == QMessageBox::Yes) return Reply::Yes;
  if (button == QMessageBox::No) return Reply::No;
  return Reply::Ok;
}

MessageButtons ButtonsOf(QMessageBox::StandardButtons buttons) {
  if (buttons == QMessageBox::Ok) return MessageButtons::Ok;
  if (buttons == (QMessageBox::Yes | QMessageBox::No)) return MessageButtons::YesNo;
  if (buttons == (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel))
    return MessageButtons::YesNoCancel;
  return MessageButtons::Other;
}

class EditorWindowTest : public ::testing::Test, public HostDriver {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    host = std::make_unique<EditorHost>(dialogs);
    Window().show();
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  }
  void TearDown() override { EXPECT_TRUE(dialogs.Done()) << "scripted answers left over"; }

  MainWindow& Window() { return host->Window(); }
  QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(Window().Control(id)); }
  ListWidget& List() { return Window().List(); }

  // A menu entry's text as the user reads it, and the key in its key column.
  static std::pair<QString, QString> EntryText(const QAction& action) {
    const QString text = action.text();
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0) return {text, QString()};
    return {text.left(tab), text.mid(tab + 1)};
  }

  // Opens the list's context menu as a user does (a right click on the
  // current row, or the Menu key in the list), hands it to use while it is
  // open and closes it with Esc if use left it open; whether it opened.
  bool WithListMenu(bool byKey, const std::function<void(QMenu&)>& use) {
    return WithListMenu(
        [this, byKey] {
          if (!byKey) return RightClickCurrentRow();
          List().setFocus(Qt::OtherFocusReason);
          QTest::keyClick(&List(), Qt::Key_Menu);
        },
        use);
  }
  bool WithListMenu(const std::function<void()>& open, const std::function<void(QMenu&)>& use) {
    bool opened = false;
    // The menu runs its own event loop: it is read from there.
    QTimer::singleShot(0, &Window(), [&opened, &use] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      opened = true;
      use(*menu);
      if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
    });
    open();
    // Without a menu the look above is still due: it runs now, while its
    // captures live.
    QCoreApplication::sendPostedEvents();
    // The offscreen platform gives a menu the activation and leaves none
    // when it closes; a desktop's menus never take it.
    if (opened && !Window().isActiveWindow()) {
      Window().activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&Window()));
      QCoreApplication::sendPostedEvents();
    }
    return opened;
  }

  // Through the window, as the platform delivers it: the press, then the
  // context menu event.
  void RightClickCurrentRow() {
    const int row = List().currentIndex().row();
    const QPoint at = row >= 0 ? ShownRect(List(), row).center()
                               : List().viewport()->rect().bottomLeft() + QPoint(4, -4);
    QTest::mouseClick(Window().windowHandle(), Qt::RightButton, {},
                      List().viewport()->mapTo(&Window(), at));
  }

  // Drags paths over widget and drops them where the drag was accepted;
  // whether it was.
  bool DropOn(QWidget* widget, const std::vector<std::filesystem::path>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& p : paths) urls.push_back(QUrl::fromLocalFile(QtPath(p)));
    data.setUrls(urls);
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
  }

 public:
  std::filesystem::path Folder() override { return dir.path().toStdString(); }
  std::u16string ProgramName() override { return MainWindow::AppName().toStdU16String(); }

  void AnswerMessage(Reply reply) override {
    dialogs.answers.push_back(reply == Reply::Yes      ? QMessageBox::Yes
                              : reply == Reply::No     ? QMessageBox::No
                              : reply == Reply::Cancel ? QMessageBox::Cancel
                                                       : QMessageBox::Ok);
  }
  void AnswerPick(const std::optional<std::filesystem::path>& path) override {
    dialogs.picks.push_back(path ? QtPath(*path) : QString());  // empty: cancelled
  }

  void Click(int id) override { QTest::mouseClick(Window().Control(id), Qt::LeftButton); }
  void ClickRow(int row) override { ::ClickRow(List(), row); }
  void PressKey(int id, Key key, bool control, bool shift) override {
    QWidget* target = Window().Control(id);
    target->setFocus(Qt::OtherFocusReason);
    Qt::KeyboardModifiers modifiers;
    if (control) modifiers |= Qt::ControlModifier;
    if (shift) modifiers |= Qt::ShiftModifier;
    QTest::keyClick(target, QtKey(key), modifiers);
  }
  void SetCaret(int id, int start, int end) override {
    QLineEdit* edit = Edit(id);
    edit->setFocus(Qt::MouseFocusReason);
    if (end < 0) end = int(edit->text().size());
    if (start == end) {
      edit->setCursorPosition(start);
    } else {
      edit->setSelection(start, end - start);
    }
  }
  void Type(int id, const std::u16string& keys) override {
    QTest::keyClicks(Edit(id), QString::fromStdU16String(keys));
  }
  void Drop(int id, const std::vector<std::filesystem::path>& paths) override {
    DropOn(id ? Window().Control(id) : &Window(), paths);
  }
  void CloseBox() override { Window().close(); }

  bool ListMenuHoldsModel() const override { return true; }
  std::vector<HostMenuEntry> ContextMenu(bool byKey) override {
    std::vector<HostMenuEntry> entries;
    const bool opened = WithListMenu(byKey, [&entries](QMenu& menu) {
      for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        const auto [text, key] = EntryText(*action);
        entries.push_back({text.toStdU16String(), key.toStdU16String(), action->isEnabled()});
      }
    });
    EXPECT_TRUE(opened) << "no menu opened";
    return entries;
  }
  void ChooseFromMenu(const std::u16string& text, bool byKey) override {
    const QString wanted = QString::fromStdU16String(text);
    bool found = false;
    const bool opened = WithListMenu(byKey, [&](QMenu& menu) {
      for (QAction* action : menu.actions()) {
        if (action->isSeparator() || EntryText(*action).first != wanted) continue;
        found = true;
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
        return;
      }
    });
    EXPECT_TRUE(opened) << "no menu opened";
    EXPECT_TRUE(found) << "no entry " << wanted.toStdString();
  }
  void Reactivate() override {
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    // The window reports its activation once the events of the moment are through.
    QCoreApplication::sendPostedEvents();
  }

  bool EmptyListShowsWords() override {
    EXPECT_EQ(List().Count(), 0);
    const QImage shown = List().viewport()->grab().toImage();
    const QRgb background = shown.pixel(1, 1);
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) != background) return true;
    return false;
  }
  std::u16string Title() override { return Window().windowTitle().toStdU16String(); }
  std::u16string Text(int id) override { return Edit(id)->text().toStdU16String(); }
  FieldSelection Caret(int id) override {
    const QLineEdit* edit = Edit(id);
    if (!edit->hasSelectedText()) return {edit->cursorPosition(), edit->cursorPosition()};
    return {edit->selectionStart(), edit->selectionEnd()};
  }
  bool Enabled(int id) override { return Window().Control(id)->isEnabled(); }
  int FocusedControl() override {
    for (const ControlLayout& c : MainDialogLayout().controls) {
      if (Window().Control(c.id) == QApplication::focusWidget()) return c.id;
    }
    return 0;
  }
  bool IsOpen() override { return Window().isVisible(); }
  std::vector<std::u16string> Rows() override {
    std::vector<std::u16string> rows;
    for (int i = 0; i < ShownCount(List()); ++i)
      rows.push_back(ShownText(List(), i).toStdU16String());
    return rows;
  }
  std::vector<int> SelectedRows() override { return ShownSelectedRows(List()); }
  int FocusedRow() override { return List().currentIndex().row(); }
  int SelectionMark() override { return Window().ListGetSelectionMark(); }
  bool RowInSight(int row) override {
    return List().viewport()->rect().contains(ShownRect(List(), row));
  }
  std::vector<HostMessage> Messages() override {
    std::vector<HostMessage> shown;
    for (size_t i = 0; i < dialogs.messages.size(); ++i) {
      const MessageRequest& m = dialogs.messages[i];
      shown.push_back({m.text.toStdU16String(), m.caption.toStdU16String(), IconOf(m.icon),
                       ButtonsOf(m.buttons), dialogs.owners[i] == &Window(),
                       ReplyOf(DefaultButtonOf(m))});
    }
    return shown;
  }
  std::vector<HostPick> Picks() override {
    std::vector<HostPick> picks;
    for (const FileRequest& f : dialogs.files) {
      HostPick pick{f.mode == FileRequest::Save, {}, f.folder.toStdString()};
      for (const QString& name : f.nameFilters) pick.filterNames.push_back(name.toStdU16String());
      picks.push_back(pick);
    }
    return picks;
  }
  const Editor& Logic() override { return host->Logic(); }

 protected:
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  std::unique_ptr<EditorHost> host;
};

class ScenarioTest : public EditorWindowTest, public ::testing::WithParamInterface<HostScenario> {};

TEST_P(ScenarioTest, Runs) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(Host, ScenarioTest, ::testing::ValuesIn(HostScenarios()),
                         [](const auto& info) { return info.param.name; });

QString WriteFile(const QTemporaryDir& dir, const QString& name, const std::string& bytes) {
  const QString path = dir.filePath(name);
  WriteBytes(path.toStdString(), bytes);
  return path;
}

const std::vector<MeshPoint> kShip = {PointAt("gun", 1.5f, -2, 0.25f), PointAt("engine", 0, 0, -8),
                                      PointAt("wing", 3, 0, 0)};

TEST_F(EditorWindowTest, LoadsTheExampleShipWithItsUtf8Name) {
  const QString ship = QStringLiteral(EXAMPLES_DIR "/ship.iff");
  dialogs.picks.push_back(ship);
  Click(IDC_LOAD);
  EXPECT_EQ(Title(), u"Tevlo Hardpoint Editor : ship.iff");
  const std::vector<std::u16string> names = Rows();
  EXPECT_GE(names.size(), 2u);
  EXPECT_NE(std::find(names.begin(), names.end(), u"Ca\u00f1\u00f3n"), names.end());
  EXPECT_EQ(Text(IDC_NAME), names.front());
}

// Beyond the shared scenarios: the buttons' tooltips, where a drag is
// refused, and typing in the list.

TEST_F(EditorWindowTest, TooltipsSayWhatButtonsDoAndTheirShortcuts) {
  struct Tip {
    int id;
    const char* text;
    const char* tip;
  };
  for (const Tip& t :
       {Tip{IDC_LOAD, "Load", "Load (Ctrl+O)"}, Tip{IDC_SAVE, "Save", "Save (Ctrl+S)"},
        Tip{IDC_SAVE_AS, "Save As", "Save As (Ctrl+Shift+S)"},
        Tip{IDC_DELETE, "Delete", "Delete the current hardpoint (Del in the list)"},
        Tip{IDC_UPDATE, "Update", "Apply the fields to the current hardpoint"},
        Tip{IDC_ADD, "Add", "Add the fields as a new hardpoint"},
        Tip{IDC_QUIT, "Quit", "Close the editor"}}) {
    auto* button = qobject_cast<QPushButton*>(Window().Control(t.id));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QString(t.text));
    EXPECT_EQ(button->toolTip(), QString(t.tip));
  }
  EXPECT_TRUE(List().toolTip().contains(QStringLiteral("F2"))) << "the hardpoint view's key";
}

// Only a single mesh file is taken, already as it is dragged over the window.
TEST_F(EditorWindowTest, OnlyASingleMeshFileCanBeDragged) {
  WriteBytes(Folder() / "notes.txt", "x");
  WriteBytes(Folder() / "ship.iff", MeshBytes(kShip));
  WriteBytes(Folder() / "B.IFF", MeshBytes(kShip));
  EXPECT_FALSE(DropOn(&Window(), {Folder() / "notes.txt"}));
  EXPECT_FALSE(DropOn(&List(), {Folder() / "ship.iff", Folder() / "B.IFF"}));
  EXPECT_TRUE(DropOn(Edit(IDC_NAME), {Folder() / "B.IFF"}));
  EXPECT_EQ(Rows().size(), kShip.size());
}

// A command's list changes show once it returns; a message box on the way
// sees the list as it is at that moment, not as it was before the command.
TEST_F(EditorWindowTest, AMessageBoxDuringACommandSeesTheListAsItIs) {
  WriteBytes(Folder() / "ship.iff", MeshBytes(kShip));
  WriteBytes(Folder() / "broken.iff", "FORM");
  AnswerPick(Folder() / "ship.iff");
  Click(IDC_LOAD);
  ASSERT_EQ(Rows().size(), kShip.size());
  AnswerPick(Folder() / "broken.iff");
  AnswerMessage(Reply::Ok);
  int shownAtMessage = -1;
  dialogs.onMessage = [&] { shownAtMessage = ShownCount(List()); };
  Click(IDC_LOAD);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(shownAtMessage, 0) << "the list was emptied before the file was read";
  EXPECT_TRUE(Rows().empty());
}

// Typed letters choose an item as a click does: its values show, and the
// arrow keys go on from it.
TEST_F(EditorWindowTest, TypingInTheListChoosesByName) {
  dialogs.picks.push_back(WriteFile(
      dir, "names.iff",
      MeshBytes({PointAt("gun", 1, 0, 0), PointAt("engine", 2, 0, 0), PointAt("wing", 3, 0, 0),
                 PointAt("gear", 4, 0, 0), PointAt("Wingtip", 5, 0, 0)})));
  Click(IDC_LOAD);
  QTest::keyClicks(&List(), "w");
  EXPECT_EQ(Text(IDC_NAME), u"wing");
  EXPECT_EQ(ShownSelectedRows(List()), std::vector<int>{2});
  EXPECT_EQ(List().SelectionMark(), 2);
  QTest::keyClicks(&List(), "w");
  EXPECT_EQ(Text(IDC_NAME), u"Wingtip") << "the same letter again: the next one";
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClicks(&List(), "ge");
  EXPECT_EQ(Text(IDC_NAME), u"gear");
  QTest::keyClick(&List(), Qt::Key_Up);
  EXPECT_EQ(Text(IDC_NAME), u"wing");
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClicks(&List(), "x");
  EXPECT_EQ(Text(IDC_NAME), u"wing") << "no match: no change";
}

// Beyond the shared scenarios: the list's menu by every way Qt opens it,
// its view entry, the line edits' own undo, and activation.

TEST_F(EditorWindowTest, TheListMenuIsTheSameByRightClickMenuKeyAndShiftF10) {
  dialogs.picks.push_back(WriteFile(dir, "ship.iff", MeshBytes(kShip)));
  Click(IDC_LOAD);
  ClickRow(1);
  const std::vector<HostMenuEntry> byClick = ContextMenu(false);
  ASSERT_FALSE(byClick.empty());
  EXPECT_EQ(ContextMenu(true), byClick);
  std::vector<HostMenuEntry> byShiftF10;
  EXPECT_TRUE(WithListMenu(
      [this] {
        List().setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&List(), Qt::Key_F10, Qt::ShiftModifier);
      },
      [&byShiftF10](QMenu& menu) {
        for (const QAction* action : menu.actions()) {
          if (action->isSeparator()) continue;
          const auto [text, key] = EntryText(*action);
          byShiftF10.push_back({text.toStdU16String(), key.toStdU16String(), action->isEnabled()});
        }
      }));
  EXPECT_EQ(byShiftF10, byClick);
  EXPECT_EQ(Rows().size(), kShip.size()) << "closing the menu runs nothing";
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
}

// The view's entry works as F2 does, and shows whether the view is shown.
TEST_F(EditorWindowTest, TheHardpointViewEntryTogglesTheView) {
  host->View().SetShown(false);
  const int narrow = Window().width();
  for (const bool byKey : {false, true}) {
    for (const bool shownAfter : {true, false}) {
      ChooseFromMenu(u"Hardpoint view", byKey);
      EXPECT_EQ(host->View().Shown(), shownAfter) << "by key: " << byKey;
      EXPECT_EQ(Window().width() > narrow, shownAfter);
      bool checked = !shownAfter;
      EXPECT_TRUE(WithListMenu(byKey, [&checked](QMenu& menu) {
        for (const QAction* action : menu.actions()) {
          if (EntryText(*action).first == QStringLiteral("Hardpoint view")) {
            checked = action->isCheckable() && action->isChecked();
          }
        }
      }));
      EXPECT_EQ(checked, shownAfter);
    }
  }
  QTest::keyClick(&List(), Qt::Key_F2);
  EXPECT_TRUE(host->View().Shown()) << "F2 after the menu";
  host->View().SetShown(false);
}

// The editor takes back each field's typing itself. The line edit's own undo
// never runs: by none of the platform's undo and redo keys, nor from its
// menu. Its redo would be available once it had.
TEST_F(EditorWindowTest, TheLineEditsOwnUndoNeverRuns) {
  dialogs.picks.push_back(WriteFile(dir, "ship.iff", MeshBytes(kShip)));
  Click(IDC_LOAD);
  QLineEdit* name = Edit(IDC_NAME);
  QList<QKeySequence> undoKeys = QKeySequence::keyBindings(QKeySequence::Undo);
  undoKeys << QKeySequence(Qt::CTRL | Qt::Key_Z);
  QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
  redoKeys << QKeySequence(Qt::CTRL | Qt::Key_Y) << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
  SetCaret(IDC_NAME, 3, 3);
  for (const QKeySequence& undo : undoKeys) {
    for (const QKeySequence& redo : redoKeys) {
      const std::string keys = (undo.toString() + " " + redo.toString()).toStdString();
      Type(IDC_NAME, u"xy");
      ASSERT_EQ(Text(IDC_NAME), u"gunxy") << keys;
      QTest::keySequence(name, undo);
      EXPECT_EQ(Text(IDC_NAME), u"gunx") << keys << ": one change at a time";
      QTest::keySequence(name, undo);
      EXPECT_EQ(Text(IDC_NAME), u"gun") << keys;
      QTest::keySequence(name, redo);
      EXPECT_EQ(Text(IDC_NAME), u"gunx") << keys;
      EXPECT_FALSE(name->isRedoAvailable()) << keys;
      QTest::keySequence(name, undo);
      ASSERT_EQ(Text(IDC_NAME), u"gun") << keys;
    }
  }
  QContextMenuEvent request(QContextMenuEvent::Mouse, name->rect().center(),
                            name->mapToGlobal(name->rect().center()));
  QApplication::sendEvent(name, &request);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menu) << "the field's own menu";
  QStringList texts;
  for (const QAction* action : menu->actions()) texts << action->text().remove(QLatin1Char('&'));
  const std::string shown = texts.join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(texts.join(' ').contains(QStringLiteral("undo"), Qt::CaseInsensitive)) << shown;
  EXPECT_FALSE(texts.join(' ').contains(QStringLiteral("redo"), Qt::CaseInsensitive)) << shown;
  EXPECT_TRUE(texts.join(' ').contains(QStringLiteral("Copy"))) << shown;
  menu->close();
  EXPECT_EQ(Text(IDC_NAME), u"gun");
}

// Undo, redo and duplicate work wherever the focus is in the window.
TEST_F(EditorWindowTest, UndoRedoAndDuplicateKeysWorkAnywhere) {
  dialogs.picks.push_back(WriteFile(dir, "ship.iff", MeshBytes(kShip)));
  Click(IDC_LOAD);
  for (const int id : {IDC_HARDPOINT_LIST, IDC_NAME, IDC_ROLL, IDC_UPDATE, IDC_QUIT}) {
    PressKey(id, Key::D, true, false);
    EXPECT_EQ(Rows().size(), kShip.size() + 1) << "control " << id;
    PressKey(id, Key::Z, true, false);
    EXPECT_EQ(Rows().size(), kShip.size()) << "control " << id;
    PressKey(id, Key::Y, true, false);
    EXPECT_EQ(Rows().size(), kShip.size() + 1) << "control " << id;
    PressKey(id, Key::Z, true, true);
    EXPECT_EQ(Rows().size(), kShip.size() + 1) << "nothing more to do again: control " << id;
    PressKey(id, Key::Z, true, false);
    EXPECT_EQ(Rows().size(), kShip.size()) << "control " << id;
  }
  EXPECT_TRUE(IsOpen());
}

// Coming back from the window's own message box is no return of the user:
// the file changed on disk meanwhile, and only a later activation asks. The
// question before Delete comes with nothing unsaved, where the editor itself
// would ask about the disk at once.
TEST_F(EditorWindowTest, ActivationWhileABoxIsOpenAsksNothing) {
  struct Case {
    const char* box;
    std::function<void()> ask;  // shows the box, answered No
  };
  const Case cases[] = {
      {"Hardpoint has changed.\nDo you want to update it?",
       [this] {
         Type(IDC_NAME, u"x");
         ClickRow(1);
       }},
      {"Are you sure?", [this] { Click(IDC_DELETE); }},
  };
  const QString ship = dir.filePath(QStringLiteral("ship.iff"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    WriteBytes(ship.toStdString(), MeshBytes(kShip));
    dialogs.picks.push_back(ship);
    Click(IDC_LOAD);
    dialogs.messages.clear();
    dialogs.owners.clear();
    dialogs.onMessage = [&] {
      dialogs.onMessage = nullptr;
      WriteBytes(ship.toStdString(), MeshBytes({PointAt("gun", 1, 2, 3)}));
      Reactivate();
    };
    AnswerMessage(Reply::No);
    c.ask();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, QString::fromUtf8(c.box).toStdU16String());
    EXPECT_EQ(Rows().size(), kShip.size());
    AnswerMessage(Reply::Yes);
    Reactivate();
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1].text, u"The file has changed on disk.\nReload it?");
    EXPECT_EQ(Rows(), std::vector<std::u16string>{u"gun"});
  }
}

// Nor is coming back from the window's own menu.
TEST_F(EditorWindowTest, ClosingTheListMenuAsksNothing) {
  const QString ship = WriteFile(dir, "ship.iff", MeshBytes(kShip));
  dialogs.picks.push_back(ship);
  Click(IDC_LOAD);
  WriteBytes(ship.toStdString(), MeshBytes({PointAt("gun", 1, 2, 3)}));
  for (const bool byKey : {false, true}) EXPECT_FALSE(ContextMenu(byKey).empty());
  EXPECT_TRUE(Messages().empty());
  AnswerMessage(Reply::No);
  Reactivate();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, u"The file has changed on disk.\nReload it?");
  EXPECT_EQ(Rows().size(), kShip.size()) << "not reloaded";
}

}  // namespace
