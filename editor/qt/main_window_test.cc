// The window on its own: every report goes to a recorder, so these tests
// see exactly what the widgets report and when.
#include "editor/qt/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/field_rules.h"
#include "editor/qt/list_test_support.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/scripted_dialogs.h"
#include "editor/qt/window_events.h"

namespace {

// Takes the editor's place. Each call is logged before its hook runs, so reports caused by a hook
// stand behind the one that set it off. Activated is not overridden, so activation never shows in
// log.
struct Recorder : WindowEvents {
  std::vector<std::string> log;
  std::function<void(int)> onField;
  std::function<void(int, unsigned, unsigned)> onList;
  std::function<void(int)> onCommand;
  bool canClose = true;

  void FieldChanged(int id) override {
    log.push_back("field " + std::to_string(id));
    if (onField) onField(id);
  }
  void ListItemChanged(int item, unsigned newState, unsigned oldState) override {
    log.push_back("list " + std::to_string(item) + " " + std::to_string(newState) + "<-" +
                  std::to_string(oldState));
    if (onList) onList(item, newState, oldState);
  }
  void Command(int id) override {
    log.push_back("command " + std::to_string(id));
    if (onCommand) onCommand(id);
  }
  bool CanClose() override {
    log.push_back("close?");
    return canClose;
  }
};

// Has to build the same text as Recorder::ListItemChanged, because the two logs are compared as
// strings. A change of item 2 from state 0 to 3 reads "list 2 3<-0".
std::string ListEvent(int item, unsigned newState, unsigned oldState) {
  return "list " + std::to_string(item) + " " + std::to_string(newState) + "<-" +
         std::to_string(oldState);
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(*window, events); }

  static void Open(MainWindow& w, Recorder& r) {
    // The recorder is attached before the window is shown, so nothing from showing it goes
    // unreported.
    w.SetEvents(&r);
    w.show();
    w.activateWindow();
    // Focus and key tests depend on an active window. A failed assertion here leaves Open only,
    // but the test is still marked as failed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }

  QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(window->Control(id)); }
  ListWidget& List() { return window->List(); }

  // What the list model alone reports for the same operations: the window
  // must report exactly this, no more (no echo of its own widget's signals).
  std::vector<std::string> shadowLog;
  // A second model without a widget, driven by the same operations as the window. Its log is the
  // expected one, so the tests need not spell out the model's states.
  ListModel shadow{[this](int item, unsigned newState, unsigned oldState) {
    shadowLog.push_back(ListEvent(item, newState, oldState));
  }};

  void InsertBoth(int count) {
    for (int i = 0; i < count; ++i) {
      // The text is made from the index, units first: item 3 is "hp3a" and item 12 is "hp2b". That
      // keeps the texts distinct for the counts used here.
      const std::u16string text = u"hp" + std::u16string(1, char16_t(u'0' + i % 10)) +
                                  std::u16string(1, char16_t(u'a' + i / 10));
      window->ListInsertItem(i, text);
      shadow.Insert(i, text);
    }
  }

  std::vector<int> WidgetSelectedRows() { return ShownSelectedRows(List()); }

  // dialogs and events stand before window so that they are destroyed after it; the window holds a
  // reference to one and a pointer to the other.
  ScriptedDialogs dialogs;
  Recorder events;
  std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(dialogs);
};

