// The Qt editor's commands on lists of 1k, 10k and 100k hardpoints and the
// largest mesh a file holds, through the real window on the offscreen
// platform: each click, then the events it leaves behind (the list's layout
// and paint). Every command rebuilds the whole list, so each should cost
// about ten times more per tenfold list.
//   QT_QPA_PLATFORM=offscreen build/bin/qt_list_bench [FUNCTION[:1k|10k|100k|largest]]
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

#include "bench/bench_mesh.h"
#include "editor/qt/editor_host.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/user_dialogs.h"

namespace {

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

}  // namespace

class QtListBench : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QFETCH(int, items);
    host = std::make_unique<EditorHost>(dialogs);
    host->Window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&host->Window()));
    dialogs.path = QString::fromStdString(MeshOf(items).path);
    Click(IDC_LOAD);
    QCOMPARE(List().Count(), items);
  }
  void cleanup() { host.reset(); }

  // What a user waits for on opening a mesh: a new window, and the Load
  // that fills its empty list. The commands below each cost no more.
  void Open_data() { Sizes(); }
  void Open() {
    host.reset();
    QBENCHMARK_ONCE {
      host = std::make_unique<EditorHost>(dialogs);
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

  void ArrowKey_data() { Sizes(); }
  void ArrowKey() {
    QBENCHMARK {
      QTest::keyClick(&List(), Qt::Key_Down);
      QCoreApplication::processEvents();
    }
  }

 private:
  static void Sizes() {
    QTest::addColumn<int>("items");
    QTest::newRow("1k") << 1'000;
    QTest::newRow("10k") << 10'000;
    QTest::newRow("100k") << 100'000;
    QTest::newRow("largest") << bench::kLargestMesh;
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
