// The real window with the editor behind it, for the kill-and-restore test:
//   journal_kill_qt session MESH STATE STEPS   runs the scripted session with
//     its journal in STATE, printing each step's number once it is done;
//   journal_kill_qt reference MESH OUT STEPS  the same session without a
//     journal, writing the table after each step to OUT;
//   journal_kill_qt restore MESH STATE OUT    loads MESH, answers Yes to the
//     restore question, writes the table to OUT and closes;
//   journal_kill_qt mesh MESH - -             writes the session's mesh.
// Every question is answered Yes; message boxes go to stderr.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "editor/kill_session.h"
#include "editor/qt/editor_host.h"
#include "editor/qt/file_pick.h"
#include "editor/qt/main_window.h"

namespace {

class YesDialogs : public UserDialogs {
 public:
  QMessageBox::StandardButton Message(QWidget*, const MessageRequest& request) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
    if (request.buttons & QMessageBox::Yes) return QMessageBox::Yes;
    return QMessageBox::Ok;
  }
  std::optional<QString> PickFile(QWidget*, const FileRequest&) override { return std::nullopt; }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 5) {
    std::fputs("usage: journal_kill_qt session|reference|restore|mesh MESH STATE|OUT STEPS|OUT\n", stderr);
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "mesh") {
    std::ofstream(argv[2], std::ios::binary) << KillSessionMesh();
    return 0;
  }
  const QString mesh = QString::fromLocal8Bit(argv[2]);
  YesDialogs dialogs;
  EditorHost host(dialogs);
  Editor& editor = host.Logic();
  if (mode != "reference") editor.UseRecoveryFolder(argv[3]);
  host.Window().show();
  editor.LoadPicked(FilePickFor(mesh));
  if (mode == "restore") {
    std::ofstream(argv[4], std::ios::binary) << TableBits(editor.Table());
    host.Window().close();
    return 0;
  }
  const int steps = std::stoi(argv[4]);
  std::ofstream out;
  if (mode == "reference") {
    out.open(argv[3], std::ios::binary);
    out << "step 0\n" << TableBits(editor.Table());
  }
  int n = 0;
  std::function<void()> next = [&] {
    if (n == steps) {
      app.quit();
      return;
    }
    KillSessionStep(editor, host.Window(), n, [&host](int id) { host.Window().RunCommand(id); });
    ++n;
    if (out.is_open()) out << "step " << n << "\n" << TableBits(editor.Table());
    std::printf("%d\n", n);
    std::fflush(stdout);
    // One step per turn of the event loop, so the window draws between.
    QTimer::singleShot(0, &host.Window(), next);
  };
  QTimer::singleShot(0, &host.Window(), next);
  app.exec();
  return 0;
}