TEST_F(MainWindowTest, LayoutFollowsTheTemplateWithNothingClipped) {
  const DialogLayout& layout = MainDialogLayout();
  const DialogUnits& u = window->Units();
  // With a unit of zero every rectangle would collapse and the comparisons below would prove
  // nothing.
  ASSERT_GT(u.averageCharWidth, 0);
  ASSERT_GT(u.charHeight, 0);
  EXPECT_EQ(window->windowTitle(), QString("Tevlo Hardpoint Editor"));
  EXPECT_EQ(window->size(), QSize(u.X(361), u.Y(176)));
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window->windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
  // No entry of the layout has this id, so the lookup has to give nullptr.
  EXPECT_FALSE(window->Control(1008));

  for (const ControlLayout& c : layout.controls) {
    SCOPED_TRACE(c.id);
    QWidget* w = window->Control(c.id);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(window->rect().contains(w->geometry()));
    EXPECT_EQ(w->x(), u.X(c.x));
    EXPECT_EQ(w->y(), u.Y(c.y));
    // QRect's right and bottom are the last pixels inside, hence the 1 added. Comparing edges
    // instead of sizes matches the way Build converts them.
    EXPECT_EQ(w->geometry().right() + 1, u.X(c.x + c.width));
    EXPECT_EQ(w->geometry().bottom() + 1, u.Y(c.y + c.height));
    if (auto* label = qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(label->text(), QString(c.text));
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
      // The line height may pass the label by one pixel, while the width above has to fit exactly.
      EXPECT_LE(label->fontMetrics().height(), label->height() + 1);
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      EXPECT_EQ(button->text(), QString(c.text));
      // Strictly less, as a button's frame needs some room beside its text.
      EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width());
      EXPECT_EQ(button->isDefault(), c.id == IDC_QUIT);
    }
  }
  // Labels stand over their fields, left edges aligned.
  const std::pair<int, int> pairs[] = {
      {IDC_LABEL_NAME, IDC_NAME}, {IDC_LABEL_X, IDC_X},
      {IDC_LABEL_Y, IDC_Y},       {IDC_LABEL_Z, IDC_Z},
      {IDC_LABEL_YAW, IDC_YAW},   {IDC_LABEL_PITCH, IDC_PITCH},
      {IDC_LABEL_ROLL, IDC_ROLL}, {IDC_LABEL_LIST, IDC_HARDPOINT_LIST}};
  for (auto [label, field] : pairs) {
    SCOPED_TRACE(label);
    const QRect l = window->Control(label)->geometry();
    const QRect f = window->Control(field)->geometry();
    EXPECT_EQ(l.left(), f.left());
    EXPECT_LE(l.bottom(), f.top());
  }
  // The list: no header, one column of 120 pixels, never sorted (the view
  // shows its own rows, in the order they were inserted).
  EXPECT_TRUE(List().findChildren<QHeaderView*>().isEmpty());
  EXPECT_EQ(List().model()->columnCount(), 1);
  // The view works directly on the list's own rows, with no sorting model in between.
  EXPECT_EQ(List().model(), List().findChild<ListRows*>());
  window->ListInsertItem(0, u"b");
  window->ListInsertItem(0, u"a");
  EXPECT_EQ(ShownText(List(), 0), QString("a"));
  EXPECT_EQ(ShownRect(List(), 0).width(), 120);
  EXPECT_EQ(List().selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(MainWindowTest, TabFollowsTemplateOrder) {
  std::vector<int> expected;
  for (const ControlLayout& c : MainDialogLayout().controls) {
    if (c.kind != ControlKind::Label) expected.push_back(c.id);
  }
  window->FocusFirstControl();
  std::vector<int> seen;
  // One step more than there are controls, so the last Tab has to lead from the end back to the
  // first.
  for (size_t i = 0; i < expected.size() + 1; ++i) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    // Skips the seven letters of "control" that Build puts before the id.
    seen.push_back(focus->objectName().mid(7).toInt());
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  expected.push_back(expected.front());  // and round again
  EXPECT_EQ(seen, expected);
}

// Whatever the table of fields holds, the window shows: a line edit for each,
// named by its label, Tab going from one to the next in the table's order.
TEST_F(MainWindowTest, EveryFieldOfTheTableIsANamedEditInTabOrder) {
  for (std::size_t i = 0; i < kFieldIds.size(); ++i) {
    SCOPED_TRACE(kFieldIds[i]);
    auto* edit = qobject_cast<QLineEdit*>(window->Control(kFieldIds[i]));
    ASSERT_TRUE(edit);
    QLabel* naming = nullptr;
    for (QLabel* label : window->findChildren<QLabel*>())
      if (label->buddy() == edit) naming = label;
    ASSERT_TRUE(naming);
    EXPECT_FALSE(naming->text().isEmpty());
    EXPECT_EQ(edit->accessibleName(), naming->text());
    if (i + 1 < kFieldIds.size()) {
      edit->setFocus(Qt::TabFocusReason);
      QTest::keyClick(edit, Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), window->Control(kFieldIds[i + 1]));
    }
  }
}

