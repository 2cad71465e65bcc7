// The Qt editor's commands on lists of 1k, 10k and 100k hardpoints and the
// largest mesh a file holds, through the real window on the offscreen
// platform: each click, then the events it leaves behind (the list's layout
// and paint). Every command rebuilds the whole list, so each should cost
// about ten times more per tenfold list. The undo and redo of Delete, Add
// and Update should each cost no more than the command (the *Steps
// functions, data tags SIZE-do, SIZE-undo, SIZE-redo). Each size runs with
// the hardpoint view hidden (SIZE) and shown (SIZE-view): a command then
// also costs the view's paint, and should still cost no more than Open.
//   QT_QPA_PLATFORM=offscreen build/bin/qt_list_bench [FUNCTION[:1k|10k|100k|largest[-view]]]
//   QT_QPA_PLATFORM=offscreen build/bin/qt_list_bench DeleteSteps:100k-undo DeleteSteps:100k-view-undo
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "bench/bench_mesh.h"
#include "bench/table_snapshot.h"
#include "editor/commands.h"
#include "editor/qt/editor_host.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/user_dialogs.h"

namespace {

// Which of a command's steps a *Steps row times.
enum Step { kDo, kUndo, kRedo };

// Answers every question Yes and every open pick with `path`.
class AnswerYes : public UserDialogs {
 public:
  QMessageBox::StandardButton Message(QWidget*, const MessageRequest&) override {
    return QMessageBox::Yes;
  }
  std::optional<QString> PickFile(QWidget*, const FileRequest&) override { return path; }
  QString path;
};

const bench::ScratchMesh& MeshOf(int hardpoints) {
  static std::map<int, std::unique_ptr<bench::ScratchMesh>> meshes;
  auto& mesh = meshes[hardpoints];
  if (!mesh) mesh = std::make_unique<bench::ScratchMesh>(hardpoints);
  return *mesh;
}

// Counts the paints a widget gets: the view's must happen inside the timed
// region, not after it.
class PaintCount : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

class QtListBench : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QFETCH(int, items);
    QFETCH(bool, view);
    host = std::make_unique<EditorHost>(dialogs);
    // As F2 does, and kept in the run's own settings: Open's new window
    // reads it as the user's next start would.
    host->View().SetShown(view);
    Watch();
    host->Window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&host->Window()));
    dialogs.path = QString::fromStdString(MeshOf(items).path);
    Click(IDC_LOAD);
    QCOMPARE(List().Count(), items);
    QCOMPARE(host->View().isVisible(), view);
    paintsBefore = paints.paints;
  }
  // With the view shown, each timed command painted it.
  void cleanup() {
    QFETCH(bool, view);
    if (!QTest::currentTestFailed() && host) {
      QCOMPARE(host->View().Shown(), view);
      if (view) QVERIFY2(paints.paints > paintsBefore, "the view was not painted");
    }
    host.reset();
  }

  // What a user waits for on opening a mesh: a new window, and the Load
  // that fills its empty list. The commands below each cost no more.
  void Open_data() { Sizes(); }
  void Open() {
    host.reset();
    QBENCHMARK_ONCE {
      host = std::make_unique<EditorHost>(dialogs);
      Watch();
      host->Window().show();
      Click(IDC_LOAD);
    }
  }

  // Load a one-hardpoint mesh over the list: mostly the emptying.
  void LoadSmall_data() { Sizes(); }
  void LoadSmall() {
    dialogs.path = QString::fromStdString(MeshOf(1).path);
    QBENCHMARK_ONCE { Click(IDC_LOAD); }
    QCOMPARE(List().Count(), 1);
  }

  void Load_data() { Sizes(); }
  void Load() {
    QBENCHMARK { Click(IDC_LOAD); }
  }

  void Delete_data() { Sizes(); }
  void Delete() {
    QBENCHMARK {
      SelectMiddle();
      Click(IDC_DELETE);
    }
  }

  void Add_data() { Sizes(); }
  void Add() {
    int added = 0;
    QBENCHMARK {
      Field(IDC_NAME)->setText(QStringLiteral("new%1").arg(++added));
      Click(IDC_ADD);
    }
  }

  void Update_data() { Sizes(); }
  void Update() {
    int edits = 0;
    QBENCHMARK {
      SelectMiddle();
      Field(IDC_X)->setText(QString::number(++edits % 100));
      Click(IDC_UPDATE);
    }
  }

  // A command, its undo and its redo, timed the same way (see TimeSteps).
  void DeleteSteps_data() { StepSizes(); }
  void DeleteSteps() {
    TimeSteps([this](int) { SelectMiddle(); }, IDC_DELETE);
  }

  void AddSteps_data() { StepSizes(); }
  void AddSteps() {
    TimeSteps([this](int round) { Field(IDC_NAME)->setText(QStringLiteral("new%1").arg(round)); },
              IDC_ADD);
  }

  void UpdateSteps_data() { StepSizes(); }
  void UpdateSteps() {
    TimeSteps(
        [this](int round) {
          SelectMiddle();
          Field(IDC_X)->setText(QString::number(round % 100));
        },
        IDC_UPDATE);
  }

  void ArrowKey_data() { Sizes(); }
  void ArrowKey() {
    QBENCHMARK {
      QTest::keyClick(&List(), Qt::Key_Down);
      QCoreApplication::processEvents();
    }
  }

 private:
  static constexpr std::pair<const char*, int> kSizes[] = {
      {"1k", 1'000}, {"10k", 10'000}, {"100k", 100'000}, {"largest", bench::kLargestMesh}};
  // Each size with the view hidden, then shown.
  static void Sizes() {
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("view");
    for (const auto& [size, items] : kSizes) {
      QTest::addRow("%s", size) << items << false;
      QTest::addRow("%s-view", size) << items << true;
    }
  }
  // Each size three times: the command, its undo, its redo.
  static void StepSizes() {
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("view");
    QTest::addColumn<int>("step");
    const std::pair<const char*, int> steps[] = {{"do", kDo}, {"undo", kUndo}, {"redo", kRedo}};
    for (const auto& [size, items] : kSizes) {
      for (bool view : {false, true}) {
        for (const auto& [name, step] : steps) {
          QTest::addRow("%s%s-%s", size, view ? "-view" : "", name) << items << view << step;
        }
      }
    }
  }
  // From here on, the view's paints are counted; those so far are not.
  void Watch() {
    host->View().installEventFilter(&paints);
    paintsBefore = paints.paints;
  }
  // Rounds of: prepare (the user's select or typing), the button clicked,
  // Undo, Redo and Undo again, so the list keeps its size; only the row's
  // step is timed, with the events it leaves behind. QBENCHMARK cannot leave
  // the rest out, so the median round is reported as its result. After
  // each step the table and current record must be exactly those before or
  // after the command, and the list's rows as many as the table's records.
  void TimeSteps(const std::function<void(int round)>& prepare, int button) {
    QFETCH(int, step);
    std::vector<double> times;
    QElapsedTimer elapsed;
    elapsed.start();
    // At least five rounds, then as many as about two seconds allow.
    for (int round = 1; round <= 5 || (round <= 100 && elapsed.elapsed() < 2000); ++round) {
      prepare(round);
      // What the typing left to paint is painted as it is typed, before the
      // user gets to the button: not part of the command.
      QCoreApplication::processEvents();
      const auto before = bench::TableSnapshot::Of(host->Logic());
      const auto take = [&](int which, const std::function<void()>& act) {
        QElapsedTimer timer;
        timer.start();
        act();
        if (which == step) times.push_back(double(timer.nsecsElapsed()));
      };
      take(kDo, [&] { Click(button); });
      const auto after = bench::TableSnapshot::Of(host->Logic());
      QVERIFY2(!(after == before), "the command did not change the table");
      take(kUndo, [&] { Run(IDM_UNDO); });
      QVERIFY2(Shows(before), "the undo did not bring back the table before the command");
      take(kRedo, [&] { Run(IDM_REDO); });
      QVERIFY2(Shows(after), "the redo did not make the command's table again");
      Run(IDM_UNDO);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    QTest::setBenchmarkResult(times[times.size() / 2], QTest::WalltimeNanoseconds);
  }
  // Whether the editor holds expected and the list's rows follow it.
  bool Shows(const bench::TableSnapshot& expected) {
    return bench::TableSnapshot::Of(host->Logic()) == expected &&
           List().model()->rowCount() == host->Logic().Table().Count() &&
           List().Count() == host->Logic().Table().Count();
  }
  // A menu command, as the window runs a button's: inside the list's
  // handler scope, the hardpoint view refreshed, then the events it leaves.
  void Run(int id) {
    {
      BusyCursor::Scope handler(List().Busy());
      RunEditorCommand(host->Logic(), id);
      host->View().Refresh();
    }
    QCoreApplication::processEvents();
  }
  ListWidget& List() { return host->Window().List(); }
  QLineEdit* Field(int id) { return qobject_cast<QLineEdit*>(host->Window().Control(id)); }
  void Click(int id) {
    QTest::mouseClick(host->Window().Control(id), Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  // A user's click halfway down the list.
  void SelectMiddle() {
    const int middle = List().Count() / 2;
    List().EnsureVisible(middle);
    const QRect r = List().visualRect(List().model()->index(middle, 0));
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, r.center());
  }

  AnswerYes dialogs;
  std::unique_ptr<EditorHost> host;
  PaintCount paints;
  int paintsBefore = 0;
};

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Settings of its own: the window keeps whether the view is shown, and a
  // run must not depend on, nor change, how the user last left it.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QtListBench bench;
  return QTest::qExec(&bench, argc, argv);
}

#include "qt_list_bench.moc"