TEST_F(MainWindowTest, FirstControlSkipsDisabledOnes) {
  // Quit and the list come before the name field in Tab order, so the search has to pass over
  // both.
  window->EnableControl(IDC_QUIT, false);
  window->EnableControl(IDC_HARDPOINT_LIST, false);
  window->FocusFirstControl();
  EXPECT_EQ(QApplication::focusWidget(), window->Control(IDC_NAME));
}

TEST_F(MainWindowTest, EveryWriteReportsExactlyOnce) {
  // The second "abc" and the second empty text change nothing, and QLineEdit sends no signal for
  // them. The log still has to hold six entries per field, one for each write. Letters in number
  // fields are fine here, since the recorder refuses nothing.
  const std::u16string writes[] = {u"abc", u"abc", u"", u"", u"0", u"-1.5"};
  for (int id : {IDC_NAME, IDC_X, IDC_ROLL}) {
    events.log.clear();
    for (const auto& text : writes) {
      window->SetFieldText(id, text);
      EXPECT_EQ(window->GetFieldText(id), text);
    }
    EXPECT_EQ(events.log,
              std::vector<std::string>(std::size(writes), "field " + std::to_string(id)));
  }
}

TEST_F(MainWindowTest, ReportComesBeforeTheWriteReturns) {
  std::u16string seen;
  // Reads the field from inside the report. It would still find the old text if the report came
  // before the change, and seen would stay empty if it came after the write had returned.
  events.onField = [&](int id) { seen = window->GetFieldText(id); };
  window->SetFieldText(IDC_Y, u"42");
  EXPECT_EQ(seen, u"42");
}

TEST_F(MainWindowTest, TypingReportsEachKeyWithTheCaretAfterIt) {
  QLineEdit* x = Edit(IDC_X);
  window->SetFieldText(IDC_X, u"");
  // The write above has reported too; clearing leaves only the typed keys in the log.
  events.log.clear();
  std::vector<FieldSelection> carets;
  events.onField = [&](int id) { carets.push_back(window->GetFieldSelection(id)); };
  x->setFocus();
  QTest::keyClicks(x, "12");
  QTest::keyClick(x, Qt::Key_Backspace);
  EXPECT_EQ(events.log, std::vector<std::string>(3, "field 1004"));
  // The texts are "1", "12" and, after Backspace, "1", so the caret is at 1, 2 and 1 when each
  // report arrives. Nothing is selected, so start and end are equal and either may be checked.
  ASSERT_EQ(carets.size(), 3u);
  EXPECT_EQ(carets[0].start, 1);
  EXPECT_EQ(carets[1].end, 2);
  EXPECT_EQ(carets[2].start, 1);
  EXPECT_EQ(x->text(), QString("1"));
}

// The editor refuses a key by writing the field back from inside the report
// and putting the caret back: the key's own processing must not undo that.
TEST_F(MainWindowTest, WriteFromInsideATypingReportKeepsTheCaret) {
  QLineEdit* x = Edit(IDC_X);
  window->SetFieldText(IDC_X, u"123");
  // The key turns "123" into "1a23" with the caret at 2. The hook writes "123" back, which moves
  // the caret to 0, and then sets it to 2 - 1 = 1, where it was before the key.
  events.onField = [&](int id) {
    const std::u16string text = window->GetFieldText(id);
    // The write back reports again and calls this hook a second time. The text has no a by then,
    // so the nested call ends here and the recursion stops.
    if (text.find(u'a') == std::u16string::npos) return;
    const FieldSelection caret = window->GetFieldSelection(id);
    window->SetFieldText(id, u"123");
    window->SetFieldSelection(id, caret.start - 1, caret.start - 1);
  };
  x->setFocus();
  x->setCursorPosition(1);
  events.log.clear();
  QTest::keyClick(x, Qt::Key_A);
  EXPECT_EQ(x->text(), QString("123"));
  EXPECT_EQ(x->cursorPosition(), 1);
  EXPECT_FALSE(x->hasSelectedText());
  // The key's change and the write back: one report each.
  EXPECT_EQ(events.log, std::vector<std::string>(2, "field 1004"));
  // Typing goes on from there.
  QTest::keyClick(x, Qt::Key_9);
  // The 9 goes in at position 1, which shows that the restored caret is the one typing uses.
  EXPECT_EQ(x->text(), QString("1923"));
}

TEST_F(MainWindowTest, FieldSelectionLikeTheEditControl) {
  // getStart and getEnd are always in rising order, so a backward selection can be told from a
  // forward one only by cursor.
  struct Case {
    int start, end;        // written
    int getStart, getEnd;  // read back
    int cursor;
  };
  // With "hello", 1 to 3 and 3 to 1 select the same letters but leave the caret at 3 and at 1.
  // Positions past the end, such as 9 or 65535, come back as 5.
  const Case cases[] = {
      {1, 3, 1, 3, 3},     {3, 1, 1, 3, 1},         {2, 2, 2, 2, 2}, {9, 9, 5, 5, 5},
      {0, 65535, 0, 5, 5}, {65535, 65535, 5, 5, 5}, {0, 0, 0, 0, 0},
  };
  window->SetFieldText(IDC_NAME, u"hello");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
    window->SetFieldSelection(IDC_NAME, c.start, c.end);
    const FieldSelection got = window->GetFieldSelection(IDC_NAME);
    EXPECT_EQ(got.start, c.getStart);
    EXPECT_EQ(got.end, c.getEnd);
    EXPECT_EQ(Edit(IDC_NAME)->cursorPosition(), c.cursor);
    window->ScrollFieldCaret(IDC_NAME);
  }
}

TEST_F(MainWindowTest, EnableAndFocusControls) {
  window->EnableControl(IDC_SAVE, false);
  EXPECT_FALSE(window->Control(IDC_SAVE)->isEnabled());
  window->EnableControl(IDC_SAVE, true);
  EXPECT_TRUE(window->Control(IDC_SAVE)->isEnabled());

  window->SetFieldText(IDC_Z, u"12.5");
  window->FocusControl(IDC_Z);
  EXPECT_EQ(QApplication::focusWidget(), window->Control(IDC_Z));
  EXPECT_FALSE(Edit(IDC_Z)->hasSelectedText()) << "a program's focus selects nothing";
  window->FocusControl(IDC_HARDPOINT_LIST);
  EXPECT_EQ(QApplication::focusWidget(), &List());
}

TEST_F(MainWindowTest, CommandButtonsReportTheirIds) {
  // Quit is missing here because it asks to close instead of sending a command.
  for (int id : {IDC_LOAD, IDC_SAVE, IDC_UPDATE, IDC_ADD, IDC_DELETE, IDC_SAVE_AS}) {
    events.log.clear();
    QTest::mouseClick(window->Control(id), Qt::LeftButton);
    EXPECT_EQ(events.log, std::vector<std::string>{"command " + std::to_string(id)});
  }
  window->EnableControl(IDC_SAVE, false);
  events.log.clear();
  QTest::mouseClick(window->Control(IDC_SAVE), Qt::LeftButton);
  EXPECT_TRUE(events.log.empty()) << "a disabled button does nothing";
}

// Runs each selection on the window and on the shadow and compares the whole logs so far, so an
// extra, missing or reordered report fails at the step that caused it.
TEST_F(MainWindowTest, ProgrammaticSelectionReportsInModelOrderAndShowsIt) {
  InsertBoth(4);
  // At each report the widget already shows that item's new state.
  events.onList = [&](int item, unsigned newState, unsigned) {
    EXPECT_EQ(ShownSelected(List(), item), bool(newState & ListSelected));
  };
  // Item 3 is selected twice, first without and then with the focus, so selecting an item again is
  // covered too. The last step moves the selection without asking for the focus.
  const std::pair<int, bool> steps[] = {{0, true}, {2, true}, {3, false}, {3, true}, {1, false}};
  for (auto [i, focused] : steps) {
    window->ListSelectItem(i, focused);
    shadow.Select(i, focused);
    EXPECT_EQ(events.log, shadowLog);
    EXPECT_EQ(WidgetSelectedRows(), std::vector<int>{i});
    EXPECT_EQ(List().currentIndex().row(), shadow.FocusedItem());
    EXPECT_EQ(window->ListGetSelectionMark(), shadow.SelectionMark());
  }
  window->ListSetSelectionMark(2);
  EXPECT_EQ(window->ListGetSelectionMark(), 2);
  EXPECT_EQ(window->ListItemCount(), 4);
}

TEST_F(MainWindowTest, ClicksAndArrowKeysSelectThroughTheModel) {
  InsertBoth(5);
  window->ListSelectItem(0, true);
  // Both models have to start from the same selection, or the old states in the two logs would
  // differ.
  shadow.Select(0, true);
  auto click = [&](int row) {
    ClickRow(List(), row);
    shadow.UserSelect(row);
  };
  // The shadow knows no keys, so the caller names the row the key should reach. The logs agree
  // only if the widget got there as well.
  auto key = [&](Qt::Key k, int row) {
    QTest::keyClick(&List(), k);
    shadow.UserSelect(row);
  };
  click(2);
  EXPECT_EQ(QApplication::focusWidget(), &List());
  key(Qt::Key_Down, 3);
  key(Qt::Key_Up, 2);
  key(Qt::Key_Up, 1);
  key(Qt::Key_End, 4);
  key(Qt::Key_Down, 4);  // stays on the last
  key(Qt::Key_Home, 0);
  // Up on the first row, like Down on the last, has nowhere to go, yet the shadow is told of a
  // selection of the same row. The window has to treat such a key just as the model does.
  key(Qt::Key_Up, 0);
  click(3);
  EXPECT_EQ(events.log, shadowLog);
  EXPECT_EQ(window->ListGetSelectionMark(), 3);
  EXPECT_EQ(WidgetSelectedRows(), std::vector<int>{3});
  EXPECT_EQ(List().currentIndex().row(), 3);
  // Clicking below the last item changes nothing.
  events.log.clear();
  // Two pixels above the viewport's lower edge, which lies below the five rows.
  QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                    QPoint(5, List().viewport()->height() - 2));
  EXPECT_TRUE(events.log.empty());
  EXPECT_EQ(WidgetSelectedRows(), std::vector<int>{3});
}

TEST_F(MainWindowTest, DeletingAndInsertingKeepTheWidgetInStep) {
  // Each insert and delete reaches the view as that one row, never as a
  // whole new list (which a long list would pay for at every step).
  std::vector<std::string> announced;
  // The signals are connected before the first insert, so announced records each change from an
  // empty list on.
  QAbstractItemModel* shown = List().model();
  QObject::connect(shown, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int a, int b) {
    announced.push_back("+" + std::to_string(a) + ":" + std::to_string(b));
  });
  QObject::connect(shown, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int a, int b) {
    announced.push_back("-" + std::to_string(a) + ":" + std::to_string(b));
  });
  QObject::connect(shown, &QAbstractItemModel::modelReset, [&] { announced.push_back("reset"); });
  InsertBoth(3);
  window->ListSelectItem(1, true);
  shadow.Select(1, true);
  window->ListDeleteItem(1);
  shadow.Delete(1);
  // Compared before the loop below, which empties the window's list but not the shadow's.
  EXPECT_EQ(events.log, shadowLog);
  ASSERT_EQ(ShownCount(List()), 2);
  EXPECT_EQ(ShownText(List(), 1), QString::fromStdU16String(shadow.TextAt(1)));
  EXPECT_EQ(window->ListGetSelectionMark(), shadow.SelectionMark());
  while (window->ListItemCount() > 0) window->ListDeleteItem(0);
  EXPECT_EQ(ShownCount(List()), 0);
  EXPECT_EQ(window->ListGetSelectionMark(), -1);
  // Three inserts, the removal of row 1, and then row 0 twice for the two rows left. Any "reset"
  // in between would show up as an extra entry.
  EXPECT_EQ(announced, (std::vector<std::string>{"+0:0", "+1:1", "+2:2", "-1:1", "-0:0", "-0:0"}));
}

TEST_F(MainWindowTest, ALongListShowsTheWaitCursorWhileACommandChangesIt) {
  auto waiting = [] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
  };
  // Counting up to and including kLongListItems leaves one item more than the limit, the smallest
  // list that counts as long.
  for (int i = 0; i <= kLongListItems; ++i) window->ListInsertItem(i, u"hp");
  // A delete and an insert on a long list outside a command must not change the cursor; together
  // they also bring the count back to where it was.
  window->ListDeleteItem(0);
  window->ListInsertItem(0, u"hp");
  EXPECT_FALSE(waiting()) << "only inside a command";
  std::vector<bool> seen;
  // With L for kLongListItems, the counts before the changes are L + 1 for the first delete, L for
  // the second, and then L - 1, L and L + 1 for the three inserts. Only the first and the last of
  // these are long, which gives the two true entries in seen.
  events.onCommand = [&](int) {
    seen.push_back(waiting());
    window->ListDeleteItem(0);  // kLongListItems + 1 items before
    seen.push_back(waiting());
    // The answer has to be waiting before the question is asked, as the scripted dialogs reply
    // from this queue.
    dialogs.answers.push_back(QMessageBox::Yes);
    window->AskYesNo(u"Sure?");
    seen.push_back(waiting());  // a question is answered with the user's cursor
    window->ListDeleteItem(0);  // kLongListItems before: not long
    seen.push_back(waiting());
    window->ListInsertItem(0, u"hp");
    window->ListInsertItem(0, u"hp");
    window->ListInsertItem(0, u"hp");  // kLongListItems + 1 before: long again
    seen.push_back(waiting());
  };
  QTest::mouseClick(window->Control(IDC_DELETE), Qt::LeftButton);
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, false, true}));
  EXPECT_FALSE(waiting()) << "gone once the command returns";
}

// Update rebuilds the list from inside a selection report: afterwards the
// widget must still show exactly the model.
TEST_F(MainWindowTest, ListRebuiltInsideAReportStaysInStep) {
  InsertBoth(3);
  window->ListSelectItem(0, true);
  bool rebuilt = false;
  events.onList = [&](int, unsigned newState, unsigned oldState) {
    // Acts once, on the report in which an item loses its selection. The deletes and the new
    // selection below send reports of their own, and rebuilt keeps those from starting another
    // rebuild.
    if (rebuilt || !(oldState & ListSelected) || (newState & ListSelected)) return;
    rebuilt = true;
    while (window->ListItemCount() > 0) window->ListDeleteItem(0);
    for (int i = 0; i < 4; ++i) window->ListInsertItem(i, u"new" + std::u16string(1, u'0' + i));
    window->ListSelectItem(0, true);
  };
  // Down moves from item 0 to item 1, so the old list vanishes while the view is still handling
  // the key.
  QTest::keyClick(&List(), Qt::Key_Down);
  ASSERT_TRUE(rebuilt);
  // The window's own model is the measure here, because the shadow took no part in the rebuild.
  const ListModel& model = List().Model();
  ASSERT_EQ(ShownCount(List()), model.Count());
  for (int i = 0; i < model.Count(); ++i) {
    EXPECT_EQ(ShownText(List(), i), QString::fromStdU16String(model.TextAt(i)));
    EXPECT_EQ(ShownSelected(List(), i), bool(model.StateAt(i) & ListSelected));
  }
  EXPECT_EQ(List().currentIndex().row(), model.FocusedItem());
}

TEST_F(MainWindowTest, EnsureVisibleScrollsTheItemFullyIntoView) {
  InsertBoth(60);
  // From the top to the last item, back to the first and then to the middle, so the list has to
  // scroll both ways.
  for (int i : {59, 0, 30}) {
    window->ListEnsureVisible(i);
    // The whole rectangle has to lie inside the viewport; a partly shown row is not enough.
    EXPECT_TRUE(List().viewport()->rect().contains(ShownRect(List(), i))) << i;
  }
}

TEST_F(MainWindowTest, MessageBoxesCarryTheProgramNameAndTheirIcons) {
  const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  ASSERT_EQ(MainWindow::AppName(), program);
  ASSERT_FALSE(program.contains(u'.'));
  struct Case {
    std::function<void()> call;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
  };
  bool yes = false;
  Answer answer = Answer::Yes;
  // One case for each kind of box. The calls only store their answers, which are checked after the
  // loop.
  const Case cases[] = {
      {[&] { yes = window->AskYesNo(u"Are you sure?"); }, QMessageBox::Question,
       QMessageBox::Yes | QMessageBox::No},
      {[&] { answer = window->AskYesNoCancel(u"Apply?"); }, QMessageBox::Question,
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
      {[&] { window->ShowError(u"Hardpoint 'a' already exists"); }, QMessageBox::Critical,
       QMessageBox::Ok},
      {[&] { window->ShowNotice(u"File is open or is read only"); }, QMessageBox::Warning,
       QMessageBox::Ok},
  };
  for (const Case& c : cases) {
    dialogs.messages.clear();
    dialogs.owners.clear();
    // Answers Yes where the box offers it and Ok otherwise, so the scripted reply is always one of
    // the box's own buttons.
    dialogs.answers = {c.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok};
    c.call();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, program);
    EXPECT_EQ(dialogs.messages[0].icon, c.icon);
    EXPECT_EQ(dialogs.messages[0].buttons, c.buttons);
    EXPECT_EQ(dialogs.owners[0], window.get());
  }
  // messages is cleared at the start of each case, so the last entry is the notice.
  EXPECT_EQ(dialogs.messages.back().text, QString("File is open or is read only"));
  // Answers come back as the editor's.
  const std::pair<QMessageBox::StandardButton, Answer> mapping[] = {
      {QMessageBox::Yes, Answer::Yes},
      {QMessageBox::No, Answer::No},
      {QMessageBox::Cancel, Answer::Cancel}};
  for (auto [button, expected] : mapping) {
    dialogs.answers = {button};
    EXPECT_EQ(window->AskYesNoCancel(u"?"), expected);
  }
  // The answers are used up in order: the first question gets Yes and the second No.
  dialogs.answers = {QMessageBox::Yes, QMessageBox::No};
  EXPECT_TRUE(window->AskYesNo(u"?"));
  EXPECT_FALSE(window->AskYesNo(u"?"));
  EXPECT_TRUE(yes);
  EXPECT_EQ(answer, Answer::Yes);
}

TEST_F(MainWindowTest, FilePicksGiveFullPathAndName) {
  // Pairs of description and pattern separated by bars, with two bars at the end. The Qt form
  // checked below is one entry per pair, and the pattern already given in the description is not
  // added again.
  const std::u16string filter = u"Iff file (*.iff)|*.iff||";
  // One pick for each call below, in order: a full path, a relative one, an empty one that counts
  // as cancelled, and the one to save to.
  dialogs.picks = {"/tmp/meshes/ship.iff", "rel.iff", "", "/tmp/out.iff"};
  auto open = window->PickOpenFile(filter);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->fullPath, u"/tmp/meshes/ship.iff");
  EXPECT_EQ(open->fileName, u"ship.iff");
  auto relative = window->PickOpenFile(filter);
  ASSERT_TRUE(relative);
  // A relative pick is completed from the current directory.
  EXPECT_EQ(QString::fromStdU16String(relative->fullPath),
            QDir::current().absoluteFilePath("rel.iff"));
  EXPECT_FALSE(window->PickSaveFile(filter)) << "cancelled";
  auto save = window->PickSaveFile(filter);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->fileName, u"out.iff");
  // The cancelled pick was requested as well, so the second save is at index 3.
  ASSERT_EQ(dialogs.files.size(), 4u);
  EXPECT_EQ(dialogs.files[0].mode, FileRequest::Open);
  EXPECT_EQ(dialogs.files[3].mode, FileRequest::Save);
  for (const FileRequest& f : dialogs.files)
    EXPECT_EQ(f.nameFilters, QStringList{"Iff file (*.iff)"});
}

// Every way of closing is tried with both answers, each time with a new window, because a close
// that is allowed hides the window it was tried on.
TEST(MainWindowClosing, QuitEnterEscAndCloseBoxAllAskFirst) {
  struct Trigger {
    const char* name;
    std::function<void(MainWindow&)> run;
  };
  const Trigger triggers[] = {
      {"Quit", [](MainWindow& w) { QTest::mouseClick(w.Control(IDC_QUIT), Qt::LeftButton); }},
      {"Enter in a field",
       [](MainWindow& w) {
         // The key goes to the field, which leaves Enter to the dialog and so to its default
         // button, Quit.
         w.Control(IDC_NAME)->setFocus();
         QTest::keyClick(w.Control(IDC_NAME), Qt::Key_Return);
       }},
      {"Enter on the list",
       [](MainWindow& w) {
         w.Control(IDC_HARDPOINT_LIST)->setFocus();
         QTest::keyClick(w.Control(IDC_HARDPOINT_LIST), Qt::Key_Return);
       }},
      {"Esc",
       [](MainWindow& w) {
         w.Control(IDC_X)->setFocus();
         QTest::keyClick(w.Control(IDC_X), Qt::Key_Escape);
       }},
      {"close box", [](MainWindow& w) { w.close(); }},
  };
  for (const Trigger& t : triggers) {
    for (bool allow : {false, true}) {
      SCOPED_TRACE(std::string(t.name) + (allow ? " allowed" : " refused"));
      ScriptedDialogs dialogs;
      Recorder events;
      events.canClose = allow;
      MainWindow w(dialogs);
      w.SetEvents(&events);
      w.show();
      w.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
      t.run(w);
      // Exactly one entry shows that the question is asked once and that Quit is not reported as a
      // command too.
      EXPECT_EQ(events.log, std::vector<std::string>{"close?"});
      EXPECT_EQ(w.isVisible(), !allow);
    }
  }
}

// The real message box and file pick, looked at while they are open.
TEST(QtUserDialogsTest, MessageBoxShowsCaptionIconAndPlainText) {
  QWidget owner;
  owner.show();
  QtUserDialogs real;
  bool checked = false;
  // Message does not return while the box is open. The timer fires inside the box's own event
  // loop, the only moment at which the box can be looked at.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    // Set only once the box is found, so the check after the call proves that the code in this
    // timer really ran.
    checked = true;
    EXPECT_EQ(box->windowTitle(), QString("caption"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // The call names no default button, and Yes is the one that becomes it.
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    EXPECT_EQ(box->parentWidget(), &owner);
    // The click is what lets Message return; without it the test would wait for a user.
    box->button(QMessageBox::No)->click();
  });
  const auto answer = real.Message(
      &owner, {"caption", "<b>x</b>", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No});
  EXPECT_TRUE(checked);
  EXPECT_EQ(answer, QMessageBox::No);
}

TEST(QtUserDialogsTest, FilePicksUseTheFilterAndNoDefaultSuffix) {
  QWidget owner;
  owner.show();
  QtUserDialogs real;
  // checked and the timer belong to a single round, so each mode has to open a dialog of its own.
  for (auto mode : {FileRequest::Open, FileRequest::Save}) {
    bool checked = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      checked = true;
      EXPECT_EQ(dialog->nameFilters(), QStringList{"Iff file (*.iff)"});
      EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
      // The dialog keeps its question before an existing file is overwritten.
      EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
      EXPECT_EQ(dialog->acceptMode(),
                mode == FileRequest::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      // Rejecting ends the dialog's event loop, and PickFile then has to give no value.
      dialog->reject();
    });
    EXPECT_FALSE(real.PickFile(&owner, {mode, {"Iff file (*.iff)"}, {}}));
    EXPECT_TRUE(checked);
  }
}

}  // namespace
